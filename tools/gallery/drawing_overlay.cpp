/*
 * Shows chart panes frozen in states that normally need a pointer: drawings selected, a selection
 * rectangle, a channel preview, a note band and a hovered trade pin, plus the menu of a drawing. A
 * pane is built over a window state of its own, which is deleted when the pane's widget is
 * destroyed. Positions on the plot are known after a layout, so a pane is laid out first and its
 * overlay signals are set from the resulting frame. Dates and prices are taken from the chart
 * data, which keeps the drawings within the visible range.
 */
#include <QPointF>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/pages/chart/drawing_menu.h"
#include "app/logic/pages/chart/drawing_overlay.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/window/frame/context_menu_view.h"
#include "tools/gallery/chart_data.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace drawing_overlay_parts {

namespace cp = app::chart_pane;
using K = core::Drawing::Kind;

const ChartData& m_data() { return gallery::m_chart_data(); }

// Counts back from the last day of the data, not from today, so drawings stay over the bars
// whenever the gallery is run.
core::Instant day_before(int days) {
  return core::Instant(std::chrono::sys_days(m_data().last_day) - std::chrono::days(days));
}

// The closes of the ticker's last 150 days: its low and high.
std::pair<double, double> close_range(const std::string& ticker) {
  const ChartData& m = m_data();
  // Cached series are named by security id, so the ticker has to be turned into one first. An
  // unknown ticker leaves the id empty.
  std::string id;
  for (const core::Security& s : m.securities)
    if (s.ticker == ticker) id = s.id.str();
  // The limits start the wrong way round so that the first close replaces both. If no bar
  // qualifies, lo stays above hi, which is the test for falling back to 10 and 20 below.
  double lo = 1e300, hi = -1e300;
  const int64_t from = std::chrono::floor<std::chrono::seconds>(day_before(150)).time_since_epoch().count();
  // The search does not stop at the first match: all cached series of the security count towards
  // the range.
  for (const auto& [key, series] : m.cache) {
    if (key.name != id) continue;
    for (const state::SeriesBar& b : series.bars) {
      if (b.time < from) continue;
      lo = std::min(lo, b.close);
      hi = std::max(hi, b.close);
    }
  }
  if (lo > hi) return {10, 20};
  return {lo, hi};
}

// Maps a fraction of the range to a price rounded to cents: between 10 and 20, 0.15 gives 11.5 and
// 0.3333 gives 13.33. A number that cannot be converted becomes a default Decimal.
core::Decimal price(double lo, double hi, double f) {
  return core::Decimal::from_double_shortest(std::round((lo + (hi - lo) * f) * 100) / 100)
      .value_or(core::Decimal());
}

core::Drawing make(K kind, std::string id, int from_days, double f_from, int to_days, double f_to,
                   std::pair<double, double> range) {
  core::Drawing d;
  d.kind = kind;
  d.id = core::DrawingId(std::move(id));
  // The anchors are filled whatever the kind, and at and y repeat the first one. Kinds placed by a
  // single point can therefore pass zeros for the second.
  d.from = {"", day_before(from_days), price(range.first, range.second, f_from)};
  d.to = {"", day_before(to_days), price(range.first, range.second, f_to)};
  d.at = d.from;
  d.y = d.from.price;
  // The width is a price difference, hence the range starting at zero: 12% of a range from 10 to
  // 20 is 1.2.
  if (kind == K::ParallelChannel) d.width = price(0, range.second - range.first, 0.12);
  if (kind == K::Fib) d.levels = {core::dec("0"), core::dec("0.382"), core::dec("0.618"), core::dec("1")};
  if (kind == K::Text) d.content = "Breakout";
  return d;
}

