/*
 * Builds pictures of the chart page in different window states for the gallery. A Case lists
 * workspaces, tabs and flags; build() copies them into a fresh AppState, creates the page over it
 * and runs the page's deferred work at once, so the picture shows the settled page. The state is
 * filled first, then the page is created, then the queue is drained, because the page queues work
 * while it is being created. Each picture has its own state, freed when its page is destroyed, so
 * cases don't affect one another.
 */
#include <QCoreApplication>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "tools/gallery/chart_data.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace chart_page_parts {

using ChartData = gallery::ChartData;
const ChartData& page_data() { return gallery::m_chart_data(); }

// Makes a pane of ticker subjects; the strings are moved out of the by-value list. An empty list
// is valid and gives a pane without symbols, which the extra tabs use.
core::Pane pane(std::vector<std::string> tickers, core::ChartType::Kind type = core::ChartType::Kind::Line) {
  core::Pane p;
  for (auto& t : tickers) p.symbols.push_back({core::PaneSubject::Kind::Ticker, std::move(t)});
  p.chart_type.kind = type;
  return p;
}

core::ChartWorkspace workspace(std::string id, std::string name, std::vector<core::Pane> panes,
                               core::LayoutPreset layout) {
  const ChartData& d = page_data();
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId(std::move(id));
  ws.name = std::move(name);
  ws.layout = layout;
  // The range is a fixed 180 days ending on the data's last day, not on the current date, so the
  // picture doesn't shift from day to day.
  ws.time_range = {core::TimeRange::Kind::Custom,
                   core::Date(std::chrono::sys_days(d.last_day) - std::chrono::days(180)), d.last_day};
  const auto cells = core::placements(layout);
  // Gives pane i the i-th cell of the layout and stops at the shorter of the two lists. A pane
  // past the last cell keeps the cell it came with but still goes into the workspace.
  for (size_t i = 0; i < panes.size() && i < cells.size(); ++i) panes[i].layout = cells[i];
  ws.panes = std::move(panes);
  return ws;
}

// Holds what the page defers and runs it when told: the page's first workspace lands before
// the picture.
class QueueScheduler final : public app::animation::Scheduler {
 public:
  // The delay is dropped, so tasks run in the order they were queued, not by due time.
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    queue_.push_back(std::move(fn));
  }
  // Runs the queue in rounds: a task queued by a running task waits for the next round. After
  // eight rounds the loop gives up, so work that keeps rescheduling itself can't hang the gallery;
  // what is left stays queued.
  void drain() {
    for (int round = 0; round < 8 && !queue_.empty(); ++round) {
      // The batch is moved out first because a running task may call schedule_once, and growing
      // the vector under the loop would invalidate its iterators. The clear gives the moved-from
      // vector a known empty state.
      auto now = std::move(queue_);
      queue_.clear();
      for (auto& fn : now) fn();
    }
  }

 private:
  std::vector<std::function<void()>> queue_;
};

struct Case {
  std::vector<core::ChartWorkspace> workspaces;
  std::optional<std::string> shown;  // none: the first
  std::vector<std::string> extra_tabs;
  QSize size{1280, 820};
  bool rails_hidden = false;
  bool hide_amounts = false;
  bool drawing_collapsed = false;
  std::set<std::string> loading;
  std::set<std::string> failed;
  bool with_menu = false;
};

QWidget* build(const Case& c) {
  const ChartData& d = page_data();
  auto clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days(d.last_day) + std::chrono::hours(20));
  auto* s = new state::AppState(state::AppState::create_empty(clock));
  s->portfolio.securities.set(d.securities);
  s->history.series.set(state::series_cache_of(d.cache));
  std::set<std::string> loading = c.loading, failed = c.failed;
  for (const core::Security& sec : d.securities) {
    // Cases name tickers, but history can also be kept under a security's id. A matching security
    // adds its id and the ticker stays in the set too; a ticker that no security has is left as
    // the name alone.
    if (sec.ticker && c.loading.count(*sec.ticker)) loading.insert(sec.id.str());
    if (sec.ticker && c.failed.count(*sec.ticker)) failed.insert(sec.id.str());
  }
  s->history.loading.set(loading);
  // Given up on: no history found, and the store marks them unavailable.
  s->history.no_history.set(failed);
  s->history.unavailable.set(failed);
  s->prefs.hide_amounts.set(c.hide_amounts);
  s->chart.focus_mode.set(c.rails_hidden);
  s->chart.drawings_rail_collapsed.set(c.drawing_collapsed);
  // The map finds a workspace by id and the list gives the order. Both are filled with the same
  // ids; a repeated id would overwrite its map entry yet appear twice in the list.
  std::map<core::WorkspaceId, core::ChartWorkspace> map;
  std::vector<data::repo::WorkspaceSummary> list;
  for (const auto& ws : c.workspaces) {
    map[ws.id] = ws;
    list.push_back({ws.id, ws.name, {}});
  }
  for (size_t i = 0; i < c.extra_tabs.size(); ++i) {
    const core::ChartWorkspace ws =
        workspace("extra-" + std::to_string(i), c.extra_tabs[i], {pane({})}, core::LayoutPreset::Single);
    map[ws.id] = ws;
    list.push_back({ws.id, ws.name, {}});
  }
  s->chart.workspaces.set(map);
  s->chart.workspace_list.set(list);
  // An explicit id wins, even one that is not in the map; otherwise the first workspace is shown.
  if (c.shown)
    s->chart.current_workspace.set(core::WorkspaceId(*c.shown));
  else if (!c.workspaces.empty())
    s->chart.current_workspace.set(c.workspaces.front().id);

  // Zero-delay work (the shown workspace follows its id 1 ms later) runs before the grab.
  auto scheduler = std::make_shared<QueueScheduler>();
  ui::chart_shell::ChartPageDeps deps{clock, scheduler};
  QWidget* page = ui::chart_shell::chart_page(*s, deps);
  scheduler->drain();
  page->setFixedSize(c.size);
  QObject::connect(page, &QObject::destroyed, [s] { delete s; });
  // The fixed size applies to the page alone, so with the menu the returned row is wider than
  // c.size.
  if (!c.with_menu) return page;

  // The workspace menu beside the page, as the overflow button opens it.
  auto* row = flow(12, 12, app::theme::AlignItems::Start, false);
  row->add(page);
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::px(240);
    st.background = app::theme::color(core::theme::ThemeToken::BgSurface);
    st.set_border(1, app::theme::color(core::theme::ThemeToken::BorderDefault));
    st.radius = 8;
    st.set_padding(0, 6);
    return st;
  });
  card->add(ui::chart_shell::workspace_menu(*s, [] {}));
  row->add(card);
  return row;
}

}  // namespace chart_page_parts
}  // namespace

