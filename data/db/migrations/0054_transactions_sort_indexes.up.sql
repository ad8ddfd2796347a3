-- Every sort of the transactions page reads its first page from an index already in the
-- page's order (the sort value, then the newest trade date and the descending id), and
-- the kind, amount and quantity filters find their rows without reading the table. The
-- kind index carries the subtype, so hiding sweeps counts from the index alone.
-- A money text that is not JSON indexes as no value instead of failing the statement.
CREATE INDEX idx_transactions_kind_date ON transactions(kind, trade_date DESC, id DESC, subtype);
CREATE INDEX idx_transactions_kind_desc_date ON transactions(kind DESC, trade_date DESC, id DESC);
CREATE INDEX idx_transactions_quantity_date ON transactions(CAST(quantity AS REAL), trade_date DESC, id DESC);
CREATE INDEX idx_transactions_price_date ON transactions(
    CAST(json_extract(CASE WHEN json_valid(price) THEN price END, '$.amount') AS REAL),
    trade_date DESC, id DESC);
CREATE INDEX idx_transactions_signed_amount_date ON transactions(
    CASE WHEN kind IN ('buy','fee')
         THEN -ABS(CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL))
         WHEN kind IN ('sell','dividend','interest')
         THEN ABS(CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL))
         WHEN kind = 'split' THEN 0
         ELSE CAST(json_extract(CASE WHEN json_valid(amount) THEN amount END, '$.amount') AS REAL) END,
    trade_date DESC, id DESC);
