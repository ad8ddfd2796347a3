#pragma once
// A chart workspace: named panes arranged by a layout preset, one bar interval and one
// time range for all of them, and per pane its subjects, chart type, value scale,
// indicators, drawings, event layers and optionally a range of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart/chart_type.h"
#include "core/chart/drawing.h"
#include "core/chart/indicator.h"
#include "core/chart/layout.h"
#include "core/chart/time_range.h"
#include "core/ids.h"

namespace vek::core {

enum class Normalize : uint8_t {
  Absolute,  // values as they are
  Percent,   // change from the start of the range
  LogScale,  // logarithmic value axis
};

// One plotted series. Portfolio carries no text.
struct PaneSubject {
  enum class Kind : uint8_t { Ticker, Account, Portfolio, Tag };
  Kind kind = Kind::Portfolio;
  std::string text;
  friend bool operator==(const PaneSubject& a, const PaneSubject& b) {
    return a.kind == b.kind && (a.kind == Kind::Portfolio || a.text == b.text);
  }
};

// Divider positions as fractions of the host; absent ones sit at the default place.
struct LayoutSplits {
  std::optional<float> vertical;
  std::optional<float> horizontal;
  std::optional<float> right_horizontal;  // the right column's own divider
  friend bool operator==(const LayoutSplits&, const LayoutSplits&) = default;
};

struct EventVisibility {
  bool enabled = true;  // no layer is drawn when false
  bool trades = true;
  bool dividends = true;
  bool earnings = true;
  bool splits = false;
  bool notes = true;
  bool filings = true;
  friend bool operator==(const EventVisibility&, const EventVisibility&) = default;
};

struct Pane {
  std::vector<PaneSubject> symbols;  // the first is the primary subject
  ChartType chart_type;
  Normalize normalize = Normalize::Absolute;
  PaneLayout layout;
  std::vector<IndicatorInstance> indicators;
  std::vector<Drawing> drawings;
  bool crosshair_synced = true;
  std::optional<TimeRange> time_range;  // none: the workspace's range
  EventVisibility events;
  friend bool operator==(const Pane&, const Pane&) = default;
};

struct ChartWorkspace {
  WorkspaceId id;
  std::string name;
  std::vector<Pane> panes;
  TimeRange time_range;
  Interval interval;
  bool auto_named = true;  // the generated name, not one the user typed
  LayoutPreset layout = LayoutPreset::Single;
  LayoutSplits splits;
  friend bool operator==(const ChartWorkspace&, const ChartWorkspace&) = default;
};

namespace workspace {

// Stored names, in variant order.
std::string_view name(Normalize normalize);
std::string_view name(PaneSubject::Kind kind);
std::string_view name(LayoutPreset preset);
std::string_view name(ChartType::Kind kind);
std::string_view name(BaselineAnchor::Kind kind);

// The name a workspace gets from its series: their labels joined with ", " (the portfolio
// is "Portfolio"), the first three and ", ..." past three, "Unnamed workspace" for none.
std::string auto_workspace_name(const std::vector<PaneSubject>& subjects);

}  // namespace workspace
}  // namespace vek::core
