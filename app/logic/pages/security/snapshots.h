#pragma once
// What the security page's regions are rebuilt from: plain records taken from the window's
// signals at one moment. The loaded research counts only when its overview is for the
// selected security, symbols compared upper-cased on both sides (a typed selection may be
// lower case); the hide-amounts flag rides along so hiding amounts rebuilds the headers.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/pages/security/security_id.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "core/decimal.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/returns.h"

namespace vek::app::security {

// The selection the window keeps, as the page navigates with it.
std::optional<SecurityRef> security_ref_of(const std::optional<state::RecentSecurity>& open);

// Whether the overview is the selected security's: both symbols upper-cased, then compared
// byte for byte; an absent selection reads as the empty symbol.
bool overview_matches(const std::optional<SecurityRef>& selected, const core::CompanyOverview& overview);
// The research when it is the selected security's: a record names its security, also one
// without an overview (compared upper-cased); one naming none counts by its overview's symbol,
// and without either it counts.
const state::SecurityResearch* research_for_selected(const std::optional<SecurityRef>& selected,
                                                     const state::SecurityResearch* research);
// A copy of the research's overview when it is the selected security's.
std::optional<core::CompanyOverview> overview_for_selected(const std::optional<SecurityRef>& selected,
                                                           const state::SecurityResearch* research);

enum class PriceState : uint8_t { NoBars = 0, Known = 1, NotLoaded = 2 };

struct HeaderSnapshot {
  std::optional<core::CompanyOverview> overview;  // none: not loaded for this security
  std::optional<SecurityRef> selection;
  std::string held_key;                           // the resolved id; empty for a blank symbol
  std::vector<state::PositionRow> held_rows;      // the rows of the held key, in snapshot order
  std::optional<core::Currency> listed_currency;  // the held key's security record's
  PriceState price_state = PriceState::NotLoaded;
  core::Decimal last_close;  // meaningful when the price is known
  std::optional<core::Decimal> day_change;
  bool amounts_hidden = false;
  core::Currency base_currency = core::Currency::USD;
  friend bool operator==(const HeaderSnapshot&, const HeaderSnapshot&) = default;
};

struct CompactHeaderSnapshot {
  std::optional<SecurityRef> selection;
  std::string held_key;
  std::optional<std::string> name;  // the overview's company name when loaded and not empty
  PriceState price_state = PriceState::NotLoaded;
  core::Decimal last_close;
  std::optional<core::Decimal> day_change;
  bool amounts_hidden = false;
  core::Currency currency = core::Currency::USD;  // what the price is in: price_currency's
  friend bool operator==(const CompactHeaderSnapshot&, const CompactHeaderSnapshot&) = default;
};

struct KeyStatsSnapshot {
  std::optional<core::CompanyOverview> overview;
  std::shared_ptr<const std::vector<core::FundamentalPeriod>> periods;  // none without an entry
  friend bool operator==(const KeyStatsSnapshot&, const KeyStatsSnapshot&) = default;
};

// The period returns card's input: absent without research, empty when no return exists,
// else the security's and the comparison series' returns.
struct PeriodReturnsAbsent {
  friend bool operator==(const PeriodReturnsAbsent&, const PeriodReturnsAbsent&) = default;
};
struct PeriodReturnsEmpty {
  friend bool operator==(const PeriodReturnsEmpty&, const PeriodReturnsEmpty&) = default;
};
struct PeriodReturnsReady {
  core::PeriodReturns security;
  core::PeriodReturns comparison;
  core::Date as_of{};             // the day of the close the returns end on, the last by today
  std::string symbol;             // the security's, "This" when empty
  std::string comparison_symbol;  // "SPY" when empty
  friend bool operator==(const PeriodReturnsReady&, const PeriodReturnsReady&) = default;
};
using PeriodReturnsInput = std::variant<PeriodReturnsAbsent, PeriodReturnsEmpty, PeriodReturnsReady>;

// The stored record of the security with that id; none for an empty or unknown id.
const core::Security* security_record(const std::string& id, std::span<const core::Security> securities);
// What the page's prices are in: the overview's currency when loaded, else the security
// record's (`listed`), else the base.
core::Currency price_currency(const core::CompanyOverview* overview, std::optional<core::Currency> listed,
                              core::Currency base);

HeaderSnapshot header_snapshot(const std::optional<SecurityRef>& selected,
                               const state::SecurityResearch* research,
                               std::span<const state::PositionRow> positions,
                               std::span<const core::Security> securities, core::Currency base,
                               bool amounts_hidden);
CompactHeaderSnapshot compact_header_snapshot(const std::optional<SecurityRef>& selected,
                                              const state::SecurityResearch* research,
                                              std::span<const state::PositionRow> positions,
                                              std::span<const core::Security> securities, core::Currency base,
                                              bool amounts_hidden);
KeyStatsSnapshot key_stats_snapshot(const std::optional<SecurityRef>& selected,
                                    const state::SecurityResearch* research,
                                    const state::PeriodsCache& periods);
// Uses the loaded research whoever it is for (the card names the symbols it shows). The
// windows end `today`, as every view of "YTD", "1Y", "3Y" and "5Y" ends.
PeriodReturnsInput period_returns_input(const state::SecurityResearch* research,
                                        const std::optional<SecurityRef>& selected, core::Date today);

}  // namespace vek::app::security
