DROP INDEX IF EXISTS holding_snapshots_account_asof;
DROP TABLE holding_snapshots;
