DROP TABLE securities;
