ALTER TABLE securities DROP COLUMN region;
