ALTER TABLE transactions DROP COLUMN iso_currency_code;
ALTER TABLE transactions DROP COLUMN subtype;
ALTER TABLE transactions DROP COLUMN fees;
