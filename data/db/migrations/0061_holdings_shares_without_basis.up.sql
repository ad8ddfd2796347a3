ALTER TABLE holdings ADD COLUMN shares_without_basis TEXT;
