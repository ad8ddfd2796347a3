/*
 * Moves a finished earnings listing from the core's types into the agent's own. The listing
 * conversion passes three lists through the same entry conversion and then takes over the tickers
 * without data, the errors and the time. Nothing is sorted, filtered or computed here, so order
 * and content are those of the listing.
 */
#include "agent/dto/earnings.h"

#include <utility>

namespace vek::agent::dto {

namespace {
namespace earnings_detail {

EarningsEntryDto entry_of(vek::core::EarningsEntryDto e) {
  EarningsEntryDto out;
  out.ticker = std::move(e.ticker);
  out.name = std::move(e.name);
  out.currency = std::move(e.currency);
  if (e.earnings) {
    // Binds by reference so that the moves below take the strings from the entry itself. The six
    // values are matched by position, and five share one type, so a wrong order would compile.
    auto& s = *e.earnings;
    out.earnings = EarningsSummaryDto{std::move(s.period),          std::move(s.eps_actual),
                                      std::move(s.eps_estimate),    std::move(s.revenue),
                                      std::move(s.revenue_yoy_pct), std::move(s.next_earnings_date)};
  }
  // The entry's own date is carried over even when `earnings` is absent; it is not derived from
  // the summary's date.
  out.next_earnings_date = std::move(e.next_earnings_date);
  for (auto& q : e.earnings_history)
    out.earnings_history.push_back({std::move(q.period), std::move(q.eps_actual), std::move(q.eps_estimate),
                                    std::move(q.revenue), std::move(q.earnings)});
  out.fetched_at = std::move(e.fetched_at);
  out.stale = e.stale;
  return out;
}

// Gives one output entry for each input entry, in the same order; an empty list yields an empty
// list.
std::vector<EarningsEntryDto> entries_of(std::vector<vek::core::EarningsEntryDto> entries) {
  std::vector<EarningsEntryDto> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(entry_of(std::move(e)));
  return out;
}

}  // namespace earnings_detail
}  // namespace

EarningsDto EarningsDto::from_listing(vek::core::EarningsDto listing) {
  using namespace earnings_detail;
  EarningsDto out;
  out.entries = entries_of(std::move(listing.entries));
  out.upcoming = entries_of(std::move(listing.upcoming));
  out.recently_reported = entries_of(std::move(listing.recently_reported));
  out.no_data = std::move(listing.no_data);
  for (auto& e : listing.errors)
    out.errors.push_back({std::move(e.ticker), std::move(e.code), std::move(e.message)});
  out.as_of = std::move(listing.as_of);
  return out;
}

}  // namespace vek::agent::dto
