// The security page's header block as a new user meets it: the real `vek` on the generated
// M portfolio, a holding opened as the palette opens it, the held-position strip, the
// hide-amounts shortcut, a statistic chosen and the strip minimised across a restart, and
// the breadcrumb back to where the user came from.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"
#include "reactive/reactive.h"

namespace vek::app::testing {
namespace {

namespace k = palette::command;
using ui::toolkit::TextLabel;

// The shown value labels of the strip, by their cell's label.
std::map<std::string, std::string> strip_texts(QWidget& window) {
  std::map<std::string, std::string> out;
  for (QWidget* cell : window.findChildren<QWidget*>(QStringLiteral("position-stat"))) {
    if (!cell->isVisible()) continue;
    const auto labels = cell->findChildren<TextLabel*>();
    if (labels.size() < 2) continue;
    out[labels[0]->text().toStdString()] = labels[1]->text().toStdString();
  }
  return out;
}

// The security with the largest value over all its rows among those held in two or more
// accounts.
std::optional<std::string> largest_multi_account_holding(const state::AppState& s) {
  std::map<std::string, std::pair<core::Decimal, int>> by_id;
  s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snap) {
    for (const state::PositionRow& r : snap.positions) {
      auto& [value, count] = by_id[r.security_id];
      value += r.value;
      ++count;
    }
  });
  std::optional<std::string> best;
  core::Decimal best_value;
  for (const auto& [id, vc] : by_id)
    if (vc.second >= 2 && (!best || vc.first > best_value)) {
      best = id;
      best_value = vc.first;
    }
  return best;
}

// Opens the security as the palette's "open security" command does.
void open_security(Running& app, const std::string& id) {
  const state::AppState& s = app.state();
  const palette::PaletteState pal = palette::make_palette_state();
  const palette::DispatchContext ctx{s, pal, std::nullopt, data::SystemClock::shared(), nullptr};
  std::string symbol = id, name;
  for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked())
    if (row.security_id == id) {
      if (!row.ticker.empty()) symbol = row.ticker;
      name = row.name.value_or(symbol);
    }
  palette::dispatch(ctx, k::OpenSecurity{symbol, name, id});
}

// The shown statistic tiles' ids, left to right and line by line.
std::vector<std::string> tile_ids(QWidget& window) {
  std::vector<QWidget*> tiles;
  for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("header-stat-tile")))
    if (w->isVisible()) tiles.push_back(w);
  std::sort(tiles.begin(), tiles.end(), [](QWidget* a, QWidget* b) {
    return std::pair(a->mapToGlobal(QPoint()).y(), a->mapToGlobal(QPoint()).x()) <
           std::pair(b->mapToGlobal(QPoint()).y(), b->mapToGlobal(QPoint()).x());
  });
  std::vector<std::string> out;
  for (QWidget* w : tiles) out.push_back(w->property("stat_id").toString().toStdString());
  return out;
}

std::string stored(Running& app, std::string_view key) {
  auto value = data::repo::get_setting(app.repository(), key);
  return value && *value ? **value : std::string();
}

TEST(SecurityHeaderEndToEnd, StripAmountsBreadcrumbAndTheChosenStatisticsAcrossARestart) {
  Harness harness(Seed::M);
  std::string id;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const std::optional<std::string> held = largest_multi_account_holding(s);
    ASSERT_TRUE(held) << "M holds no security in two accounts";
    id = *held;
    open_security(app, id);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Security; }));

    std::map<std::string, std::string> texts;
    ASSERT_TRUE(app.wait_until([&] {
      texts = strip_texts(app.window());
      return texts.count("Accounts") > 0;
    })) << "no strip with an Accounts cell for "
        << id;
    size_t accounts = 0;
    s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snap) {
      for (const state::PositionRow& r : snap.positions) accounts += r.security_id == id ? 1 : 0;
    });
    // Every account that holds it, each with its value.
    EXPECT_EQ(texts["Accounts"].rfind(std::to_string(accounts) + " \u00b7 ", 0), 0u) << texts["Accounts"];
    EXPECT_GE(accounts, 2u);
    EXPECT_NE(texts["Value"].find('$'), std::string::npos) << texts["Value"];
    const std::string weight = texts["Weight"];
    EXPECT_NE(app.find_text(QStringLiteral("HELD")), nullptr);

    // The hide-amounts shortcut masks the money texts, never the weight.
    app.window().activateWindow();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &app.window();
    QTest::keyClick(target, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(app.wait_until([&] { return s.prefs.hide_amounts.get_untracked(); }));
    ASSERT_TRUE(app.wait_until([&] {
      texts = strip_texts(app.window());
      return texts["Value"] == "\u2022\u2022\u2022\u2022\u2022";
    })) << texts["Value"];
    EXPECT_EQ(texts["Held"], "\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(texts["Weight"], weight);
    EXPECT_EQ(texts["Accounts"].find('$'), std::string::npos) << texts["Accounts"];
    QTest::keyClick(target, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(app.wait_until([&] { return !s.prefs.hide_amounts.get_untracked(); }));

    // A right press beside the tiles opens the chooser; "Beta" joins the strip at its end.
    ASSERT_TRUE(app.wait_until([&] { return tile_ids(app.window()).size() == 4; }));
    auto* bar = app.window().findChild<QWidget*>(QStringLiteral("header-stats-bar"));
    ASSERT_NE(bar, nullptr);
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(bar->width() - 40, bar->height() / 2));
    ASSERT_TRUE(app.wait_until([&] { return s.overlays.context_menu_position.get_untracked().has_value(); }));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Beta")) != nullptr; }));
    EXPECT_TRUE(app.click_text(QStringLiteral("Beta")));
    // A tile added to the shown strip takes its place on the strip's next layout pass.
    ASSERT_TRUE(app.wait_until([&] { return tile_ids(app.window()).size() == 5; }));
    EXPECT_TRUE(app.wait_until([&] { return tile_ids(app.window()).back() == "beta"; }))
        << tile_ids(app.window()).back();
    s.overlays.context_menu_position.set(std::nullopt);
    auto* minimise = app.window().findChild<QWidget*>(QStringLiteral("minimize-stats"));
    ASSERT_NE(minimise, nullptr);
    QTest::mouseClick(minimise, Qt::LeftButton, {}, minimise->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return s.layout.header_stats_minimized.get_untracked(); }));
    EXPECT_TRUE(app.wait_until([&] {
      return stored(app, "security.header_stats").find("\"beta\"") != std::string::npos &&
             stored(app, "security.module_state").find("\"header_stats_minimized\":true") !=
                 std::string::npos;
    })) << stored(app, "security.header_stats")
        << " / " << stored(app, "security.module_state");

    // The palette opened the page from the overview: the first crumb leads back there.
    auto* origin = app.window().findChild<TextLabel*>(QStringLiteral("crumb-origin"));
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->text(), QStringLiteral("Overview"));
    QTest::mouseClick(origin, Qt::LeftButton, {}, origin->rect().center());
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Overview; }));
    EXPECT_FALSE(s.subject.open_security.get_untracked());
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_TRUE(s.layout.header_stats_minimized.get_untracked());
    open_security(app, id);
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* pill = app.window().findChild<QWidget*>(QStringLiteral("stats-pill"));
      return pill && pill->isVisible();
    }));
    EXPECT_TRUE(tile_ids(app.window()).empty());
    auto* pill = app.window().findChild<QWidget*>(QStringLiteral("stats-pill"));
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return tile_ids(app.window()).size() == 5; }));
    EXPECT_EQ(tile_ids(app.window()),
              (std::vector<std::string>{"mkt_cap", "pe", "eps", "div_yield", "beta"}));
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
}

