-- A count of the changes to the ledger, kept by the file itself: every insert, update and
-- delete of a transaction moves it, whichever writer or process made it, so a reader that
-- kept the ledger at one count reads it again only once the count has moved.
CREATE TABLE ledger_changes (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    count INTEGER NOT NULL
);
INSERT INTO ledger_changes (id, count) VALUES (1, 0);
CREATE TRIGGER ledger_changes_after_insert AFTER INSERT ON transactions
BEGIN
    UPDATE ledger_changes SET count = count + 1 WHERE id = 1;
END;
CREATE TRIGGER ledger_changes_after_update AFTER UPDATE ON transactions
BEGIN
    UPDATE ledger_changes SET count = count + 1 WHERE id = 1;
END;
CREATE TRIGGER ledger_changes_after_delete AFTER DELETE ON transactions
BEGIN
    UPDATE ledger_changes SET count = count + 1 WHERE id = 1;
END;
