-- Memberships that still name a security by an opaque id of the former aggregator move
-- to the row keyed by its ticker. Inserting lets the primary key drop a move onto a
-- membership that already exists.
INSERT OR IGNORE INTO tag_memberships (tag_id, entity_type, entity_id, added_at)
SELECT m.tag_id, m.entity_type, upper(trim(s.ticker)), m.added_at
FROM tag_memberships AS m
JOIN securities AS s ON s.id = m.entity_id
WHERE m.entity_type = 'security'
  AND trim(s.ticker) <> ''
  AND s.id <> upper(trim(s.ticker))
  AND s.id NOT LIKE '\_\_benchmark\_%' ESCAPE '\'
  AND EXISTS (SELECT 1 FROM securities AS k WHERE k.id = upper(trim(s.ticker)));
DELETE FROM tag_memberships
WHERE entity_type = 'security'
  AND entity_id IN (
    SELECT s.id FROM securities AS s
    WHERE trim(s.ticker) <> ''
      AND s.id <> upper(trim(s.ticker))
      AND s.id NOT LIKE '\_\_benchmark\_%' ESCAPE '\'
      AND EXISTS (SELECT 1 FROM securities AS k WHERE k.id = upper(trim(s.ticker))));
