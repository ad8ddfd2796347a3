DROP TRIGGER kept_changes_quotes_delete;
DROP TRIGGER kept_changes_quotes_update;
DROP TRIGGER kept_changes_quotes_insert;
ALTER TABLE kept_changes DROP COLUMN quotes;
