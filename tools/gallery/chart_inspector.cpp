// The chart inspector on the chart page over the seeded M portfolio: docked on each of its
// tabs, floating over a 1,000 px page, closed, the brush and the ribbon under M panes with
// their trades, and a pane still loading its history (the brush shows the portfolio).
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "core/decimal.h"
#include "tools/gallery/chart_data.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace chart_inspector_parts {

// Runs what the page defers (the shown workspace follows its id 1 ms later) before the grab.
class QueueScheduler final : public app::animation::Scheduler {
 public:
  // The delay is ignored: work is only queued here and runs when drain() is called, so no event
  // loop or waiting is needed.
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    queue_.push_back(std::move(fn));
  }
  // A callback may schedule more work, which lands in the next round. The limit of 8 rounds ends
  // the loop even if a callback keeps rescheduling itself; what is left then stays queued.
  void drain() {
    for (int round = 0; round < 8 && !queue_.empty(); ++round) {
      auto now = std::move(queue_);
      // The batch is moved out first, so callbacks can append to the queue while the batch is
      // being walked. A moved-from vector has no guaranteed content, hence the clear.
      queue_.clear();
      for (auto& fn : now) fn();
    }
  }

 private:
  std::vector<std::function<void()>> queue_;
};

core::Pane pane(std::vector<std::string> tickers) {
  core::Pane p;
  for (auto& t : tickers) p.symbols.push_back({core::PaneSubject::Kind::Ticker, std::move(t)});
  return p;
}

// Describes one picture; build() turns it into a page. The defaults give an open inspector on its
// first shown tab beside a single-pane layout, so each case sets just what differs.
struct Case {
  std::vector<core::Pane> panes;
  core::LayoutPreset layout = core::LayoutPreset::Single;
  bool open = true;
  state::InspectorTab tab = state::InspectorTab::Indicators;
  QSize size{1280, 720};
  std::set<std::string> loading;
};

// A buy, a dividend and a sell of each pane's first ticker inside the shown half year.
std::vector<state::TransactionRow> trades(const std::vector<core::Pane>& panes, core::Date last) {
  std::vector<state::TransactionRow> rows;
  // Counts trades, not panes, and shifts the days so that markers of different panes do not
  // coincide. The first pane gets 150, 90 and 30 days back; the second starts at n = 3 and gets
  // 123, 69 and 15. The plan is computed before the inner loop raises n.
  int n = 0;
  for (const core::Pane& p : panes) {
    if (p.symbols.empty()) continue;
    const std::string& id = p.symbols.front().text;
    const struct {
      core::TransactionKind kind;
      int days_back;
    } plan[] = {{core::TransactionKind::Buy, 150 - n * 9},
                {core::TransactionKind::Dividend, 90 - n * 7},
                {core::TransactionKind::Sell, 30 - n * 5}};
    for (const auto& step : plan) {
      state::TransactionRow r;
      r.id = "tx-" + std::to_string(++n);
      r.account_id = "acc-1";
      r.security_id = id;
      r.kind = step.kind;
      r.trade_date = core::Date(std::chrono::sys_days(last) - std::chrono::days(step.days_back));
      r.quantity = core::dec("10");
      r.price = core::dec("100");
      r.amount = core::dec("1000");
      rows.push_back(std::move(r));
    }
  }
  return rows;
}

