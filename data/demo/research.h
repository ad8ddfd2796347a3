#pragma once
// The demo portfolio's research layer, built in memory for the seeding to store: seven
// journal notes that tell the story behind the trades, four chart workspaces with their
// indicators and drawings, and four saved views of the holdings table. Nothing here
// touches the database; the seeding chooses note ids, links, write order and error texts.

#include <span>
#include <string_view>
#include <vector>

#include "core/chart/workspace.h"
#include "core/datetime.h"
#include "core/records.h"
#include "data/views/saved_views.h"

namespace vek::data::demo {

struct DemoNote {
  std::string_view title;
  std::string_view body;  // ASCII paragraphs separated by one blank line
  core::TagColor color;
  std::span<const std::string_view> tickers;
  std::span<const std::string_view> tag_names;
  core::Date date;
};

// A saved holdings view and whether the seeding stars it once all four are stored.
struct DemoView {
  views::SavedView view;  // starred false
  bool star = false;
};

inline constexpr std::string_view kViewScope = "holdings";

// The seven notes, in order; constant texts.
std::span<const DemoNote> notes();

// The four workspaces, in order. Each call mints new workspace and drawing ids; everything
// else is the same every time.
std::vector<core::ChartWorkspace> workspaces();

// The four views, in order, created and updated 2026-09-01 00:00:00.
std::vector<DemoView> saved_views();

// A new pane over the tickers (upper-cased ticker series) in one cell, with no drawings.
core::Pane make_pane(std::span<const std::string_view> tickers, core::PaneLayout cell,
                     core::Normalize normalize, core::ChartType::Kind chart_type,
                     std::vector<core::IndicatorInstance> indicators);

// The ticker upper-cased, the date at 00:00:00 and the price read exactly from its literal.
core::BarAnchor bar_anchor(std::string_view ticker, int year, unsigned month, unsigned day,
                           std::string_view price);

}  // namespace vek::data::demo
