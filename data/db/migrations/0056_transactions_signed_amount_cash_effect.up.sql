-- The signed amount the transactions page sorts and filters by is the cash effect, money in
-- positive: a transfer's or other amount is stored positive when cash leaves, so it counts
-- negated. The index holds the new expression, so the amount sort still reads its pages.
DROP INDEX IF EXISTS idx_transactions_signed_amount_date;
CREATE INDEX idx_transactions_signed_amount_date ON transactions(
    CASE WHEN kind IN ('buy','fee')
         THEN -ABS(CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL))
         WHEN kind IN ('sell','dividend','interest')
         THEN ABS(CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL))
         WHEN kind = 'split' THEN 0
         ELSE -CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL) END,
    trade_date DESC, id DESC);
