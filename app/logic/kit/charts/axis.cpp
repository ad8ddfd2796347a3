#include "app/logic/kit/charts/axis.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "app/logic/kit/visibility/visibility.h"
#include "core/money_fmt_compact.h"

namespace vek::app::charts {

namespace {
namespace axis_detail {

float fade_factor(const TickEntry& e) { return static_cast<float>(std::min(1.0, std::max(e.opacity, 0.0))); }

// A money tick in whole units or with `decimals` places ("$1,395", "-€12.50", "1,395p").
std::string money_tick(core::Currency currency, double value, uint32_t decimals) {
  const auto exact = core::Decimal::from_double_exact(value);
  if (!exact) return "";
  std::string digits = core::money_fmt::format_grouped(exact->abs(), decimals);
  const bool zero = digits.find_first_not_of("0.,") == std::string::npos;
  std::string text =
      (exact->is_negative() && !zero ? "-" : "") + core::money_fmt::currency_prefix(currency) + digits;
  if (currency == core::Currency::GBX) text += "p";
  return text;
}

// The labels of the value axis. Compact money ticks that repeat over a narrow range ("$1.4K"
// on three lines) are written in whole units instead, and with cents when those repeat too.
std::vector<std::string> value_labels(const TickSet& set, const ChartValueKind& kind, bool log) {
  std::vector<std::string> labels;
  labels.reserve(set.entries.size());
  for (const TickEntry& e : set.entries)
    labels.push_back(log ? log_label(e.value) : format_value(kind, e.value));
  if (log || kind.type != ChartValueKind::Type::Money) return labels;
  auto repeats = [&set](const std::vector<std::string>& texts) {
    std::set<std::pair<std::string, double>> seen;
    std::set<std::string> texts_seen;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (!seen.insert({texts[i], set.entries[i].value}).second) continue;
      if (!texts_seen.insert(texts[i]).second) return true;
    }
    return false;
  };
  for (uint32_t decimals : {0U, 2U}) {
    if (!repeats(labels)) break;
    for (size_t i = 0; i < labels.size(); ++i)
      labels[i] = money_tick(kind.currency, set.entries[i].value, decimals);
  }
  return labels;
}

}  // namespace axis_detail
}  // namespace

std::vector<double> value_axis_ticks(const ChartScale& scale, TickSet& set) {
  if (is_log(scale)) {
    set.step.reset();
    return log_ticks(scale.y_min, scale.y_max);
  }
  NiceTicks t = nice_ticks(value_tick_count(scale.bottom - scale.top), set.step, scale.y_min, scale.y_max);
  set.step = t.step;
  return std::move(t.ticks);
}

std::vector<double> time_axis_ticks(const ChartScale& scale, bool at_data,
                                    std::span<const double> data_times) {
  if (at_data) return data_ticks(data_times, scale.x_min, scale.x_max);
  return nice_ticks(6, std::nullopt, scale.x_min, scale.x_max).ticks;
}

TextStyle axis_label_style(const ChartLook& look) { return {look.mono_family, 10, 400}; }

double value_axis_width(const TickSet& set, const ChartValueKind& kind, bool log, const ChartLook& look,
                        const MeasureText& measure) {
  const TextStyle style = axis_label_style(look);
  double widest = 0;
  for (std::string& text : axis_detail::value_labels(set, kind, log)) {
    if (!log && kind.type == ChartValueKind::Type::Money) text = visibility::mask_amount(text);
    widest = std::max(widest, measure(text, style).width);
  }
  return widest + 6 + 4;
}

void paint_value_axis(Scene& scene, const ChartScale& scale, const TickSet& set, const ChartValueKind& kind,
                      bool show_grid, const ChartLook& look, const MeasureText& measure) {
  const TextStyle style = axis_label_style(look);
  const bool log = is_log(scale);
  std::vector<std::string> labels = axis_detail::value_labels(set, kind, log);
  for (size_t i = 0; i < set.entries.size(); ++i) {
    const TickEntry& e = set.entries[i];
    const double y = y_of(scale, e.value);
    const float a = axis_detail::fade_factor(e);
    if (show_grid) {
      scene.push_back(StrokeLine{
          {scale.left, y}, {scale.right, y}, scale_alpha(token_color(look, ThemeToken::ChartGrid), a), 0.5});
    }
    std::string text = std::move(labels[i]);
    if (!log && kind.type == ChartValueKind::Type::Money) text = visibility::mask_amount(text);
    const TextSize size = measure(text, style);
    scene.push_back(DrawText{std::move(text),
                             {scale.right + 6, y - size.height / 2},
                             style,
                             scale_alpha(token_color(look, ThemeToken::TextSecondary), a)});
  }
}

void paint_time_axis(Scene& scene, const ChartScale& scale, const TickSet& set, TimeLabel label,
                     const ChartLook& look, const MeasureText& measure) {
  const TextStyle style = axis_label_style(look);
  std::string previous;
  for (const TickEntry& e : set.entries) {
    std::string text = timestamp_text(e.value, label);
    if (text.empty() || text == previous) continue;
    previous = text;
    const double x = x_of(scale, e.value);
    const TextSize size = measure(text, style);
    scene.push_back(
        DrawText{std::move(text),
                 {x - size.width / 2, scale.bottom + 6},
                 style,
                 scale_alpha(token_color(look, ThemeToken::TextSecondary), axis_detail::fade_factor(e))});
  }
}

}  // namespace vek::app::charts
