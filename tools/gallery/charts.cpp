/*
 * Fills a gallery page with column, bar, donut and treemap charts drawn from small fixed data
 * sets. One breakdown of 120000 dollars in four classes feeds the bars and treemaps directly and
 * the donuts after being turned into slices. The hover pictures pin a pointer at a fixed pixel,
 * which meets the part named in the caption only while the chart's size and data stay as they are.
 * Parent amounts, weights and percentages are written by hand, so they have to be changed
 * together.
 */
#include <cmath>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/charts/bar_chart_view.h"
#include "app/ui/kit/charts/column_chart_view.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/charts/treemap_view.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace charts_parts {

namespace lc = app::charts;
using core::theme::ThemeToken;

// Each group lists its deposit first and its withdrawal second, the same order as the series names
// and colours. Withdrawals are negative numbers.
lc::ColumnChart flows() {
  const std::vector<std::pair<const char*, std::pair<double, double>>> months = {
      {"Jul", {4200, -1300}}, {"Aug", {3100, -2600}}, {"Sep", {5200, -800}}, {"Oct", {1800, -3900}},
      {"Nov", {4600, -1200}}, {"Dec", {2500, -2100}}, {"Jan", {6100, -450}}, {"Feb", {3300, -2800}},
  };
  lc::ColumnChart chart;
  chart.series = {"Deposits", "Withdrawals"};
  chart.colours = {app::theme::color(ThemeToken::TextPositive), app::theme::color(ThemeToken::TextNegative)};
  chart.kind = lc::ChartValueKind::money(core::Currency::USD);
  for (const auto& [label, v] : months) chart.groups.push_back({label, {v.first, v.second}, {}});
  // Index 6 is January, counting from July as 0. It is the group under the pinned pointer, so its
  // extra row has something to show.
  chart.groups[6].details = {{"Interest", 37.5}};
  return chart;
}

// Amounts as the money formatter writes them, so a chart shows one amount one way.
std::string usd(const char* amount) {
  return core::money_fmt::format_money(core::dec(amount), core::Currency::USD);
}

// A child: its amount text, its label, its share of the whole, its amount as its size.
lc::TreemapChild part(const char* amount, const char* label, const char* share) {
  // One amount string gives both the written text and the numeric weight, so these two cannot
  // drift apart. The share is passed in by hand: 18000 of 120000 is 15.0%.
  return {usd(amount), label, share, core::dec(amount).to_double()};
}

std::vector<lc::TreemapItem> breakdown() {
  using app::theme::color;
  // Children add up to their parent: 40000 + 18000 + 12000 = 70000 for Equity. Their shares are of
  // the whole 120000 and not of the parent, so US is 33.3%, not 57.1%.
  return {
      {"Equity",
       "58.3%",
       usd("70000"),
       "",
       {part("40000", "US", "33.3%"), part("18000", "Europe", "15.0%"), part("12000", "Asia", "10.0%")},
       color(ThemeToken::ChartCategoryEquity),
       70000},
      {"Bonds",
       "25.0%",
       usd("30000"),
       "",
       {part("22000", "Treasury", "18.3%"), part("8000", "Corporate", "6.7%")},
       color(ThemeToken::ChartCategoryFixedIncome),
       30000},
      {"Cash", "10.0%", usd("12000"), "", {}, color(ThemeToken::ChartCategoryCash), 12000},
      {"Real estate",
       "6.7%",
       usd("8000"),
       "",
       {part("8000", "REITs", "6.7%")},
       color(ThemeToken::ChartCategoryOther),
       8000},
  };
}

