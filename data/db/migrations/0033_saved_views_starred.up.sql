ALTER TABLE saved_views ADD COLUMN starred INTEGER NOT NULL DEFAULT 0;
CREATE INDEX idx_saved_views_scope_name ON saved_views(scope, name);
