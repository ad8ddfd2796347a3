DROP INDEX IF EXISTS idx_saved_views_scope_name;
ALTER TABLE saved_views DROP COLUMN starred;
