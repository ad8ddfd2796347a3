/*
 * Builds three gallery sheets around chart panes: whole panes in different states, legends with
 * their footers, and the menus and popups that go with them. Pane pictures follow one path: a Case
 * goes through build(), which fills a new AppState from the shared chart data, derives the page
 * state, makes the views and ties the state's life to them. Menus take a shorter path over an
 * otherwise empty state. Some popups need a live pane model without showing a pane, so a hidden
 * pane is built and made a child of the popup to keep its state alive.
 */
#include <QPointF>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/pane_footer.h"
#include "app/logic/pages/chart/pane_menu.h"
#include "app/logic/pages/holdings/saved_views.h"
#include "app/logic/window/charts/workspace_menu.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/chart/legend_view.h"
#include "app/ui/pages/chart/pane_footer_view.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/pages/chart/shell/range_panel_view.h"
#include "app/ui/window/frame/context_menu_view.h"
#include "tools/gallery/chart_data.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace chart_pane_parts {

namespace cp = app::chart_pane;
constexpr int64_t kDay = 86400;

using ChartData = gallery::ChartData;
const ChartData& m_data() { return gallery::m_chart_data(); }

core::PaneSubject ticker(const std::string& s) { return {core::PaneSubject::Kind::Ticker, s}; }

// Each picture has a window state of its own, so the fixed id cannot clash between cases. The
// range covers 150 days up to the data's last day. The preset is stored on the workspace; the
// panes' own layout cells are left as they come.
core::ChartWorkspace workspace(std::vector<core::Pane> panes, core::LayoutPreset layout) {
  const ChartData& m = m_data();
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

// The window is kept as text in the params map, so a length of 20 is passed as the string "20".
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
  // The primary pane's index, then the selected panes; in the cases here that set includes the
  // primary.
  state::PaneSelection selection{};
  QSize size{520, 360};
  bool hide_amounts = false;
  bool controls = false;
  std::set<std::string> loading;
  std::set<std::string> no_history;
  std::optional<QPointF> pointer;  // pinned over pane 0's plot
  bool legend_hidden = false;
  bool forced_compact = false;
};

// Has two modes. Without state_out it builds the views of the whole workspace. With it, pane 0
// alone is built and its model is written to state_out, for popups that need a model and not a
// picture of the pane. The returned widget owns the window state, and a model or page state handed
// out refers to that state's signals, so the widget must live as long as they are used.
QWidget* build(const Case& c, cp::PaneModel* state_out = nullptr,
               ui::chart::PaneViewContext* ctx_out = nullptr,
               app::chart::ChartPageState* page_out = nullptr) {
  const ChartData& m = m_data();
  auto clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days(m.last_day) + std::chrono::hours(20));
  // On the heap because the views and the closures below outlive this function; the destroyed
  // handler at the end frees it.
  auto* s = new state::AppState(state::AppState::create_empty(clock));
  s->portfolio.securities.set(m.securities);
  s->history.series.set(state::series_cache_of(m.cache));
  // A ticker without a security keeps its history under its own name.
  std::set<std::string> loading = c.loading;
  std::set<std::string> none = c.no_history;
  // Where a security has a ticker named by the case, its id is added as well, so the history is
  // marked under both keys. The sets are copied first because the case is const.
  for (const core::Security& sec : m.securities) {
    if (sec.ticker && c.loading.count(*sec.ticker)) loading.insert(sec.id.str());
    if (sec.ticker && c.no_history.count(*sec.ticker)) none.insert(sec.id.str());
  }
  s->history.loading.set(loading);
  s->history.no_history.set(none);
  s->prefs.hide_amounts.set(c.hide_amounts);
  // The page state gets its workspace directly, so the workspace map, list and current id in the
  // window state are left unset here.
  app::chart::ChartPageState page = app::chart::make_page_state(*s);
  page.workspace.set(c.ws);
  page.selection.set(c.selection);
  page.control_box.set(c.controls);
  page.legend_hidden.set(c.legend_hidden);
  page.legend_forced_compact.set(c.forced_compact);

  ui::chart::PaneViewContext ctx;
  // One cache for the picture: the closure below holds it, so it is shared between panes and
  // survives from one call to the next. Page and cache are locals, which is why the closure
  // captures them by value.
  auto cache = std::make_shared<indicator_cache::IndicatorCache>();
  ctx.body_inputs = [s, page, cache](size_t i) { return cp::window_inputs(*s, page.workspace, i, cache); };
  ctx.deps.clock = clock;
  ctx.range_preview = reactive::create_signal(std::optional<std::pair<double, double>>());
  ctx.context_menu_position = s->overlays.context_menu_position;
  ctx.add_symbol = [] {};
  ctx.open_workspace = [] {};
  ctx.remove_subject = [](size_t, const core::PaneSubject&) {};  // rows show their "×"
  QWidget* views =
      state_out ? ui::chart::pane_view(0, 1, page, ctx, state_out) : ui::chart::pane_views(page, ctx);
  if (ctx_out) *ctx_out = ctx;
  if (page_out) *page_out = page;
  views->setFixedSize(c.size);
  // The window state goes with the views.
  QObject::connect(views, &QObject::destroyed, [s] { delete s; });
  // findChild returns one chart by object name, or null when the case has none, and then nothing
  // is pinned.
  if (c.pointer) {
    if (auto* chart = views->findChild<ui::charts::ChartWidget*>(QStringLiteral("pane-chart")))
      chart->pin_pointer(*c.pointer);
  }
  return views;
}

