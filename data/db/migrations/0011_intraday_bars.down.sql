DROP TABLE intraday_bars;
