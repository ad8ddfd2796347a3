/*
 * Walks the stored securities and gives a display name to those whose name is blank or just the
 * ticker. The search covers one security at a time, and an accepted name is written at once, so
 * stopping early or failing midway keeps the names already saved. The count returned covers
 * successful writes.
 */
#include "app/logic/services/background/backfill_names.h"

#include <algorithm>
#include <string>

#include "core/unicode.h"
#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::app::background {

namespace {
constexpr std::string_view kBackfillLogTarget = "vek_data::sync::backfill_names";
constexpr std::string_view kBenchmarkPrefix = "__benchmark_";

bool candidate(const core::Security& s) {
  if (core::sweep::is_cash_like_security(s) || !s.ticker || s.security_type == core::SecurityType::Other)
    return false;
  const std::string& id = s.id.str();
  // The prefix is 12 characters long, so an id that is exactly the prefix is excluded as well.
  return !(id.size() >= 12 && id.starts_with(kBenchmarkPrefix));
}
}  // namespace

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && core::unicode::ascii_upper(a) == core::unicode::ascii_upper(b);
}

data::repo::RepoResult<uint64_t> backfill_security_names(const data::SqliteRepository& repo,
                                                         MarketData& market,
                                                         const std::function<bool()>& stopping) {
  VEK_TRY(auto securities, data::repo::list_securities(repo));
  uint64_t written = 0;
  for (core::Security& s : securities) {
    if (stopping && stopping()) break;
    if (!candidate(s)) continue;
    const std::string ticker(core::unicode::trim(*s.ticker));
    const std::string_view name = core::unicode::trim(s.name);
    // A name "aapl" with the ticker "AAPL" counts as missing; "Apple Inc." ends the work on this
    // row.
    if (!name.empty() && !same_ignoring_ascii_case(name, ticker)) continue;

    auto hits = market.search_symbols(ticker, kNameSearchLimit);
    if (!hits) {
      log::warn(kBackfillLogTarget, "name backfill symbol search failed",
                {{"ticker", ticker}, {"error", hits.error().fmt()}});
      continue;
    }
    // A search may return related symbols, so the first hit whose symbol equals the ticker is
    // taken, not simply the first hit.
    auto hit = std::find_if(hits->begin(), hits->end(),
                            [&](const SymbolHit& h) { return same_ignoring_ascii_case(h.symbol, ticker); });
    if (hit == hits->end()) continue;
    const std::string found(core::unicode::trim(hit->name));
    // Storing the ticker as its own name would change nothing: the row would qualify again on the
    // next pass.
    if (found.empty() || same_ignoring_ascii_case(found, ticker)) continue;

    s.name = found;
    if (auto r = data::repo::upsert_security(repo, s); !r) {
      log::warn(kBackfillLogTarget, "failed to upsert security name",
                {{"ticker", ticker}, {"error", r.error().fmt()}});
      continue;
    }
    ++written;
    log::info(kBackfillLogTarget, "backfilled security name", {{"ticker", ticker}, {"name", found}});
  }
  return written;
}

}  // namespace vek::app::background