// A card around a menu or a popup's content, as the window shows them.
QWidget* card(QWidget* content, double width) {
  auto* box = toolkit::box(toolkit::Axis::Column, [width] {
    using core::theme::ThemeToken;
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(width);
    s.set_padding(6, 6);
    s.background = app::theme::color(ThemeToken::BgElevated);
    s.set_border(1, app::theme::color(ThemeToken::BorderDefault));
    s.radius = 8;
    return s;
  });
  box->add(content);
  return box;
}

// A pane's menus over their own window state: its entries or one of its submenus.
QWidget* still_menu(std::function<std::vector<state::ContextMenuItem>(const cp::PaneMenu&)> items,
                    core::ChartWorkspace ws) {
  // Freed with the view through the connect at the end. The menu's signals are taken from this
  // state, apart from the workspace, which gets a signal of its own.
  auto* s = new state::AppState(state::AppState::create_empty());
  cp::PaneMenu m;
  m.workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(std::move(ws)));
  m.legend_hidden = s->chart.legend_hidden;
  m.inspector_open = s->chart.inspector_open;
  m.inspector_tab = s->chart.inspector_tab;
  m.entries = s->overlays.context_menu_items;
  // The builder runs once m is complete, since it may read or set its signals, and the view is
  // made after the items are in place.
  s->overlays.context_menu_items.set(items(m));
  QWidget* view = frame::still_context_menu(s->overlays);
  QObject::connect(view, &QObject::destroyed, [s] { delete s; });
  return view;
}

}  // namespace chart_pane_parts
}  // namespace

