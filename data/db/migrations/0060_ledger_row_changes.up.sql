-- Which transactions each change touched, by id, with the count of changes it moved from
-- or to: a reader that kept the ledger at one count reads again only the rows named since.
-- Ids, not rowids, as a vacuum may number the rows again.
CREATE TABLE ledger_row_changes (
    id TEXT PRIMARY KEY NOT NULL,
    count INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX idx_ledger_row_changes_count ON ledger_row_changes(count);
CREATE TRIGGER ledger_row_changes_after_insert AFTER INSERT ON transactions
BEGIN
    INSERT INTO ledger_row_changes (id, count)
        VALUES (NEW.id, (SELECT count FROM ledger_changes WHERE id = 1))
        ON CONFLICT (id) DO UPDATE SET count = excluded.count;
END;
CREATE TRIGGER ledger_row_changes_after_update AFTER UPDATE ON transactions
BEGIN
    INSERT INTO ledger_row_changes (id, count)
        VALUES (OLD.id, (SELECT count FROM ledger_changes WHERE id = 1))
        ON CONFLICT (id) DO UPDATE SET count = excluded.count;
    INSERT INTO ledger_row_changes (id, count)
        VALUES (NEW.id, (SELECT count FROM ledger_changes WHERE id = 1))
        ON CONFLICT (id) DO UPDATE SET count = excluded.count;
END;
CREATE TRIGGER ledger_row_changes_after_delete AFTER DELETE ON transactions
BEGIN
    INSERT INTO ledger_row_changes (id, count)
        VALUES (OLD.id, (SELECT count FROM ledger_changes WHERE id = 1))
        ON CONFLICT (id) DO UPDATE SET count = excluded.count;
END;
