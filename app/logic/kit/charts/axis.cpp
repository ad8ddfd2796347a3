#include "app/logic/kit/charts/axis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "app/logic/kit/visibility/visibility.h"
#include "core/money_fmt_compact.h"

namespace vek::app::charts {

namespace {
float fade_factor(const TickEntry& e) { return static_cast<float>(std::min(1.0, std::max(e.opacity, 0.0))); }

// A money tick in whole units or with `decimals` places, no more than the currency has
// ("$1,395", "-€12.50", "1,395p", "¥1,395").
std::string money_tick(core::Currency currency, double value, uint32_t decimals) {
  decimals = std::min(decimals, core::decimals(currency));
  const auto exact = core::Decimal::from_double_exact(value);
  if (!exact) return "";
  std::string digits = core::money_fmt::format_grouped(exact->abs(), decimals);
  const bool zero = digits.find_first_not_of("0.,") == std::string::npos;
  std::string text =
      (exact->is_negative() && !zero ? "-" : "") + core::money_fmt::currency_prefix(currency) + digits;
  if (currency == core::Currency::GBX) text += "p";
  return text;
}

// Which form money ticks take: 0 compact ("$1.4K"), 1 whole units ("$1,395"), 2 with cents.
// The first form under which no two distinct values read alike.
uint32_t money_form(const std::vector<double>& values, const ChartValueKind& kind) {
  auto text = [&kind](double v, uint32_t form) {
    return form == 0 ? format_value(kind, v) : money_tick(kind.currency, v, form == 1 ? 0 : 2);
  };
  for (uint32_t form : {0U, 1U}) {
    std::set<double> values_seen;
    std::set<std::string> texts_seen;
    bool repeats = false;
    for (double v : values) {
      if (!values_seen.insert(v).second) continue;
      if (!texts_seen.insert(text(v, form)).second) repeats = true;
    }
    if (!repeats) return form;
  }
  return 2;
}

// Whether a money text ends in two zero decimals ("$120.00", "-€5.00", "100.00p").
bool zero_cents(const std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos || text.compare(point, 3, ".00") != 0) return false;
  return point + 3 == text.size() || !(text[point + 3] >= '0' && text[point + 3] <= '9');
}

// The labels of the value axis. Compact money ticks that repeat over a narrow range ("$1.4K"
// on three lines) are written in whole units instead, and with cents when those repeat too.
// The form is judged on the ticks the tallest plot of the same range would have as well, so
// one chart writes its money alike at every size (a small card has fewer, wider-apart ticks).
std::vector<std::string> value_labels(const TickSet& set, const ChartValueKind& kind, bool log,
                                      const ChartScale& scale) {
  std::vector<std::string> labels;
  labels.reserve(set.entries.size());
  std::vector<double> shown;
  for (const TickEntry& e : set.entries) shown.push_back(e.value);
  if (log) {
    for (const double v : shown) labels.push_back(log_label(v));
    return labels;
  }
  if (kind.type != ChartValueKind::Type::Money) return axis_value_texts(kind, shown);
  const unsigned tallest = value_tick_count(std::numeric_limits<double>::max());
  // A flat series' padding is no range to tell apart at any height.
  const uint32_t form = std::max(
      money_form(shown, kind),
      set.flat
          ? 0U
          : money_form(
                nice_ticks(tallest, std::nullopt, scale.y_min, scale.y_max, smallest_tick_step(kind)).ticks,
                kind));
  for (const double v : shown)
    labels.push_back(form == 0 ? format_value(kind, v) : money_tick(kind.currency, v, form == 1 ? 0 : 2));
  if (form != 0 || shown.size() < 2) return labels;
  auto is_scaled = [](const std::string& t) {
    for (size_t i = 1; i < t.size(); ++i)
      if (std::isdigit(static_cast<unsigned char>(t[i - 1])) && std::strchr("KMBT", t[i])) return true;
    return false;
  };
  size_t scaled_count = 0;
  size_t nonzero = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == 0) continue;
    ++nonzero;
    scaled_count += is_scaled(labels[i]);
  }
  // "$500.00" under "$1.00K" mixes two forms: the axis writes whole units ("$500", "$1,000").
  if (scaled_count > 0 && scaled_count < nonzero) {
    for (size_t i = 0; i < shown.size(); ++i) labels[i] = money_tick(kind.currency, shown[i], 0);
    return labels;
  }
  // One precision down the axis: places that are all zero go together ("$0", "$5", "$10",
  // not "$5.00" beside "$0"; "$1K", "$2K", not "$1.00K"); under "$20M" the zero tick reads
  // "$0", not "$0.00". A currency without cents writes its small ticks with no places
  // ("¥0"): they hold none to drop, and "¥20M" sits over them as "$20M" does.
  if (std::all_of(labels.begin(), labels.end(),
                  [](const std::string& t) { return zero_cents(t) || t.find('.') == std::string::npos; })) {
    for (std::string& text : labels) text = without_trailing_zeros(std::move(text));
    return labels;
  }
  if (scaled_count > 0) {
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] == 0) labels[i] = money_tick(kind.currency, 0, 0);
  }
  return labels;
}
}  // namespace

