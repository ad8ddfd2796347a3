#include "core/chart/workspace.h"

#include <array>

namespace vek::core::workspace {

namespace workspace_detail {
namespace {

constexpr std::array<std::string_view, 3> kNormalizeNames = {"Absolute", "Percent", "LogScale"};
constexpr std::array<std::string_view, 4> kSubjectNames = {"Ticker", "Account", "Portfolio", "Tag"};
constexpr std::array<std::string_view, 5> kPresetNames = {"Single", "TwoHorizontal", "TwoVertical", "Three",
                                                          "TwoByTwo"};
constexpr std::array<std::string_view, 8> kChartTypeNames = {
    "Line", "Candlestick", "Area", "Bar", "OHLC", "HollowCandlestick", "Baseline", "LogLine"};
constexpr std::array<std::string_view, 4> kAnchorNames = {"RangeStart", "FirstBar", "ExactDate", "Value"};

}  // namespace
}  // namespace workspace_detail

std::string_view name(Normalize normalize) {
  return workspace_detail::kNormalizeNames[static_cast<size_t>(normalize)];
}
std::string_view name(PaneSubject::Kind kind) {
  return workspace_detail::kSubjectNames[static_cast<size_t>(kind)];
}
std::string_view name(LayoutPreset preset) {
  return workspace_detail::kPresetNames[static_cast<size_t>(preset)];
}
std::string_view name(ChartType::Kind kind) {
  return workspace_detail::kChartTypeNames[static_cast<size_t>(kind)];
}
std::string_view name(BaselineAnchor::Kind kind) {
  return workspace_detail::kAnchorNames[static_cast<size_t>(kind)];
}

std::string auto_workspace_name(const std::vector<PaneSubject>& subjects) {
  if (subjects.empty()) return "Unnamed workspace";
  std::string out;
  for (size_t i = 0; i < subjects.size() && i < 3; ++i) {
    if (i > 0) out += ", ";
    out += subjects[i].kind == PaneSubject::Kind::Portfolio ? std::string("Portfolio") : subjects[i].text;
  }
  if (subjects.size() > 3) out += ", ...";
  return out;
}

}  // namespace vek::core::workspace
