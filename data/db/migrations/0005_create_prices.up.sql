CREATE TABLE prices (
    security_id TEXT NOT NULL REFERENCES securities(id),
    ts TEXT NOT NULL,
    open TEXT NOT NULL,
    high TEXT NOT NULL,
    low TEXT NOT NULL,
    close TEXT NOT NULL,
    volume INTEGER NOT NULL,
    source TEXT NOT NULL,
    PRIMARY KEY (security_id, ts)
);
