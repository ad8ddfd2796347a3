ALTER TABLE holdings DROP COLUMN shares_without_basis;
