// The performance widgets over the real window on the seeded M portfolio, the strip built
// as the Performance page builds it (inside its widgets-visible container) from the
// window's own signals and setting writer: for 1Y the Contributions, Top Movers and
// Dividends bodies show what the generator's transactions and prices give; Trades, "1Y"
// and "Chart" are stored, and after a restart the strip opens on them with the Bought tile
// of the seeded buys of the last year. The seeded prices end on 30 June 2026: the year's
// window is the one still holding them once the calendar has moved past their year.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/performance/page_state.h"
#include "app/logic/pages/performance/widgets/strip.h"
#include "app/logic/window/performance/flows.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/performance/widgets/strip_view.h"
#include "bench/app/logic/widget_rows.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {
namespace performance_widgets_harness_test {

namespace widgets = app::performance::widgets;
using namespace std::chrono;
using ui::toolkit::TextLabel;
using ui::toolkit::View;

// What the generator's rows give for a window starting on `start`, summed here in the plain
// way: income, buys, and each held security's return over the year from its bars; the money in and
// out once the window knows which accounts' cash goes untracked (`flows_of`).
struct Expected {
  std::vector<state::TransactionRow> transactions;
  core::Date from;
  core::Decimal income, bought_last_year;
  std::map<std::string, std::pair<std::string, double>> returns;  // security id: (ticker, return)
};

Expected expected(core::Instant now, core::Date year_ago) {
  const auto window = app::performance::widgets::WidgetTimeframe::Year1;
  const core::Date from = *app::performance::widgets::window_start_date(window, now);
  const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::M);
  const app::bench::WidgetRows rows = app::bench::widget_rows(p);
  Expected e;
  e.transactions = rows.transactions;
  e.from = from;
  for (const state::TransactionRow& r : rows.transactions) {
    if (!r.amount_in_base) continue;
    const core::Decimal a = *r.amount_in_base;
    if (r.trade_date >= from &&
        (r.kind == core::TransactionKind::Dividend || r.kind == core::TransactionKind::Interest))
      e.income += a.abs();
    if (r.trade_date >= year_ago && r.kind == core::TransactionKind::Buy) e.bought_last_year += a.abs();
  }
  // The movers' window starts where the app's range starts, to the second.
  const int64_t start = *app::performance::widgets::window_start_seconds(window, now);
  for (const core::Holding& h : p.holdings) {
    auto bars = p.bars.find(h.security_id);
    if (bars == p.bars.end()) continue;
    std::optional<double> first;
    double last = 0;
    for (const core::PriceBar& b : bars->second) {
      if (duration_cast<seconds>(b.ts.time_since_epoch()).count() < start) continue;
      if (!first) first = b.close.to_double();
      last = b.close.to_double();
    }
    if (!first || !(*first > 0)) continue;
    std::string ticker = h.security_id.str();
    for (const core::Security& s : p.securities)
      if (s.id == h.security_id && s.ticker) ticker = *s.ticker;
    e.returns[h.security_id.str()] = {ticker, last / *first - 1};
  }
  return e;
}

// The Best headline for the securities the window has history for.
std::string best_of(const Expected& e, const state::SeriesCache& cache) {
  std::optional<std::pair<std::string, double>> best;
  for (const auto& [id, mover] : e.returns) {
    if (!cache || !cache->contains(state::SeriesKey{state::SeriesKind::Security, id})) continue;
    if (!best || mover.second > best->second) best = mover;
  }
  if (!best || best->second < 0) return "—";
  char pct[32];
  std::snprintf(pct, sizeof pct, "%.1f", best->second * 100);
  return best->first + " +" + pct + "%";
}

std::string text_of(QWidget* root, const char* name, qsizetype index = 0) {
  const auto labels = root->findChildren<TextLabel*>(QString::fromUtf8(name));
  return index < labels.size() ? labels[index]->text().toStdString() : std::string();
}

bool click(QWidget* root, const QString& name) {
  auto* v = root->findChild<View*>(name);
  if (!v) return false;
  v->dispatch_click();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return true;
}

// The strip in its widgets-visible container, on the window's signals.
struct Mounted {
  reactive::Scope scope = reactive::Scope::root().child();
  std::unique_ptr<View> root;
  app::performance::PerformancePageState page;
  widgets::WidgetInputs in;
};

std::unique_ptr<Mounted> mount(const state::AppState& s) {
  auto m = std::make_unique<Mounted>();
  m->scope.run([&] {
    m->page = app::performance::make_page_state(s);
    m->in = widgets::widget_inputs(m->page, s, reactive::create_signal(420.0));
    m->root = std::make_unique<View>(ui::toolkit::Axis::Column);
  });
  ui::toolkit::dyn_child(m->root.get(), [in = m->in, visible = m->page.widgets_visible] {
    const bool shown = visible.get();
    return reactive::untrack([&] { return widgets::widget_strip(in, shown); });
  });
  m->root->setAttribute(Qt::WA_DontShowOnScreen);
  m->root->resize(1280, 440);
  m->root->show();
  QApplication::processEvents();
  return m;
}

void unmount(std::unique_ptr<Mounted> m) {
  m->root.reset();
  m->scope.dispose();
}