std::vector<double> value_axis_ticks(const ChartScale& scale, TickSet& set, std::optional<double> min_step,
                                     std::optional<double> flat) {
  set.flat = false;
  if (is_log(scale)) {
    set.step.reset();
    return log_ticks(scale.y_min, scale.y_max);
  }
  if (flat && *flat >= scale.y_min && *flat <= scale.y_max) {
    set.step.reset();
    set.flat = true;
    return {*flat};
  }
  const unsigned count = value_tick_count(scale.bottom - scale.top);
  NiceTicks t = nice_ticks(count, set.step, scale.y_min, scale.y_max, min_step);
  // A short panel asks for two ticks and may get one ("$0.00" alone tells no scale): ask
  // for finer steps until two fall inside.
  for (unsigned more = count + 1; t.ticks.size() < 2 && more <= count + 4; ++more)
    t = nice_ticks(more, std::nullopt, scale.y_min, scale.y_max, min_step);
  set.step = t.step;
  return std::move(t.ticks);
}

std::vector<double> time_axis_ticks(const ChartScale& scale, bool at_data,
                                    std::span<const double> data_times) {
  if (at_data) return data_ticks(data_times, scale.x_min, scale.x_max);
  return nice_ticks(6, std::nullopt, scale.x_min, scale.x_max).ticks;
}

TextStyle axis_label_style(const ChartLook& look) { return {look.mono_family, 10, 400}; }

double value_axis_width(const ChartScale& scale, const TickSet& set, const ChartValueKind& kind,
                        const ChartLook& look, const MeasureText& measure) {
  const TextStyle style = axis_label_style(look);
  const bool log = is_log(scale);
  double widest = 0;
  for (std::string& text : value_labels(set, kind, log, scale)) {
    // A log tick's bare number tells the amount as well: it masks too.
    if (kind.masked_money()) text = visibility::mask_amount(text);
    widest = std::max(widest, measure(text, style).width);
  }
  return widest + 6 + 4;
}

void paint_value_axis(Scene& scene, const ChartScale& scale, const TickSet& set, const ChartValueKind& kind,
                      bool show_grid, const ChartLook& look, const MeasureText& measure) {
  const TextStyle style = axis_label_style(look);
  const bool log = is_log(scale);
  std::vector<std::string> labels = value_labels(set, kind, log, scale);
  // On a short plot two labels may fall on each other: the later one gives way, its grid line
  // stays.
  std::vector<std::pair<double, double>> taken;  // the rows labels already cover
  for (size_t i = 0; i < set.entries.size(); ++i) {
    const TickEntry& e = set.entries[i];
    const double y = y_of(scale, e.value);
    const float a = fade_factor(e);
    if (show_grid) {
      scene.push_back(StrokeLine{
          {scale.left, y}, {scale.right, y}, scale_alpha(token_color(look, ThemeToken::ChartGrid), a), 0.5});
    }
    std::string text = std::move(labels[i]);
    if (kind.masked_money()) text = visibility::mask_amount(text);
    const TextSize size = measure(text, style);
    // Labels fading in or out pass each other as they move: only settled ones give way.
    const double top = y - size.height / 2, bottom = y + size.height / 2;
    if (a >= 1.0f) {
      if (std::any_of(taken.begin(), taken.end(),
                      [&](const auto& row) { return top < row.second && bottom > row.first; }))
        continue;
      taken.emplace_back(top, bottom);
    }
    scene.push_back(DrawText{std::move(text),
                             {scale.right + 6, y - size.height / 2},
                             style,
                             scale_alpha(token_color(look, ThemeToken::TextSecondary), a)});
  }
}

void paint_time_axis(Scene& scene, const ChartScale& scale, const TickSet& set, TimeLabel label,
                     const ChartLook& look, const MeasureText& measure) {
  const TextStyle style = axis_label_style(look);
  // New ticks join the set at its end while old ones fade; paint them left to right.
  std::vector<const TickEntry*> ordered;
  for (const TickEntry& e : set.entries) ordered.push_back(&e);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TickEntry* a, const TickEntry* b) { return a->value < b->value; });
  std::vector<std::string> texts;
  texts.reserve(ordered.size());
  for (const TickEntry* e : ordered) texts.push_back(timestamp_text(e->value, label));
  std::vector<AxisLabelSpot> spots;
  spots.reserve(ordered.size());
  for (size_t i = 0; i < ordered.size(); ++i)
    spots.push_back({texts[i], x_of(scale, ordered[i]->value), measure(texts[i], style).width});
  // Inside the plot: a date at the data's first or last point reads whole rather than
  // running past the chart's edge.
  for (const PlacedLabel& placed : place_axis_labels(spots, scale.left, scale.right)) {
    scene.push_back(DrawText{
        std::move(texts[placed.index]),
        {placed.left, scale.bottom + 6},
        style,
        scale_alpha(token_color(look, ThemeToken::TextSecondary), fade_factor(*ordered[placed.index]))});
  }
}

}  // namespace vek::app::charts
