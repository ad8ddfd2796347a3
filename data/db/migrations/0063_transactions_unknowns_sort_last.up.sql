-- The quantity and price sorts put the rows that show no figure (a dividend's shares, a
-- split's price: zero or no stored value) after every row that shows one, in either
-- direction: the no-figure flag first, then the value ascending or descending, then the
-- newest trade date and the descending id. One index per direction, so both read their
-- pages; the older indexes stay for the quantity filters.
CREATE INDEX idx_transactions_quantity_known_asc ON transactions(
    CAST(quantity AS REAL) = 0, CAST(quantity AS REAL), trade_date DESC, id DESC);
CREATE INDEX idx_transactions_quantity_known_desc ON transactions(
    CAST(quantity AS REAL) = 0, CAST(quantity AS REAL) DESC, trade_date DESC, id DESC);
CREATE INDEX idx_transactions_price_known_asc ON transactions(
    COALESCE(CAST(json_extract(CASE WHEN json_valid(price) THEN price END, '$.amount') AS REAL), 0) = 0,
    CAST(json_extract(CASE WHEN json_valid(price) THEN price END, '$.amount') AS REAL),
    trade_date DESC, id DESC);
CREATE INDEX idx_transactions_price_known_desc ON transactions(
    COALESCE(CAST(json_extract(CASE WHEN json_valid(price) THEN price END, '$.amount') AS REAL), 0) = 0,
    CAST(json_extract(CASE WHEN json_valid(price) THEN price END, '$.amount') AS REAL) DESC,
    trade_date DESC, id DESC);
