// The Performance page as a new user meets it, in the real window on the seeded M
// portfolio with a QQQ benchmark configured: the headline and six metric cards fill, "1Y"
// selects its chip, Benchmark turns the chart to Return with a dashed line titled after
// the configured symbol, two accounts picked in the picker read "2 accounts", Escape
// closes the list, the Widgets button shrinks the chart box to 200, and after a restart
// the page opens with the stored widget and metric choices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/charts/scene.h"
#include "app/logic/pages/performance/controls.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/real_pointer.h"
#include "bench/support/portfolio.h"
#include "data/repo/accounts.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"
#include "data/tests/portfolio_fixture.h"

namespace vek::app::testing {
namespace {
namespace performance_page_end_to_end_test {

using ui::toolkit::TextLabel;
using ui::toolkit::View;

std::vector<core::PriceBar> benchmark_bars(core::Date last_day) {
  std::vector<core::PriceBar> bars;
  const std::chrono::sys_days end(last_day);
  for (int i = 800; i >= 0; --i) {
    const std::chrono::sys_days d = end - std::chrono::days(i);
    const std::chrono::weekday wd(d);
    if (wd == std::chrono::Saturday || wd == std::chrono::Sunday) continue;
    core::PriceBar b;
    b.security_id = data::repo::benchmark_series_id("qqq");
    b.ts = core::Instant(d.time_since_epoch());
    b.close = b.open = b.high = b.low = core::Decimal(300 + i % 23);
    b.source = "test";
    bars.push_back(b);
  }
  return bars;
}

QWidget* page_of(Running& app) {
  return app.window().findChild<QWidget*>(QStringLiteral("performance-page"));
}

std::string text_of(QWidget* root, const char* name) {
  auto* label = root ? root->findChild<TextLabel*>(QString::fromUtf8(name)) : nullptr;
  return label && label->isVisible() ? label->text().toStdString() : std::string();
}

// The subtitle without where the stored data end: the seeded points stop in mid-2026 and
// the clock runs on, so " · Data to Jun 30" follows whenever the range reaches past them.
std::string subtitle_of(QWidget* root) {
  std::string text = text_of(root, "performance-chart-subtitle");
  if (const auto at = text.find(" \u00B7 Data to "); at != std::string::npos) text.erase(at);
  return text;
}

bool click(QWidget* root, const QString& name) {
  auto* v = root ? root->findChild<View*>(name) : nullptr;
  if (!v || !v->isVisible()) return false;
  v->dispatch_click();
  QApplication::processEvents();
  return true;
}

size_t filled_cards(QWidget* root) {
  size_t n = 0;
  for (TextLabel* value : root->findChildren<TextLabel*>(QStringLiteral("performance-card-value")))
    if (value->isVisible() && !value->text().isEmpty() && value->text() != QStringLiteral("\u2014")) ++n;
  return n;
}

std::string card_texts(QWidget* root) {
  std::string out;
  if (!root) return out;
  for (TextLabel* value : root->findChildren<TextLabel*>(QStringLiteral("performance-card-value")))
    out += "[" + value->text().toStdString() + (value->isVisible() ? "" : " hidden") + "] ";
  return out;
}

bool dashed_line_drawn(QWidget* root) {
  auto* chart = root->findChild<ui::charts::ChartArea*>(QStringLiteral("performance-chart"));
  if (!chart) return false;
  for (const app::charts::PaintOp& op : chart->current_scene())
    if (const auto* path = std::get_if<app::charts::StrokePath>(&op);
        path && !path->dash.empty() && path->points.size() > 10)
      return true;
  return false;
}

std::string drawn_texts(QWidget* root) {
  auto* chart = root ? root->findChild<ui::charts::ChartArea*>(QStringLiteral("performance-chart")) : nullptr;
  std::string out;
  if (!chart) return out;
  for (const app::charts::PaintOp& op : chart->current_scene())
    if (const auto* text = std::get_if<app::charts::DrawText>(&op)) out += text->text + "|";
  return out;
}

// An account named "Rainy Day" holding `cash` and nothing else, stored before the start.
bool add_account(Harness& harness, const char* id, const core::Decimal& cash) {
  return harness.with_repository([&](data::SqliteRepository& repo) {
    auto conn = repo.connection();
    ASSERT_TRUE(conn.ok());
    core::Account a = data::portfolio_testing::make_account(id);
    a.nickname = "Rainy Day";
    a.cash_balance = cash;
    ASSERT_TRUE(data::repo::insert_account(repo, **conn, a).ok());
  });
}

// An account added a moment ago has no transactions and so no history: the picker lists
// it as the other pages do, and picked alone the chart says why it is empty.
TEST(PerformancePageEndToEnd, AnAccountWithoutHistoryIsOfferedAndSaysItHasNone) {
  Harness harness(Seed::S);
  ASSERT_TRUE(add_account(harness, "fresh-savings", core::Decimal()));
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Performance);
    QWidget* window = app.window().window();
    QWidget* page = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      page = page_of(app);
      auto* button = page ? page->findChild<View*>(QStringLiteral("performance-account-button")) : nullptr;
      return button && button->isVisible();
    }));
    const auto row = [&]() -> TextLabel* {
      for (TextLabel* l : app.window().findChildren<TextLabel*>())
        if (l->isVisible() && l->text() == QStringLiteral("Rainy Day") &&
            l->objectName() != QStringLiteral("performance-account-summary"))
          return l;
      return nullptr;
    };
    // The picker is built again with every new snapshot (closing its list): opened again
    // until the row is there and ticked.
    EXPECT_TRUE(app.wait_until([&] {
      if (text_of(page, "performance-account-summary") == "Rainy Day") return true;
      if (TextLabel* l = row()) {
        ui::test_support::pointer_click(window, ui::test_support::centre_in_window(l));
      } else if (auto* button = page->findChild<View*>(QStringLiteral("performance-account-button"))) {
        ui::test_support::pointer_click(window, ui::test_support::centre_in_window(button));
      }
      QApplication::processEvents();
      return false;
    })) << "the new account is offered: "
        << text_of(page, "performance-account-summary");
    EXPECT_TRUE(app.wait_until([&] {
      return drawn_texts(page_of(app)).find("No history in Rainy Day yet") != std::string::npos;
    })) << drawn_texts(page_of(app));
    EXPECT_EQ(subtitle_of(page_of(app)).rfind("Rainy Day", 0), 0u) << subtitle_of(page_of(app));
  });
  EXPECT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