// Every kind over the ticker's last 150 days.
std::vector<core::Drawing> every_kind(const std::string& ticker) {
  const auto r = close_range(ticker);
  // The sheets rely on this order as well as on the ids: index 0 is the trend line and index 3 the
  // box. The farthest anchor is 140 days back, inside the pane's 150.
  return {make(K::TrendLine, "trend", 140, 0.15, 90, 0.7, r),
          make(K::Horizontal, "level", 0, 0.92, 0, 0, r),
          make(K::Vertical, "day", 30, 0, 0, 0, r),
          make(K::Rect, "box", 80, 0.2, 55, 0.45, r),
          make(K::ParallelChannel, "channel", 50, 0.3, 10, 0.55, r),
          make(K::Fib, "fib", 135, 0.05, 100, 0.6, r),
          make(K::Text, "note", 120, 0.85, 0, 0, r),
          make(K::Measurement, "measure", 25, 0.7, 5, 0.85, r)};
}

// What build hands back for a pane: the widget, and the signals through which a sheet puts it into
// a state after it has been built.
struct Built {
  QWidget* view = nullptr;
  // Filled in by pane_view through the pointer it is given.
  cp::PaneModel v;
  app::chart::ChartPageState page;
};

// One pane over its own window state, its workspace open and current.
Built build(const std::string& ticker, std::vector<core::Drawing> drawings,
            std::set<core::DrawingId> selected, events_store::SharedEventsStore events = nullptr,
            QSize size = {560, 420}) {
  const ChartData& m = m_data();
  // A manual clock at 20:00 on the last day of the data gives the pane a fixed present.
  auto clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days(m.last_day) + std::chrono::hours(20));
  // On the heap because the pane's callbacks keep the pointer after build returns. The connection
  // at the end deletes it when the view is destroyed, so the view must be destroyed for the state
  // to be freed.
  auto* s = new state::AppState(state::AppState::create_empty(clock));
  s->portfolio.securities.set(m.securities);
  s->history.series.set(state::series_cache_of(m.cache));
  Built b;
  b.page = app::chart::make_page_state(*s);
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("gallery");
  ws.name = "Gallery";
  ws.layout = core::LayoutPreset::Single;
  // The same 150 days that close_range measures, so prices derived from that range suit the bars
  // on show.
  ws.time_range = {core::TimeRange::Kind::Custom,
                   core::Date(std::chrono::sys_days(m.last_day) - std::chrono::days(150)), m.last_day};
  core::Pane p;
  p.symbols = {{core::PaneSubject::Kind::Ticker, ticker}};
  p.drawings = std::move(drawings);
  ws.panes = {p};
  // The open list, the current id and the workspace signal must describe the same workspace; all
  // three are set before the pane is built.
  b.page.open_workspaces.set({{ws.id, ws}});
  b.page.current_workspace_id.set(ws.id);
  b.page.workspace.set(ws);
  // The key is the workspace id with pane index 0, the same index pane_view gets below. An empty
  // selection leaves the signal alone.
  if (!selected.empty()) b.page.selected_drawings.set({{{ws.id, 0}, selected}});

  ui::chart::PaneViewContext ctx;
  auto cache = std::make_shared<indicator_cache::IndicatorCache>();
  // The page, cache and events are captured by value and so outlive build. The cache is made
  // outside the callback so that repeated calls share it. Events are replaced when a store was
  // given; otherwise the window's inputs keep their own.
  ctx.body_inputs = [s, page = b.page, cache, events](size_t i) {
    auto in = cp::window_inputs(*s, page.workspace, i, cache);
    if (events) in.events.set(events);
    return in;
  };
  ctx.deps.clock = clock;
  ctx.range_preview = reactive::create_signal(std::optional<std::pair<double, double>>());
  ctx.context_menu_position = s->overlays.context_menu_position;
  ctx.context_menu_items = s->overlays.context_menu_items;
  ctx.remove_subject = [](size_t, const core::PaneSubject&) {};  // rows show their "×"
  b.view = ui::chart::pane_view(0, 1, b.page, ctx, &b.v);
  b.view->setFixedSize(size);
  QObject::connect(b.view, &QObject::destroyed, [s] { delete s; });
  return b;
}

