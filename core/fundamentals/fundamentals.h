#pragma once
// Selection, order and small completions over a company's fundamental periods.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/fundamentals/multiples.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"
#include "core/records.h"

namespace vek::core {

// A window of years back from a reference date, or no limit.
struct ValuationWindow {
  enum Kind : uint8_t { Y1, Y3, Y5, Y10, Max };
  Kind kind = Max;

  constexpr ValuationWindow() = default;
  constexpr ValuationWindow(Kind k) : kind(k) {}  // NOLINT: kinds convert implicitly

  // Trimmed, ASCII lower-cased: "1y", "3y", "5y", "10y", "max" or "all".
  static std::optional<ValuationWindow> parse(std::string_view text);
  // 12, 36, 60 or 120; none for Max.
  std::optional<int> months() const;

  friend constexpr bool operator==(ValuationWindow a, ValuationWindow b) { return a.kind == b.kind; }
};

namespace fundamentals {

// The date moved back by whole calendar months, a missing day becoming the month's last
// (31 March less one month is the end of February); none outside the date range.
std::optional<Date> months_back(Date d, int months);

// Fills market_cap (diluted shares × previous close, else open) and shares_outstanding
// (diluted shares rounded half to even) from the latest quarterly period with a share
// count, when the overview lacks them.
CompanyOverview fill_latest_quarter(CompanyOverview overview, std::span<const FundamentalPeriod> periods);

// The overview with the multiples every view of a security reads now: its P/E, EV/EBITDA
// and P/S as the overview states them, which Holdings, peers, tags and the agent read too;
// only a multiple the overview states none of comes from the statements at the last bar
// (none where they give none, a loss), and with a P/E so filled the trailing EPS it divides
// by. Without bars or statements the overview stays as it is.
CompanyOverview with_current_multiples(CompanyOverview overview, std::span<const PriceBar> bars,
                                       std::span<const FundamentalPeriod> periods);

// A valuation history of `kind` with its point on the last sample day (`last`) the figure
// the overview states for it (P/E, EV/EBITDA or P/S), the one `with_current_multiples`
// keeps: a gauge's current value and its percentile then read the figure every other view
// shows. Without a stated figure, or for a kind the overview has no field for, the
// statements' point stands, which is that figure too.
void pin_current_multiple(MultipleKind kind, std::vector<std::pair<Date, Decimal>>& points,
                          const CompanyOverview* overview, std::optional<Date> last);

// Stable: annual before quarterly, then period_end ascending.
void sort_periods(std::vector<FundamentalPeriod>& periods);

// The periods of one frequency, in order; inside a window, those dated on or after the
// last one's end moved back by the window.
std::vector<FundamentalPeriod> periods_with_freq(std::span<const FundamentalPeriod> periods, PeriodFreq freq,
                                                 ValuationWindow window);

}  // namespace fundamentals
}  // namespace vek::core
