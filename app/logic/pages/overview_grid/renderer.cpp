/*
 * Holds the decisions behind an overview card that need no view: which body a kind gets, how tall
 * that body is, which header parts show, and what its options mean. The kind string is the common
 * key, matched against a local table for the body and looked up in the catalog for title, sizes
 * and gear. Option readers turn the widget's stored values into typed settings with defaults, and
 * the spark functions work on a portfolio snapshot's series. The last part builds the style
 * records, taking colours and fonts from the current theme at each call.
 */
#include "app/logic/pages/overview_grid/renderer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/list_derivations.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/window/catalog/catalog.h"
#include "core/num_fmt.h"

namespace vek::app::overview_grid {

namespace {
using Token = core::theme::ThemeToken;

// A fixed figure that body_height subtracts, not one measured from the header. A change to the
// padding or content of the header row has to be carried over here by hand.
constexpr double kHeaderHeight = 45;

std::string renderer_mono_family(const core::theme::Theme& t) {
  return theme::resolve_font_family(t.fonts.mono, "monospace");
}
}  // namespace

// The match is exact, and a kind outside the table gives Unknown instead of failing.
BodyKind body_kind(std::string_view kind) {
  static constexpr std::pair<std::string_view, BodyKind> kKinds[] = {
      {"metric", BodyKind::Metric},           {"risk", BodyKind::Risk},
      {"activity", BodyKind::Activity},       {"tags", BodyKind::Tags},
      {"performance", BodyKind::Performance}, {"allocation", BodyKind::Allocation},
      {"holdings", BodyKind::Holdings},       {"market", BodyKind::Market},
      {"income", BodyKind::Income},
  };
  for (const auto& [name, k] : kKinds)
    if (name == kind) return k;
  return BodyKind::Unknown;
}

uint32_t body_rows(WidgetSize size) {
  switch (size) {
    case WidgetSize::T:
    case WidgetSize::L:
    case WidgetSize::XL: return 4;
    case WidgetSize::S:
    case WidgetSize::M: return 2;
  }
  return 2;
}

// A card spanning n grid rows also covers the n - 1 gaps between them: two rows include one gap,
// four rows include three. The header's height then comes off to leave the body.
double body_height(WidgetSize size) {
  const double rows = body_rows(size);
  return rows * sortable::kOverviewRowHeight + (rows - 1) * sortable::kOverviewGap - kHeaderHeight;
}

std::string card_title(const std::optional<std::string>& builder_title, std::string_view kind) {
  // A builder title wins even when it is an empty string; only an absent one falls back to the
  // catalog, and a kind the catalog lacks gives an empty title.
  if (builder_title) return *builder_title;
  const catalog::CardSpec* card = catalog::card_by_id(kind);
  return card ? std::string(card->title) : std::string();
}

// Customizing swaps one set of parts for another: the swap icon and size chips replace the
// subtitle and the extra part. The gear ignores the mode and depends only on the kind being in the
// catalog.
HeaderParts header_parts(std::string_view kind, bool customizing, bool has_subtitle, bool has_extra) {
  HeaderParts p;
  p.swap_icon = customizing;
  p.subtitle = !customizing && has_subtitle;
  p.header_extra = !customizing && has_extra;
  p.size_chips = customizing;
  p.gear = catalog::card_by_id(kind) != nullptr;
  return p;
}

std::vector<WidgetSize> offered_sizes(std::string_view kind) {
  const catalog::CardSpec* card = catalog::card_by_id(kind);
  return card ? card->sizes : std::vector<WidgetSize>{};
}

std::string_view size_label(WidgetSize size) {
  switch (size) {
    case WidgetSize::S: return "S";
    case WidgetSize::T: return "T";
    case WidgetSize::M: return "M";
    case WidgetSize::L: return "L";
    case WidgetSize::XL: return "XL";
  }
  return "S";
}

bool widget_option_flag(const WidgetOptions& options, std::string_view key, bool fallback) {
  const auto it = options.find(std::string(key));
  // Only a real JSON boolean counts; the string "true" or the number 1 gives the fallback, as a
  // missing key does.
  if (it == options.end() || it->second.kind != core::json::Value::Kind::Bool) return fallback;
  return it->second.boolean;
}

MetricOptions metric_options(const WidgetOptions& options) {
  MetricOptions m;
  m.metric = widget_option_text(options, "metric", "total_gl");
  m.spark = widget_option_flag(options, "spark", true);
  return m;
}

core::theme::ThemeToken metric_value_tone(std::string_view text, std::optional<bool> gain) {
  // Tested before the gain, so a missing figure keeps its muted tone even when a gain flag is
  // passed.
  if (text == core::num_fmt::kNoFigure) return core::theme::ThemeToken::TextTertiary;
  if (gain) return theme::figure_tone(text, *gain);
  return core::theme::ThemeToken::TextPrimary;
}

StyleRecord mono_value_21_style(core::theme::ThemeToken tone) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = 21;
  s.font_family = renderer_mono_family(t);
  s.font_weight = t.fonts.weight_strong;
  s.color = theme::color(t, tone);
  return s;
}

