/*
 * Builds a gallery page of chart panes over a generated portfolio. m_data converts that portfolio
 * into cached series once, small helpers assemble workspaces of panes from it, and build turns
 * each Case into live pane views over a window state of its own. chart_pane_sheet then lays the
 * cases out in captioned sections. The visible range and the clock both follow the portfolio's
 * last day instead of the system time.
 */
#include <QPointF>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/main/workers/value_series.h"
#include "app/logic/views/chart/chart_dates.h"
#include "app/logic/views/chart/page_state.h"
#include "app/ui/charts/chart_widget.h"
#include "app/ui/gallery/sheet.h"
#include "app/ui/views/chart/pane_view.h"
#include "bench/portfolio.h"

namespace vek::app::ui::gallery {

namespace {
namespace chart_pane_parts {

namespace cp = app::chart_pane;
constexpr int64_t kDay = 86400;

// The M portfolio's bars and value, as the window's history cache holds them.
struct MData {
  std::vector<core::Security> securities;
  // Keyed by kind and id: a security's series sits under its id, the portfolio total under an
  // empty one.
  std::map<state::SeriesKey, state::CachedSeries> cache;
  std::vector<std::string> tickers;  // held, with bars
  core::Date last_day{};
};

// The portfolio is generated on the first call and kept for the life of the process. Callers share
// it by reference and must copy what they want to change.
const MData& m_data() {
  static const MData d = [] {
    const bench::Portfolio gen = bench::generate(bench::Size::M);
    MData out;
    out.securities = gen.securities;
    out.last_day = gen.last_day;
    for (const core::Security& sec : gen.securities) {
      const auto it = gen.bars.find(sec.id);
      if (it == gen.bars.end() || !sec.ticker) continue;
      state::CachedSeries c;
      for (const core::PriceBar& b : it->second) {
        const auto bar = core::ChartBar::from_price_bar(b);
        // A bar that does not convert is left out of both lists, so points and bars stay in step,
        // index for index.
        if (!bar) continue;
        c.points.push_back({bar->time, bar->close});
        c.bars.push_back({bar->time, bar->open, bar->high, bar->low, bar->close, bar->volume});
      }
      // A short series is skipped before either container is touched, so each name in `tickers`
      // has at least 200 cached points behind it.
      if (c.points.size() < 200) continue;
      out.cache[{state::SeriesKind::Security, sec.id.str()}] = std::move(c);
      out.tickers.push_back(*sec.ticker);
    }
    const main::TwrSeries series =
        main::total_twr_series(gen.holdings, gen.transactions, gen.security_map(),
                               core::valuation::series_map(gen.bars), gen.fx_rates(), core::Currency::USD);
    // The total has a value line only; its `bars` stay empty.
    state::CachedSeries total;
    for (const main::SeriesPoint& p : series.value_points)
      total.points.push_back({static_cast<int64_t>(p.x), p.y});
    out.cache[{state::SeriesKind::Total, {}}] = std::move(total);
    return out;
  }();
  return d;
}

core::PaneSubject ticker(const std::string& s) { return {core::PaneSubject::Kind::Ticker, s}; }

// The range covers the 150 days up to the last day of data: in a non-leap year, a last day of 30
// June starts it on 31 January.
core::ChartWorkspace workspace(std::vector<core::Pane> panes, core::LayoutPreset layout) {
  const MData& m = m_data();
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("gallery");
  ws.name = "Gallery";
  ws.layout = layout;
  ws.time_range = {core::TimeRange::Kind::Custom,
                   core::Date(std::chrono::sys_days(m.last_day) - std::chrono::days(150)), m.last_day};
  ws.panes = std::move(panes);
  return ws;
}

core::Pane pane(std::vector<core::PaneSubject> subjects,
                core::ChartType::Kind type = core::ChartType::Kind::Line) {
  core::Pane p;
  p.symbols = std::move(subjects);
  p.chart_type.kind = type;
  return p;
}

core::IndicatorInstance indicator(core::IndicatorKind kind, const char* window,
                                  core::IndicatorTarget target) {
  core::IndicatorInstance i;
  i.kind = kind;
  i.params["window"] = window;
  i.target = target;
  return i;
}

// One case: a page over its own window state, the panes of `ws`, `size` large.
struct Case {
  core::ChartWorkspace ws;
  // The primary pane's index comes first, then the set of selected panes.
  state::PaneSelection selection{};
  QSize size{520, 360};
  bool hide_amounts = false;
  bool controls = false;
  // Both sets name tickers; build adds the matching security ids.
  std::set<std::string> loading;
  std::set<std::string> no_history;
  std::optional<QPointF> pointer;  // pinned over pane 0's plot
};

QWidget* build(const Case& c) {
  const MData& m = m_data();
  // The clock stands at 20:00 on the last day of data, so the newest bar belongs to the clock's
  // current day.
  auto clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days(m.last_day) + std::chrono::hours(20));
  // Lives on the heap because the callbacks below keep the pointer after this function returns. It
  // is deleted on the views' `destroyed` signal, which QWidget's destructor reaches only after
  // deleting the child widgets, so no pane outlives the state it reads.
  auto* s = new state::AppState(state::AppState::create_empty(clock));
  s->portfolio.securities.set(m.securities);
  // Each case gets its own copy of the cache.
  s->history.series.set(std::make_shared<const std::map<state::SeriesKey, state::CachedSeries>>(m.cache));
  // A ticker without a security keeps its history under its own name.
  std::set<std::string> loading = c.loading;
  std::set<std::string> none = c.no_history;
  for (const core::Security& sec : m.securities) {
    // History flags go by security id where the ticker belongs to a known security, so the id is
    // added beside the name. The name stays in the set too, for tickers that match none.
    if (sec.ticker && c.loading.count(*sec.ticker)) loading.insert(sec.id.str());
    if (sec.ticker && c.no_history.count(*sec.ticker)) none.insert(sec.id.str());
  }
  s->history.loading.set(loading);
  s->history.no_history.set(none);
  s->prefs.hide_amounts.set(c.hide_amounts);
  app::chart::ChartPageState page = app::chart::make_page_state(*s);
  // The case's values replace whatever the page state started with, before any view is built on
  // it.
  page.workspace.set(c.ws);
  page.selection.set(c.selection);
  page.control_box.set(c.controls);

