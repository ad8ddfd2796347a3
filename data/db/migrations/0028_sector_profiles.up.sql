CREATE TABLE sector_profiles (
    security_id TEXT PRIMARY KEY REFERENCES securities(id) ON DELETE CASCADE,
    fetched_at TEXT NOT NULL,
    coverage TEXT NOT NULL CHECK (coverage IN ('full', 'partial', 'unknown')),
    payload_json TEXT NOT NULL
);
CREATE INDEX idx_sector_profiles_fetched_at ON sector_profiles(fetched_at);
