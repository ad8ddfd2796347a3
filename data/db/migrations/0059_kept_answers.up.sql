-- Counts of the changes to the tables a kept answer is built from besides the ledger
-- (which has its own count): every insert, update and delete moves its table's count,
-- whichever writer or process made it.
CREATE TABLE kept_changes (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    prices INTEGER NOT NULL,
    holdings INTEGER NOT NULL,
    securities INTEGER NOT NULL,
    fx_rates INTEGER NOT NULL
);
INSERT INTO kept_changes (id, prices, holdings, securities, fx_rates) VALUES (1, 0, 0, 0, 0);
CREATE TRIGGER kept_changes_prices_insert AFTER INSERT ON prices
BEGIN
    UPDATE kept_changes SET prices = prices + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_prices_update AFTER UPDATE ON prices
BEGIN
    UPDATE kept_changes SET prices = prices + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_prices_delete AFTER DELETE ON prices
BEGIN
    UPDATE kept_changes SET prices = prices + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_holdings_insert AFTER INSERT ON holdings
BEGIN
    UPDATE kept_changes SET holdings = holdings + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_holdings_update AFTER UPDATE ON holdings
BEGIN
    UPDATE kept_changes SET holdings = holdings + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_holdings_delete AFTER DELETE ON holdings
BEGIN
    UPDATE kept_changes SET holdings = holdings + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_securities_insert AFTER INSERT ON securities
BEGIN
    UPDATE kept_changes SET securities = securities + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_securities_update AFTER UPDATE ON securities
BEGIN
    UPDATE kept_changes SET securities = securities + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_securities_delete AFTER DELETE ON securities
BEGIN
    UPDATE kept_changes SET securities = securities + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_fx_rates_insert AFTER INSERT ON fx_rates
BEGIN
    UPDATE kept_changes SET fx_rates = fx_rates + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_fx_rates_update AFTER UPDATE ON fx_rates
BEGIN
    UPDATE kept_changes SET fx_rates = fx_rates + 1 WHERE id = 1;
END;
CREATE TRIGGER kept_changes_fx_rates_delete AFTER DELETE ON fx_rates
BEGIN
    UPDATE kept_changes SET fx_rates = fx_rates + 1 WHERE id = 1;
END;
-- Answers worked out from those tables and kept across starts, each under the counts it
-- was built at: one is taken again only while every count is still the same.
CREATE TABLE kept_answers (
    key TEXT NOT NULL PRIMARY KEY,
    stamp TEXT NOT NULL,
    payload BLOB NOT NULL
);
