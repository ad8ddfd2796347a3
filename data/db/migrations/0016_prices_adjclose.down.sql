ALTER TABLE intraday_bars DROP COLUMN adjclose;
ALTER TABLE prices DROP COLUMN adjclose;