// The shown labels under the named box (all of them when `box` is empty), in order.
std::vector<std::string> shown_texts(QWidget& window, const char* box) {
  std::vector<std::string> out;
  for (QWidget* b : window.findChildren<QWidget*>(QString::fromLatin1(box)))
    if (b->isVisible())
      for (TextLabel* l : b->findChildren<TextLabel*>())
        if (l->isVisible()) out.push_back(l->text().toStdString());
  return out;
}

bool has_text_with(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Another program renames a security while its page is open; with no company name fetched for
// it, the page's title, its breadcrumb and the palette follow the reloaded record.
TEST(SecurityHeaderEndToEnd, ARenameByAnotherProgramReachesTheTitle) {
  Harness harness(Seed::M);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const std::optional<std::string> held = largest_multi_account_holding(s);
    ASSERT_TRUE(held);
    const std::string id = *held;
    sqlite3* script = nullptr;
    ASSERT_EQ(sqlite3_open(harness.database().c_str(), &script), SQLITE_OK);
    sqlite3_busy_timeout(script, 30'000);
    auto run_sql = [&](const std::string& sql) {
      EXPECT_EQ(sqlite3_exec(script, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
          << sql << ": " << sqlite3_errmsg(script);
    };
    // The seed's ids are tickers: no quoting is needed.
    run_sql("DELETE FROM security_overview WHERE symbol = '" + id + "'");
    open_security(app, id);
    auto title = [&]() -> std::string {
      auto* label = app.window().findChild<TextLabel*>(QStringLiteral("header-title"));
      return label && label->isVisible() ? label->text().toStdString() : std::string();
    };
    ASSERT_TRUE(app.wait_until([&] { return !title().empty(); }));
    const std::string before = title();
    run_sql("UPDATE securities SET name = 'Renamed Elsewhere' WHERE id = '" + id + "'");
    sqlite3_close(script);
    EXPECT_TRUE(app.wait_until([&] { return title() == "Renamed Elsewhere"; }))
        << "still " << title() << " (was " << before << ")";
    auto current_crumb = [&]() -> std::string {
      auto* label = app.window().findChild<TextLabel*>(QStringLiteral("crumb-current"));
      return label && label->isVisible() ? label->text().toStdString() : std::string();
    };
    EXPECT_TRUE(app.wait_until([&] { return current_crumb().starts_with("Renamed Elsewhere ("); }))
        << "the breadcrumb still reads " << current_crumb();

    // The palette, as Ctrl+K opens it: the page's subject, and the security found by its symbol.
    QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] { return !shown_texts(app.window(), "palette-header").empty(); }));
    EXPECT_TRUE(has_text_with(shown_texts(app.window(), "palette-header"), "Renamed Elsewhere"))
        << "the subject is named as it was opened";
    auto* editor = app.window().findChild<QLineEdit*>(QStringLiteral("palette-editor"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QString::fromStdString(id));
    EXPECT_TRUE(app.wait_until([&] {
      const std::vector<std::string> rows = shown_texts(app.window(), "palette-list");
      return has_text_with(rows, "Renamed Elsewhere") && !has_text_with(rows, before);
    })) << "a found row names the security as it was indexed";
    QTest::keyClick(editor, Qt::Key_Escape);
  });
  EXPECT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::testing
