-- The oldest-first date sort (the oldest day first, a day's rows by descending id) reads
-- its pages, and skips to a late one, from an index in that order.
CREATE INDEX idx_transactions_trade_date_asc ON transactions(trade_date ASC, id DESC);
