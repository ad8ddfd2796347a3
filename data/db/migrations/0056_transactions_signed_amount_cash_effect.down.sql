DROP INDEX IF EXISTS idx_transactions_signed_amount_date;
CREATE INDEX idx_transactions_signed_amount_date ON transactions(
    CASE WHEN kind IN ('buy','fee')
         THEN -ABS(CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL))
         WHEN kind IN ('sell','dividend','interest')
         THEN ABS(CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL))
         WHEN kind = 'split' THEN 0
         ELSE CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL) END,
    trade_date DESC, id DESC);