QWidget* build(const Case& c) {
  const ChartData& d = m_chart_data();
  // Eight in the evening UTC on the portfolio's last day, so the page takes that day as today
  // whenever the gallery runs.
  auto clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days(d.last_day) + std::chrono::hours(20));
  // On the heap because the page is given a reference to it and outlives this function.
  auto* s = new state::AppState(state::AppState::create_empty(clock));
  s->portfolio.securities.set(d.securities);
  s->history.series.set(state::series_cache_of(d.cache));
  // The case names tickers but the state holds security ids, so each ticker is looked up; a
  // security without a ticker is passed over.
  std::set<std::string> loading;
  for (const core::Security& sec : d.securities)
    if (sec.ticker && c.loading.count(*sec.ticker)) loading.insert(sec.id.str());
  s->history.loading.set(loading);
  s->portfolio.transaction_rows.set(trades(c.panes, d.last_day));
  s->chart.inspector_open.set(c.open);
  s->chart.inspector_tab.set(c.tab);

  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-inspector");
  ws.name = "Inspector";
  ws.layout = c.layout;
  // The 180 days up to the last day, the span the offsets in trades() are chosen for.
  ws.time_range = {core::TimeRange::Kind::Custom,
                   core::Date(std::chrono::sys_days(d.last_day) - std::chrono::days(180)), d.last_day};
  ws.panes = c.panes;
  const auto cells = core::placements(c.layout);
  // Gives each pane its cell in the preset, stopping at whichever list is shorter.
  for (size_t i = 0; i < ws.panes.size() && i < cells.size(); ++i) ws.panes[i].layout = cells[i];
  // The workspace map, the list and the current id must all carry the same id, or the page has no
  // workspace to show.
  s->chart.workspaces.set({{ws.id, ws}});
  s->chart.workspace_list.set({{ws.id, ws.name, {}}});
  s->chart.current_workspace.set(ws.id);

  auto scheduler = std::make_shared<QueueScheduler>();
  QWidget* page = ui::chart_shell::chart_page(*s, {clock, scheduler});
  // Has to follow the page's construction, which is what queues the work, and come before the page
  // is handed back to be drawn.
  scheduler->drain();
  page->setFixedSize(c.size);
  // Ties the state's lifetime to the page: the raw pointer is deleted when the page reports its
  // destruction, and nothing else here frees it.
  QObject::connect(page, &QObject::destroyed, [s] { delete s; });
  return page;
}

}  // namespace chart_inspector_parts
}  // namespace

void chart_inspector_sheet(toolkit::View& page) {
  using namespace chart_inspector_parts;
  const ChartData& d = m_chart_data();
  // The index wraps round, so with three tickers t(3) gives the first one again.
  const auto t = [&](size_t i) { return d.tickers.at(i % d.tickers.size()); };
  auto* grid = flow(24, 24, app::theme::AlignItems::Start, true);

  const struct {
    state::InspectorTab tab;
    const char* caption;
  } tabs[] = {{state::InspectorTab::Indicators, "docked, Indicators"},
              {state::InspectorTab::Events, "docked, Events"},
              {state::InspectorTab::Objects, "docked, Objects"}};
  for (const auto& tab : tabs) {
    Case docked;
    // Two symbols in one pane; trades() makes rows for the first of them only.
    docked.panes = {pane({t(0), t(1)})};
    docked.tab = tab.tab;
    grid->add(captioned(QString::fromUtf8(tab.caption), build(docked)));
  }

  Case floating;
  floating.panes = {pane({t(2)})};
  floating.size = {1000, 720};
  grid->add(captioned(QStringLiteral("floating over a 1,000 px page"), build(floating)));

  Case closed;
  // Four panes to match the four cells of the two by two layout, each with one ticker so that each
  // gets its own trades.
  closed.panes = {pane({t(0)}), pane({t(1)}), pane({t(2)}), pane({t(3)})};
  closed.layout = core::LayoutPreset::TwoByTwo;
  closed.open = false;
  grid->add(captioned(QStringLiteral("closed: the brush and the ribbon under four M panes with their trades"),
                      build(closed)));

  Case loading;
  loading.panes = {pane({"ZZLOAD"})};
  // Must repeat the pane's ticker, as build() matches loading securities by that text.
  loading.loading = {"ZZLOAD"};
  grid->add(captioned(QStringLiteral("a pane still loading: the brush shows the portfolio meanwhile"),
                      build(loading)));
  page.add(grid);
}

}  // namespace vek::app::ui::gallery
