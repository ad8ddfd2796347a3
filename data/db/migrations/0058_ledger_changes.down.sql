DROP TRIGGER ledger_changes_after_delete;
DROP TRIGGER ledger_changes_after_update;
DROP TRIGGER ledger_changes_after_insert;
DROP TABLE ledger_changes;
