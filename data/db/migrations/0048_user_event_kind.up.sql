-- The CHECK belongs to the column, so the down script can drop the column.
ALTER TABLE user_events ADD COLUMN kind TEXT NOT NULL DEFAULT 'note' CHECK (kind IN ('note', 'research'));
CREATE INDEX idx_user_events_kind ON user_events(kind);
