DROP TABLE snaptrade_connections;
DROP TABLE snaptrade_users;
