-- The one-way teardown before the migrations has already removed the tokens these rows
-- pointed at and the accounts they fed.
DROP TABLE IF EXISTS plaid_items;
