#pragma once
// Looks of the period return tiles: four cards side by side (YTD, 1Y, 3Y, 5Y) that wrap on
// a narrow page, each with the security's and the comparison's return. The return texts
// are the return tile's (`return_tile_text`).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/returns.h"

namespace vek::app::security {

struct ReturnPeriod {
  std::string_view label;
  std::optional<core::Decimal> core::PeriodReturns::*field;
};
inline constexpr std::array<ReturnPeriod, 4> kReturnPeriods = {{
    {"YTD", &core::PeriodReturns::ytd},
    {"1Y", &core::PeriodReturns::one_year},
    {"3Y", &core::PeriodReturns::three_year},
    {"5Y", &core::PeriodReturns::five_year},
}};

// A tile's title says what it measures, the price's move over the span its label names back
// from today, as every range of that name runs: "1Y Price Return".
std::string period_return_title(std::string_view label);
// The line under the title naming the day of the last close a tile reads when that is not
// today's: "Last close Jun 30, 2025" ("Jun 30" in the year of `today`); empty while that
// price is today's. Apart from the title, so that neither is cut on a narrow tile.
std::string period_return_close_note(core::Date as_of, core::Date today);
// The drawer's heading over its return tiles, in the same words: "Price returns · last close
// Jun 30".
std::string price_returns_heading(core::Date as_of, core::Date today);

// Full width, wrapping, gaps 16, tiles at the top.
theme::StyleRecord period_returns_row_style();
// The card look, gaps 8, padding 16, a share of the row from a zero basis, at least 150.
theme::StyleRecord period_return_tile_style();
// Full width, items centred.
theme::StyleRecord return_line_style();
// Caption, TextSecondary, wrapping: the close note under a tile's title.
theme::StyleRecord period_return_close_note_style();
// Caption, TextSecondary, on the security's line and on the comparison's.
theme::StyleRecord return_line_name_style(bool comparison);

}  // namespace vek::app::security
