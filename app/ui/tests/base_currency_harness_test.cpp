// A portfolio kept in euros in the real window: with the base currency set to EUR, the
// overview, allocation and performance pages show every portfolio amount in euros (no "$"
// on them but in the activity list, whose trades and dividends keep their own dollars),
// and the holdings' values in the base currency do too; with no rate stored, they say so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/logic/window/allocation/slices.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "core/money.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

// Under the overview's activity list: a transaction shows in its own currency.
bool in_activity(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == QStringLiteral("overview-activity-body")) return true;
  return false;
}

// The texts of every label the window shows now, but the activity list's.
std::vector<std::string> shown_texts(Running& app) {
  std::vector<std::string> out;
  for (auto* label : app.window().findChildren<ui::toolkit::TextLabel*>())
    if (label->isVisible() && !label->text().isEmpty() && !in_activity(label))
      out.push_back(label->text().toStdString());
  return out;
}

// A label that is one figure (a sign and a currency symbol before it at most), its whole part
// of four digits or more written without ",": the holdings count read "1881" where the
// transactions page writes "21,885".
bool ungrouped_figure(const std::string& text) {
  static const std::regex figure(R"(^[^0-9A-Za-z]{0,6}(\d+)(\.\d+)?%?$)");
  std::smatch m;
  return std::regex_match(text, m, figure) && m[1].length() >= 4;
}

