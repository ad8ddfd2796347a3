DROP INDEX IF EXISTS idx_security_overview_fetched_at;
DROP TABLE security_overview;
