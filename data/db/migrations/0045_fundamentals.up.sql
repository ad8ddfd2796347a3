CREATE TABLE fundamental_periods (
    symbol TEXT NOT NULL,
    freq TEXT NOT NULL CHECK (freq IN ('annual', 'quarterly')),
    period_end TEXT NOT NULL,
    fiscal_label TEXT NOT NULL,
    revenue TEXT,
    gross_profit TEXT,
    operating_income TEXT,
    net_income TEXT,
    ebitda TEXT,
    eps_diluted TEXT,
    shares_diluted TEXT,
    total_debt TEXT,
    cash_and_equivalents TEXT,
    total_equity TEXT,
    dep_amort TEXT,
    fcf TEXT,
    source TEXT NOT NULL,
    accession TEXT,
    fetched_at TEXT NOT NULL,
    PRIMARY KEY (symbol, freq, period_end)
);
CREATE INDEX idx_fundamental_periods_symbol ON fundamental_periods(symbol);
CREATE TABLE fundamentals_meta (
    symbol TEXT PRIMARY KEY,
    fetched_at TEXT NOT NULL,
    coverage TEXT NOT NULL CHECK (coverage IN ('full', 'partial', 'none'))
);
CREATE INDEX idx_fundamentals_meta_fetched_at ON fundamentals_meta(fetched_at);
