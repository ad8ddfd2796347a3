CREATE TABLE filings (
    symbol TEXT NOT NULL,
    accession TEXT NOT NULL,
    cik INTEGER NOT NULL,
    form TEXT NOT NULL,
    filing_date TEXT NOT NULL,
    report_date TEXT,
    primary_document TEXT NOT NULL,
    description TEXT,
    PRIMARY KEY (symbol, accession)
);
CREATE INDEX idx_filings_symbol_date ON filings(symbol, filing_date);

-- Fundamentals fetched so far came from one source; without their staleness markers
-- the next sweep fetches them again with filings merged in. The table is a cache.
DELETE FROM fundamentals_meta;