// A compare of an account with history and one holding cash alone draws one line: the other
// is named under the legend with why, not dropped without a word.
TEST(PerformancePageEndToEnd, ACompareNamesTheAccountItDrawsNoLineFor) {
  Harness harness(Seed::S);
  ASSERT_TRUE(add_account(harness, "cash-savings", core::Decimal(5000)));
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Performance);
    QWidget* window = app.window().window();
    View* chip = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* page = page_of(app);
      chip = page ? page->findChild<View*>(QStringLiteral("performance-compare-chip")) : nullptr;
      return chip && chip->isVisible() && app.state().portfolio.accounts.get_untracked().size() == 2;
    }));
    EXPECT_EQ(text_of(page_of(app), "performance-legend-left-out"), "") << "nothing left out of one line";
    ui::test_support::pointer_click(window, ui::test_support::centre_in_window(chip));
    EXPECT_TRUE(app.wait_until([&] {
      return text_of(page_of(app), "performance-legend-left-out") ==
             "Not drawn: Rainy Day (cash only, no price history)";
    })) << text_of(page_of(app), "performance-legend-left-out");
  });
  EXPECT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

// With one account Compare cannot be used: the pointer resting on it says why, and a
// press and release on it changes nothing. The Benchmark chip's hint follows whether a
// benchmark history is stored.
TEST(PerformancePageEndToEnd, AChipThatCannotBeUsedSaysWhyWhenThePointerRestsOnIt) {
  Harness harness(Seed::S);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Performance);
    QWidget* window = app.window().window();
    View* chip = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* page = page_of(app);
      chip = page ? page->findChild<View*>(QStringLiteral("performance-compare-chip")) : nullptr;
      return chip && chip->isVisible();
    }));
    ASSERT_EQ(s.portfolio.portfolio_snapshot.get_untracked().series_accounts.size(), 1u);
    const auto rest_on = [&](const char* name, std::string_view hint) {
      const QString text = QString::fromUtf8(hint.data(), int(hint.size()));
      return app.wait_until(
          [&] {
            if (app.find_text(text)) return true;
            QWidget* page = page_of(app);
            auto* target = page ? page->findChild<View*>(QString::fromUtf8(name)) : nullptr;
            if (target && target->isVisible())
              ui::test_support::pointer_move(window, ui::test_support::centre_in_window(target));
            return false;
          },
          std::chrono::milliseconds(5000));
    };
    EXPECT_TRUE(rest_on("performance-compare-chip", app::performance::kCompareUnavailableHint));
    const std::string subtitle = subtitle_of(page_of(app));
    ui::test_support::pointer_click(window, ui::test_support::centre_in_window(chip));
    QApplication::processEvents();
    EXPECT_EQ(subtitle_of(page_of(app)), subtitle);

    const bool benchmark = !s.portfolio.portfolio_snapshot.get_untracked().benchmark_series.empty();
    EXPECT_TRUE(rest_on("performance-benchmark-chip", app::performance::benchmark_chip_hint(benchmark)));
  });
  EXPECT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

