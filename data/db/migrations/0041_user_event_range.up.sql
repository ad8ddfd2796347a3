ALTER TABLE user_events ADD COLUMN end_date TEXT;
