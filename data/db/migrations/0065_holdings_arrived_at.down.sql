ALTER TABLE holdings DROP COLUMN arrived_at;
