DROP INDEX IF EXISTS idx_sector_profiles_fetched_at;
DROP TABLE sector_profiles;
