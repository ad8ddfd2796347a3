#pragma once
// The held-position strip's cells: the person's position in the shown security summed over
// every account that holds it, from the display texts of the portfolio snapshot's rows
// read back into exact decimals.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/decimal.h"
#include "core/money.h"
#include "core/theme/token.h"

namespace vek::app::security {

// What hiding amounts does to a cell: the whole text, only the money amounts in it, nothing.
enum class StatMask : uint8_t { Whole, Amounts, None };

struct PositionStat {
  std::string label;
  std::string text;  // plain, before masking
  core::theme::ThemeToken colour = core::theme::ThemeToken::TextPrimary;
  StatMask mask = StatMask::None;
  friend bool operator==(const PositionStat&, const PositionStat&) = default;
};

// Held, Value, Avg cost, Cost, Gain, Weight, and Accounts with two or more held rows; none
// when no row carries the held key (exact comparison). A sum beyond the decimal range
// reads "—" wherever it shows.
std::optional<std::vector<PositionStat>> position_stats(std::span<const state::PositionRow> rows,
                                                        std::string_view held_key, core::Currency base);

// The strip: wrapping, centred, gaps 18, 2 above. A cell: centred, gap 6.
theme::StyleRecord position_strip_style();
theme::StyleRecord position_stat_style();

// The cell's text as the hide-amounts flag now stands (read so an effect follows it).
std::string masked_stat_text(const std::string& plain, StatMask mask);

}  // namespace vek::app::security
