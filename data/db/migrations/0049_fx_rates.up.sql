CREATE TABLE IF NOT EXISTS fx_rates (
    currency TEXT NOT NULL,
    date TEXT NOT NULL,
    usd_per_unit TEXT NOT NULL,
    fetched_at TEXT NOT NULL,
    PRIMARY KEY (currency, date)
);
