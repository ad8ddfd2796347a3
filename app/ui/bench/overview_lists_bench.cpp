// The overview's listing bodies over the seeded L portfolio (20 accounts, 500 securities,
// 100,000 transactions, its tags): the tags body, the income card's events over 500 held
// tickers, the activity body (filtered, sorted and its first page built) and the market
// body, each built offscreen and laid out once on the UI thread; and one page turn of the
// activity list.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/main/display/transaction_row.h"
#include "app/logic/main/workers/snapshot/valuation.h"
#include "app/logic/state/app_state.h"
#include "app/logic/views/overview_grid/events_list.h"
#include "app/logic/views/overview_grid/renderer.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/toolkit/text_label.h"
#include "app/ui/views/overview_grid/renderer_view.h"
#include "bench/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace ov = vek::app::ui::overview_grid;
namespace logic = vek::app::overview_grid;
namespace snapshot = vek::app::main::snapshot;
namespace state = vek::app::state;
using vek::data::config::WidgetSize;

// One window state is filled with a generated portfolio and what the lists show of it: positions,
// market events, tags with their members, transaction rows and market entries. It is made on first
// use and shared by the five benchmarks, so filling it is in no result. Four of them time a body's
// build and layout through one helper, which drops the body with the clock stopped; the page turn
// keeps one list alive and clicks its pager. The fixed day below serves as today, so the events'
// dates do not move with the day of the run.
constexpr vek::core::Date kToday{std::chrono::year(2026), std::chrono::March, std::chrono::day(10)};

// The transaction rows are kept beside the state as well as in it, so the activity benchmarks can
// filter them without going through a signal.
struct Bed {
  vek::reactive::Scope scope;
  state::AppState state;
  std::vector<state::TransactionRow> transactions;
};

// Eight events a ticker: four reported and four ahead, earnings and filings.
state::MarketEventMap events_of(const std::vector<state::PositionRow>& positions) {
  auto map = std::make_shared<std::map<std::string, state::MarketEventsEntry>>();
  for (const state::PositionRow& p : positions) {
    // A position without a symbol has no key to file events under. A ticker already in the map is
    // skipped, so it keeps eight events however many positions hold it.
    if (p.symbol.empty() || map->contains(p.symbol)) continue;
    state::MarketEventsEntry entry{p.symbol, {}};
    for (int i = 0; i < 8; ++i) {
      state::ChartEvent e;
      e.kind = i % 2 ? state::ChartEvent::Kind::Filing : state::ChartEvent::Kind::Earnings;
      e.upcoming = i >= 4;
      // Events 0 to 3 lie 0, 20, 40 and 60 days back, and 4 to 7 lie 36, 45, 54 and 63 days ahead.
      // So i = 3 falls on 9 January 2026 and i = 4 on 15 April 2026; event 0 is on the day itself
      // and counts as reported.
      e.date =
          vek::core::Date{std::chrono::sys_days(kToday) + std::chrono::days(e.upcoming ? i * 9 : -i * 20)};
      e.form = "10-Q";
      entry.events.push_back(std::move(e));
    }
    map->emplace(p.symbol, std::move(entry));
  }
  return map;
}

Bed& bed() {
  static Bed* b = [] {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-overview-lists");
    vek::app::ui::test_support::install_default_theme();
    auto* out = new Bed{vek::reactive::Scope::root().child(), {}, {}};
    out->state = out->scope.run([] { return state::AppState::create_empty(); });
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    vek::app::main::AccountsById accounts;
    // The maps point into p, which lives to the end of this function; the rows built from them
    // below are made before that.
    for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
    vek::app::main::SecuritiesById securities;
    for (const auto& s : p.securities) securities[s.id.str()] = &s;
    snapshot::QuotesById quotes;
    for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
    snapshot::Valuation v = snapshot::value_portfolio(accounts, p.holdings, securities, quotes, p.fx_rates(),
                                                      vek::core::Currency::USD);
    state::PortfolioSnapshot snap;
    snap.positions = std::move(v.positions);
    snap.accounts = std::move(v.accounts);
    // The events are made from the snapshot's positions, so this comes before the next line moves
    // the snapshot away.
    out->state.loaded.market_events.set(events_of(snap.positions));
    out->state.portfolio.portfolio_snapshot.set(std::move(snap));

    out->state.subject.tags.set(p.tags);
    // Memberships come as pairs of tag and security. They are grouped by tag here, then each group
    // is moved behind a shared read-only pointer, the form the state takes. A tag without members
    // gets no entry.
    std::unordered_map<vek::core::TagId, std::vector<vek::core::SecurityId>> members;
    for (const auto& m : p.tag_members) members[m.tag].push_back(m.security);
    auto member_map = std::make_shared<
        std::unordered_map<vek::core::TagId, std::shared_ptr<const std::vector<vek::core::SecurityId>>>>();
    for (auto& [tag, ids] : members)
      member_map->emplace(tag, std::make_shared<const std::vector<vek::core::SecurityId>>(std::move(ids)));
    out->state.subject.tag_members.set(member_map);

    const vek::core::FxRates fx = p.fx_rates();
    std::vector<state::TransactionRow> rows;
    rows.reserve(p.transactions.size());
    for (const auto& t : p.transactions)
      rows.push_back(
          vek::app::main::build_transaction_row(t, accounts, securities, fx, vek::core::Currency::USD));
    // Passed without a move, so the rows are still whole when the next line moves them into the
    // bed. The two lines cannot change places.
    out->state.portfolio.transaction_rows.set(rows);
    out->transactions = std::move(rows);

    auto market = std::make_shared<std::map<std::string, state::MarketSnapshotEntry>>();
    auto series = std::make_shared<std::vector<state::SeriesPoint>>();
    // 78 points 300 apart, from 0 to 23,100, with values that climb from 500 to 506 and start over
    // every seventh point.
    for (int i = 0; i < 78; ++i) series->push_back({i * 300, 500.0 + (i % 7)});
    // Each symbol's entry points to the same series, so the eight rows have equal charts to draw.
    for (const char* sym : {"SPY", "QQQ", "IWM", "DIA", "^VIX", "^TNX", "BTC-USD", "GLD"})
      (*market)[sym] = {0.5, sym, sym, "100.00", std::nullopt, series};
    out->state.loaded.market_snapshots.set(market);
    return out;
  }();
  return *b;
}