bool any_with(const std::vector<std::string>& texts, std::string_view part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

TEST(BaseCurrencyEndToEnd, AEuroPortfolioShowsNoDollarOnItsPages) {
  Harness harness(HarnessOptions{.seed = Seed::M, .user_toml = "[general]\nbase_currency = \"EUR\"\n"});
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_EQ(s.portfolio.total_value_text.get_untracked().rfind("\u20ac", 0), 0u)
        << s.portfolio.total_value_text.get_untracked();
    for (const state::View page :
         {state::View::Overview, state::View::Allocation, state::View::Performance}) {
      SCOPED_TRACE(static_cast<int>(page));
      app.open(page);
      // The page's figures arrive after its first frame: wait until a euro amount shows.
      EXPECT_TRUE(app.wait_until([&] { return any_with(shown_texts(app), "\u20ac"); }));
      for (const std::string& text : shown_texts(app)) {
        EXPECT_EQ(text.find('$'), std::string::npos) << text;
        EXPECT_FALSE(ungrouped_figure(text)) << text;
      }
    }
    app.open(state::View::Holdings);
    const auto rows = s.portfolio.holding_rows.get_untracked();
    ASSERT_FALSE(rows.empty());
    for (const state::HoldingRow& r : rows)
      EXPECT_EQ(r.market_value.find('$'), std::string::npos) << r.ticker << " " << r.market_value;
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// Offline with the base currency EUR, no rate stored and only dollars held, nothing
// converts: the total is no figure, and the overview and the sidebar say why instead of a
// zero; an account's cash, which needs no rate, shows in its own dollars.
TEST(BaseCurrencyEndToEnd, WithNoStoredRateTheTotalSaysItWaitsForRatesAndShowsNoZero) {
  Harness harness(HarnessOptions{.seed = Seed::S, .user_toml = "[general]\nbase_currency = \"EUR\"\n"});
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto conn = repo.connection();
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE((*conn)->execute("DELETE FROM fx_rates", {}).ok());
    ASSERT_TRUE((*conn)
                    ->execute("DELETE FROM holdings WHERE security_id IN "
                              "(SELECT id FROM securities WHERE currency != 'USD')",
                              {})
                    .ok());
    // Only dollars held though the ledger trades more: the start's one-time mend of holdings
    // that differ from their transactions counts as done, so it puts none back.
    ASSERT_TRUE(data::repo::set_setting(repo, data::repo::kLedgerMendMarker, "done").ok());
  }));
  const std::string wait = "No USD\u2192EUR rate stored yet; figures show once rates arrive";
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_EQ(s.portfolio.total_value_text.get_untracked(), "\u2014");
    EXPECT_EQ(s.portfolio.change_text.get_untracked(), wait);
    app.open(state::View::Overview);
    ASSERT_TRUE(app.wait_until([&] {
      size_t seen = 0;
      for (const std::string& t : shown_texts(app)) seen += t == wait;
      return seen >= 2;  // under the overview's total and in the sidebar's card
    })) << "the overview and the sidebar say why there is no total";
    // The sidebar's card is as narrow as a figure needs: the sentence wraps onto more lines
    // rather than ending in an ellipsis.
    QWidget* sidebar = app.window().findChild<QWidget*>(QStringLiteral("main-sidebar"));
    ASSERT_NE(sidebar, nullptr);
    // The sidebar card draws no line of an unknown total: its sparkline is one colour.
    QWidget* card = sidebar->findChild<QWidget*>(QStringLiteral("sidebar-portfolio-card"));
    ASSERT_NE(card, nullptr);
    auto* spark = card->findChild<ui::components::AreaSparklineView*>();
    ASSERT_NE(spark, nullptr);
    ASSERT_TRUE(app.wait_until([&] {
      const state::SeriesCache cache = s.history.series.get_untracked();
      return cache && cache->contains(state::SeriesKey{state::SeriesKind::Total, {}});
    }));
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const QImage drawn = spark->grab().toImage();
    ASSERT_FALSE(drawn.isNull());
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        ASSERT_EQ(drawn.pixel(x, y), drawn.pixel(0, 0)) << "a line at (" << x << "," << y << ")";
    size_t in_sidebar = 0;
    for (auto* label : sidebar->findChildren<ui::toolkit::TextLabel*>()) {
      if (!label->isVisible() || label->text().toStdString() != wait) continue;
      ++in_sidebar;
      label->grab();  // paints it as laid out
      EXPECT_FALSE(label->is_cut()) << label->shown_text().toStdString();
      EXPECT_GT(label->shown_text().count(QLatin1Char('\n')), 0) << "more than one line";
      // The card grows to the lines once laid out again.
      EXPECT_TRUE(app.wait_until([&] { return label->height() >= label->heightForWidth(label->width()); }))
          << "every line in sight: " << label->height() << " of " << label->heightForWidth(label->width());
      EXPECT_EQ(label->shown_text().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString(), wait);
    }
    EXPECT_EQ(in_sidebar, 1u);
    for (const std::string& text : shown_texts(app)) {
      EXPECT_EQ(text.find("$0.00"), std::string::npos) << text;
      EXPECT_EQ(text.find("\u20ac0.00"), std::string::npos) << text;
    }
    const std::vector<state::AccountSummary> accounts = s.portfolio.portfolio_snapshot.with_untracked(
        [](const state::PortfolioSnapshot& p) { return p.accounts; });
    ASSERT_FALSE(accounts.empty());
    for (const state::AccountSummary& a : accounts) {
      if (a.cash_text) {
        EXPECT_EQ(a.cash_text->rfind("$", 0), 0u) << *a.cash_text;
      }
    }
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// Yen as the base and no rate stored: the Overview, and Performance and Allocation opened
// from the sidebar with the pointer, read no yen zero and say why, in the Overview's words.
TEST(BaseCurrencyEndToEnd, WithNoRateIntoYenEveryPageSaysWhyAndReadsNoZero) {
  Harness harness(HarnessOptions{.seed = Seed::S, .user_toml = "[general]\nbase_currency = \"JPY\"\n"});
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto conn = repo.connection();
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE((*conn)->execute("DELETE FROM fx_rates", {}).ok());
  }));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const std::optional<std::string> wait = s.portfolio.portfolio_snapshot.with_untracked(
        [](const state::PortfolioSnapshot& p) { return p.texts.totals_wait; });
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->rfind("No USD\u2192JPY", 0), 0u) << *wait;
    QWidget* sidebar = app.window().findChild<QWidget*>(QStringLiteral("main-sidebar"));
    ASSERT_NE(sidebar, nullptr);
    const std::vector<std::pair<const char*, state::View>> pages = {{"Overview", state::View::Overview},
                                                                    {"Performance", state::View::Performance},
                                                                    {"Allocation", state::View::Allocation}};
    for (const auto& [page, view] : pages) {
      SCOPED_TRACE(page);
      // The sidebar's entry, pressed where it is shown.
      ui::toolkit::TextLabel* entry = nullptr;
      for (auto* label : sidebar->findChildren<ui::toolkit::TextLabel*>())
        if (label->isVisible() && label->text() == QString::fromUtf8(page)) entry = label;
      // The window opens on the Overview.
      if (s.nav.current_view.get_untracked() != view) {
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
      }
      ASSERT_TRUE(app.wait_until([&, view = view] { return s.nav.current_view.get_untracked() == view; }));
      // The Overview's total and Allocation's summary say it on the page itself (Performance
      // paints it in its chart); the sidebar's card says it everywhere.
      if (view != state::View::Performance) {
        EXPECT_TRUE(app.wait_until([&] {
          for (auto* label : app.window().findChildren<ui::toolkit::TextLabel*>())
            if (label->isVisible() && !sidebar->isAncestorOf(label) && label->text().toStdString() == *wait)
              return true;
          return false;
        })) << "the page says why it has no figures";
      }
      // "¥0" or a share of "0.0%" / "0.00%" standing alone.
      static const std::regex zero("\u00a50($|[^0-9,])|(^|[^0-9.,])0\\.0+ ?%");
      for (auto* label : app.window().findChildren<ui::toolkit::TextLabel*>()) {
        if (!label->isVisible() || in_activity(label)) continue;
        std::string where;
        for (const QWidget* w = label; w; w = w->parentWidget())
          if (!w->objectName().isEmpty()) where += " < " + w->objectName().toStdString();
        EXPECT_FALSE(std::regex_search(label->text().toStdString(), zero))
            << label->text().toStdString() << where;
      }
    }
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// The texts of the allocation page's value cells, by the table they stand in.
std::map<const QWidget*, std::vector<std::string>> allocation_tables(Running& app) {
  std::map<const QWidget*, std::vector<std::string>> out;
  for (auto* label : app.window().findChildren<ui::toolkit::TextLabel*>()) {
    if (label->objectName() != QStringLiteral("allocation-slice-value") || !label->isVisible()) continue;
    const QWidget* table = label;
    while (table && table->objectName() != QStringLiteral("allocation-bucket-table") &&
           table->objectName() != QStringLiteral("allocation-asset-class"))
      table = table->parentWidget();
    out[table].push_back(label->text().toStdString());
  }
  return out;
}

