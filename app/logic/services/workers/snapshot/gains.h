#pragma once
// Realized gain over the loaded transactions and the income of the last year, in the base
// currency. A group or dividend without an exchange rate is left out and counted, never a
// failure.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/fx_rates.h"
#include "core/lots.h"
#include "core/records.h"
#include "data/repo/read_cache.h"
#include "data/repo/transactions.h"

namespace vek::app::services::snapshot {

// "specific_id" or "specificid" SpecificId, "lifo" Lifo, anything else Fifo; any case.
core::LotMethod lot_method_from_setting(std::string_view text);

struct RealizedGain {
  core::Decimal gain;
  uint64_t groups_without_rate = 0;
  // Positions (account and security) that sold shares no cost is known for: their sale has
  // no gain figure, so the gain leaves them out and says so.
  uint64_t positions_sold_without_basis = 0;
  // The cost currencies of the groups left out, once each in table order, and whether any
  // group converted: with none converted and some left out the gain is unknown, not zero.
  std::vector<core::Currency> unconverted;
  bool converted = false;
};

// Per (account, security) group, its lots' realized gain in the base currency
// (core::cost_basis::realized_gain): each sale's proceeds at its trade date's rate less each
// lot's cost at its own, what was paid, never moved by today's rate.
RealizedGain realized_gain(std::span<const core::Transaction> transactions, core::LotMethod method,
                           std::span<const core::LotDisposal> disposals, const core::FxRates& fx,
                           core::Currency base);
// The same over the shared ledger, a group's lots built again only when its rows, the
// method or the disposals changed since the last call, or the rates or the base for a group
// held in another currency (one call's groups are kept per process); the ledger's origin,
// when given, tells the unchanged rows without comparing.
RealizedGain realized_gain(const std::shared_ptr<const data::repo::Ledger>& ledger, core::LotMethod method,
                           std::span<const core::LotDisposal> disposals, const core::FxRates& fx,
                           core::Currency base, const data::repo::LedgerOrigin* origin = nullptr);

struct AnnualIncome {
  core::Decimal income;
  std::vector<std::string> excluded_ids;    // dividends without a rate on their date
  std::vector<core::Currency> excluded_in;  // their currencies, in table order
  bool converted = false;                   // a dividend of the window converted
  core::Date from{};                        // the window's first day
  core::Date to{};                          // today
};

// The absolute amounts of the dividends dated from the day a year before `today` on (the
// first day of "1Y", core::time_range::first_day), each at its trade date's rate.
AnnualIncome annual_income(std::span<const core::Transaction> transactions, const core::FxRates& fx,
                           core::Currency base, core::Date today);
// What the figure counts, for a person: "Dividends dated Dec 31, 2025 to Dec 31, 2026, each at
// its day's rate". A ledger whose last dividend is older than a year reads less than a
// year of them, so the figure says its window.
std::string annual_income_window_text(const AnnualIncome& income);

// The realized and income fields of the snapshot; the total gain adds `unrealized` (none
// while no rate values the portfolio). A gain no rate converts reads "—", as does the total
// while neither part is known.
state::RealizedAndIncome realized_and_income(const RealizedGain& realized,
                                             const std::optional<core::Decimal>& unrealized,
                                             AnnualIncome income, core::Currency base);

}  // namespace vek::app::services::snapshot
