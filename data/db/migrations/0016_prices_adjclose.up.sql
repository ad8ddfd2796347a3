ALTER TABLE prices ADD COLUMN adjclose TEXT;
ALTER TABLE intraday_bars ADD COLUMN adjclose TEXT;
