#pragma once
// The pane legend's rules: whether it is hidden and how that is stored, the pill that brings
// it back, the strip's limits and styles, the texts and styles of a series row (value,
// change, spinner, pulse), the indicator chips and their visibility toggle, the overflow
// chip, and the range preset row. The widgets live in app/ui/pages/chart/legend_view.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/chart/pane_records.h"
#include "app/logic/pages/chart/shell/range_panel.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/indicator.h"
#include "core/chart/time_range.h"

namespace vek::app::chart_pane {

inline constexpr std::string_view kLegendHiddenKey = "chart.legend_hidden";
using SettingWriter = state::Slot<void(const std::string&, const std::string&)>;

// Sets the application-wide flag and stores it as "true" or "false" when a writer is given.
void set_legend_hidden(const state::Signal<bool>& hidden, const SettingWriter& writer, bool value);
void hide_legend(const state::Signal<bool>& hidden, const SettingWriter& writer);
void show_legend(const state::Signal<bool>& hidden, const SettingWriter& writer);
// Reads the flag without subscribing and stores its negation.
void toggle_legend(const state::Signal<bool>& hidden, const SettingWriter& writer);

// "3 ▸": the number of entries the hidden legend holds.
std::string legend_count_label(size_t entries);
// Whether the show-legend pill takes room: hidden and something to count.
bool legend_pill_shown(bool hidden, size_t entries);
// The widest the legend's entries may take so that its strip, 8 px into the pane, ends 6 px
// short of the value axis's labels right of the plot, the hide button's place kept even while
// it hides. Before the chart has drawn, the plot's right edge is the pane's width less the
// axis's least width; no practical limit without either.
double legend_room(std::optional<double> plot_right, std::optional<double> pane_width);
// The entries' widest: the room, less the overflow chip's place while it shows.
double legend_scroll_cap(double room, bool overflow);
// One part of the entries' row (a text, a swatch) by its edges in the row.
struct LegendPart {
  double left = 0;
  double right = 0;
};
// Where entries wider than `cap` are cut: after the last entry (a series row, an indicator
// chip) that fits whole; when not even the first fits, after the last of its parts that
// fits, so its symbol stays and its figures go. Never through a part: a figure shows whole
// or not at all (the overflow chip lists every entry). 0 when nothing fits.
double legend_cut(std::span<const LegendPart> entries, std::span<const LegendPart> parts, double cap);

theme::StyleRecord legend_strip_style();
theme::StyleRecord legend_pill_style();
theme::StyleRecord legend_hide_button_style(bool shown);
theme::StyleRecord legend_separator_style();

// --- series rows ---------------------------------------------------------------------------

struct LegendRowTexts {
  std::string value;   // "no data" without data; empty when amounts are hidden or not finite
  std::string change;  // "+0.00%", "-1.23%"; empty without data
  core::theme::ThemeToken change_token = core::theme::ThemeToken::TextTertiary;
  bool dimmed = false;      // the value shown as missing
  std::string change_hint;  // what the change is, where it is no plain change of the line
};
inline constexpr std::string_view kTimeWeightedHint =
    "Time-weighted return over the range: deposits and withdrawals left out";
LegendRowTexts legend_row_texts(const LegendRow& row, bool amounts_hidden);
// One braille frame per tick, ten in a cycle.
std::string_view spinner_glyph(uint32_t tick);
// The change text while its figure is pending: three middle dots, unless exempt.
std::string pending_text(std::string_view text, bool pending, bool exempt);
// The pulse's alpha over TextSecondary: 64, 104, 144, 104 by `pulse` mod 4.
uint8_t pulse_alpha(uint64_t pulse);
core::theme::Color legend_change_color(core::theme::Color given, bool pending, uint64_t pulse, bool exempt);

theme::StyleRecord legend_remove_style();
// In the remove button's place on a row that offers no removal: 0 px wide, yet a child, so
// the row's 8 px gaps still put the swatch 16 px in.
theme::StyleRecord remove_slot_placeholder_style();
theme::StyleRecord legend_spinner_style();
theme::StyleRecord legend_swatch_style(core::theme::Color color);
theme::StyleRecord legend_label_style();
theme::StyleRecord legend_value_style(bool has_text, bool dimmed);
theme::StyleRecord legend_change_style(core::theme::Color color);
theme::StyleRecord legend_row_style();
theme::StyleRecord legend_row_hover_style();

// --- indicator chips -------------------------------------------------------------------------

struct IndicatorChip {
  std::string label;  // the indicator's one name and its line: "SMA(20)", "MACD(12,26,9) signal"
  core::theme::Color color;
  bool visible = true;
  size_t index = 0;  // of the indicator in the pane's list
  friend bool operator==(const IndicatorChip&, const IndicatorChip&) = default;
};
// One chip per output line of each indicator; a hidden indicator's swatch at alpha 90.
std::vector<IndicatorChip> indicator_output_lines(const std::vector<core::IndicatorInstance>& indicators);
// The list with the indicator's visibility flipped; none for an index past the list.
std::optional<std::vector<core::IndicatorInstance>> toggle_legend_indicator(
    std::vector<core::IndicatorInstance> indicators, size_t index);
theme::StyleRecord indicator_chip_style();
theme::StyleRecord indicator_chip_label_style(bool visible);

// The overflow chip's count ("12") beside its caret.
theme::StyleRecord overflow_chip_style();
inline constexpr double kOverflowPopupWidth = 320;

// --- range presets and labels ------------------------------------------------------------------

// The row's presets: 5D, 1M, 3M, 6M, YTD, 1Y, 5Y, MAX.
const std::vector<chart_shell::PresetCell>& range_presets();
// "1D" … "MAX", "Custom".
std::string_view range_label(const core::TimeRange& range);
// The presets' group: its border is the theme's own BorderDefault (opaque grey when the
// theme has none), its background BgSurface through its fallbacks.
theme::StyleRecord range_preset_group_style();

}  // namespace vek::app::chart_pane
