-- A count of the changes to the live quotes, moved as the other tables' counts are by every
-- insert, update and delete, whichever writer or process made it: a read of the quotes is
-- kept across commits that leave them alone.
ALTER TABLE kept_changes ADD COLUMN quotes INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER kept_changes_quotes_insert AFTER INSERT ON quotes_live
BEGIN
    UPDATE kept_changes SET quotes = quotes + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_quotes_update AFTER UPDATE ON quotes_live
BEGIN
    UPDATE kept_changes SET quotes = quotes + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_quotes_delete AFTER DELETE ON quotes_live
BEGIN
    UPDATE kept_changes SET quotes = quotes + 1 WHERE id = 1;
END;
