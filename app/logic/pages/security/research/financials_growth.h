#pragma once
// The financials card's growth table: for each chosen metric the latest year-over-year
// change and the compound annual growth over 3 and 5 years and a longer research window, each
// value carrying how it was computed, and the note that says when the stored history is too
// short for the longer windows.

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "core/derivation.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/growth.h"
#include "core/fundamentals/period.h"

namespace vek::app::security::financials {

// The quarterly periods when there is one, else the annual ones; all of them, oldest first.
struct GrowthPeriods {
  std::vector<core::FundamentalPeriod> periods;
  bool quarterly = false;
};
GrowthPeriods growth_periods(std::span<const core::FundamentalPeriod> periods);

// "3Y CAGR", "5Y CAGR" and, for a window no other column reads (10Y, Max), "Window ({})",
// with their start dates counted back from the latest growth period end; Max has none. A
// year's growth is the YoY column's figure, not a one-year compound rate that differs from it
// in the last digits.
struct WindowColumn {
  std::string label;
  std::optional<core::Date> start;
};
std::vector<WindowColumn> window_columns(core::Date latest, core::ValuationWindow window);

// What a growth cell compares: the last point with the one a year before, or the compound
// rate from the window's start.
struct YoyKind {
  bool quarterly = false;
};
struct CagrKind {};
using GrowthKind = std::variant<YoyKind, CagrKind>;

// One input of a derivation: "{label} {%b %Y}", the compact value, the ISO end and the
// source of the first growth period that ends on the date.
core::DerivationInput derivation_endpoint(const std::string& label,
                                          std::span<const core::FundamentalPeriod> periods, core::Date date,
                                          const core::Decimal& value);
// None when it cannot be formed: too few points, a base of zero or less, no CAGR window.
std::optional<core::Derivation> growth_derivation(const std::string& label,
                                                  const core::growth::Series& series,
                                                  std::span<const core::FundamentalPeriod> periods,
                                                  std::optional<core::Date> start, GrowthKind kind);

// The cell of a change at its column's places: "+12.50%" positive from zero up, negative
// below, "—" muted without.
components::MiniTableCell growth_cell(const std::optional<core::Decimal>& change, uint32_t places);

struct GrowthBlock {
  components::MiniTable table;
  std::optional<std::string> history_note;
};
// None without a growth period or without a known chosen key.
std::optional<GrowthBlock> growth_block(std::span<const core::FundamentalPeriod> periods,
                                        std::span<const std::string> selected, core::ValuationWindow window,
                                        const std::optional<components::ContextMenuHost>& menu);

}  // namespace vek::app::security::financials
