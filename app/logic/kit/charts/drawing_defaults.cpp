/*
 * Builds the starting values for new drawings by laying each usable setting over a built-in
 * default. The built-in level list and the configured one go through the same parser, and the
 * search for an unreadable level walks the text with the same splitter, so both agree on what an
 * item is.
 */
#include "app/logic/kit/charts/drawing_defaults.h"

#include <cctype>
#include <cmath>
#include <string>

#include "core/ascii.h"
#include "core/config/readers.h"

namespace vek::app::charts {

namespace {
constexpr std::string_view kDefaultFibLevels = "0.0,0.236,0.382,0.5,0.618,0.786,1.0";

}  // namespace

namespace {
// Each item between the commas, trimmed, empty ones left out, until `take` says stop.
template <class Take>
void for_each_level(std::string_view text, Take take) {
  size_t start = 0;
  // The last piece sets start to size() + 1, which ends the loop. For "0.5,1" the pieces start at
  // 0 and 4, then start becomes 6.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string item(core::ascii::trim(text.substr(start, comma - start)));
    start = comma + 1;
    if (!item.empty() && !take(item)) return;
  }
}
}  // namespace

std::vector<core::Decimal> parse_fib_levels(std::string_view text) {
  std::vector<core::Decimal> out;
  for_each_level(text, [&](const std::string& item) {
    // Decimal text only: what the levels are stored as (no hex, no infinities).
    if (auto parsed = core::Decimal::parse(item)) out.push_back(*parsed);
    return true;
  });
  return out;
}

std::optional<std::string> unread_fib_level(std::string_view text) {
  std::optional<std::string> unread;
  for_each_level(text, [&](const std::string& item) {
    if (!core::Decimal::parse(item)) unread = item;
    return !unread;
  });
  return unread;
}

DrawingDefaults DrawingDefaults::from_config(const core::config::LayeredConfig& config) {
  using namespace core::config;
  DrawingDefaults d;
  d.fib_levels = parse_fib_levels(kDefaultFibLevels);
  const auto color = get_string(config, "charts.drawings.default_color");
  if (color.get() && !color.get()->empty()) d.default_color = *color.get();
  const auto width = get_f64(config, "charts.drawings.default_width");
  // NaN, infinity, zero and negative widths keep 1.5.
  if (width.get() && std::isfinite(*width.get()) && *width.get() > 0) d.default_width = *width.get();
  const auto snap = get_string(config, "charts.drawings.snap");
  if (snap.get()) {
    std::string s(core::ascii::trim(*snap.get()));
    // Case does not matter, so " Price " matches "price"; an unknown word leaves Bar.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "price") {
      d.snap = DrawingSnap::Price;
    } else if (s == "none" || s == "off") {
      d.snap = DrawingSnap::Off;
    }
  }
  const auto levels = get_string(config, "charts.drawings.fib.levels");
  if (levels.get() && !levels.get()->empty()) {
    auto parsed = parse_fib_levels(*levels.get());
    // "0.5,abc,1" replaces the defaults with 0.5 and 1, while a list with no readable level keeps
    // all the defaults.
    if (!parsed.empty()) d.fib_levels = std::move(parsed);
  }
  return d;
}

}  // namespace vek::app::charts
