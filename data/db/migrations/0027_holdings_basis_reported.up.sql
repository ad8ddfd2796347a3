ALTER TABLE holdings ADD COLUMN basis_reported TEXT;
