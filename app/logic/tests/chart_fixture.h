#pragma once
// Shared parts of the chart tests: a text engine stand-in whose widths are easy to count,
// the built-in look, and finders over a painted scene.

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/scene.h"
#include "core/theme/theme.h"

namespace vek::app::testing {

// Two series colours the tests tell apart.
inline constexpr core::theme::Color kRed{200, 40, 40, 255};
inline constexpr core::theme::Color kBlue{40, 80, 200, 255};

// A line chart series named `key` over `pts`.
inline charts::ChartSeries series_of(std::string key, charts::PointList pts,
                                     core::theme::Color color = {10, 20, 30, 255}) {
  charts::ChartSeries s;
  s.key = std::move(key);
  s.points = charts::share_points(std::move(pts));
  s.color = color;
  return s;
}

// Every character is half the font size wide; a line is 1.25 × the size high.
inline charts::TextSize fake_text_size(std::string_view text, const charts::TextStyle& style) {
  size_t chars = 0;
  for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return {static_cast<double>(chars) * style.size * 0.5, style.size * 1.25};
}

inline charts::MeasureText fake_measure() { return fake_text_size; }

inline charts::ChartLook test_look() { return charts::look_of(core::theme::built_in_default(), "Inter"); }

template <class T>
std::vector<T> ops_of(const charts::Scene& scene) {
  std::vector<T> out;
  for (const auto& op : scene) {
    if (const T* t = std::get_if<T>(&op)) out.push_back(*t);
  }
  return out;
}

inline std::vector<std::string> texts_of(const charts::Scene& scene) {
  std::vector<std::string> out;
  for (const auto& t : ops_of<charts::DrawText>(scene)) out.push_back(t.text);
  return out;
}

inline bool has_text(const charts::Scene& scene, std::string_view text) {
  for (const auto& t : ops_of<charts::DrawText>(scene)) {
    if (t.text == text) return true;
  }
  return false;
}

inline bool all_finite(const charts::Scene& scene) {
  for (const auto& op : scene) {
    if (!charts::is_finite(op)) return false;
  }
  return true;
}

}  // namespace vek::app::testing