// Builds the body in a window of the L card's body size, lays it out once and drops it
// untimed.
template <class Build>
void time_body(benchmark::State& state, Build build) {
  // Fetched before the loop, so the first benchmark to run does not count the filling of the bed
  // in its time.
  Bed& b = bed();
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(596, 343);
    const vek::reactive::Scope scope = b.scope.child();
    QWidget* body = scope.run([&] { return build(b); });
    body->setParent(window);
    body->resize(596, 343);
    window->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    // The window takes the body with it, and only then does the scope go. The events both leave
    // are run with the clock stopped, so the next pass starts with none of them.
    delete window;
    scope.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_TagsBody(benchmark::State& state) {
  time_body(state,
            [](Bed& b) { return ov::tags_list(b.state, "exp", "exp", logic::body_height(WidgetSize::L)); });
}
BENCHMARK(BM_TagsBody)->Unit(benchmark::kMillisecond);

void BM_IncomeEventsBody(benchmark::State& state) {
  time_body(state, [](Bed& b) {
    return ov::events_list(b.state, {}, logic::income_list_height(WidgetSize::L), kToday);
  });
}
BENCHMARK(BM_IncomeEventsBody)->Unit(benchmark::kMillisecond);

// What the activity card does on a build: the filter and sort over every transaction, then
// the list's first page.
void BM_ActivityBody(benchmark::State& state) {
  time_body(state, [](Bed& b) {
    // The filter returns a vector of its own, which is moved into the list's call rather than
    // copied again.
    std::vector<state::TransactionRow> rows = logic::activity_transactions(b.transactions, {});
    return ov::activity_list(b.state, std::move(rows), logic::body_height(WidgetSize::L));
  });
}
BENCHMARK(BM_ActivityBody)->Unit(benchmark::kMillisecond);

void BM_MarketBody(benchmark::State& state) {
  time_body(state, [](Bed& b) {
    // The eight symbols are the keys the bed filled, so each one asked for has an entry.
    return ov::market_snapshot_body(b.state, {"SPY", "QQQ", "IWM", "DIA", "^VIX", "^TNX", "BTC-USD", "GLD"},
                                    b.state.loaded.market_snapshots.get_untracked(), true,
                                    logic::body_height(WidgetSize::L));
  });
}
BENCHMARK(BM_MarketBody)->Unit(benchmark::kMillisecond);

// One press of "›" on the activity list (then "‹", untimed), with the relayout it asks for.
void BM_ActivityPageTurn(benchmark::State& state) {
  Bed& b = bed();
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->resize(596, 343);
  const vek::reactive::Scope scope = b.scope.child();
  // Built once before the loop: a page turn needs a list that is already laid out on its first
  // page.
  QWidget* body = scope.run([&] {
    return ov::activity_list(b.state, logic::activity_transactions(b.transactions, {}),
                             logic::body_height(WidgetSize::L));
  });
  body->setParent(window);
  body->resize(596, 343);
  window->show();
  QCoreApplication::processEvents();
  vek::app::ui::toolkit::TextLabel* next = nullptr;
  vek::app::ui::toolkit::TextLabel* previous = nullptr;
  // The pager's two labels are found by their text, so these glyphs have to be the ones the list
  // draws. If several labels match, the last one found is kept.
  for (auto* l : window->findChildren<vek::app::ui::toolkit::TextLabel*>()) {
    if (l->text() == QString::fromUtf8("›")) next = l;
    if (l->text() == QString::fromUtf8("‹")) previous = l;
  }
  // A missing label is reported as an error instead of being clicked through a null pointer. There
  // is no early return, so the window and scope below are still released.
  if (!next || !previous) {
    state.SkipWithError("the pager's buttons are not there");
  } else {
    for (auto _ : state) {
      // Each timed press goes from the first page to the second, and the untimed press after it
      // goes back, so the list never runs out of pages however many passes are made.
      next->dispatch_click();
      QCoreApplication::processEvents();
      state.PauseTiming();
      previous->dispatch_click();
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
  }
  delete window;
  scope.dispose();
}
BENCHMARK(BM_ActivityPageTurn)->Unit(benchmark::kMillisecond);

}  // namespace
