DROP INDEX IF EXISTS idx_audit_log_created_at;
DROP INDEX IF EXISTS idx_intraday_bars_security_id;
DROP INDEX IF EXISTS idx_prices_security_id;