void chart_pane_sheet(toolkit::View& page) {
  using namespace chart_pane_parts;
  using core::ChartType;
  using core::IndicatorKind;
  using core::IndicatorTarget;
  using core::LayoutPreset;
  const ChartData& m = m_data();
  const std::string a = m.tickers.at(0);
  const std::string b = m.tickers.at(1);

  auto* top = section(QStringLiteral("Chart panes over the M portfolio"));
  auto* row = flow(16, 16, app::theme::AlignItems::Start, false);
  Case candles;
  core::Pane p = pane({ticker(a)}, ChartType::Kind::Candlestick);
  // The targets differ: the SMA is drawn over the price in the main plot, while the RSI gets a
  // plot of its own.
  p.indicators = {indicator(IndicatorKind::Sma, "20", IndicatorTarget::Main),
                  indicator(IndicatorKind::Rsi, "14", IndicatorTarget::Separate)};
  candles.ws = workspace({p}, LayoutPreset::Single);
  candles.size = {560, 420};
  row->add(
      captioned(QString::fromStdString(a + " in candles, SMA(20) and an RSI(14) sub-pane"), build(candles)));

  Case mirrored;
  mirrored.ws = workspace({pane({ticker(a)}), pane({ticker(b)})}, LayoutPreset::TwoHorizontal);
  // Both panes are selected, pane 0 as primary. The pointer is pinned in pane 0, and pane 1 has to
  // show the crosshair without a pointer of its own.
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
  loading.loading = {"ZZLOAD"};
  loading.size = {330, 260};
  srow->add(captioned(QStringLiteral("loading"), build(loading)));
  Case empty;
  empty.ws = workspace({pane({})}, LayoutPreset::Single);
  empty.size = {330, 260};
  srow->add(captioned(QStringLiteral("empty pane"), build(empty)));
  Case nodata;
  nodata.ws = workspace({pane({ticker("ZZNONE")})}, LayoutPreset::Single);
  // Marks the history as looked for and not found, which sets this pane apart from the loading one
  // and from the pane without subjects.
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
  hidden.hide_amounts = true;
  hidden.size = {440, 280};
  frow->add(captioned(QStringLiteral("amounts hidden on a portfolio pane: percent"), build(hidden)));
  Case framed;
  framed.ws =
      workspace({pane({ticker(a)}), pane({ticker(b)}), pane({ticker(m.tickers.at(2))})}, LayoutPreset::Three);
  // Pane 1 is primary, pane 0 a further member and pane 2 outside the selection, so the three
  // kinds of frame appear side by side.
  framed.selection = {1, {0, 1}};
  // The chart area of a 1280 × 820 window, where the three panes sit.
  framed.size = {1000, 620};
  frow->add(captioned(QStringLiteral("frames: member, primary, unselected"), build(framed)));
  frames->add(frow);
  page.add(frames);
}

}  // namespace vek::app::ui::gallery

