/*
 * Checks what the financials body rebuilds and what it keeps when its inputs change. The body gets
 * a context of callbacks and signals: a snapshot function that reads signals, the chosen metrics
 * and the table or chart switch. Kept widgets are held in QPointers, which turn null on
 * destruction, so a pointer that is still set proves the widget was not rebuilt. Names and texts
 * then find whatever replaced the others.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/logic/kit/platform/opener.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/security/research/financials_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::security::financials {
namespace {

// Stands in for the system's opener and keeps the targets it is given. The mutex is there because
// the call may come from another thread than the test, which polls seen() meanwhile.
class RecordingOpener final : public app::platform::Opener {
 public:
  Result<Unit, app::platform::OpenError> open(const app::platform::OpenTarget& target) override {
    std::lock_guard lock(mu);
    opened.push_back(target.text);
    return Unit{};
  }
  Result<Unit, app::platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  // Returns a copy made under the lock, so the caller can compare it while open() adds to the
  // list.
  std::vector<std::string> seen() {
    std::lock_guard lock(mu);
    return opened;
  }

 private:
  std::mutex mu;
  std::vector<std::string> opened;
};

// One fiscal year ending on 31 December. Net income is the same in each, so periods differ in
// year, revenue and accession number; the accession number leads to the filing.
core::FundamentalPeriod annual(int y, const char* revenue, const char* accession) {
  core::FundamentalPeriod p;
  p.symbol = "ACME";
  p.freq = core::PeriodFreq::Annual;
  p.period_end = std::chrono::year(y) / 12 / 31;
  p.revenue = core::dec(revenue);
  p.net_income = core::dec("10");
  p.source = core::PeriodSource::Edgar;
  p.accession = accession;
  return p;
}

class FinancialsViews : public ui::test_support::WidgetSuite {
 protected:
  // Deletes the window and the body inside it before the base tears down.
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }
  void show(QWidget* content) {
    window_ = new QWidget;
    content->setParent(window_);
    content->setGeometry(0, 0, 700, 700);
    window_->resize(700, 700);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    settle();
  }
  // Deferred deletes are sent explicitly, as processEvents() does not run them by itself. Without
  // that a replaced widget would still exist and its QPointer would still be set.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  QWidget* named(const char* name) { return window_->findChild<QWidget*>(QString::fromUtf8(name)); }
  // The first label with this exact text that is not hidden in the window, or null.
  ui::toolkit::TextLabel* text(const QString& t) {
    for (auto* l : window_->findChildren<ui::toolkit::TextLabel*>())
      if (l->text() == t && l->isVisibleTo(window_)) return l;
    return nullptr;
  }
  QWidget* window_ = nullptr;
};

TEST_F(FinancialsViews, TheSwitchRebuildsOnlyTheMetricViewAndACellOpensItsFilingIndex) {
  auto opener = std::make_shared<RecordingOpener>();
  app::security::financials::FinancialsSnapshot snap;
  snap.symbol = "ACME";
  snap.fundamentals =
      std::make_shared<const std::vector<core::FundamentalPeriod>>(std::vector<core::FundamentalPeriod>{
          annual(2022, "100", "0001640147-23-000010"), annual(2023, "120", "0001640147-24-000012")});
  snap.window = core::ValuationWindow::Max;
  snap.cik = 1640147;
  auto [metrics, table, builds] = scope.run([] {
    return std::tuple{reactive::create_signal(std::vector<std::string>{"revenue"}),
                      reactive::create_signal(true), std::make_shared<int>(0)};
  });
  ui::toolkit::View* body = scope.run([&] {
    FinancialsContext ctx;
    // The metrics signal is read inside the function and the table signal is not. So a new metric
    // asks for a new snapshot, while the switch leaves the count in builds alone.
    ctx.snapshot = [metrics = metrics, snap, builds = builds] {
      app::security::financials::FinancialsSnapshot s = snap;
      s.metrics = metrics.get();
      ++*builds;
      return s;
    };
    ctx.metrics = metrics;
    ctx.table = table;
    ctx.opener = opener;
    return module_body(ctx);
  });
  show(body);
  EXPECT_EQ(*builds, 1);
  // Three watched parts: the chips and the growth table should outlive the switch, the metric view
  // should not.
  QPointer<QWidget> chips = named("financials-chips");
  QPointer<QWidget> growth = named("financials-growth");
  QPointer<QWidget> shown = named("financials-metric-view");
  ASSERT_TRUE(chips && growth && shown);
  EXPECT_NE(text(QStringLiteral("FY23")), nullptr) << "the statements table first";

  // A value of the newest column: its period's filing index, handed to the opener.
  auto* cell = text(QStringLiteral("$120.00"));
  ASSERT_NE(cell, nullptr);
  // The label shows the figure, while its parent view takes the click.
  auto* link = qobject_cast<ui::toolkit::View*>(cell->parentWidget());
  ASSERT_NE(link, nullptr);
  link->dispatch_click();
  // Waits up to 200 times 5 ms, one second in all, and stops as soon as a target is there. If none
  // arrives, the comparison below fails instead of hanging.
  for (int i = 0; i < 200 && opener->seen().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // For the 2023 figure the path holds the company number 1640147, then the accession number
  // without its dashes, 000164014724000012, then the same number with dashes as the name of the
  // index page.
  EXPECT_EQ(opener->seen(),
            std::vector<std::string>{"https://www.sec.gov/Archives/edgar/data/1640147/000164014724000012/"
                                     "0001640147-24-000012-index.htm"});

  scope.run([&] { table.set(false); });
  settle();
  EXPECT_EQ(*builds, 1) << "no new snapshot";
  EXPECT_TRUE(chips && growth) << "the chips and the growth table stay";
  // The old metric view is gone, and the next line finds a new one under the same name.
  EXPECT_FALSE(shown) << "the metric view was built again";
  ASSERT_NE(named("financials-metric-view"), nullptr);
  EXPECT_NE(named("financials-yoy"), nullptr) << "the chart and its strip";

  // A chip: the selection changes and the whole body follows.
  QWidget* net = nullptr;
  // The chips share one object name, so the one wanted is found by its metric_key property.
  for (QWidget* w : window_->findChildren<QWidget*>(QStringLiteral("financials-chip")))
    if (w->property("metric_key").toString() == QStringLiteral("net_income")) net = w;
  ASSERT_NE(net, nullptr);
  qobject_cast<ui::toolkit::View*>(net)->dispatch_click();
  settle();
  // The clicked metric is added after "revenue", which stays selected.
  EXPECT_EQ(metrics.get_untracked(), (std::vector<std::string>{"revenue", "net_income"}));
  EXPECT_EQ(*builds, 2);
  EXPECT_FALSE(chips) << "a new snapshot rebuilds the body";
}

// The window's fundamentals cache is replaced whole when any symbol's periods arrive, so the
// card reads its own periods anew from a new list each time: the same figures keep the body.
TEST_F(FinancialsViews, TheSamePeriodsFromANewListKeepTheBodyAndNewOnesBuildItAgain) {
  const std::vector<core::FundamentalPeriod> two{annual(2022, "100", "0001640147-23-000010"),
                                                 annual(2023, "120", "0001640147-24-000012")};
  const auto periods = scope.run([&] {
    return reactive::create_signal<app::security::financials::PeriodList>(
        std::make_shared<const std::vector<core::FundamentalPeriod>>(two));
  });
  ui::toolkit::View* body = scope.run([&] {
    FinancialsContext ctx;
    // Reads periods with get(), so setting that signal produces a new snapshot. Whether the body
    // is built again then depends on whether the figures differ.
    ctx.snapshot = [periods] {
      app::security::financials::FinancialsSnapshot s;
      s.symbol = "ACME";
      s.fundamentals = periods.get();
      s.window = core::ValuationWindow::Max;
      s.metrics = {"revenue"};
      return s;
    };
    ctx.metrics = scope.run([] { return reactive::create_signal(std::vector<std::string>{"revenue"}); });
    ctx.table = scope.run([] { return reactive::create_signal(true); });
    return module_body(ctx);
  });
  show(body);
  QPointer<QWidget> chips = named("financials-chips");
  ASSERT_TRUE(chips);

  // A new pointer to equal periods. Comparing pointers would rebuild the body here, so the chips
  // surviving shows that the contents are compared.
  scope.run([&] { periods.set(std::make_shared<const std::vector<core::FundamentalPeriod>>(two)); });
  settle();
  EXPECT_TRUE(chips) << "equal periods in a new list";

  std::vector<core::FundamentalPeriod> three = two;
  // A third year changes the contents: the old chips are destroyed, and the new table has a column
  // for FY24.
  three.push_back(annual(2024, "150", "0001640147-25-000014"));
  scope.run([&] { periods.set(std::make_shared<const std::vector<core::FundamentalPeriod>>(three)); });
  settle();
  EXPECT_FALSE(chips) << "a new period builds the body again";
  EXPECT_NE(text(QStringLiteral("FY24")), nullptr);
}

}  // namespace
}  // namespace vek::app::ui::security::financials
