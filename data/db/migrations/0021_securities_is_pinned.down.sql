-- Dropping the column in place: rebuilding securities would drop a parent table and,
-- with foreign keys on, delete or refuse the rows that reference it.
DROP INDEX IF EXISTS idx_securities_is_pinned;
ALTER TABLE securities DROP COLUMN is_pinned;
