CREATE TABLE note_attachments (
    id TEXT PRIMARY KEY,
    note_id TEXT NOT NULL REFERENCES user_events(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('url', 'file')),
    target TEXT NOT NULL,
    title TEXT,
    added_at TEXT NOT NULL
);
CREATE INDEX idx_note_attachments_note ON note_attachments(note_id);
