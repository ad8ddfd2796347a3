/*
 * Finds the held securities whose cached profile is missing or too old and stores a new one for
 * each, stamped with the time of the write, which the next staleness query compares with its
 * cutoffs. The cycle's quote map must be filled first, because the ticker to ask for is found by
 * turning that map round. A fetch or write that fails leaves the stored time as it was, so the
 * security is still due in the next cycle.
 */
#include "app/logic/services/background/sector_profiles.h"

#include <algorithm>
#include <map>

#include "app/logic/services/background/log_target.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/row_reader.h"
#include "data/repo/sector_profiles.h"
#include "data/yahoo_overview/related.h"
#include "data/yahoo_profile/fetch.h"
#include "log/log.h"

namespace vek::app::background {

namespace {
// fetched_at is RFC 3339 text in UTC, so text order is time order.
constexpr std::string_view kStaleSql =
    "SELECT s.id AS id FROM securities s LEFT JOIN sector_profiles p ON p.security_id = s.id WHERE s.kind = "
    "'held' AND ( p.security_id IS NULL OR (p.coverage = 'unknown' AND p.fetched_at < ?) OR (p.coverage != "
    "'unknown' AND p.fetched_at < ?) )";

// Also the starting outcome for a quoted ticker that is no valid symbol, which is therefore stored
// as unknown without a request.
data::yahoo_profile::FetchedSectorProfile placeholder() {
  data::yahoo_profile::FetchedSectorProfile p;
  p.profile.coverage = core::Coverage::Unknown;
  return p;
}
}  // namespace

data::repo::RepoResult<std::vector<std::string>> stale_sector_profile_ids(const data::SqliteRepository& repo,
                                                                          core::Instant now) {
  // The two cutoffs bind in the order of the question marks, unknown coverage first. At noon on
  // the 10th they are 06:00 that day and noon on the 3rd: an unknown profile from 05:00 is due, a
  // known one from the 4th is not.
  VEK_TRY(auto rows, data::repo::pooled_query(repo, kStaleSql,
                                              {core::format_rfc3339_offset(now - kUnknownProfileAge),
                                               core::format_rfc3339_offset(now - kProfileAge)}));
  std::vector<std::string> ids;
  ids.reserve(rows.size());
  for (const data::sql::Row& row : rows) {
    data::repo::RowReader read(row);
    std::string id = read.text("id");
    VEK_TRY(read.status());
    ids.push_back(std::move(id));
  }
  return ids;
}

void refresh_sector_profiles(LoopState& loop, Cycle& cycle) {
  if (!loop.profile_client) return;
  const core::Instant now = wall_now(loop);
  auto due = stale_sector_profile_ids(*loop.repo, now);
  if (!due) {
    log::warn(kLogTarget, "sector profile staleness query failed", {{"error", due.error().fmt()}});
    return;
  }
  if (due->empty()) return;
  std::map<std::string, std::string> ticker_of;
  // The map runs from ticker to id and is needed the other way; if two tickers share an id, the
  // one visited last stands.
  for (const auto& [ticker, id] : cycle.quote_ticker_map) ticker_of.insert_or_assign(id, ticker);

  uint64_t refreshed = 0;
  uint64_t errors = 0;
  // With 45 due and each one stored, three cycles take 20, 20 and 5. Failed fetches use up places
  // too.
  const size_t count = std::min(due->size(), kProfilesPerCycle);
  for (size_t i = 0; i < count && !loop_stopping(loop); ++i) {
    const std::string& id = (*due)[i];
    auto mapped = ticker_of.find(id);
    if (mapped == ticker_of.end()) {
      // Not quoted this cycle (no holdings left, the benchmark's row): an unknown profile
      // keeps it from being due again for six hours, and a stored one stays as it is.
      (void)data::repo::upsert_sector_profile(*loop.repo, id, placeholder().profile, wall_now(loop));
      continue;
    }
    const std::string& ticker = mapped->second;
    data::yahoo_profile::FetchedSectorProfile outcome = placeholder();
    if (data::yahoo_overview::valid_symbol(ticker)) {
      // Renews a refused session once itself; a second refusal is an error.
      auto fetched = data::yahoo_profile::fetch_profile(*loop.profile_client, ticker);
      if (!fetched) {
        log::debug(kLogTarget, "sector profile fetch failed",
                   {{"ticker", ticker}, {"error", fetched.error().fmt()}});
        // Nothing is stored here, not even the placeholder, which would put off the retry by
        // hours.
        ++errors;
        continue;
      }
      outcome = std::move(*fetched);
    }
    // The region is a by-product: failing to write it is logged and the profile is still stored.
    if (outcome.country) {
      if (auto r = data::repo::set_security_region(*loop.repo, ticker, *outcome.country); !r)
        log::debug(kLogTarget, "region backfill from country failed",
                   {{"ticker", ticker}, {"error", r.error().fmt()}});
    }
    if (auto r = data::repo::upsert_sector_profile(*loop.repo, id, outcome.profile, wall_now(loop)); !r) {
      log::warn(kLogTarget, "sector profile upsert failed", {{"ticker", ticker}, {"error", r.error().fmt()}});
      ++errors;
      continue;
    }
    ++refreshed;
  }
  // Errors reach the log as a total only when nothing was refreshed; each failure has already been
  // logged on its own.
  if (refreshed > 0)
    push_fetch(loop, "Refreshed sector profiles for " + std::to_string(refreshed) + " security(ies)");
  else if (errors > 0)
    log::debug(kLogTarget, "sector profile refresh cycle ended with errors",
               {{"errors", std::to_string(errors)}});
}

}  // namespace vek::app::background