// The pane at its size in the sheet's layout, which sizes by style.
QWidget* sized(QWidget* view) {
  // Read before the view enters the holder, while it still has the fixed size set by build. The
  // style repeats that size and forbids shrinking, so a narrow row does not squeeze the pane.
  const QSize size = view->size();
  auto* holder = toolkit::box(toolkit::Axis::Column, [size] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(size.width());
    s.height = app::theme::Length::px(size.height());
    s.flex_shrink = 0;
    return s;
  });
  holder->add(view);
  return holder;
}

// Gives null when no chart with this object name is found; both callers test for that.
ui::charts::ChartWidget* chart_of(QWidget* view) {
  return view->findChild<ui::charts::ChartWidget*>(QStringLiteral("pane-chart"));
}

// The plot as the chart lays it out: built once so the overlay's states can be placed on it.
std::optional<app::charts::ChartScale> lay_out(const Built& b) {
  b.view->adjustSize();
  b.view->resize(b.view->size());
  if (auto* chart = chart_of(b.view)) {
    // The pane is not on screen yet, so the chart is sized by hand from the pane's width and its
    // plot height. The scene is then requested for its side effect, and its result dropped, so
    // that plot_frame can be read afterwards. An empty frame makes the callers skip their overlay
    // state.
    chart->resize(b.view->width() - 2, static_cast<int>(b.v.main_plot_height.get_untracked()));
    (void)chart->current_scene();
  }
  return b.v.plot_frame.get_untracked();
}

// A menu card as the window shows it, from an overlay over its own pane.
QWidget* menu_of(const std::string& ticker, bool locked) {
  // The lock is set on the drawing as well as passed to entries(), so the pane and the menu agree.
  auto drawings = every_kind(ticker);
  drawings[0].locked = locked;
  Built b = build(ticker, drawings, {drawings[0].id});
  // This second state just carries the menu entries to the still view; the pane has its own.
  auto* s = new state::AppState(state::AppState::create_empty());
  drawing_overlay::Overlay o;
  o.page.page = b.page;
  o.s = b.v.overlay;
  o.transform = b.v.plot_frame;
  s->overlays.context_menu_items.set(drawing_menu::entries(o, locked));
  QWidget* view = frame::still_context_menu(s->overlays);
  // The pane is not placed in any layout, so the menu's view has to delete it. That in turn fires
  // the pane's own destroyed handler, which frees the state behind it.
  QObject::connect(view, &QObject::destroyed, [s, keep = b.view] {
    delete s;
    delete keep;
  });
  return view;
}

}  // namespace drawing_overlay_parts
}  // namespace