// Returns a copy of the newest kSparkPoints entries of the "total" series, or nothing when the
// snapshot has no such series.
std::vector<state::DatedPoint> spark_points(const state::PortfolioSnapshot& snapshot) {
  const auto it = snapshot.series.find("total");
  if (it == snapshot.series.end()) return {};
  const state::DatedSeries& all = it->second;
  // The length is tested first because the unsigned subtraction would wrap for a short series. A
  // series two points longer than the limit starts at index 2; a shorter one starts at 0 and is
  // taken whole.
  const size_t from = all.size() > kSparkPoints ? all.size() - kSparkPoints : 0;
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

// Compares just the first and last points of the span it is given, so the tone describes that
// window and not the whole series. A rise from 100 to 105 is positive whatever lies between; a
// flat or empty span counts as positive too.
core::theme::ThemeToken spark_tone(std::span<const state::DatedPoint> points) {
  if (points.empty() || points.front().value <= points.back().value)
    return core::theme::ThemeToken::TextPositive;
  return core::theme::ThemeToken::TextNegative;
}

uint64_t spark_revision(const state::PortfolioSnapshot& snapshot) { return snapshot.series_fingerprint; }

// An unrecognised period falls back to one year, unlike performance_range, which falls back to the
// whole history.
core::TimeRange risk_range(std::string_view period) {
  using K = core::TimeRange::Kind;
  if (period == "All") return {K::All};
  if (period == "3Y") return {K::Year3};
  return {K::Year1};
}

std::vector<std::string> risk_stats(const WidgetOptions& options) {
  std::vector<std::string> stats = widget_option_list(options, "stats");
  // An empty list means the default six, so storing an empty selection doesn't blank the card. In
  // risk_columns' layout six figures fill three rows of two at size S and two rows of three at the
  // other sizes.
  if (stats.empty()) return {"sharpe", "sortino", "volatility", "max_drawdown", "beta", "var"};
  return stats;
}

uint32_t risk_columns(WidgetSize size) { return size == WidgetSize::S ? 2 : 3; }
float risk_value_size(WidgetSize size) { return size == WidgetSize::S ? 15.0F : 17.0F; }

// Splits, transfers and other kinds share "C", so the code alone can't tell them apart.
std::string_view activity_type_code(core::TransactionKind kind) {
  using K = core::TransactionKind;
  switch (kind) {
    case K::Buy: return "B";
    case K::Sell: return "S";
    case K::Dividend: return "D";
    case K::Interest: return "I";
    case K::Fee: return "F";
    case K::Split:
    case K::Transfer:
    case K::Other: return "C";
  }
  return "C";
}

// --- looks ----------------------------------------------------------------------------

StyleRecord card_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  return s;
}

StyleRecord card_header_row_style(bool customizing) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.padding = theme::Edges{10, 12, 6, 12};
  // Has to follow the assignment above, which sets all four edges. The wider left side leaves room
  // for the remove control: its inset, its size and 8 more.
  if (customizing) s.padding.left = kRemoveInset + kRemoveSize + 8;
  s.flex_shrink = 0;
  return s;
}

StyleRecord card_title_group_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_grow = 1;
  // Lets the group become narrower than its content, so that the subtitle inside can be cut short.
  s.min_width = theme::Length::px(0);
  return s;
}

StyleRecord swap_icon_style() {
  StyleRecord s;
  s.width = theme::Length::px(12);
  s.height = theme::Length::px(12);
  s.color = theme::color(Token::TextTertiary);
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  return s;
}

StyleRecord card_title_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = 12;
  s.font_weight = t.fonts.weight_strong;
  s.color = theme::color(t, Token::TextSecondary);
  // The title keeps its full width; in a narrow card the subtitle gives way, since it may shrink
  // to nothing and ends in an ellipsis.
  s.flex_shrink = 0;
  return s;
}

StyleRecord card_subtitle_style() {
  StyleRecord s;
  s.font_size = 10.5F;
  s.color = theme::color(Token::TextSecondary);
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

StyleRecord size_chip_group_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.padding = theme::Edges{2, 2, 2, 2};
  s.set_border(1, theme::color(t, Token::BorderSubtle));
  s.radius = 6;
  s.background = theme::color(t, Token::BgSurface);
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  return s;
}

StyleRecord size_chip_style(bool selected) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = renderer_mono_family(t);
  s.font_size = 10.5F;
  s.set_padding(7, 1);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  // The selected chip gets a background and no hover change; the others brighten their text under
  // the pointer.
  if (selected) {
    s.background = theme::color(t, Token::BgSelected);
    s.color = theme::color(t, Token::TextPrimary);
  } else {
    s.color = theme::color(t, Token::TextSecondary);
    s.hover.edit().color = theme::color(t, Token::TextPrimary);
  }
  return s;
}

StyleRecord options_button_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = theme::Length::px(13);
  s.height = theme::Length::px(13);
  s.color = theme::color(t, Token::TextTertiary);
  s.hover.edit().color = theme::color(t, Token::TextPrimary);
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  return s;
}

StyleRecord card_body_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  // Grows down the card: the header keeps its own height.
  s.height = theme::Length::percent(100);
  s.flex_grow = 1;
  // Without a zero minimum, tall content would stop the body from shrinking and push it past the
  // card.
  s.min_height = theme::Length::px(0);
  s.padding = theme::Edges{0, 12, 10, 12};
  return s;
}

// Fills its parent as card_body_style does but adds no padding, so nesting the two doesn't inset
// the content twice.
StyleRecord keyed_body_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  s.flex_grow = 1;
  s.min_height = theme::Length::px(0);
  return s;
}

StyleRecord metric_column_style() {
  // Starts from the keyed body's record, so a change to that sizing reaches the metric column as
  // well.
  StyleRecord s = keyed_body_style();
  s.justify_content = theme::JustifyContent::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

StyleRecord full_width_box_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  return s;
}

StyleRecord chart_body_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Keeps a floor of 60 pixels where the other bodies may shrink to zero, so a chart isn't
  // squeezed flat.
  s.min_height = theme::Length::px(60);
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  return s;
}

}  // namespace vek::app::overview_grid