TEST(PerformancePageEndToEnd, ANewUserChartsTheRangeBenchmarkAndAccountsAndTheChoicesSurvive) {
  const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::M);
  Harness harness(HarnessOptions{.seed = Seed::M, .user_toml = "[charts]\nbenchmark_symbol = \" qqq \"\n"});
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    core::Security row;
    row.id = data::repo::benchmark_series_id("qqq");
    row.ticker = "QQQ";
    row.name = "QQQ";
    row.security_type = core::SecurityType::Etf;
    ASSERT_TRUE(data::repo::upsert_security(repo, row));
    ASSERT_TRUE(data::repo::store_bars(repo, benchmark_bars(p.last_day)));
  }));

  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Performance);
    QWidget* page = nullptr;
    // Over the seeded history since its first trade the money-weighted rate may find no root
    // and read "—"; every other card has its figure.
    ASSERT_TRUE(app.wait_until([&] {
      page = page_of(app);
      return page && text_of(page, "performance-headline-value") != "—" &&
             !text_of(page, "performance-headline-value").empty() && filled_cards(page) >= 5 &&
             card_texts(page).find("[]") == std::string::npos;
    })) << "the headline and the six default cards fill: "
        << text_of(page, "performance-headline-value") << " · " << card_texts(page);
    EXPECT_EQ(text_of(page, "performance-chart-title"), "Portfolio value");
    EXPECT_EQ(subtitle_of(page), "All accounts \u00B7 MAX");
    const std::string max_headline = text_of(page, "performance-headline-value");

    ASSERT_TRUE(click(page, QStringLiteral("performance-range-1Y")));
    EXPECT_TRUE(app.wait_until([&] {
      return subtitle_of(page) == "All accounts \u00B7 1Y" &&
             text_of(page, "performance-headline-value") != max_headline;
    })) << "1Y publishes a new headline: "
        << text_of(page, "performance-headline-value");
    EXPECT_NE(text_of(page, "performance-chart-subtitle").find(" \u00B7 Data to Jun 30"), std::string::npos)
        << "the axis covers the year; the subtitle says where the seeded points end";

    ASSERT_TRUE(app.wait_until([&] {
      return !s.portfolio.portfolio_snapshot.get_untracked().benchmark_series.empty();
    })) << "the configured benchmark's history reaches the snapshot";
    ASSERT_TRUE(app.wait_until([&] { return click(page, QStringLiteral("performance-benchmark-chip")); }));
    EXPECT_TRUE(app.wait_until([&] {
      return text_of(page, "performance-chart-title") == "Portfolio return vs QQQ" && dashed_line_drawn(page);
    })) << text_of(page, "performance-chart-title");
    EXPECT_EQ(text_of(page, "performance-headline-caption"), "TIME-WEIGHTED RETURN");

    // Two accounts from the picker's list.
    const auto accounts = s.portfolio.portfolio_snapshot.get_untracked().series_accounts;
    ASSERT_GE(accounts.size(), 3u);
    app::performance::AccountLists lists;
    lists.accounts = accounts;
    const auto options = app::performance::account_options(lists);
    // The picker is built again with every new snapshot (closing its list), so the list is
    // opened again until two rows are ticked; rows may share a short name, so they are
    // taken by place.
    const auto list_open = [&] {
      return app.find_text(QStringLiteral("Select all")) || app.find_text(QStringLiteral("Clear all"));
    };
    const auto option_rows = [&] {
      std::vector<TextLabel*> rows;
      for (TextLabel* l : app.window().findChildren<TextLabel*>()) {
        if (!l->isVisible() || l->objectName() == QStringLiteral("performance-account-summary")) continue;
        for (const auto& o : options)
          if (l->text() == QString::fromStdString(o.label)) {
            rows.push_back(l);
            break;
          }
      }
      return rows;
    };
    size_t ticked = 0;
    EXPECT_TRUE(app.wait_until([&] {
      if (!list_open()) click(page, QStringLiteral("performance-account-button"));
      const std::vector<TextLabel*> rows = option_rows();
      while (ticked < 2 && rows.size() > ticked) {
        rows[ticked]->dispatch_click();
        ++ticked;
      }
      QApplication::processEvents();
      return ticked == 2 && subtitle_of(page) == "2 accounts \u00B7 1Y";
    })) << subtitle_of(page)
        << " after " << ticked << " rows";
    EXPECT_EQ(text_of(page, "performance-account-summary"),
              "2 of " + std::to_string(options.size()) + " selected");
    ASSERT_TRUE(app.wait_until([&] {
      if (!list_open()) click(page, QStringLiteral("performance-account-button"));
      return list_open();
    }));
    QTest::keyClick(&app.window(), Qt::Key_Escape);
    EXPECT_TRUE(app.wait_until([&] { return !list_open(); })) << "Escape closes the list";

    // The strip and the stored choices: Trades, metrics minimised.
    ASSERT_TRUE(click(page, QStringLiteral("performance-widgets-button")));
    QWidget* box = page->findChild<QWidget*>(QStringLiteral("performance-chart-box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(app.wait_until([&] {
      return page->findChild<QWidget*>(QStringLiteral("widget-strip")) != nullptr && box->height() == 200;
    })) << "the chart box is "
        << box->height() << " high";
    ASSERT_TRUE(app.wait_until([&] { return click(page, QStringLiteral("widget-tab-2")); }));
    ASSERT_TRUE(app.wait_until([&] { return click(page, QStringLiteral("performance-minimize-metrics")); }));
    EXPECT_TRUE(
        app.wait_until([&] { return page->findChild<View*>(QStringLiteral("performance-metrics-bar")); }));
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_TRUE(s.layout.performance_widgets_visible.get_untracked());
    EXPECT_EQ(s.layout.performance_widget_selected.get_untracked(), 2u);
    EXPECT_TRUE(s.layout.performance_metrics_minimized.get_untracked());
    app.open(state::View::Performance);
    QWidget* page = nullptr;
    EXPECT_TRUE(app.wait_until([&] {
      page = page_of(app);
      return page && page->findChild<QWidget*>(QStringLiteral("widget-strip")) &&
             page->findChild<View*>(QStringLiteral("performance-metrics-bar"));
    })) << "the strip and the minimised bar come back";
    // Everything else starts afresh.
    EXPECT_EQ(subtitle_of(page), "All accounts \u00B7 MAX");
  });
  ASSERT_TRUE(second.clean()) << second.error << " status " << second.status;
}

}  // namespace performance_page_end_to_end_test
}  // namespace
}  // namespace vek::app::testing
