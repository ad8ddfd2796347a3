ALTER TABLE securities ADD COLUMN region TEXT;
