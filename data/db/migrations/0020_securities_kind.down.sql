DROP INDEX IF EXISTS idx_securities_kind;
ALTER TABLE securities DROP COLUMN kind;
