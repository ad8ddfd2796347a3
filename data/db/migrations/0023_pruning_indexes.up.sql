CREATE INDEX idx_prices_security_id ON prices(security_id);
CREATE INDEX idx_intraday_bars_security_id ON intraday_bars(security_id);
CREATE INDEX idx_audit_log_created_at ON audit_log(created_at);
