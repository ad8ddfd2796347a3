DROP TABLE quotes_live;
