DROP TABLE fundamentals_meta;
DROP TABLE fundamental_periods;
