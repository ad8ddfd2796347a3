/*
 * Prepares the data for the allocation charts and turns clicks on them into signal writes. Slices
 * become donut, drilled or treemap items, with the drill path deciding whether the donut shows the
 * buckets or one bucket's holdings. A click is first reduced to a BucketClick value and then
 * carried out, either by setting the session filter and the view or by writing the path. The
 * bucket menu offers the same actions as closures that run later.
 */
#include "app/logic/pages/allocation/chart_host.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "app/logic/kit/clipboard/copy_feedback.h"
#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/pages/allocation/page_state.h"
#include "app/logic/window/frame/context_menu.h"
#include "core/money.h"

namespace vek::app::allocation {

namespace {
void open_holdings(const ChartContext& ctx, state::SessionFilter filter) {
  // The filter is written before the view, so it is already in place when the view signal changes
  // to Holdings.
  ctx.session_filter.set(std::move(filter));
  ctx.current_view.set(state::View::Holdings);
}
}  // namespace

std::string centre_total(const std::vector<AllocationSlice>& slices, core::Currency base) {
  core::Decimal sum;
  // A value that would overflow is passed over and the loop goes on, so a later value that fits is
  // still added.
  for (const AllocationSlice& s : slices) {
    // Beyond the decimal range the sum stays at what was reached.
    if (const std::optional<core::Decimal> next = sum.checked_add(s.value)) sum = *next;
  }
  return core::Money{sum, base}.fmt();
}

size_t securities_count(const std::vector<AllocationSlice>& slices) {
  // By symbol, as a bucket merges its rows: a fund spread over several sectors is one security.
  std::set<std::string_view> seen;
  // The set holds views into the slices' own strings, which stay alive for the whole call.
  for (const AllocationSlice& s : slices)
    for (const AllocationSliceHolding& h : s.holdings)
      if (!h.cash) seen.insert(h.lead);
  return seen.size();
}

// Only the last step is compared, and the first bucket with that label wins. A path whose bucket
// has gone gives none, so the donut falls back to the buckets.
std::optional<size_t> drilled_bucket(const std::vector<AllocationSlice>& slices,
                                     const std::vector<std::string>& path) {
  if (path.empty()) return std::nullopt;
  for (size_t i = 0; i < slices.size(); ++i)
    if (slices[i].label == path.back()) return i;
  return std::nullopt;
}

// A channel of 200 becomes 140 for index 0, 150 for index 1 and 190 from index 5 on, where the
// added points stop at 25. Alpha is kept.
core::theme::Color drilled_color(core::theme::Color bucket, size_t index) {
  // In whole percent, so the products truncate exactly: 70 % and 5 points more a holding.
  const unsigned percent = 70 + unsigned(std::min<size_t>(5 * index, 25));
  const auto shade = [percent](uint8_t c) { return uint8_t(std::min(255u, unsigned(c) * percent / 100)); };
  return {shade(bucket.r), shade(bucket.g), shade(bucket.b), bucket.a};
}

std::vector<AllocationChartItem> drilled_items(const AllocationSlice& bucket) {
  std::vector<AllocationChartItem> out;
  out.reserve(bucket.holdings.size());
  for (size_t i = 0; i < bucket.holdings.size(); ++i) {
    const AllocationSliceHolding& h = bucket.holdings[i];
    // A zero or negative holding still gets a thin segment; its weight text is passed on
    // unchanged.
    const double value = std::max(h.value.to_double(), 0.0001);
    out.push_back({h.lead, {}, value, drilled_color(bucket.color, i), h.weight});
  }
  return out;
}

DonutContent donut_content(const std::vector<AllocationSlice>& slices, const std::vector<std::string>& path,
                           std::string centre, std::string subtitle) {
  DonutContent out;
  out.drilled = drilled_bucket(slices, path);
  if (!out.drilled) {
    out.items = chart_items_from_slices(slices);
    out.centre = std::move(centre);
    out.subtitle = std::move(subtitle);
    return out;
  }
  const AllocationSlice& b = slices[*out.drilled];
  out.items = drilled_items(b);
  out.centre = b.label;
  // Counts distinct symbols without cash, so the number can be lower than the number of segments
  // drawn.
  out.subtitle = count_text(securities_count({b}), "securities");
  return out;
}

BucketClick bucket_click(const std::vector<AllocationSlice>& slices, size_t index, bool command, bool drilled,
                         AllocationScheme scheme) {
  BucketClick out;
  // While drilled in, the donut's items are holdings, so the index would pick an unrelated bucket.
  if (drilled || index >= slices.size()) return out;
  const std::string& label = slices[index].label;
  if (command) {
    out.filter = session_filter_for(scheme, label);
    // With the key held, a bucket without a filter yields None; it does not fall back to drilling.
    if (out.filter) out.kind = BucketClick::Kind::OpenHoldings;
    return out;
  }
  out.kind = BucketClick::Kind::Drill;
  out.step = drill_step_for(scheme, label).key;
  return out;
}

void on_bucket_click(const ChartContext& ctx, const DrillPath& path,
                     const std::vector<AllocationSlice>& slices, size_t index, bool command, bool drilled,
                     AllocationScheme scheme) {
  BucketClick click = bucket_click(slices, index, command, drilled, scheme);
  switch (click.kind) {
    case BucketClick::Kind::None: return;
    // The dereference relies on bucket_click choosing OpenHoldings only when a filter is present.
    case BucketClick::Kind::OpenHoldings: open_holdings(ctx, std::move(*click.filter)); return;
    // The new path replaces the old one, so it holds exactly one step.
    case BucketClick::Kind::Drill: path.set({std::move(click.step)}); return;
  }
}

std::vector<state::ContextMenuItem> bucket_menu(const ChartContext& ctx, const DrillPath& path,
                                                const std::vector<AllocationSlice>& slices, size_t bucket,
                                                std::optional<size_t> holding, bool drilled,
                                                AllocationScheme scheme) {
  std::vector<state::ContextMenuItem> out;
  if (bucket >= slices.size()) return out;
  const AllocationSlice& b = slices[bucket];
  // Dropping a stale holding index here keeps the later lookups in range and leaves the bucket's
  // own entries.
  if (holding && *holding >= b.holdings.size()) holding.reset();
  if (holding) {
    // The symbol, like the weight and the step below, is captured as a copy, because the entry
    // runs after this call, when the slices may have been replaced.
    const std::string symbol = b.holdings[*holding].lead;
    out.push_back(state::menu_entry("Open as chart", [ctx, symbol] { ctx.symbol_request.set(symbol); }));
  }
  const std::string weight = holding ? b.holdings[*holding].weight : b.weight_text;
  out.push_back(state::menu_entry("Copy weight", [ctx, weight] {
    if (ctx.clipboard) clipboard::copy_with_feedback(*ctx.clipboard, weight);
  }));
  if (std::optional<state::SessionFilter> filter = session_filter_for(scheme, b.label)) {
    // If this bucket's filter is already the active one, the entry removes it instead of setting
    // it again.
    if (ctx.session_filter.get_untracked() == filter) {
      out.push_back(state::menu_entry("Clear filter", [ctx] { ctx.session_filter.set(std::nullopt); }));
    } else {
      out.push_back(state::menu_entry("Open in Holdings", [ctx, f = *filter] { open_holdings(ctx, f); }));
    }
  }
  if (!drilled) {
    out.push_back(state::menu_entry(
        "Drill into " + b.label, [path, step = drill_step_for(scheme, b.label).key] { path.set({step}); }));
  }
  return out;
}

void open_bucket_menu(const ChartContext& ctx, std::vector<state::ContextMenuItem> items,
                      state::WindowPoint at) {
  // bucket_menu returns an empty list for an index past the slices, and then the overlay state is
  // left untouched.
  if (items.empty()) return;
  shell::open_context_menu(ctx.overlays, std::move(items), at);
}

std::vector<charts::TreemapItem> treemap_items(const std::vector<AllocationSlice>& slices) {
  std::vector<charts::TreemapItem> out;
  out.reserve(slices.size());
  for (const AllocationSlice& s : slices) {
    // Values go in as they are, without the small minimum that drilled_items applies.
    charts::TreemapItem item{s.label, s.weight_text, s.value_text, {}, {}, s.color, s.value.to_double()};
    item.children.reserve(s.holdings.size());
    for (const AllocationSliceHolding& h : s.holdings)
      item.children.push_back({h.middle, h.lead, h.weight, h.value.to_double()});
    out.push_back(std::move(item));
  }
  return out;
}

bool trail_shown(size_t chart_kind, const std::vector<std::string>& path) {
  // A path can stay set while another chart kind is displayed; the trail is then hidden, not
  // cleared.
  return (chart_kind == 0 || chart_kind == 2) && !path.empty();
}

double chart_height(double measured, double floor) {
  // The floor is applied last and so wins over the cap. With a floor of 320, a measured 900 gives
  // 640 and 100 gives 320.
  return std::max(std::min(measured, kChartMaxHeight), floor);
}

double bar_list_height(size_t buckets, bool detailed) {
  if (!detailed) return 60;
  // Three buckets give 3 * 58 + 8 = 182. An empty list is sized as one bar, 66, so the box does
  // not collapse.
  return double(std::max<size_t>(buckets, 1)) * 58 + 8;
}

}  // namespace vek::app::allocation
