-- Each split the split sync wrote, as it wrote it: a row that reads otherwise now, or is gone,
-- is the person's edit, which no later run writes over. The rows the sync wrote so far count.
CREATE TABLE synthesized_splits (
    transaction_id TEXT PRIMARY KEY NOT NULL,
    account_id TEXT NOT NULL,
    security_id TEXT NOT NULL,
    trade_date TEXT NOT NULL,
    quantity TEXT NOT NULL
);
INSERT INTO synthesized_splits (transaction_id, account_id, security_id, trade_date, quantity)
    SELECT id, account_id, security_id, trade_date, quantity FROM transactions WHERE source = 'yahoo-splits';
