ALTER TABLE quotes_live ADD COLUMN previous_close TEXT;