namespace vek::app::ui::gallery {

void chart_legend_footer_sheet(toolkit::View& page) {
  using namespace chart_pane_parts;
  using core::IndicatorKind;
  using core::IndicatorTarget;
  using core::LayoutPreset;
  const ChartData& m = m_data();
  const std::vector<core::PaneSubject> three = {ticker(m.tickers.at(0)), ticker(m.tickers.at(1)),
                                                ticker(m.tickers.at(2))};
  core::Pane rich = pane(three);
  // Filled in by hand because indicator() always writes a window entry, and this one carries none.
  core::IndicatorInstance macd;
  macd.kind = IndicatorKind::Macd;
  macd.target = IndicatorTarget::Separate;
  core::IndicatorInstance bands = indicator(IndicatorKind::BollingerBands, "20", IndicatorTarget::Main);
  // Hidden, not removed: the bands stay in the pane's indicator list, so the legend still has an
  // entry for them.
  bands.style.visible = false;
  rich.indicators = {indicator(IndicatorKind::Sma, "20", IndicatorTarget::Main), macd, bands};

  auto* legends = section(QStringLiteral("Legends over three M series"));
  auto* row = flow(16, 16, app::theme::AlignItems::Start, false);
  Case full;
  full.ws = workspace({rich}, LayoutPreset::Single);
  full.size = {1040, 420};
  row->add(captioned(QStringLiteral("three series, SMA, MACD and hidden bands: footer Wide"), build(full)));
  Case hidden;
  hidden.ws = full.ws;
  hidden.legend_hidden = true;
  hidden.size = {460, 420};
  row->add(captioned(QStringLiteral("legend hidden: the pill"), build(hidden)));
  legends->add(row);
  page.add(legends);

  auto* states = section(QStringLiteral("Rows, overflow and footers by width"));
  auto* srow = flow(16, 16, app::theme::AlignItems::Start, false);
  Case loading;
  loading.ws = workspace({pane({ticker(m.tickers.at(0)), ticker("ZZLOAD")})}, LayoutPreset::Single);
  loading.loading = {"ZZLOAD"};
  loading.size = {560, 300};
  srow->add(captioned(QStringLiteral("a loading row: footer Medium"), build(loading)));
  Case amounts;
  amounts.ws = workspace({pane(three)}, LayoutPreset::Single);
  amounts.hide_amounts = true;
  // Forces the compact legend at 620 px; the next case, at 330 px, leaves the flag off and relies
  // on its width.
  amounts.forced_compact = true;
  amounts.size = {620, 300};
  srow->add(captioned(QStringLiteral("amounts hidden, overflow forced: the chip"), build(amounts)));
  Case narrow;
  narrow.ws = workspace({pane(three)}, LayoutPreset::Single);
  narrow.size = {330, 300};
  srow->add(captioned(QStringLiteral("narrow: overflow and the range button"), build(narrow)));
  states->add(srow);
  page.add(states);

  auto* menus = section(QStringLiteral("Menus and popups"));
  auto* mrow = flow(16, 16, app::theme::AlignItems::Start, false);
  // A copy of the three-symbol pane on a percent scale, so the scale and chart-type lists have a
  // set state to show. The second pane is there because the pane menu is pictured for a workspace
  // of two.
  core::Pane two = rich;
  two.normalize = core::Normalize::Percent;
  const core::ChartWorkspace menu_ws =
      workspace({two, pane({ticker(m.tickers.at(0))})}, LayoutPreset::TwoHorizontal);
  mrow->add(captioned(QStringLiteral("pane menu, two panes"), still_menu(cp::pane_menu_entries, menu_ws)));
  mrow->add(captioned(QStringLiteral("scale submenu"), still_menu(cp::scale_submenu, menu_ws)));
  mrow->add(
      captioned(QStringLiteral("chart type, several symbols"), still_menu(cp::chart_type_submenu, menu_ws)));
  {
    // Built by hand since still_menu() hands its builder a PaneMenu, while this list needs the
    // signals of a legend row.
    auto* s = new state::AppState(state::AppState::create_empty());
    cp::LegendRow r;
    r.origin = ticker(m.tickers.at(0));
    r.label = m.tickers.at(0);
    r.secondary = m.tickers.at(0);
    const cp::RowMenuSignals signals = cp::row_menu_signals(s->nav, s->overlays, s->subject);
    // The result is dereferenced, so r must be a row that has entries; it is given a ticker as its
    // origin.
    s->overlays.context_menu_items.set(*cp::legend_row_menu_entries(signals, r, {}));
    QWidget* view = frame::still_context_menu(s->overlays);
    QObject::connect(view, &QObject::destroyed, [s] { delete s; });
    mrow->add(captioned(QStringLiteral("legend row menu"), view));
  }
  mrow->add(captioned(QStringLiteral("Y-axis scale popup"),
                      card(ui::chart::scale_menu(0, core::Normalize::Percent, {}, {}), cp::kScaleMenuWidth)));
  {
    ui::chart::DateRowInputs row_inputs;
    row_inputs.range = reactive::create_signal(core::TimeRange{core::TimeRange::Kind::Year1});
    row_inputs.calendar_target = reactive::create_signal(state::CalendarTarget::None);
    row_inputs.range_preview = reactive::create_signal(std::optional<std::pair<double, double>>());
    // The init-capture copies the date, so the closure doesn't hold on to m. Today is the data's
    // last day, whatever day the gallery runs.
    row_inputs.today = [d = m.last_day] { return d; };
    mrow->add(
        captioned(QStringLiteral("range menu"),
                  card(ui::chart::range_panel({}, row_inputs.range, row_inputs, {}), cp::kRangeMenuWidth)));
  }
  {
    // The overflow popup's list: the rows of a three-series pane and its indicators' chips.
    Case c;
    c.ws = workspace({rich}, LayoutPreset::Single);
    cp::PaneModel v;
    app::chart::ChartPageState pg;
    // Passing &v selects the single-pane mode. The pane is not part of the picture, but deleting
    // it would free the state behind v and pg, so it is hidden instead.
    QWidget* holder = build(c, &v, nullptr, &pg);
    holder->hide();
    ui::chart::LegendContext lc;
    lc.v = v;
    lc.legend_hidden = pg.legend_hidden;
    lc.remove_subject = [](size_t, const core::PaneSubject&) {};
    // The current values are read once without subscribing, so the list is given the legend and
    // indicators as they are now.
    QWidget* list = card(ui::chart::legend_overflow_list(lc, v.body.legend.get_untracked(),
                                                         v.pane_indicators.get_untracked(), 0),
                         cp::kOverflowPopupWidth);
    // From here the pane is destroyed with the list, and the state with the pane. Deleting the
    // pane earlier would leave the list on freed signals.
    holder->setParent(list);
    mrow->add(captioned(QStringLiteral("overflow popup"), list));
  }
  menus->add(mrow);
  page.add(menus);
}

}  // namespace vek::app::ui::gallery

