#pragma once
// What the widget renderer decides for one card before any view exists: which body a kind
// gets, the card's title and which header parts show, the sizes its chips offer, the body
// height, the option readers of the metric, risk and activity bodies, their rebuild keys,
// and the looks of the card's pieces.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/chart/time_range.h"
#include "core/theme/token.h"
#include "data/config/pref_lists.h"

namespace vek::app::overview_grid {

using data::config::WidgetSize;
using theme::StyleRecord;

// Kinds match byte for byte.
enum class BodyKind : uint8_t {
  Metric,
  Risk,
  Activity,
  Tags,
  Performance,
  Allocation,
  Holdings,
  Market,
  Income,
  Unknown
};
BodyKind body_kind(std::string_view kind);

inline constexpr std::string_view kUnknownWidget = "Unknown widget";
inline constexpr std::string_view kUnknownMetric = "Unknown metric";
inline constexpr std::string_view kNoStatsSelected = "No stats selected.";
inline constexpr std::string_view kNoTransactions = "No transactions yet.";

// Grid rows under the card: 4 for T, L and XL, 2 for S and M.
uint32_t body_rows(WidgetSize size);
// rows × 88 + (rows − 1) × 12 − 45: 143 or 343.
double body_height(WidgetSize size);

// The builder's title, else the kind's catalog title, else empty.
std::string card_title(const std::optional<std::string>& builder_title, std::string_view kind);

// The header row's parts, in their order.
struct HeaderParts {
  bool swap_icon = false;     // customizing
  bool subtitle = false;      // normal mode, when the builder gave one
  bool header_extra = false;  // normal mode, when the builder gave one
  bool size_chips = false;    // customizing
  bool gear = false;          // the kind has a catalog card
  friend bool operator==(const HeaderParts&, const HeaderParts&) = default;
};
HeaderParts header_parts(std::string_view kind, bool customizing, bool has_subtitle, bool has_extra);

// The sizes the kind's catalog card allows, in its order; none for an unknown kind.
std::vector<WidgetSize> offered_sizes(std::string_view kind);
// "S", "T", "M", "L", "XL".
std::string_view size_label(WidgetSize size);

// A JSON boolean, else the fallback.
bool widget_option_flag(const WidgetOptions& options, std::string_view key, bool fallback);

// --- the metric body ------------------------------------------------------------------

struct MetricOptions {
  std::string metric = "total_gl";
  bool spark = true;
  friend bool operator==(const MetricOptions&, const MetricOptions&) = default;
};
MetricOptions metric_options(const WidgetOptions& options);

// "—" tertiary whatever the sign; else the sign's gain or loss tone; else primary.
core::theme::ThemeToken metric_value_tone(std::string_view text, std::optional<bool> gain);
// 21 px monospace in the theme's strong weight, in the tone.
StyleRecord mono_value_21_style(core::theme::ThemeToken tone);

inline constexpr size_t kSparkPoints = 40;
// The last 40 points of the snapshot's "total" series; none without one.
std::vector<state::DatedPoint> spark_points(const state::PortfolioSnapshot& snapshot);
// Positive when the first value is at most the last.
core::theme::ThemeToken spark_tone(std::span<const state::DatedPoint> points);
// The key of the spark area: the revision of the value history.
uint64_t spark_revision(const state::PortfolioSnapshot& snapshot);

// --- the risk body --------------------------------------------------------------------

// "All" the whole history, "3Y" three years, any other text one year.
core::TimeRange risk_range(std::string_view period);
// The "stats" list, or the default six when it holds no text.
std::vector<std::string> risk_stats(const WidgetOptions& options);
// 2 columns and 15 px values for S, else 3 and 17.
uint32_t risk_columns(WidgetSize size);
float risk_value_size(WidgetSize size);

// --- the activity body ----------------------------------------------------------------

// Buy "B", Sell "S", Dividend "D", Interest "I", Fee "F"; Split, Transfer and Other "C".
std::string_view activity_type_code(core::TransactionKind kind);

// --- looks ----------------------------------------------------------------------------

StyleRecord card_style();
// While customizing, the header starts clear of the "−" in the card's top-left corner.
StyleRecord card_header_row_style(bool customizing);
StyleRecord card_title_group_style();
StyleRecord swap_icon_style();
StyleRecord card_title_style();
StyleRecord card_subtitle_style();
StyleRecord size_chip_group_style();
StyleRecord size_chip_style(bool selected);
StyleRecord options_button_style();
StyleRecord card_body_style();
// A keyed body container: full width, grows, no minimum height.
StyleRecord keyed_body_style();
StyleRecord metric_column_style();
StyleRecord full_width_box_style();
StyleRecord chart_body_style();

}  // namespace vek::app::overview_grid
