/*
 * Prepares what the allocation widget shows, turning its options and the portfolio's inputs into
 * slices, chart items, layouts and styles. The options choose a grouping, and widget_slices hands
 * the inputs to the matching routine, either account_slices here or one from the allocation
 * namespace. allocation_items then reduces the slices to positive doubles for drawing, while
 * donut_layout, bar_lines and capped_rows decide how many rows fit. Account sums stay in checked
 * Decimal until that step, so an overflow gives no slices instead of wrong ones.
 */
#include "app/logic/pages/overview_grid/allocation_widget.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/overview_grid/holdings_widget.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/window/display/rates_wait.h"
#include "core/checked_math.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/siphash.h"
#include "log/log.h"

namespace vek::app::overview_grid {

namespace {
using core::Decimal;

constexpr std::string_view kAllocationLogTarget = "vek::overview_grid";

bool wide(WidgetSize size) { return size == WidgetSize::L || size == WidgetSize::XL; }
bool narrow(WidgetSize size) { return size == WidgetSize::S || size == WidgetSize::T; }

// The negated test also catches NaN; converting NaN or a negative number to size_t would be
// undefined. 3.9 gives 3, 0.4 gives 0.
size_t floor_count(double value) {
  if (!(value > 0)) return 0;
  return static_cast<size_t>(std::floor(value));
}

// The length goes first so that neighbouring texts can't run together: "ab" then "c" would
// otherwise feed the same bytes as "a" then "bc".
void feed_slice_text(core::SipHash13& h, std::string_view text) {
  h.feed_u64(text.size());
  h.feed(text);
}

void feed_colour(core::SipHash13& h, core::theme::Color c) {
  h.feed_byte(c.r);
  h.feed_byte(c.g);
  h.feed_byte(c.b);
  h.feed_byte(c.a);
}
}  // namespace

AllocationOptions allocation_options(const WidgetOptions& options, WidgetSize size) {
  AllocationOptions o;
  o.dim = widget_option_text(options, "dim", "class");
  o.chart = widget_option_text(options, "chart", "donut");
  o.legend = widget_option_text(options, "legend", "pct");
  // L and XL have room for both figures, so the plain percentage is widened there. An explicit
  // "value" is kept at every size.
  if (o.legend == "pct" && wide(size)) o.legend = "both";
  o.exclude_cash = widget_option_flag(options, "excash", false);
  // The set drops repeated ids, and an empty set means no account filter.
  for (std::string& id : widget_option_list(options, "accounts")) o.accounts.insert(std::move(id));
  return o;
}

// An unknown dimension reads as asset class, matching the fallback in widget_slices; a new one has
// to be added in both places.
std::string_view dimension_label(std::string_view dim) {
  if (dim == "account_type") return "by account type";
  if (dim == "account") return "by account";
  if (dim == "sector") return "by sector";
  if (dim == "region") return "by region";
  if (dim == "custom") return "by custom group";
  return "by asset class";
}

// Zero accounts means no filter and leaves the dimension alone. With "sector", 1 gives "by sector
// · 1 account" and 2 gives "by sector · 2 accounts".
std::string allocation_subtitle(std::string_view dim, size_t accounts) {
  std::string out(dimension_label(dim));
  if (accounts == 0) return out;
  out += " \u00b7 " + std::to_string(accounts) + " account";
  if (accounts != 1) out += "s";
  return out;
}

std::pair<double, double> initial_chart_area(WidgetSize size) {
  return {narrow(size) ? 300.0 : 620.0, body_height(size)};
}

std::vector<AllocationSlice> account_slices(const AllocationSources& sources,
                                            const allocation::AccountFilter& accounts, bool exclude_cash) {
  using core::Decimal;
  // Both views point into sources.accounts, which must outlive the map. Accounts without a display
  // name are left out and fall back to their id in name_of; if an id occurs twice, the first name
  // wins.
  std::map<std::string_view, std::string_view> names;
  for (const state::AccountSummary& a : sources.accounts)
    if (!a.display_name.empty()) names.emplace(a.account_id, a.display_name);
  // One group per account, whatever its name: two accounts that read alike stay two slices.
  std::map<std::string, Decimal> sums;
  try {
    for (const state::AllocationInput& in : sources.inputs) {
      if (!accounts.empty() && !accounts.contains(in.account_id)) continue;
      // Class code 0 is what counts as cash here.
      if (exclude_cash && in.asset_class_code == 0) continue;
      // Amounts not converted to the base currency can't be added to the others, and zero or
      // negative ones have no share to draw, so both are left out of the total as well.
      if (!in.converted || !in.value.is_positive()) continue;
      // A new account starts from a default Decimal. Since just positive values get this far, each
      // group's sum is positive.
      Decimal& sum = sums[in.account_id];
      sum = core::checked::add(sum, in.value);
    }
    auto name_of = [&](const std::string& id) {
      const auto named = names.find(id);
      return std::string(named != names.end() ? named->second : std::string_view(id));
    };
    std::vector<std::pair<std::string, Decimal>> groups;
    groups.reserve(sums.size());
    for (const auto& [id, sum] : sums) groups.emplace_back(name_of(id), sum);
    // Equal sums in ascending name order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The second sort decides the order, and being stable it keeps the name order from the first
    // among equal sums: B 50, A 50, C 80 become C 80, A 50, B 50. An unstable sort here would let
    // equal slices swap places and colours.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return b.second < a.second; });
    // The percentages refer to what survived the filters, so leaving out cash or accounts enlarges
    // the remaining shares.
    Decimal total;
    for (const auto& [name, sum] : groups) total = core::checked::add(total, sum);
    std::vector<AllocationSlice> out;
    out.reserve(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
      const auto& [name, sum] = groups[i];
      // A sum of 30 in a total of 120 gives 0.25, then 25. The test on total guards the division.
      const Decimal percent =
          total.is_positive() ? core::checked::mul(core::checked::div(sum, total), Decimal(100)) : Decimal();
      const std::optional<std::string> weight = allocation::weight_text(percent);
      // A weight that can't be written as text takes the same way out as an arithmetic overflow.
      if (!weight) throw core::checked::Overflow{};
      // The colour follows the rank after sorting, not the account, so an account that changes
      // place changes colour.
      out.push_back(AllocationSlice{name,
                                    *weight,
                                    core::Money{sum, sources.base}.fmt(),
                                    std::string(core::num_fmt::kNoFigure),
                                    {},
                                    theme::series_color(i),
                                    true,
                                    sum,
                                    percent});
    }
    return out;
  } catch (const core::checked::Overflow&) {
    // Slices already built are dropped with the rest, because a partial list would show shares
    // that don't add up.
    log::warn(kAllocationLogTarget,
              "allocation by account: an amount is beyond the decimal range; no slices");
    return {};
  }
}

// The rates message, when there is one, takes precedence over the general text for no holdings, so
// amounts still waiting for a rate aren't reported as absent.
std::string allocation_empty_text(const state::PortfolioSnapshot& snapshot,
                                  const std::set<std::string>& accounts) {
  const std::vector<std::string> named(accounts.begin(), accounts.end());
  return window::accounts_rates_wait(snapshot, named).value_or(std::string(kNoHoldings));
}

std::vector<AllocationSlice> widget_slices(const AllocationSources& sources,
                                           const AllocationOptions& options) {
  const std::vector<state::AllocationInput> inputs(sources.inputs.begin(), sources.inputs.end());
  const allocation::AccountFilter& filter = options.accounts;
  const bool excash = options.exclude_cash;
  if (options.dim == "sector") {
    // Stands in for absent sector profiles. It is static, so the reference outlives the call and
    // no empty table is built each time.
    static const allocation::SectorProfiles kNone;
    return allocation::sector_slices(inputs, sources.sector_profiles ? *sources.sector_profiles : kNone,
                                     filter, excash, sources.base);
  }
  if (options.dim == "region") return allocation::region_slices(inputs, filter, excash, sources.base);
  if (options.dim == "account_type")
    return allocation::grouped_slices(inputs, filter, excash, allocation::kSchemeAccountType, sources.base);
  if (options.dim == "custom")
    return allocation::grouped_slices(inputs, filter, excash, allocation::kSchemeCustom, sources.base);
  if (options.dim == "account") return account_slices(sources, filter, excash);
  // Reached for "class", the default, and for any value not matched above.
  return allocation::asset_class_slices(inputs, filter, excash, {}, sources.base);
}

std::vector<AllocationItem> allocation_items(std::span<const AllocationSlice> slices) {
  std::vector<AllocationItem> out;
  for (const AllocationSlice& s : slices) {
    const double value = s.value.to_double();
    // Also drops NaN. Items can therefore be fewer than slices and their indexes may differ, which
    // is why each item carries its own label, texts and colour.
    if (!(value > 0)) continue;
    out.push_back({s.label, s.value_text, value, s.weight.to_double(), s.weight_text, s.color});
  }
  return out;
}

AllocationPresentation allocation_presentation(std::string_view chart, WidgetSize size) {
  if (chart == "bars") return AllocationPresentation::Bars;
  // S and T are too small for a treemap and get bars. Any chart name but "bars" and "treemap"
  // gives the donut.
  if (chart == "treemap")
    return narrow(size) ? AllocationPresentation::Bars : AllocationPresentation::Treemap;
  return AllocationPresentation::Donut;
}

DonutLayout donut_layout(WidgetSize size, double width, double height, size_t items) {
  DonutLayout out;
  double diameter = 0;
  // Size T stacks the legend under the donut and gives it up to 60% of the height, less a 6 px
  // gap. If rows were 20 px, a 300 x 200 area with 8 items would have 114 px of room, so 5 lines,
  // and 200 - 100 - 6 = 94 px for the donut, rounded down to 92.
  if (size == WidgetSize::T) {
    const double room = std::max(0.6 * height - 6, 0.0);
    const size_t lines =
        static_cast<double>(items) * kLegendRowHeight <= room ? items : floor_count(room / kLegendRowHeight);
    out.legend_lines = std::max<size_t>(lines, 1);
    diameter = std::max(48.0, std::min(width, height - kLegendRowHeight * double(out.legend_lines) - 6));
    out.legend_below = true;
  } else {
    // With the legend beside it, the donut takes at most half the width: 300 x 180 gives 150,
    // rounded down to 148. The legend may then use the full height.
    diameter = std::max(48.0, std::min(height, 0.5 * width));
    out.legend_lines = std::max<size_t>(1, floor_count(height / kLegendRowHeight));
  }
  // Rounding down to a multiple of 4 keeps small resizes from changing the diameter. The 48 px
  // minimum survives it, being a multiple of 4 itself.
  out.diameter = std::floor(diameter / 4) * 4;
  return out;
}

size_t bar_lines(double height) { return std::max<size_t>(1, floor_count(height / kBarRowHeight)); }

// When rows are cut, one line is kept back for the "+N more" text: 10 rows on 5 lines show 4 and
// count 6 more. At least one row is shown, and handling 0 lines apart keeps lines - 1 from
// wrapping round.
CappedRows capped_rows(size_t count, size_t lines) {
  if (count <= lines) return {count, 0};
  const size_t shown = lines <= 2 ? 1 : lines - 1;
  return {shown, count - shown};
}

std::string more_text(size_t more) { return "+" + std::to_string(more) + " more"; }

// "pct" falls through to Weight, as does any unknown mode.
LegendCell legend_cell(std::string_view mode) {
  if (mode == "both") return LegendCell::Both;
  if (mode == "value") return LegendCell::Value;
  return LegendCell::Weight;
}

// Goes through legend_cell so that the width and the cell's contents can't disagree about a mode.
double legend_value_width(std::string_view mode) { return legend_cell(mode) == LegendCell::Both ? 108 : 62; }

DonutCentre donut_centre(const AllocationOptions& options, std::span<const AllocationItem> items,
                         std::string_view total_text, core::Currency base) {
  const std::string label(options.exclude_cash ? kInvestedLabel : kTotalLabel);
  // Without filters the ready-made total is used as it stands; the sum of the items could differ
  // from it, as slices leave out some amounts.
  if (!options.exclude_cash && options.accounts.empty()) return {std::string(total_text), label};
  // Once cash or accounts are filtered, the centre has to match the visible items, so they are
  // added up. These are doubles, good for display but not for further accounting.
  double sum = 0;
  for (const AllocationItem& i : items) sum += i.value;
  return {core::money_fmt::format_f64(base, sum), label};
}

// Covers what is drawn as text and colour, in order, so a new order changes the result. A sum that
// changes without altering its formatted text does not.
uint64_t allocation_fingerprint(std::span<const AllocationSlice> slices) {
  core::SipHash13 h;
  h.feed_u64(slices.size());
  for (const AllocationSlice& s : slices) {
    feed_slice_text(h, s.label);
    feed_slice_text(h, s.weight_text);
    feed_slice_text(h, s.value_text);
    feed_colour(h, s.color);
  }
  return h.finish();
}

// --- looks ----------------------------------------------------------------------------

StyleRecord allocation_row_style(double gap, double height) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = gap;
  s.column_gap = gap;
  s.padding.left = 4;
  s.padding.right = 4;
  s.height = theme::Length::px(height);
  s.flex_shrink = 0;
  s.radius = 5;
  s.cursor = theme::Cursor::Pointer;
  // The colour is looked up when the style is built, so a theme change needs the style built
  // again.
  s.hover.edit().background = theme::color(core::theme::ThemeToken::BgHover);
  return s;
}

