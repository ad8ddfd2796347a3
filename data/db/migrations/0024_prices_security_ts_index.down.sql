DROP INDEX IF EXISTS idx_prices_security_id_ts;
