CREATE TABLE IF NOT EXISTS watchlists (
    id TEXT PRIMARY KEY NOT NULL,
    name TEXT NOT NULL,
    tickers TEXT NOT NULL,
    layout TEXT NOT NULL,
    created_at TEXT NOT NULL
);
-- Pinned tags go back to being watchlists.
INSERT OR IGNORE INTO watchlists (id, name, tickers, layout, created_at)
SELECT t.id,
       t.name,
       COALESCE((SELECT json_group_array(m.entity_id)
                 FROM (SELECT entity_id FROM tag_memberships
                       WHERE tag_id = t.id AND entity_type = 'security'
                       ORDER BY added_at, entity_id) AS m), '[]'),
       '{}',
       t.created_at
FROM tags AS t
WHERE t.pinned <> 0;
DROP INDEX IF EXISTS idx_tag_memberships_entity;
DROP TABLE tag_memberships;
DROP TABLE tags;
-- Applying the up script again moves the watchlists into tags once more.
DELETE FROM settings
WHERE key IN ('post_migrate.watchlists_to_tags_done', 'post_migrate.seed_watching_tag_done');
