CREATE TABLE drawings (
    id TEXT PRIMARY KEY,
    workspace_id TEXT NOT NULL REFERENCES chart_workspaces(id) ON DELETE CASCADE,
    pane_index INTEGER NOT NULL,
    payload TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);
