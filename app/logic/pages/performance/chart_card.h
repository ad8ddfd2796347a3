#pragma once
// The Performance page's chart card without its views: the title, the scope and range
// subtitle, the headline's caption and colour, the note on accounts left out of the return
// with its tooltip, the ten range chips (a preset reaching back before the first activity
// is drawn disabled and its click refused), and the card's block looks.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/performance/series.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::performance {

using AccountPairs = std::vector<std::pair<std::string, std::string>>;  // (id, name)

inline constexpr std::array<std::string_view, 10> kRangeLabels{"1D",  "5D", "1M", "3M", "6M",
                                                               "YTD", "1Y", "3Y", "5Y", "MAX"};
inline constexpr std::string_view kDefaultBenchmark = "SPY";

// "Portfolio return" (mode 1) or "Portfolio value", with " vs {symbol}" while the
// benchmark shows: the configured symbol trimmed and upper-cased, "SPY" when none is.
std::string chart_title(size_t mode, bool benchmark_shown, std::string_view benchmark_symbol);
// "All accounts", one account's short name ("Account" when the list has none by that id),
// "Compare", "{n} accounts".
std::string scope_text(const AccountScope& scope,
                       std::span<const std::pair<std::string, std::string>> accounts);
// "{scope} · {range}": "All accounts", one account's short name ("Account" when the
// snapshot has none by that id), "Compare", "{n} accounts"; the preset's label, "Custom"
// for a brushed window, "MAX" past the last preset.
std::string chart_subtitle(std::span<const std::pair<std::string, std::string>> accounts,
                           std::span<const std::string> selected, bool compare, const core::TimeRange& range,
                           size_t preset);
// The headline's label upper-cased (every script).
std::string headline_caption(const PerformanceHeadline& headline);

// The accounts recorded as dated snapshots, in list order, with their stored names.
AccountPairs snapshot_accounts(std::span<const core::Account> accounts);
// "" for none, "Return excludes 1 snapshot account", "Return excludes {n} snapshot accounts".
std::string snapshot_note(size_t snapshot_accounts);

// A preset is disabled when it has a start, the first activity is known and the start is
// strictly earlier.
bool range_chip_disabled(size_t preset, std::optional<double> activity_start, core::Instant now);
// Whether the chip of `preset` is lit: the chosen preset, unless a custom range (a brushed
// stretch) stands in its place, as the subtitle says.
bool range_chip_selected(size_t preset, size_t chosen, const core::TimeRange& range);
// The chip click: the preset is set unless disabled; whether it was.
bool select_range_preset(size_t preset, reactive::Signal<size_t> range_preset,
                         std::optional<double> activity_start, core::Instant now);

// A line the chart's legend names: its label and colour, and whether it is dashed.
struct LegendEntry {
  std::string label;
  core::theme::Color color;
  bool dashed = false;
  friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};
// The labelled lines in drawing order while two or more show (compare, the benchmark); a
// single line needs no legend.
std::vector<LegendEntry> legend_entries(const charts::ChartSpec& spec);

// The accounts a compare picked that draw no line, each named with why, in the page's
// account order: "Not drawn: Savings (cash only, no price history), IRA (no history yet)";
// empty outside a compare or when every picked account draws its line.
std::string compare_left_out_note(const state::PortfolioSnapshot& snapshot,
                                  std::span<const std::string> selected, bool compare);

// --- looks ------------------------------------------------------------------------------

using theme::StyleRecord;

// Mono 10.5 fixed, padding 7 / 2, radius 4; disabled: TextTertiary at 0.55 alpha;
// selected: the theme's own TextPrimary on BgSelected; else TextSecondary, TextPrimary
// under the pointer.
StyleRecord range_chip_style(bool disabled, bool selected);
// Mono 22 fixed, strong: "—" TextTertiary, else TextPositive or TextNegative by the sign.
StyleRecord headline_value_style(const PerformanceHeadline& headline);
// Shown with 12 on either side in Return mode with snapshot accounts; otherwise no room.
StyleRecord snapshot_note_style(size_t mode, size_t snapshot_accounts);
// The header row: full width, centred, gaps 8, padding 12 / 12 / 10 / 6, never shrinking.
StyleRecord header_row_style();
StyleRecord header_block_style();
// The headline block: full width, gaps 2, padding 12 / 12 / 4 / 8.
StyleRecord headline_block_style();
// The legend row under the headline: wrapping, gaps 4 by 12, padding 0 / 12 / 6; an entry
// is a 12 × 3 swatch (dashed lines a lighter one) beside its label.
StyleRecord legend_row_style();
StyleRecord legend_entry_style();
StyleRecord legend_swatch_style(core::theme::Color color, bool dashed);
// The note under the legend of what a compare left out: the caption in TextTertiary with the
// legend row's sides; no room without a note.
StyleRecord left_out_note_style(std::string_view note);
// The chart box: full width, BgSurface, the page's chart height.
StyleRecord chart_box_style(double height);
// The ribbon block: full width, 12 left and right; the ribbon 18 and the brush 56 tall.
StyleRecord ribbon_block_style();
StyleRecord ribbon_style();
StyleRecord brush_style();
// The tooltip naming the snapshot accounts: caption size, padding 8 / 4, the raised
// background, TextPrimary lifted to contrast 7 against it, BorderSubtle, radius 4.
StyleRecord snapshot_tooltip_style();
StyleRecord snapshot_tooltip_label_style();

}  // namespace vek::app::performance