std::string summary_text(Running& app) {
  for (auto* label : app.window().findChildren<ui::toolkit::TextLabel*>())
    if (label->objectName() == QStringLiteral("allocation-summary-value") && label->isVisible())
      return label->text().toStdString();
  return {};
}

// The one table's row texts shown, in order of their texts; none while another or none shows.
std::optional<std::vector<std::string>> shown_rows(Running& app) {
  const auto tables = allocation_tables(app);
  if (tables.size() != 1) return std::nullopt;
  std::vector<std::string> rows = tables.begin()->second;
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The rows of a scheme as each reads on its own: the money formatter's text of its amount.
std::vector<std::string> own_amounts(const std::vector<app::allocation::AllocationSlice>& slices) {
  std::vector<std::string> out;
  for (const auto& slice : slices) out.push_back(core::Money{slice.value, core::Currency::EUR}.fmt());
  std::sort(out.begin(), out.end());
  return out;
}

// Every scheme's table, chosen as a person does, stands under the page's total, and each row
// reads its own amount rounded once, as that amount reads on every other page; rows shared
// out to add up to the total moved a cent onto rows whose amounts did not have it.
TEST(BaseCurrencyEndToEnd, EveryAllocationRowReadsItsOwnAmountUnderThePagesTotal) {
  Harness harness(HarnessOptions{.seed = Seed::M, .user_toml = "[general]\nbase_currency = \"EUR\"\n"});
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Allocation);
    namespace lc = app::allocation;
    const auto expected = [&](std::string_view tab) {
      const state::PortfolioSnapshot snap = app.state().portfolio.portfolio_snapshot.get_untracked();
      const auto& rows = snap.allocation;
      const core::Currency base = snap.base_currency;
      if (tab == "Sector") return own_amounts(lc::sector_slices(rows, snap.sector_profiles, {}, false, base));
      if (tab == "Region") return own_amounts(lc::region_slices(rows, {}, false, base));
      if (tab == "Account Type")
        return own_amounts(lc::grouped_slices(rows, {}, false, lc::kSchemeAccountType, base));
      if (tab == "Currency")
        return own_amounts(lc::grouped_slices(rows, {}, false, lc::kSchemeCurrency, base));
      return own_amounts(lc::asset_class_slices(rows, {}, false, {}, base));
    };
    const std::pair<const char*, const char*> schemes[] = {{"Sector", "Sector Allocation"},
                                                           {"Region", "Region Allocation"},
                                                           {"Account Type", "Account Type Allocation"},
                                                           {"Currency", "Currency Allocation"},
                                                           {"Asset Class", "Asset Allocation"}};
    for (const auto& [tab, title] : schemes) {
      SCOPED_TRACE(tab);
      ASSERT_TRUE(app.click_text(QString::fromUtf8(tab)));
      // The table fills in once its panel shows and its inputs are in (the sector profiles last).
      const auto agree = [&] {
        return app.find_text(QString::fromUtf8(title)) && summary_text(app).rfind("\u20ac", 0) == 0 &&
               shown_rows(app) == expected(tab);
      };
      app.wait_until(agree);
      EXPECT_EQ(summary_text(app), app.state().portfolio.total_value_text.get_untracked());
      EXPECT_TRUE(app.find_text(QString::fromUtf8(title)));
      EXPECT_EQ(shown_rows(app), expected(tab));
    }
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// The labels the Holdings page shows now.
std::vector<std::string> holdings_texts(Running& app) {
  std::vector<std::string> out;
  QWidget* page = app.window().findChild<QWidget*>(QStringLiteral("page-holdings"));
  if (!page) return out;
  for (auto* label : page->findChildren<ui::toolkit::TextLabel*>())
    if (label->isVisible() && !label->text().isEmpty()) out.push_back(label->text().toStdString());
  return out;
}

// The base currency switched from the palette with the Holdings shown: every row on screen
// reads its value in the new currency and none keeps a value of the old, as the rows the
// window holds do.
TEST(BaseCurrencyEndToEnd, TheHoldingsShownReadInTheNewBaseAndNothingOfTheOld) {
  Harness harness(HarnessOptions{.seed = Seed::M});
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return !s.portfolio.holding_rows.get_untracked().empty(); }));
    std::vector<std::string> old_values;
    for (const state::HoldingRow& r : s.portfolio.holding_rows.get_untracked())
      if (!r.market_value.empty()) old_values.push_back(r.market_value);
    ASSERT_TRUE(app.wait_until([&] { return any_with(holdings_texts(app), old_values.front()); }));

    QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      editor = app.window().findChild<QLineEdit*>(QStringLiteral("palette-editor"));
      return s.nav.palette_open.get_untracked() && editor && editor->hasFocus();
    }));
    QTest::keyClicks(editor, QStringLiteral("base currency eur"));
    app.wait_until([] { return false; }, std::chrono::milliseconds(300));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] {
      return s.portfolio.portfolio_snapshot.with_untracked(
          [](const state::PortfolioSnapshot& p) { return p.base_currency == core::Currency::EUR; });
    }));
    std::vector<std::string> new_values;
    for (const state::HoldingRow& r : s.portfolio.holding_rows.get_untracked())
      if (!r.market_value.empty()) new_values.push_back(r.market_value);
    ASSERT_FALSE(new_values.empty());
    EXPECT_EQ(new_values.front().rfind("\u20ac", 0), 0u) << new_values.front();
    // Once the window has taken them in, a row on screen reads its new value.
    EXPECT_TRUE(app.wait_until([&] { return any_with(holdings_texts(app), new_values.front()); }));
    app.wait_until([] { return false; }, std::chrono::milliseconds(300));
    const std::vector<std::string> shown = holdings_texts(app);
    size_t new_shown = 0;
    for (const std::string& text : shown) {
      EXPECT_EQ(std::find(old_values.begin(), old_values.end(), text), old_values.end())
          << "an old value still shows: " << text;
      if (std::find(new_values.begin(), new_values.end(), text) != new_values.end()) ++new_shown;
    }
    EXPECT_GE(new_shown, 5u) << "the rows on screen read their new values";
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
