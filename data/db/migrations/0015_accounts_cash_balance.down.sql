ALTER TABLE accounts DROP COLUMN cash_currency;
ALTER TABLE accounts DROP COLUMN cash_balance;