StyleRecord bar_label_style() {
  StyleRecord s;
  s.font_size = 11;
  s.color = theme::color(core::theme::ThemeToken::TextSecondary);
  // A fixed width that can't shrink makes every bar start at the same x; longer labels end in an
  // ellipsis.
  s.width = theme::Length::px(84);
  s.flex_shrink = 0;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

StyleRecord bar_track_box_style() {
  StyleRecord s;
  // The track takes the width left between label and value, and keeps 30 px when space is short.
  s.flex_grow = 1;
  s.min_width = theme::Length::px(30);
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord value_column_style(double min_width) {
  StyleRecord s;
  // A minimum, not a fixed width: a long amount widens the column instead of being cut, and
  // shorter ones line up at the right edge.
  s.min_width = theme::Length::px(min_width);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::End;
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord both_cell_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_shrink = 0;
  return s;
}

StyleRecord both_weight_style() {
  StyleRecord s;
  // The fixed width keeps the weights in one column, whatever the length of the amount beside
  // them.
  s.width = theme::Length::px(46);
  s.flex_shrink = 0;
  return s;
}

StyleRecord donut_box_style(double diameter) {
  StyleRecord s;
  s.width = theme::Length::px(diameter);
  s.height = theme::Length::px(diameter);
  s.flex_shrink = 0;
  return s;
}

StyleRecord side_legend_column_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // A flex item doesn't normally shrink below its content; a minimum of 0 lets long legend labels
  // give way instead of pushing the column out of the widget.
  s.min_width = theme::Length::px(0);
  s.height = theme::Length::percent(100);
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

StyleRecord full_size_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  return s;
}

}  // namespace vek::app::overview_grid
