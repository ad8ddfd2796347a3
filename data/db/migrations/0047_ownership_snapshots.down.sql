DROP TABLE IF EXISTS short_interest_snapshots;
DROP TABLE IF EXISTS holder_snapshots;