namespace vek::app::ui::gallery {

namespace {
namespace chart_menus_parts {

using namespace chart_pane_parts;

// The window's context menu card over a window state of its own holding `items`.
QWidget* still_items(state::AppState* s, std::vector<state::ContextMenuItem> items) {
  // Takes over s, which is freed with the view. A state can therefore serve a single menu; using
  // one for two would delete it twice.
  s->overlays.context_menu_items.set(std::move(items));
  QWidget* view = frame::still_context_menu(s->overlays);
  QObject::connect(view, &QObject::destroyed, [s] { delete s; });
  return view;
}

// The last price is a fixed 182.4 and the change is already in percent, so 1.25 means +1.25 %.
// Callers set has_data or loading on the result to get the special rows.
cp::LegendRow series_row(const std::string& label, double change, app::theme::Color color) {
  cp::LegendRow r;
  r.origin = ticker(label);
  r.label = label;
  r.secondary = label;
  r.last = 182.4;
  r.change_pct = change;
  r.color = color;
  return r;
}

}  // namespace chart_menus_parts
}  // namespace

void chart_menus_sheet(toolkit::View& page) {
  using namespace chart_menus_parts;
  using core::ChartType;
  using core::LayoutPreset;
  // Tickers 0 to 3 are used on this sheet, so the data must hold at least four; at() throws on a
  // shorter list.
  const ChartData& m = m_data();
  const core::PaneSubject a = ticker(m.tickers.at(0));
  const core::PaneSubject b = ticker(m.tickers.at(1));

  auto* lists = section(QStringLiteral("Pane menu lists"));
  auto* lrow = flow(16, 16, app::theme::AlignItems::Start, false);
  const core::ChartWorkspace single = workspace({pane({a}, ChartType::Kind::Area)}, LayoutPreset::Single);
  // The stored type is Candlestick although the pane compares two symbols; the chart-type list
  // then checks no entry.
  core::Pane percent = pane({a, b}, ChartType::Kind::Candlestick);
  percent.normalize = core::Normalize::Percent;
  const core::ChartWorkspace comparison = workspace({percent}, LayoutPreset::Single);
  lrow->add(
      captioned(QStringLiteral("chart type, one symbol (Area)"), still_menu(cp::chart_type_submenu, single)));
  lrow->add(captioned(QStringLiteral("chart type, comparison (Candles: none checked)"),
                      still_menu(cp::chart_type_submenu, comparison)));
  lrow->add(
      captioned(QStringLiteral("scale list (Percent change)"), still_menu(cp::scale_submenu, comparison)));
  // The lambda is called on the spot to give captioned() its widget. Inside, legend_hidden is set
  // before pane_menu_entries runs, so that the entries are built for a hidden legend.
  lrow->add(captioned(QStringLiteral("pane menu, legend hidden"), [&] {
    core::ChartWorkspace two = workspace({pane({a}), pane({b})}, LayoutPreset::TwoHorizontal);
    return still_menu(
        [](const cp::PaneMenu& menu) {
          menu.legend_hidden.set(true);
          return cp::pane_menu_entries(menu);
        },
        two);
  }()));
  lists->add(lrow);
  page.add(lists);

  auto* others = section(QStringLiteral("Tab and saved view menus"));
  auto* orow = flow(16, 16, app::theme::AlignItems::Start, false);
  {
    auto* s = new state::AppState(state::AppState::create_empty());
    s->chart.workspace_list.set({{core::WorkspaceId("ws-a"), "Growth", {}}});
    // These two signals belong to neither window state, so both tab menus below can use them.
    auto editing = reactive::create_signal(std::optional<std::string>());
    auto text = reactive::create_signal(std::string());
    // A non-null pointer is what brings in the price refresh; the function behind it does nothing.
    // The second menu passes nullptr.
    auto refresh = std::make_shared<const std::function<void(const app::chart_page::SymbolNames&)>>(
        [](const app::chart_page::SymbolNames&) {});
    orow->add(captioned(
        QStringLiteral("tab menu, with a price refresh"),
        still_items(s, app::chart_page::workspace_tab_menu_items(
                           s->portfolio, s->chart, core::WorkspaceId("ws-a"), editing, text, refresh))));
    // A second state is needed because still_items() frees the one it is given along with its
    // view.
    auto* bare = new state::AppState(state::AppState::create_empty());
    orow->add(captioned(QStringLiteral("tab menu, no price refresh"),
                        still_items(bare, app::chart_page::workspace_tab_menu_items(
                                              bare->portfolio, bare->chart, core::WorkspaceId("ws-a"),
                                              editing, text, nullptr))));
  }
  {
    auto* s = new state::AppState(state::AppState::create_empty());
    state::SavedViewRow v;
    v.id = "holdings-1";
    v.scope = "holdings";
    v.name = "Two accounts";
    s->holdings.saved_views.set({v});
    const app::holdings::ViewNameForm form = app::holdings::make_view_name_form(s->holdings);
    orow->add(captioned(
        QStringLiteral("saved view menu"),
        still_items(s, app::holdings::saved_view_menu_entries(s->prefs, s->holdings, s->shared, form, v))));
  }
  others->add(orow);
  page.add(others);

  auto* rows = section(QStringLiteral("Symbol change rows and the range selector"));
  auto* rrow = flow(24, 16, app::theme::AlignItems::Start, false);
  Case c;
  c.ws = workspace({pane({a, b})}, LayoutPreset::Single);
  cp::PaneModel v;
  // Built for its model v, which the rows and the range selector below take; the pane itself stays
  // hidden.
  QWidget* holder = build(c, &v);
  holder->hide();
  const auto column = [&](bool removable) {
    ui::chart::LegendContext lc;
    lc.v = v;
    lc.legend_hidden = reactive::create_signal(false);
    // The × appears when this callback is set; left empty, the rows come without it.
    if (removable) lc.remove_subject = [](size_t, const core::PaneSubject&) {};
    // Rows keep their own width, as in the legend strip.
    auto* col = toolkit::box(toolkit::Axis::Column, [] {
      app::theme::StyleRecord s;
      s.row_gap = 2;
      s.align_items = app::theme::AlignItems::Start;
      return s;
    });
    col->add(
        ui::chart::symbol_change_row(lc, series_row(m.tickers.at(0), 1.25, app::theme::series_color(0)), 0));
    col->add(
        ui::chart::symbol_change_row(lc, series_row(m.tickers.at(1), 0.0, app::theme::series_color(1)), 0));
    col->add(
        ui::chart::symbol_change_row(lc, series_row(m.tickers.at(2), -0.4, app::theme::series_color(2)), 0));
    // series_row() still fills in a price and a change of 0; clearing has_data is what sets this
    // row apart from one that did not move.
    cp::LegendRow none = series_row("NODATA", 0, app::theme::series_color(3));
    none.has_data = false;
    col->add(ui::chart::symbol_change_row(lc, none, 0));
    cp::LegendRow loading = series_row(m.tickers.at(3), 2.5, app::theme::series_color(4));
    loading.loading = true;
    col->add(ui::chart::symbol_change_row(lc, loading, 3));
    return card(col, 300);
  };
  QWidget* with_remove = column(true);
  // The pane and its state now go with this first card. The second column and the range selector
  // also use v, so the three belong together in one row and none should be kept after this card is
  // gone.
  holder->setParent(with_remove);
  rrow->add(captioned(QStringLiteral("rows with \u00D7 (+1.25, 0, -0.40, no data, loading)"), with_remove));
  rrow->add(captioned(QStringLiteral("rows without \u00D7: the swatch 16 px in"), column(false)));
  ui::chart::FooterContext footer;
  footer.v = v;
  // footer.v is a copy, so giving it a one-year range leaves v alone. The pane's own workspace has
  // a Custom range, which would not select the 1Y preset.
  footer.v.time_range = reactive::create_signal(core::TimeRange{core::TimeRange::Kind::Year1});
  rrow->add(captioned(QStringLiteral("range selector, 1Y"), ui::chart::range_preset_row(footer)));
  rows->add(rrow);
  page.add(rows);
}

}  // namespace vek::app::ui::gallery
