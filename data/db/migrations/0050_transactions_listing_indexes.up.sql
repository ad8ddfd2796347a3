CREATE INDEX idx_transactions_trade_date ON transactions(trade_date DESC, id DESC);
CREATE INDEX idx_transactions_account_date ON transactions(account_id, trade_date DESC, id DESC);
CREATE INDEX idx_transactions_security_date ON transactions(security_id, trade_date DESC, id DESC);