void chart_page_sheet(toolkit::View& page) {
  using namespace chart_page_parts;
  using core::LayoutPreset;
  const ChartData& d = page_data();
  // Wraps round the list, so a short data set repeats tickers: with four of them, t(5) is the one
  // at index 1. The list must not be empty, as the modulo would divide by zero.
  const auto t = [&](size_t i) { return d.tickers.at(i % d.tickers.size()); };

  auto* grid = flow(24, 24, app::theme::AlignItems::Start, true);
  Case quad;
  quad.workspaces = {workspace("ws-quad", "Four panes",
                               {pane({t(0)}), pane({t(1)}, core::ChartType::Kind::Candlestick),
                                pane({t(2), t(3)}), pane({t(4)}, core::ChartType::Kind::Area)},
                               LayoutPreset::TwoByTwo),
                     workspace("ws-one", "Single", {pane({t(5)})}, LayoutPreset::Single)};
  grid->add(captioned(QStringLiteral("an M workspace in two by two"), build(quad)));

  Case single;
  single.workspaces = {workspace("ws-one", t(5), {pane({t(5)})}, LayoutPreset::Single)};
  grid->add(captioned(QStringLiteral("a single pane"), build(single)));

  Case none;
  none.workspaces = {workspace("ws-one", "Single", {pane({t(5)})}, LayoutPreset::Single)};
  // This id is in neither the map nor the list, so the current id resolves to nothing while ws-one
  // is still listed.
  none.shown = "ws-missing";
  grid->add(captioned(QStringLiteral("no workspace: the empty chart"), build(none)));

  Case loading;
  loading.workspaces = {
      workspace("ws-load", "Loading", {pane({"ZZLOAD"}), pane({"ZZWAIT"})}, LayoutPreset::TwoHorizontal)};
  loading.loading = {"ZZLOAD", "ZZWAIT"};
  grid->add(captioned(QStringLiteral("loading panes"), build(loading)));

  Case failed;
  failed.workspaces = {
      workspace("ws-fail", "Failed", {pane({t(0)}), pane({"ZZFAIL"})}, LayoutPreset::TwoVertical)};
  failed.failed = {"ZZFAIL"};
  grid->add(captioned(QStringLiteral("a pane whose history failed"), build(failed)));

  Case tabs;
  tabs.workspaces = {workspace("ws-one", "Momentum leaders", {pane({t(0)})}, LayoutPreset::Single)};
  // Nine more tabs, with the ids extra-0 to extra-8, make ten on a page 900 px wide.
  tabs.extra_tabs = {"Macro watch",       "Income sleeve",    "Semiconductors",
                     "Energy transition", "Rates and credit", "Europe value",
                     "Small caps",        "Emerging markets", "Dividend growers"};
  tabs.with_menu = true;
  tabs.size = {900, 560};
  grid->add(captioned(QStringLiteral("overflowing tabs, the workspace menu open"), build(tabs)));

  Case narrow;
  narrow.workspaces = {
      workspace("ws-pair", "Pair", {pane({t(0)}), pane({t(1)})}, LayoutPreset::TwoHorizontal)};
  narrow.size = {860, 820};
  grid->add(captioned(QStringLiteral("860 px: the rails float as stubs"), build(narrow)));

  Case hidden;
  hidden.workspaces = {workspace("ws-one", "Single", {pane({t(2)})}, LayoutPreset::Single)};
  hidden.rails_hidden = true;
  grid->add(captioned(QStringLiteral("rails hidden"), build(hidden)));

  Case amounts;
  core::Pane portfolio;
  portfolio.symbols = {{core::PaneSubject::Kind::Portfolio, ""}};
  amounts.workspaces = {
      workspace("ws-amt", "Portfolio", {portfolio, pane({t(3)})}, LayoutPreset::TwoHorizontal)};
  amounts.hide_amounts = true;
  amounts.drawing_collapsed = true;
  grid->add(captioned(QStringLiteral("amounts hidden, the drawing rail collapsed"), build(amounts)));
  page.add(grid);
}

}  // namespace vek::app::ui::gallery
