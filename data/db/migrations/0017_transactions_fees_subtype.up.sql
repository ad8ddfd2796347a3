-- Nullable, so that rows written before keep their shape.
ALTER TABLE transactions ADD COLUMN fees TEXT;
ALTER TABLE transactions ADD COLUMN subtype TEXT;
ALTER TABLE transactions ADD COLUMN iso_currency_code TEXT;
