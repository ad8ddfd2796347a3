ALTER TABLE securities ADD COLUMN kind TEXT NOT NULL DEFAULT 'held';
CREATE INDEX idx_securities_kind ON securities(kind);
