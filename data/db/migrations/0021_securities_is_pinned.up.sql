ALTER TABLE securities ADD COLUMN is_pinned BOOLEAN NOT NULL DEFAULT 0;
CREATE INDEX idx_securities_is_pinned ON securities(is_pinned) WHERE is_pinned = 1;