  ui::chart::PaneViewContext ctx;
  // One indicator cache serves all the panes of a case and is kept alive by the callback that
  // captures it; separate cases share nothing through it.
  auto cache = std::make_shared<indicator_cache::IndicatorCache>();
  ctx.body_inputs = [s, page, cache](size_t i) { return cp::window_inputs(*s, page.workspace, i, cache); };
  ctx.deps.clock = clock;
  ctx.range_preview = reactive::create_signal(std::optional<std::pair<double, double>>());
  ctx.context_menu_position = s->overlays.context_menu_position;
  // The actions do nothing here, as the gallery has no dialogs to open.
  ctx.add_symbol = [] {};
  ctx.open_workspace = [] {};
  QWidget* views = ui::chart::pane_views(page, ctx);
  views->setFixedSize(c.size);
  // The window state goes with the views.
  QObject::connect(views, &QObject::destroyed, [s] { delete s; });
  if (c.pointer) {
    // findChild returns the first chart of that name, or null when the case shows none, as a pane
    // without a chart may; the pointer is then left unpinned.
    if (auto* chart = views->findChild<ui::charts::ChartWidget*>(QStringLiteral("pane-chart")))
      chart->pin_pointer(*c.pointer);
  }
  return views;
}

}  // namespace chart_pane_parts
}  // namespace

