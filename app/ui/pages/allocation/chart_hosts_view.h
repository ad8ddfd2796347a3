#pragma once
// The allocation page's chart hosts on the chart kit: the donut (drilled into one bucket by
// its path), the bars, the treemap, the drill-down trail, the chart of a kind, and a card of
// the comparison grid. Clicks and right-clicks go through the page's chart logic.

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "app/logic/kit/charts/donut.h"
#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/pages/allocation/chart_host.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::allocation {

namespace lc = app::allocation;

// What every host of the page shares.
struct ChartSignals {
  lc::ChartContext context;
  reactive::Signal<app::charts::DonutCenterSummary> center_summary;
  reactive::Signal<core::Currency> base;  // the slices' values are in it: the snapshot's base
};

// Detailed flags by chart kind.
struct DetailFlags {
  reactive::Signal<bool> donut;
  reactive::Signal<bool> bar;
  reactive::Signal<bool> treemap;
};

// A host's place: its drill path, the scheme of its buckets and the height it follows.
struct HostPlace {
  lc::DrillPath path;
  lc::AllocationScheme scheme = lc::kSchemeAssetClass;
  reactive::Signal<double> measured;
  bool fixed_height = false;
};

// The donut of the buckets with the given centre, or of the drilled bucket's holdings.
QWidget* donut_host(std::vector<lc::AllocationSlice> slices, std::string centre, std::string subtitle,
                    reactive::Signal<bool> detailed, const ChartSignals& c, const HostPlace& place);
QWidget* bar_host(std::vector<lc::AllocationSlice> slices, reactive::Signal<bool> detailed,
                  const HostPlace& place);
QWidget* treemap_host(std::vector<lc::AllocationSlice> slices, reactive::Signal<bool> detailed,
                      const ChartSignals& c, const HostPlace& place);

// The chart of a kind (0 donut, 1 bars, anything else a treemap); the donut's centre is
// the buckets' total, masked, over `subtitle`.
QWidget* chart_of_kind(size_t kind, std::vector<lc::AllocationSlice> slices, std::string subtitle,
                       const DetailFlags& flags, const ChartSignals& c, const HostPlace& place);

// "All › Technology" above a donut or treemap with a path; nothing otherwise.
QWidget* drill_trail(reactive::Signal<size_t> kind, lc::DrillPath path);

// One account's card: its name, masked total and chart of the page's kind, without clicks.
QWidget* chart_card(const lc::AllocationComparisonEntry& entry, size_t kind, const DetailFlags& flags,
                    const ChartSignals& c);

// The comparison grid: the cards up to three in one row, else two a row.
QWidget* comparison_grid(const std::vector<lc::AllocationComparisonEntry>& entries, size_t kind,
                         const DetailFlags& flags, const ChartSignals& c);

}  // namespace vek::app::ui::allocation
