#include "data/repo/sector_profiles.h"

#include "core/unicode.h"
#include "data/repo/pooled_statement.h"
#include "data/stored/values.h"

namespace vek::data::repo {

namespace {

RepoResult<vek::Unit> run_profile_statement(const SqliteRepository& repo, std::string_view sql,
                                            const sql::Params& params) {
  VEK_TRY(pooled_execute(repo, sql, params));
  return vek::Unit{};
}

}  // namespace

RepoResult<vek::Unit> upsert_sector_profile(const SqliteRepository& repo, std::string_view security_id,
                                            const core::SectorProfile& profile) {
  return run_profile_statement(
      repo,
      "INSERT INTO sector_profiles (security_id, fetched_at, coverage, payload_json) VALUES (?, ?, ?, ?) "
      "ON CONFLICT(security_id) DO UPDATE SET fetched_at = excluded.fetched_at, coverage = "
      "excluded.coverage, "
      "payload_json = excluded.payload_json",
      {security_id, stored::now_rfc3339(), profile.coverage.column_text(),
       core::sector_profile::to_json(profile)});
}

RepoResult<vek::Unit> set_security_region(const SqliteRepository& repo, std::string_view symbol,
                                          std::string_view region) {
  return run_profile_statement(repo, "UPDATE securities SET region = ? WHERE UPPER(ticker) = ?",
                               {region, core::unicode::ascii_upper(symbol)});
}

RepoResult<vek::Unit> set_security_currency(const SqliteRepository& repo, std::string_view symbol,
                                            core::Currency currency) {
  return run_profile_statement(repo, "UPDATE securities SET currency = ? WHERE UPPER(ticker) = ?",
                               {std::string(code(currency)), core::unicode::ascii_upper(symbol)});
}

}  // namespace vek::data::repo
