DROP TABLE snaptrade_account_sync;
