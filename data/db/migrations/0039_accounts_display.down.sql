ALTER TABLE accounts DROP COLUMN color;
ALTER TABLE accounts DROP COLUMN display_name;
