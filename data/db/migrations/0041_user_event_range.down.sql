ALTER TABLE user_events DROP COLUMN end_date;
