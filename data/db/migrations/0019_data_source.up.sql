ALTER TABLE accounts ADD COLUMN source TEXT NOT NULL DEFAULT 'manual';
ALTER TABLE securities ADD COLUMN source TEXT NOT NULL DEFAULT 'manual';
ALTER TABLE holdings ADD COLUMN source TEXT NOT NULL DEFAULT 'manual';

UPDATE accounts SET source = 'plaid' WHERE linked_via = 'plaid';
UPDATE securities SET source = 'plaid'
WHERE id IN (SELECT security_id FROM holdings WHERE substr(id, 1, 6) = 'plaid-');
UPDATE holdings SET source = 'plaid' WHERE substr(id, 1, 6) = 'plaid-';

-- Holdings written by different importers for one account and security meet on one
-- row: the first one written stays.
DELETE FROM holdings
WHERE rowid NOT IN (SELECT MIN(rowid) FROM holdings GROUP BY account_id, security_id);
-- Every holding then takes the id made of its account id, "-" and its security id. Two
-- different pairs can make the same text ('a-b' with 'c', 'a' with 'b-c'): the first row
-- (lowest rowid) takes it plain and each later one the text followed by "#" and its
-- place among them ('a-b-c#2'); no security id ends in "#" and a number, so no two rows
-- meet. The ids first become blobs, which no text id equals, so a row never meets an old
-- id that is about to change.
UPDATE holdings SET id = CAST(rowid AS BLOB);
UPDATE holdings SET id = renamed.id
FROM (
    SELECT rid, CASE WHEN n = 1 THEN canonical ELSE canonical || '#' || n END AS id
    FROM (
        SELECT rowid AS rid, account_id || '-' || security_id AS canonical,
               ROW_NUMBER() OVER (PARTITION BY account_id || '-' || security_id ORDER BY rowid) AS n
        FROM holdings
    )
) AS renamed
WHERE holdings.rowid = renamed.rid;
CREATE UNIQUE INDEX IF NOT EXISTS idx_holdings_account_security ON holdings(account_id, security_id);