// The year's money in and out as the performance figures count it: shares moved at their
// value, and an untracked account's trades as money from or to elsewhere, over the days the
// figures count from the year's first stored value.
std::pair<core::Decimal, core::Decimal> flows_of(const Expected& e, const state::PortfolioSnapshot& snapshot,
                                                 core::Instant now) {
  const auto total = snapshot.series.find("total");
  const std::optional<int64_t> start =
      app::performance::widgets::window_start_seconds(app::performance::widgets::WidgetTimeframe::Year1, now);
  const app::performance::FlowSpan span = app::performance::flow_span(
      total == snapshot.series.end() ? std::span<const state::DatedPoint>{} : total->second,
      start ? std::optional<double>(double(*start)) : std::nullopt,
      core::time_range::opens_before(core::TimeRange{core::TimeRange::Kind::Year1}, now));
  core::Decimal in, out;
  for (const app::performance::FlowRow& r : app::performance::flow_rows(
           e.transactions, state::outside_money_of(snapshot), snapshot.base_currency)) {
    if (r.kind != core::TransactionKind::Transfer || !app::performance::in_span(span, r.trade_date) ||
        !r.amount_in_base)
      continue;
    (r.amount_in_base->is_negative() ? in : out) += r.amount_in_base->abs();
  }
  return {in, out};
}

TEST(PerformanceWidgetsEndToEnd, BodiesOnSeededDataAndTheChoicesSurviveARestart) {
  // First, so the expected windows are read on the harness's day.
  Harness harness(Seed::M);
  const core::Instant now = core::now_utc();
  const core::Date year_ago = core::utc_date(now) - years(1);
  const Expected want = expected(now, year_ago);
  const auto usd = core::Currency::USD;

  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return !s.portfolio.transaction_rows.get_untracked().empty(); }));
    app.open(state::View::Performance);
    std::unique_ptr<Mounted> m = mount(s);
    EXPECT_EQ(m->root->findChild<QWidget*>("widget-strip"), nullptr) << "widgets off: no strip";
    s.layout.performance_widgets_visible.set(true);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* root = m->root.get();
    ASSERT_NE(root->findChild<QWidget*>("widget-strip"), nullptr);
    s.layout.performance_widget_timeframes.set({"1Y", "1Y", "3M", "1Y"});

    // Top Movers (the default tab): the best of the securities whose history the window
    // holds (the rest is asked for and arrives over time, or not at all offline).
    std::string best;
    EXPECT_TRUE(app.wait_until([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      best = best_of(want, s.history.series.get_untracked());
      return best != "—" && text_of(root, "tile-value", 0) == best;
    })) << text_of(root, "tile-value", 0)
        << " for " << best;

    ASSERT_TRUE(click(root, "widget-tab-1"));
    const auto [deposits, withdrawals] = flows_of(want, s.portfolio.portfolio_snapshot.get_untracked(), now);
    EXPECT_EQ(text_of(root, "tile-value", 0), widgets::money_text(deposits, true, false, usd));
    EXPECT_EQ(text_of(root, "tile-value", 1), widgets::money_text(-withdrawals, true, false, usd));
    ASSERT_TRUE(click(root, "widget-tab-3"));
    EXPECT_EQ(text_of(root, "tile-value", 0), widgets::money_text(want.income, false, false, usd));

    ASSERT_TRUE(click(root, "widget-tab-2"));
    ASSERT_TRUE(click(root, "timeframe-chip-1Y"));
    ASSERT_TRUE(click(root, "trades-chart-toggle"));
    EXPECT_NE(root->findChild<QWidget*>("widget-chart"), nullptr);
    ASSERT_TRUE(app.wait_until([&] {
      auto view = data::repo::get_setting(app.repository(), "performance.trades_view");
      return view.ok() && view.value() == std::optional<std::string>("chart");
    }));
    // Each setting is written on its own, so each is waited for: the chart's may land first.
    const auto stored_as = [&](const char* key, const std::string& want) {
      return app.wait_until([&] {
        auto v = data::repo::get_setting(app.repository(), key);
        return v.ok() && v.value() == std::optional<std::string>(want);
      });
    };
    EXPECT_TRUE(stored_as("performance.widget_timeframes",
                          R"({"dividends":"1Y","flows":"1Y","movers":"1Y","trades":"1Y"})"));
    EXPECT_TRUE(stored_as("performance.widget_selected", "trades"));
    unmount(std::move(m));
  });
  ASSERT_TRUE(first.clean()) << first.error;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_EQ(s.layout.performance_widget_selected.get_untracked(), 2u);
    EXPECT_EQ(s.layout.performance_widget_timeframes.get_untracked()[2], "1Y");
    EXPECT_TRUE(s.layout.performance_trades_chart.get_untracked());
    ASSERT_TRUE(app.wait_until([&] { return !s.portfolio.transaction_rows.get_untracked().empty(); }));
    app.open(state::View::Performance);
    s.layout.performance_widgets_visible.set(true);
    std::unique_ptr<Mounted> m = mount(s);
    QWidget* root = m->root.get();
    EXPECT_EQ(text_of(root, "widget-description"), "Buys and sells in the window");
    EXPECT_NE(root->findChild<QWidget*>("trades-widget"), nullptr);
    EXPECT_NE(root->findChild<QWidget*>("widget-chart"), nullptr) << "the chart view came back";
    EXPECT_EQ(text_of(root, "tile-value", 0), widgets::money_text(want.bought_last_year, false, false, usd));
    unmount(std::move(m));
  });
  ASSERT_TRUE(second.clean()) << second.error;
}

}  // namespace performance_widgets_harness_test
}  // namespace
}  // namespace vek::app::testing
