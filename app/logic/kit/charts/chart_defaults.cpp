/*
 * Turns chart settings from the layered configuration into a range, a chart type and the set of
 * defaults from which a new pane's type is chosen. Text settings are read through one trimming
 * helper, so a blank value counts as unset. Loading yields a plain value that holds no reference
 * to the configuration, and the choice for a pane then works from that value, the range and the
 * time alone.
 */
#include "app/logic/kit/charts/chart_defaults.h"

#include <algorithm>
#include <string>

#include "core/config/readers.h"
#include "core/keymap/keymap.h"
#include "core/unicode.h"

namespace vek::app::charts {

namespace {
constexpr uint32_t kDefaultCutoffDays = 183;

// The returned view points into `holder`, so the caller must keep `holder` alive and unchanged
// while it uses the text.
std::optional<std::string_view> trimmed_text(const core::config::LayeredConfig& layers, std::string_view key,
                                             std::string& holder) {
  auto read = core::config::get_string(layers, key);
  const std::string* text = read.get();
  if (!text) return std::nullopt;
  holder = *text;
  const std::string_view trimmed = core::unicode::trim(holder);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}
}  // namespace

core::TimeRange default_range_setting(const core::config::LayeredConfig& layers) {
  std::string holder;
  const auto text = trimmed_text(layers, "charts.default_range", holder);
  const auto range = text ? core::time_range::parse_label(*text) : std::nullopt;
  return range.value_or(core::TimeRange{core::TimeRange::Kind::All});
}

core::ChartType default_type_setting(const core::config::LayeredConfig& layers) {
  std::string holder;
  const auto text = trimmed_text(layers, "charts.default_type", holder);
  const auto type = text ? core::keymap::parse_chart_type_id(*text) : std::nullopt;
  return type.value_or(core::ChartType{});
}

std::optional<core::ChartType> chart_type_setting(const core::config::LayeredConfig& layers,
                                                  std::string_view key,
                                                  std::optional<core::ChartType> fallback) {
  std::string holder;
  const auto text = trimmed_text(layers, key, holder);
  if (!text) return fallback;
  // Absent is a real answer here, distinct from `fallback`: pane_chart_type later replaces it with
  // the general default type.
  if (core::unicode::ascii_lower(*text) == "auto") return std::nullopt;
  // An unknown id keeps the default; it does not make the type automatic.
  if (auto type = core::keymap::parse_chart_type_id(*text)) return type;
  return fallback;
}

ChartDefaults load_chart_defaults(const core::config::LayeredConfig& layers, core::Instant now) {
  using Kind = core::ChartType::Kind;
  ChartDefaults d;
  d.short_range_cutoff = kDefaultCutoffDays;
  std::string holder;
  if (auto text = trimmed_text(layers, "charts.defaults.short_range_cutoff", holder)) {
    if (auto range = core::time_range::parse_label(*text)) {
      // A label with no day count keeps the 183 days. A negative count becomes 0 before the cast,
      // which would otherwise wrap it to a huge cutoff.
      if (auto days = core::time_range::lookback_days(*range, now))
        d.short_range_cutoff = static_cast<uint32_t>(std::max<int64_t>(*days, 0));
    }
  }
  d.default_type = default_type_setting(layers);
  d.single_symbol_short_range = chart_type_setting(layers, "charts.defaults.single_symbol_short_range",
                                                   core::ChartType{Kind::Candlestick});
  d.single_symbol_long_range =
      chart_type_setting(layers, "charts.defaults.single_symbol_long_range", core::ChartType{Kind::Area});
  d.multi_symbol = chart_type_setting(layers, "charts.defaults.multi_symbol", core::ChartType{Kind::Line});
  return d;
}

core::ChartType pane_chart_type(const ChartDefaults& defaults, const core::TimeRange& range, size_t subjects,
                                core::Instant now) {
  using Kind = core::ChartType::Kind;
  if (subjects > 1) {
    const core::ChartType type = defaults.multi_symbol.value_or(defaults.default_type);
    // A configured type that cannot show several series, such as candlesticks, gives way to a
    // plain line.
    if (type.kind == Kind::Line || type.kind == Kind::LogLine) return type;
    return core::ChartType{Kind::Line};
  }
  const auto days = core::time_range::lookback_days(range, now);
  // The cutoff itself counts as short: with 183, a range of 183 days is short and one of 184 is
  // long. A range with no day count is long.
  const bool short_range = days && *days <= static_cast<int64_t>(defaults.short_range_cutoff);
  const auto& chosen = short_range ? defaults.single_symbol_short_range : defaults.single_symbol_long_range;
  return chosen.value_or(defaults.default_type);
}

}  // namespace vek::app::charts
