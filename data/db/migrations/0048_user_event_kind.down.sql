DROP INDEX IF EXISTS idx_user_events_kind;
ALTER TABLE user_events DROP COLUMN kind;
