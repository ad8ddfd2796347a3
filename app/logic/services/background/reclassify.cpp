/*
 * Walks the stored securities once, asks the market source for the type of each stock with a
 * ticker that is not cash-like, and writes back the rows whose answer differs.
 */
#include "app/logic/services/background/reclassify.h"

#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::app::background {

namespace {
constexpr std::string_view kReclassifyLogTarget = "vek_data::sync::reclassify";
}  // namespace

data::repo::RepoResult<uint64_t> reclassify_stock_securities(const data::SqliteRepository& repo,
                                                             MarketData& market,
                                                             const std::function<bool()>& stopping) {
  VEK_TRY(auto securities, data::repo::list_securities(repo));
  uint64_t changed = 0;
  for (core::Security& s : securities) {
    // Tested before each lookup, so a stop waits for one request at most; the count so far is
    // still returned as a success.
    if (stopping && stopping()) break;
    if (s.security_type != core::SecurityType::Stock || core::sweep::is_cash_like_security(s) || !s.ticker)
      continue;
    const auto type = market.classify_security(*s.ticker);
    // No answer leaves the stored type alone, so a failed search cannot change a row.
    if (!type || *type == core::SecurityType::Stock) continue;
    s.security_type = *type;
    if (auto r = data::repo::upsert_security(repo, s); !r) {
      log::warn(kReclassifyLogTarget, "failed to upsert reclassified security",
                {{"ticker", *s.ticker}, {"error", r.error().fmt()}});
      continue;
    }
    ++changed;
    log::info(kReclassifyLogTarget, "reclassified security",
              {{"ticker", *s.ticker}, {"new_type", std::string(core::key(*type))}});
  }
  return changed;
}

}  // namespace vek::app::background
