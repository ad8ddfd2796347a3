-- The amount sort ranks an amount among those of its own currency: the currency's code,
-- then the cash effect, then the newest trade date and the descending id, so ¥1,000 never
-- sorts above $900 by its raw number. The index holds that order, so the sort still reads
-- its pages; the amount filters keep the index on the cash effect alone.
CREATE INDEX idx_transactions_currency_signed_amount_date ON transactions(
    json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.currency'),
    CASE WHEN kind IN ('buy','fee')
         THEN -ABS(CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL))
         WHEN kind IN ('sell','dividend','interest')
         THEN ABS(CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL))
         WHEN kind = 'split' THEN 0
         ELSE -CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL) END,
    trade_date DESC, id DESC);
