CREATE TABLE note_links (
    note_id TEXT NOT NULL REFERENCES user_events(id) ON DELETE CASCADE,
    entity_type TEXT NOT NULL CHECK (entity_type IN ('security', 'account', 'tag', 'portfolio')),
    entity_id TEXT NOT NULL DEFAULT '',
    added_at TEXT NOT NULL,
    PRIMARY KEY (note_id, entity_type, entity_id)
);
CREATE INDEX idx_note_links_entity ON note_links(entity_type, entity_id);

-- Every note gets the link its scope named. A scope whose id column is NULL gets none;
-- the note keeps working through its effective links.
INSERT INTO note_links (note_id, entity_type, entity_id, added_at)
SELECT id,
       scope,
       CASE scope WHEN 'security' THEN security_id WHEN 'account' THEN account_id ELSE '' END,
       created_at
FROM user_events
WHERE id IS NOT NULL
  AND ((scope = 'security' AND security_id IS NOT NULL)
    OR (scope = 'account' AND account_id IS NOT NULL)
    OR scope = 'portfolio');
