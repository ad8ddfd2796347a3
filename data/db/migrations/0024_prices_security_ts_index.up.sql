CREATE INDEX idx_prices_security_id_ts ON prices(security_id, ts DESC);