void chart_pane_sheet(toolkit::View& page) {
  using namespace chart_pane_parts;
  using core::ChartType;
  using core::IndicatorKind;
  using core::IndicatorTarget;
  using core::LayoutPreset;
  // The sheet needs at least three usable tickers: two here and a third for the frames case. `at`
  // throws if the portfolio yields fewer.
  const MData& m = m_data();
  const std::string a = m.tickers.at(0);
  const std::string b = m.tickers.at(1);

  auto* top = section(QStringLiteral("Chart panes over the M portfolio"));
  auto* row = flow(16, 16, app::theme::AlignItems::Start, false);
  Case candles;
  core::Pane p = pane({ticker(a)}, ChartType::Kind::Candlestick);
  // One indicator is drawn over the price and the other in a sub-pane of its own, so this case
  // covers both targets.
  p.indicators = {indicator(IndicatorKind::Sma, "20", IndicatorTarget::Main),
                  indicator(IndicatorKind::Rsi, "14", IndicatorTarget::Separate)};
  candles.ws = workspace({p}, LayoutPreset::Single);
  candles.size = {560, 420};
  row->add(
      captioned(QString::fromStdString(a + " in candles, SMA(20) and an RSI(14) sub-pane"), build(candles)));

  Case mirrored;
  mirrored.ws = workspace({pane({ticker(a)}), pane({ticker(b)})}, LayoutPreset::TwoHorizontal);
  // Pane 0 is primary and both panes are selected; the pointer pinned below goes to the first
  // chart, and the second has to follow it.
  mirrored.selection = {0, {0, 1}};
  mirrored.size = {820, 420};
  mirrored.pointer = QPointF(300, 150);
  row->add(
      captioned(QStringLiteral("two selected panes: the crosshair over the first mirrored in the second"),
                build(mirrored)));
  top->add(row);
  page.add(top);

  auto* states = section(QStringLiteral("States"));
  auto* srow = flow(16, 16, app::theme::AlignItems::Start, false);
  Case loading;
  loading.ws = workspace({pane({ticker("ZZLOAD")})}, LayoutPreset::Single);
  // The name alone does not make the state: this entry marks the series as loading, while the "no
  // data" case puts its name in `no_history` instead.
  loading.loading = {"ZZLOAD"};
  loading.size = {330, 260};
  srow->add(captioned(QStringLiteral("loading"), build(loading)));
  Case empty;
  // An empty list of subjects, which is different from a subject without data.
  empty.ws = workspace({pane({})}, LayoutPreset::Single);
  empty.size = {330, 260};
  srow->add(captioned(QStringLiteral("empty pane"), build(empty)));
  Case nodata;
  nodata.ws = workspace({pane({ticker("ZZNONE")})}, LayoutPreset::Single);
  nodata.no_history = {"ZZNONE"};
  nodata.size = {330, 260};
  srow->add(captioned(QStringLiteral("no data"), build(nodata)));
  Case narrow;
  narrow.ws = workspace({pane({ticker(a)})}, LayoutPreset::Single);
  narrow.size = {330, 260};
  srow->add(captioned(QStringLiteral("narrow width class (330 px)"), build(narrow)));
  states->add(srow);
  page.add(states);

  auto* frames = section(QStringLiteral("Amounts hidden and frames"));
  auto* frow = flow(16, 16, app::theme::AlignItems::Start, false);
  Case hidden;
  hidden.ws = workspace({pane({{core::PaneSubject::Kind::Portfolio, ""}})}, LayoutPreset::Single);
  // The setting goes into this case's own preferences, so the other panes on the sheet keep
  // showing amounts.
  hidden.hide_amounts = true;
  hidden.size = {440, 280};
  frow->add(captioned(QStringLiteral("amounts hidden on a portfolio pane: percent"), build(hidden)));
  Case framed;
  framed.ws =
      workspace({pane({ticker(a)}), pane({ticker(b)}), pane({ticker(m.tickers.at(2))})}, LayoutPreset::Three);
  // Pane 1 is primary, pane 0 is only a member and pane 2 is outside the set, which gives the
  // three frames in the caption's order.
  framed.selection = {1, {0, 1}};
  framed.size = {900, 280};
  frow->add(captioned(QStringLiteral("frames: member, primary, unselected"), build(framed)));
  frames->add(frow);
  page.add(frames);
}

}  // namespace vek::app::ui::gallery