std::vector<lc::DonutSlice> slices() {
  std::vector<lc::DonutSlice> out;
  for (const lc::TreemapItem& item : breakdown()) {
    lc::DonutSlice s{item.label, {}, item.weight, item.color};
    for (size_t k = 0; k < item.children.size(); ++k) {
      // Label, detail and colour come from child_input, the weight from the child itself. Cash has
      // no children, so its slice gets an empty list.
      const lc::TreemapInput in = lc::child_input(item, k);
      s.children.push_back({in.label, in.detail, item.children[k].weight, in.color});
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Returns the concrete chart type and not a QWidget, so that the caller can still pin a pointer on
// the result.
template <class W>
W* sized(W* w, int width, int height) {
  w->setFixedSize(width, height);
  return w;
}

}  // namespace charts_parts
}  // namespace

void charts_sheet(toolkit::View& page) {
  using namespace charts_parts;
  namespace c = ui::charts;

  auto* columns = section(QStringLiteral("Column chart"));
  auto* cr = flow(26, 14, app::theme::AlignItems::Start);
  cr->add(captioned(QStringLiteral("deposits and withdrawals"),
                    sized(new c::ColumnChartView(flows()), 520, 240)));
  auto* hovered = sized(new c::ColumnChartView(flows()), 520, 240);
  // Counts on a plot that starts at x = 8 and is 460 wide, split into eight groups of 57.5. The
  // middle of group 6 is 8 + 6.5 × 57.5 = 381.75.
  hovered->pin_pointer(QPointF(8 + 6.5 * (460.0 / 8), 120));
  cr->add(captioned(QStringLiteral("hovered group with a detail row"), hovered));
  columns->add(cr);
  page.add(columns);

  auto* bars = section(QStringLiteral("Bar chart"));
  auto* br = flow(26, 14, app::theme::AlignItems::Start);
  auto items = reactive::create_signal(breakdown());
  auto single = sized(new c::BarChartView(items, reactive::create_signal(false)), 520, 66);
  // 380 of 520 is 73% along the bar, past the end of Equity at 58.3% and short of the end of Bonds
  // at 83.3%.
  single->pin_pointer(QPointF(380, 30));
  br->add(captioned(QStringLiteral("single bar, Bonds hovered"), single));
  auto rows = sized(new c::BarChartView(items, reactive::create_signal(true)), 520, 240);
  rows->pin_pointer(QPointF(60, 40));
  br->add(captioned(QStringLiteral("rows, a segment hovered"), rows));
  bars->add(br);
  page.add(bars);

  auto* shares = section(QStringLiteral("Donut chart"));
  auto* sr = flow(26, 14, app::theme::AlignItems::Start);
  // The total and the class count are fixed texts, not worked out from the slices.
  auto donut =
      sized(new c::DonutChartView(reactive::create_signal(slices()), reactive::create_signal(usd("120000")),
                                  reactive::create_signal(std::string("4 asset classes")),
                                  reactive::create_signal(true)),
            260, 260);
  sr->add(captioned(QStringLiteral("idle"), donut));
  auto inner =
      sized(new c::DonutChartView(reactive::create_signal(slices()), reactive::create_signal(usd("120000")),
                                  reactive::create_signal(std::string("4 asset classes")),
                                  reactive::create_signal(true)),
            260, 260);
  // A point 74 from the centre (130, 130), 0.6 radians clockwise from the top, about (171.8,
  // 68.9). The cosine is subtracted because y grows downwards.
  inner->pin_pointer(QPointF(130 + 74 * std::sin(0.6), 130 - 74 * std::cos(0.6)));
  sr->add(captioned(QStringLiteral("inner ring hovered"), inner));
  shares->add(sr);
  page.add(shares);

  auto* tiles = section(QStringLiteral("Treemap"));
  auto* tr = flow(26, 14, app::theme::AlignItems::Start);
  auto nested = sized(new c::TreemapView(items, reactive::create_signal(true),
                                         reactive::create_signal(std::vector<std::string>{})),
                      420, 260);
  nested->pin_pointer(QPointF(60, 60));
  tr->add(captioned(QStringLiteral("nested, a child hovered"), nested));
  // The name in the path has to match a label in breakdown().
  auto zoomed = sized(new c::TreemapView(items, reactive::create_signal(true),
                                         reactive::create_signal(std::vector<std::string>{"Equity"})),
                      420, 260);
  zoomed->pin_pointer(QPointF(380, 200));
  tr->add(captioned(QStringLiteral("zoomed into Equity, Asia hovered"), zoomed));
  tiles->add(tr);
  page.add(tiles);
}

}  // namespace vek::app::ui::gallery