void drawing_overlay_sheet(toolkit::View& page) {
  using namespace drawing_overlay_parts;
  const ChartData& m = m_data();
  const std::string a = m.tickers.at(0);
  const std::string b = m.tickers.at(1);

  auto* top = section(QStringLiteral("Drawings over the M portfolio"));
  auto* row = flow(16, 16, app::theme::AlignItems::Start, false);
  {
    Built one = build(a, every_kind(a), {core::DrawingId("trend")});
    row->add(captioned(QString::fromStdString(a + ": every kind, the trend line selected with its handles"),
                       sized(one.view)));
  }
  {
    auto drawings = every_kind(b);
    // Index 3 is the box, which is also among the selected ids, so the selection mixes locked and
    // unlocked drawings.
    drawings[3].locked = true;
    Built many =
        build(b, drawings, {core::DrawingId("trend"), core::DrawingId("box"), core::DrawingId("fib")});
    if (const auto t = lay_out(many)) {
      // The rectangle is given as fractions of the plot: with a left edge of 50 and a width of
      // 400, 0.62 lands at 298.
      const double w = t->right - t->left, h = t->bottom - t->top;
      many.v.overlay.marquee.set(drawing_overlay::Marquee{t->left + w * 0.62, t->top + h * 0.15,
                                                          t->left + w * 0.05, t->top + h * 0.9});
    }
    row->add(
        captioned(QStringLiteral("three selected (the box locked) and a selection rectangle dragged up-left"),
                  sized(many.view)));
  }
  top->add(row);
  page.add(top);

  auto* gestures = section(QStringLiteral("Gestures"));
  auto* grow = flow(16, 16, app::theme::AlignItems::Start, false);
  {
    Built channel = build(a, {}, {});
    const auto r = close_range(a);
    core::Drawing preview = make(K::ParallelChannel, "preview", 120, 0.2, 40, 0.6, r);
    // The pane has no stored drawings; the channel exists just as the gesture's preview.
    channel.v.gesture.preview.set(preview);
    if (const auto t = lay_out(channel)) {
      const double w = t->right - t->left;
      // The band's edges are horizontal pixels, at 70% and 88% of the plot's width.
      channel.v.overlay.note_range_band.set(std::pair(t->left + w * 0.7, t->left + w * 0.88));
    }
    grow->add(
        captioned(QStringLiteral("a channel's preview while its offset is chosen; an Alt-drag's note band"),
                  sized(channel.view)));
  }
  {
    // Trades on the ticker, the pointer resting on one of them.
    std::string id;
    // Event stores are keyed by security id, so the ticker is looked up again here.
    for (const core::Security& s : m.securities)
      if (s.ticker == a) id = s.id.str();
    auto store = std::make_shared<events_store::EventsStore>();
    // Purchases 120 and 20 days back with a sale at 70 between them. All three use the lowest
    // close of the range as price, and the amount is ten times that.
    for (int days : {120, 70, 20}) {
      events_store::EventMarker mk;
      mk.kind = days == 70 ? events_store::EventMarkerKind::Sell : events_store::EventMarkerKind::Buy;
      mk.id = "trade-" + std::to_string(days);
      mk.security = id;
      mk.security_name = a;
      mk.quantity = 10;
      mk.has_price = true;
      mk.price = close_range(a).first;
      mk.amount = mk.price * 10;
      // Time and date come from the same instant, so the marker cannot sit on one day and be
      // labelled with another.
      mk.ts = std::chrono::floor<std::chrono::seconds>(day_before(days)).time_since_epoch().count();
      mk.date = core::Date{std::chrono::floor<std::chrono::days>(day_before(days))};
      store->per_security[id].push_back(mk);
    }
    Built pins = build(a, {}, {}, store);
    if (const auto t = lay_out(pins)) {
      // Read after the layout, when the pins can be matched to places on the plot.
      const auto spec = pins.v.shared_spec.get_untracked();
      // Index 1 needs at least two pins. The hover signal and the pointer position below both use
      // this pin, so highlight and pointer agree; a pin without a position leaves the pointer
      // unset.
      if (spec && spec->pins.size() > 1) pins.v.overlay.hovered_pin.set(1);
      if (spec && spec->pins.size() > 1)
        if (const auto p = app::charts::event_pins::pin_position(*t, spec->series, spec->pins[1]))
          if (auto* chart = chart_of(pins.view)) chart->pin_pointer(QPointF(p->x, p->y));
    }
    grow->add(captioned(QStringLiteral("a trade pin hovered"), sized(pins.view)));
  }
  gestures->add(grow);
  page.add(gestures);

  auto* menus = section(QStringLiteral("Drawing menu"));
  auto* mrow = flow(24, 16, app::theme::AlignItems::Start, false);
  // Both menus come from the same drawing, the trend line, so the lock is what sets them apart.
  mrow->add(captioned(QStringLiteral("an unlocked drawing"), menu_of(a, false)));
  mrow->add(captioned(QStringLiteral("a locked drawing: Unlock, no Delete"), menu_of(a, true)));
  menus->add(mrow);
  page.add(menus);
}

}  // namespace vek::app::ui::gallery
