#pragma once
// What the allocation page's charts are given and what their clicks lead to, without a
// display: the centre total and counts, the drill-down into one bucket (its items and their
// shades), the click on a bucket, the bucket menu, and the hosts' heights.
//
// A drill path holds bucket labels, outermost first: a step's key and label are the
// bucket's label, and the asset-class chart's path is the application's breadcrumb.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/treemap.h"
#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/shared_records.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/pages/allocation/table.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/logic/window/state/records.h"

namespace vek::app::allocation {

using DrillPath = reactive::Signal<std::vector<std::string>>;

// What the charts' clicks and menus act on.
struct ChartContext {
  reactive::Signal<std::optional<state::SessionFilter>> session_filter;
  reactive::Signal<std::optional<std::string>> symbol_request;
  reactive::Signal<state::View> current_view;
  state::OverlayState overlays;
  std::shared_ptr<platform::Clipboard> clipboard;
};

// The buckets' values that read back, added and written in the base currency (unmasked).
std::string centre_total(const std::vector<AllocationSlice>& slices, core::Currency base);
// The number of securities held over every bucket: each counts once however many accounts
// or buckets hold it; cash is not one.
size_t securities_count(const std::vector<AllocationSlice>& slices);

// The bucket the path's last step names (by exact label); none for an empty path or a
// bucket that is gone.
std::optional<size_t> drilled_bucket(const std::vector<AllocationSlice>& slices,
                                     const std::vector<std::string>& path);
// The bucket's colour at 70 % for its first holding, 5 points brighter for each next, up to
// 95 %.
core::theme::Color drilled_color(core::theme::Color bucket, size_t index);
// One item per holding of the bucket: its symbol, its contribution (a sliver of 0.0001 at
// least) and its shade.
std::vector<AllocationChartItem> drilled_items(const AllocationSlice& bucket);

// The donut's items and centre: the buckets with the given texts, or while drilled in the
// bucket's holdings with its label and "{n} securities".
struct DonutContent {
  std::vector<AllocationChartItem> items;
  std::string centre;
  std::string subtitle;
  std::optional<size_t> drilled;
};
DonutContent donut_content(const std::vector<AllocationSlice>& slices, const std::vector<std::string>& path,
                           std::string centre, std::string subtitle);

// A primary press on a bucket. Nothing while the donut is drilled in or past the list; with
// Control (or Command) held the Holdings filter of the bucket, if it has one; otherwise a
// drill into it.
struct BucketClick {
  enum class Kind : uint8_t { None, OpenHoldings, Drill };
  Kind kind = Kind::None;
  std::optional<state::SessionFilter> filter;
  std::string step;
  friend bool operator==(const BucketClick&, const BucketClick&) = default;
};
BucketClick bucket_click(const std::vector<AllocationSlice>& slices, size_t index, bool command, bool drilled,
                         AllocationScheme scheme);
void on_bucket_click(const ChartContext& ctx, const DrillPath& path,
                     const std::vector<AllocationSlice>& slices, size_t index, bool command, bool drilled,
                     AllocationScheme scheme);

// The right-click menu of a bucket, or of one of its holdings: "Open as chart" (a holding),
// "Copy weight", "Open in Holdings" or "Clear filter" (when the bucket has a filter), and
// "Drill into {label}" unless the donut is drilled in. Empty past the list; a holding past
// its bucket gives the bucket's menu.
std::vector<state::ContextMenuItem> bucket_menu(const ChartContext& ctx, const DrillPath& path,
                                                const std::vector<AllocationSlice>& slices, size_t bucket,
                                                std::optional<size_t> holding, bool drilled,
                                                AllocationScheme scheme);
// Writes the entries, then the point, which opens the menu; nothing for an empty menu.
void open_bucket_menu(const ChartContext& ctx, std::vector<state::ContextMenuItem> items,
                      state::WindowPoint at);

// The buckets as the treemap and the bars take them: the weight as caption, the holdings
// as children.
std::vector<charts::TreemapItem> treemap_items(const std::vector<AllocationSlice>& slices);

// The trail shows for a donut or a treemap with a path.
bool trail_shown(size_t chart_kind, const std::vector<std::string>& path);
inline constexpr std::string_view kTrailSeparator = "\u203A";

// Heights: the donut at least 320 (the table's measured height beside it), the treemap at
// least 300; the bars' inner box 58 a bar and 8 when detailed, else 60 at least. A chart
// follows the table no further than 640: beside a bucket expanded to hundreds of rows it
// would otherwise sit in the middle of a box thousands of pixels tall, off the screen.
inline constexpr double kDonutMinHeight = 320;
inline constexpr double kTreemapMinHeight = 300;
inline constexpr double kChartMaxHeight = 640;
double chart_height(double measured, double floor);
double bar_list_height(size_t buckets, bool detailed);

}  // namespace vek::app::allocation
