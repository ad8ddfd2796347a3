/*
 * Reads one security's fundamental periods and price bars from the repository, on the calling
 * thread, and returns them oldest first. A failed read never reaches the caller as an error: it
 * shows as a shorter or empty list.
 */
#include "app/logic/services/launchers/security_reads.h"

#include <algorithm>

#include "core/unicode.h"
#include "data/repo/fundamentals.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::app::main {

// The two frequencies are read separately, so when one fails it is logged and the other's rows are
// still returned.
std::vector<core::FundamentalPeriod> read_fundamental_periods(const data::SqliteRepository& repo,
                                                              std::string_view symbol) {
  std::vector<core::FundamentalPeriod> out;
  for (auto [freq, label] :
       {std::pair{core::PeriodFreq::Annual, "annual"}, std::pair{core::PeriodFreq::Quarterly, "quarterly"}}) {
    auto rows = data::repo::list_fundamental_periods(repo, symbol, freq);
    if (!rows) {
      log::debug("vek",
                 std::string("fundamentals periods read failed (") + label + "): " + rows.error().fmt());
      continue;
    }
    out.insert(out.end(), std::make_move_iterator(rows->begin()), std::make_move_iterator(rows->end()));
  }
  // Stable, so an annual and a quarterly period ending on the same date keep the order they were
  // appended in, annual first.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.period_end < b.period_end; });
  return out;
}

// Finds the first security whose ticker matches, ignoring ASCII case, then loads its bars by id.
// An unknown ticker, a failed read and a security without bars all give the same empty list.
std::vector<core::PriceBar> read_price_history(const data::SqliteRepository& repo, std::string_view symbol) {
  auto securities = data::repo::list_securities(repo);
  if (!securities) return {};
  const std::string wanted = core::unicode::ascii_lower(symbol);
  auto match = std::find_if(securities->begin(), securities->end(), [&](const core::Security& s) {
    return s.ticker && core::unicode::ascii_lower(*s.ticker) == wanted;
  });
  if (match == securities->end()) return {};
  const core::SecurityId ids[] = {match->id};
  auto rows = data::repo::load_snapshot(repo, ids, kPriceHistoryLimit);
  if (!rows) return {};
  auto it = rows->find(match->id.str());
  if (it == rows->end()) return {};
  std::vector<core::PriceBar> bars = std::move(it->second);
  std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
  return bars;
}

SecuritySubject subject_for_unlisted_ticker(std::string_view ticker) {
  return SecuritySubject{std::string(ticker), std::string(ticker), std::nullopt};
}

}  // namespace vek::app::main
