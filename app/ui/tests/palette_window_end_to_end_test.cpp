// The palette as a new user meets it: the real `vek` on the generated S portfolio, driven
// only by keys into the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/tests/held_workspace.h"
#include "app/ui/tests/palette_keys.h"
#include "app/ui/window/main_window.h"
#include "data/config/config_store.h"
#include "data/repo/securities.h"
#include "data/repo/workspaces.h"
#include "reactive/run_count.h"

namespace vek::app::testing {
namespace {

QLineEdit* pwe_editor(Running& app) {
  return app.window().findChild<QLineEdit*>(QStringLiteral("palette-editor"));
}

TEST(PaletteWindowEndToEnd, KeysOpenAPageATagAndClose) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_FALSE(s.subject.tags.get_untracked().empty()) << "the seed holds tags";
    auto open_palette = [&] {
      QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
      return app.wait_until([&] {
        QLineEdit* e = pwe_editor(app);
        return s.nav.palette_open.get_untracked() && e && e->hasFocus();
      });
    };

    ASSERT_TRUE(open_palette());
    QTest::keyClicks(pwe_editor(app), QStringLiteral("hold"));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_query.get_untracked() == "hold"; }));
    QTest::keyClick(pwe_editor(app), Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
    EXPECT_FALSE(s.nav.palette_open.get_untracked());

    // "#" lists the Tags commands first, then the tags: Down until a tag is highlighted.
    ASSERT_TRUE(open_palette());
    QTest::keyClicks(pwe_editor(app), QStringLiteral("#"));
    const palette::PaletteSession* session = ui::palette::find_palette(&app.window()).session();
    ASSERT_TRUE(session);
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(pwe_editor(app), Qt::Key_Down);
      if (session->pinned.get_untracked().value_or("").starts_with("action.open_tag.")) break;
    }
    ASSERT_TRUE(session->pinned.get_untracked().value_or("").starts_with("action.open_tag."));
    QTest::keyClick(pwe_editor(app), Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Tag; }));
    EXPECT_TRUE(s.subject.selected_tag.get_untracked());
    EXPECT_FALSE(s.nav.palette_open.get_untracked());

    ASSERT_TRUE(open_palette());
    QTest::keyClicks(pwe_editor(app), QStringLiteral("x"));
    QTest::keyClick(pwe_editor(app), Qt::Key_Escape);
    EXPECT_TRUE(app.wait_until([&] { return !s.nav.palette_open.get_untracked(); }));
    EXPECT_EQ(s.nav.palette_query.get_untracked(), "");
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tag);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// Over a security's page, "#" and the name of a tag the security carries, then Enter, opens
// that tag and leaves the security in it. Enter once ran the context's "Remove … from #…"
// listed first: the security left the tag without a word.
TEST(PaletteWindowEndToEnd, ATagsNameOverASecurityInItOpensTheTag) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const auto carries = [&](const core::SecurityId& id, const core::TagId& tag) {
      const state::SymbolTagMap map = s.subject.symbol_tags.get_untracked();
      if (!map) return false;
      const auto it = map->find(id);
      return it != map->end() && it->second &&
             std::find(it->second->begin(), it->second->end(), tag) != it->second->end();
    };
    // A held security and one of its tags.
    std::optional<std::pair<state::HoldingRow, core::TagId>> found;
    ASSERT_TRUE(app.wait_until([&] {
      const state::SymbolTagMap map = s.subject.symbol_tags.get_untracked();
      if (!map) return false;
      for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked())
        if (const auto it = map->find(core::SecurityId(row.security_id));
            !row.ticker.empty() && it != map->end() && it->second && !it->second->empty()) {
          found.emplace(row, it->second->front());
          return true;
        }
      return false;
    })) << "the seed tags a holding";
    const auto& [row, tag] = *found;
    const state::TagColorMap looks = s.subject.tag_colors.get_untracked();
    ASSERT_TRUE(looks && looks->contains(tag));
    const std::string name = looks->at(tag).name;

    QLineEdit* editor = palette_listing(app, row.ticker);
    ASSERT_TRUE(editor) << row.ticker;
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Security; }));
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.palette_open.get_untracked(); }));

    QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] {
      QLineEdit* e = pwe_editor(app);
      return s.nav.palette_open.get_untracked() && e && e->hasFocus();
    }));
    const std::string query = "#" + name;
    QTest::keyClicks(pwe_editor(app), QString::fromStdString(query));
    const palette::PaletteSession* session = ui::palette::find_palette(&app.window()).session();
    ASSERT_TRUE(session);
    ASSERT_TRUE(app.wait_until([&] {
      const auto results = session->results.get_untracked();
      return s.nav.palette_query.get_untracked() == query && results && results->selectable > 0;
    }));
    QTest::keyClick(pwe_editor(app), Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Tag; }));
    EXPECT_EQ(s.subject.selected_tag.get_untracked(), std::optional<core::TagId>(tag));
    // The tag worker answers a removal within the wait above; nothing was sent.
    EXPECT_TRUE(carries(core::SecurityId(row.security_id), tag)) << row.ticker << " left #" << name;
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// A file chooser that notes, each time it is asked, whether the palette was still open or
// shown then, and chooses nothing.
class WatchingChooser final : public platform::FileChooser {
 public:
  std::function<void(const std::string&)> on_ask;
  std::optional<std::filesystem::path> save_file(const std::string&) override { return ask("save"); }
  std::optional<std::filesystem::path> save_panel(const platform::FilePanel& p) override {
    return ask("save " + p.title);
  }
  std::optional<std::filesystem::path> open_panel(const platform::FilePanel& p) override {
    return ask("open " + p.title);
  }
  std::optional<std::filesystem::path> folder_panel(const platform::FilePanel& p) override {
    return ask("folder " + p.title);
  }

 private:
  std::optional<std::filesystem::path> ask(const std::string& what) {
    if (on_ask) on_ask(what);
    return std::nullopt;
  }
};

// A command run from the palette that opens a file dialog closes the palette first: the
// dialog gets the keys, and the palette is not found open behind it or after it. It once
// stayed open, over the page, for as long as the dialog was up.
TEST(PaletteWindowEndToEnd, ACommandThatOpensAFileDialogClosesThePaletteFirst) {
  auto chooser = std::make_shared<WatchingChooser>();
  HarnessOptions options;
  options.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(options);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    struct Case {
      state::View page;
      const char* typed;
    };
    const Case cases[] = {
        {state::View::Holdings, "Import statement"},
        {state::View::Chart, "Export Workspace"},
        {state::View::Chart, "Open Workspace"},
        {state::View::Transactions, "Export Transactions to CSV"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      app.open(c.page);
      ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == c.page; }));
      std::vector<std::string> asked;
      QWidget* backdrop = app.window().findChild<QWidget*>(QStringLiteral("palette-backdrop"));
      ASSERT_NE(backdrop, nullptr);
      chooser->on_ask = [&](const std::string& what) {
        asked.push_back(what);
        EXPECT_FALSE(s.nav.palette_open.get_untracked()) << what << ": the palette open behind the dialog";
        EXPECT_FALSE(backdrop->isVisible()) << what << ": the palette shown behind the dialog";
        QLineEdit* e = pwe_editor(app);
        EXPECT_FALSE(e && e->hasFocus()) << what << ": the palette's field holds the keys";
      };
      QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
      ASSERT_TRUE(app.wait_until([&] {
        QLineEdit* e = pwe_editor(app);
        return s.nav.palette_open.get_untracked() && e && e->hasFocus();
      }));
      QTest::keyClicks(pwe_editor(app), QString::fromUtf8(c.typed));
      ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_query.get_untracked() == c.typed; }));
      QTest::keyClick(pwe_editor(app), Qt::Key_Return);
      EXPECT_TRUE(app.wait_until([&] { return !asked.empty(); })) << "a file dialog was asked for";
      EXPECT_TRUE(app.wait_until([&] { return !backdrop->isVisible(); }));
      EXPECT_FALSE(s.nav.palette_open.get_untracked()) << "and is not found open after it";
      chooser->on_ask = nullptr;
    }
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// Escape only takes the layer away, in the turn of the key under the default motion: no
// closing motion is left to tick, and the page under it re-runs nothing.
TEST(PaletteWindowEndToEnd, ClosingRunsNoPageWork) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    auto* area = app.window().findChild<ui::toolkit::View*>(QStringLiteral("page-area"));
    ASSERT_TRUE(area);
    // The effects of every page's host, each counted on its own scope.
    struct PageRuns {
      explicit PageRuns(ui::toolkit::View& area) {
        for (auto* host : area.findChildren<ui::toolkit::View*>(QString(), Qt::FindDirectChildrenOnly))
          counts.push_back(std::make_unique<reactive::EffectRunCount>(host->scope()));
      }
      uint64_t runs() const {
        uint64_t n = 0;
        for (const auto& c : counts) n += c->runs();
        return n;
      }
      std::vector<std::unique_ptr<reactive::EffectRunCount>> counts;
    };
    const ui::palette::PaletteWindow palette = ui::palette::find_palette(&app.window());
    for (const state::View page : {state::View::Holdings, state::View::Overview}) {
      app.open(page);
      QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
      ASSERT_TRUE(app.wait_until([&] {
        QLineEdit* e = pwe_editor(app);
        return palette.settled().get_untracked() && e && e->hasFocus();
      }));
      QTest::keyClicks(pwe_editor(app), QStringLiteral("hold"));
      ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_query.get_untracked() == "hold"; }));
      const PageRuns page_runs(*area);
      QTest::keyClick(pwe_editor(app), Qt::Key_Escape);
      EXPECT_FALSE(s.nav.palette_open.get_untracked());
      EXPECT_EQ(palette.progress().get_untracked(), 0.0) << state::view_label(page);
      EXPECT_FALSE(palette.backdrop->isVisible());
      EXPECT_EQ(page_runs.runs(), 0u) << state::view_label(page);
      EXPECT_EQ(s.nav.current_view.get_untracked(), page);
    }
    ASSERT_EQ(PageRuns(*area).counts.size(), state::kViewCount);
    // The count sees the pages' work: a switch runs some.
    const PageRuns switching(*area);
    app.open(state::View::Holdings);
    EXPECT_GT(switching.runs(), 0u);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// The Holdings filter field, where it shows.
QLineEdit* pwe_holdings_filter(Running& app) {
  for (QLineEdit* e : app.window().findChildren<QLineEdit*>())
    if (e->isVisible() && e->placeholderText() == QStringLiteral("Search ticker or name")) return e;
  return nullptr;
}

// The shortcut editor's "Focus Filter" is a palette command on Holdings too, and it does
// what "/" does: the filter field takes the keys, so the next letters filter the list. The
// palette once had no such command.
TEST(PaletteWindowEndToEnd, FocusFilterFromThePaletteFocusesTheFieldTheKeyFocuses) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return pwe_holdings_filter(app) != nullptr; }));
    QLineEdit* field = pwe_holdings_filter(app);

    QTest::keyClick(&app.window(), Qt::Key_Slash);
    ASSERT_TRUE(app.wait_until([&] { return field->hasFocus(); })) << "the key focuses the field";
    field->clearFocus();
    app.window().setFocus();
    ASSERT_TRUE(app.wait_until([&] { return !field->hasFocus(); }));

    QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] {
      QLineEdit* e = pwe_editor(app);
      return s.nav.palette_open.get_untracked() && e && e->hasFocus();
    }));
    QTest::keyClicks(pwe_editor(app), QStringLiteral("focus filter"));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_query.get_untracked() == "focus filter"; }));
    QTest::keyClick(pwe_editor(app), Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return !s.nav.palette_open.get_untracked() && field->hasFocus(); }))
        << "the palette's command focuses the field";
    // Still there once the palette's closing has settled.
    QTest::qWait(400);
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
    EXPECT_EQ(s.holdings.search_text.get_untracked(), "zz");
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// "Chart: Indicators…", "Configure Pane Indicator…" and the pane's second indicator, all by
// keys: the Indicators tab opens that indicator's settings, as its gear does, rather than
// answering "Not available yet.".
TEST(PaletteWindowEndToEnd, ConfigurePaneIndicatorOpensThatIndicatorsSettings) {
  Harness harness(Seed::S);
  const core::WorkspaceId id("ws-configure-check");
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    const std::string ticker = first_held_ticker(repo);
    ASSERT_FALSE(ticker.empty());
    core::ChartWorkspace ws = one_pane_workspace(id, "Configure check", ticker);
    const auto average = [](core::IndicatorKind kind, const char* window) {
      core::IndicatorInstance made;
      made.kind = kind;
      made.params = {{"window", window}};
      return made;
    };
    ws.panes.front().indicators = {average(core::IndicatorKind::Sma, "20"),
                                   average(core::IndicatorKind::Ema, "50")};
    ASSERT_TRUE(data::repo::save_workspace(repo, ws).ok());
  }));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_EQ(s.chart.current_workspace.get_untracked(), std::optional<core::WorkspaceId>(id));
    app.open(state::View::Chart);
    const palette::PaletteSession* session = ui::palette::find_palette(&app.window()).session();
    ASSERT_TRUE(session);
    // Types into the palette and waits for the rows of that text to come before Enter.
    const auto enter = [&](const QString& text, const std::string& first_row) {
      QTest::keyClicks(pwe_editor(app), text);
      ASSERT_TRUE(app.wait_until([&] {
        const auto results = session->results.get_untracked();
        if (!results) return false;
        for (const palette::PaletteRow& r : results->rows) {
          if (const auto* c = std::get_if<palette::row::Choice>(&r)) return c->label == first_row;
          if (const auto* i = std::get_if<palette::row::Item>(&r)) return i->scored.entry.title == first_row;
          if (palette::ordinal_of(r)) return false;
        }
        return false;
      })) << text.toStdString();
      QTest::keyClick(pwe_editor(app), Qt::Key_Return);
    };
    QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] {
      QLineEdit* e = pwe_editor(app);
      return s.nav.palette_open.get_untracked() && e && e->hasFocus();
    }));
    enter(QStringLiteral("chart: indicators"), "Chart: Indicators\u2026");
    enter(QStringLiteral("configure"), "Configure Pane Indicator\u2026");
    enter(QStringLiteral("ema"), "EMA (50)");
    EXPECT_TRUE(app.wait_until([&] { return !s.nav.palette_open.get_untracked(); }));

    const auto field = [&]() -> ui::components::TextInput* {
      for (auto* f :
           app.window().findChildren<ui::components::TextInput*>(QStringLiteral("indicator-field-window")))
        if (f->isVisible()) return f;
      return nullptr;
    };
    ASSERT_TRUE(app.wait_until([&] { return field() != nullptr; })) << "no indicator's settings opened";
    EXPECT_EQ(field()->editor()->text(), QStringLiteral("50")) << "the EMA's, not the SMA's";
    // Its Window field has the caret: digits typed now go into it.
    ASSERT_TRUE(app.wait_until([&] { return field() && field()->editor()->hasFocus(); }));
    QTest::keyClick(app.window().windowHandle(), Qt::Key_End);
    QTest::keyClick(app.window().windowHandle(), Qt::Key_5);
    EXPECT_EQ(field()->editor()->text(), QStringLiteral("505"));
    EXPECT_EQ(s.chart.inspector_tab.get_untracked(), state::InspectorTab::Indicators);
    EXPECT_EQ(s.chart.indicator_edit_request.get_untracked(), std::nullopt);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// Whether a legend row on screen names `ticker`.
bool pwe_legend_shows(Running& app, const std::string& ticker) {
  const QString text = QString::fromStdString(ticker);
  for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("legend-row"))) {
    if (!row->isVisible()) continue;
    for (const ui::toolkit::TextLabel* label : row->findChildren<ui::toolkit::TextLabel*>())
      if (label->isVisible() && label->text() == text) return true;
  }
  return false;
}

// On the chart page by keys: "Add Security to Chart…" puts the picked security on the
// focused pane's legend, once, and "Open Security in New Chart Tab…" opens a tab with it.
TEST(PaletteWindowEndToEnd, AddToChartAndOpenInNewTabPutTheSecurityOnTheLegend) {
  Harness harness(Seed::S);
  const core::WorkspaceId id("ws-add-check");
  std::vector<std::string> held;
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    const auto securities = data::repo::list_securities(repo);
    ASSERT_TRUE(securities.ok());
    for (const core::Security& sec : *securities)
      if (sec.ticker && sec.kind == core::SecurityKind::Held) held.push_back(*sec.ticker);
    ASSERT_GE(held.size(), 3u);
    ASSERT_TRUE(data::repo::save_workspace(repo, one_pane_workspace(id, "Add check", held[0])).ok());
  }));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_EQ(s.chart.current_workspace.get_untracked(), std::optional<core::WorkspaceId>(id));
    app.open(state::View::Chart);
    ASSERT_TRUE(app.wait_until([&] { return pwe_legend_shows(app, held[0]); }));
    const palette::PaletteSession* session = ui::palette::find_palette(&app.window()).session();
    ASSERT_TRUE(session);
    // Types and waits for a row that `first` accepts to lead before Return.
    const auto enter = [&](const QString& text,
                           const std::function<bool(const palette::PaletteRow&)>& first) {
      QTest::keyClicks(pwe_editor(app), text);
      ASSERT_TRUE(app.wait_until([&] {
        const auto results = session->results.get_untracked();
        if (!results) return false;
        for (const palette::PaletteRow& r : results->rows)
          if (palette::ordinal_of(r)) return first(r);
        return false;
      })) << text.toStdString();
      QTest::keyClick(pwe_editor(app), Qt::Key_Return);
    };
    const auto entry = [](std::string title) {
      return [title](const palette::PaletteRow& r) {
        const auto* i = std::get_if<palette::row::Item>(&r);
        return i && i->scored.entry.title == title;
      };
    };
    const auto security = [](std::string ticker) {
      return [ticker](const palette::PaletteRow& r) {
        const auto* c = std::get_if<palette::row::Choice>(&r);
        return c && c->label.starts_with(ticker + " ");
      };
    };
    const auto pick = [&](const char* typed, const char* command, const std::string& ticker) {
      QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
      ASSERT_TRUE(app.wait_until([&] {
        QLineEdit* e = pwe_editor(app);
        return s.nav.palette_open.get_untracked() && e && e->hasFocus();
      }));
      enter(QString::fromUtf8(typed), entry(command));
      enter(QString::fromStdString(ticker), security(ticker));
      EXPECT_TRUE(app.wait_until([&] { return !s.nav.palette_open.get_untracked(); }));
    };
    const auto first_pane = [&](const core::WorkspaceId& ws) {
      return s.chart.workspaces.get_untracked().at(ws).panes.at(0).symbols;
    };

    pick("add security to chart", "Add Security to Chart\u2026", held[1]);
    EXPECT_TRUE(app.wait_until([&] { return pwe_legend_shows(app, held[1]); }))
        << "the legend has no " << held[1];
    EXPECT_TRUE(pwe_legend_shows(app, held[0]));
    EXPECT_EQ(first_pane(id).size(), 2u);
    pick("add security to chart", "Add Security to Chart\u2026", held[1]);
    EXPECT_EQ(first_pane(id).size(), 2u) << "added once";

    pick("open security in new chart tab", "Open Security in New Chart Tab\u2026", held[2]);
    ASSERT_TRUE(app.wait_until([&] { return s.chart.current_workspace.get_untracked() != id; }));
    const core::WorkspaceId tab = *s.chart.current_workspace.get_untracked();
    EXPECT_EQ(first_pane(tab), (std::vector<core::PaneSubject>{{core::PaneSubject::Kind::Ticker, held[2]}}));
    EXPECT_TRUE(
        app.wait_until([&] { return pwe_legend_shows(app, held[2]) && !pwe_legend_shows(app, held[0]); }));
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Chart);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// "php" and Enter on the Holdings page sets the base currency, and its toast says so with an
// Undo; Tab reaches the toast and Return puts the currency back, in the window and in
// user.toml. The page's list took Return from every focused control there.
TEST(PaletteWindowEndToEnd, TheBaseCurrencySetByKeysIsUndoneByKeysOnTheHoldingsPage) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::USD);
    app.open(state::View::Holdings);
    const auto saved_base = [] {
      std::ifstream in(data::config::config_folder() / "user.toml");
      std::stringstream text;
      text << in.rdbuf();
      return text.str().find("base_currency = \"PHP\"") != std::string::npos ? "PHP" : "not PHP";
    };

    QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] {
      QLineEdit* e = pwe_editor(app);
      return s.nav.palette_open.get_untracked() && e && e->hasFocus();
    }));
    QTest::keyClicks(pwe_editor(app), QStringLiteral("php"));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_query.get_untracked() == "php"; }));
    QTest::keyClick(pwe_editor(app), Qt::Key_Return);
    ASSERT_TRUE(
        app.wait_until([&] { return s.portfolio.base_currency.get_untracked() == core::Currency::PHP; }));
    // Written by the window's config writer, off the window's thread.
    EXPECT_TRUE(app.wait_until([&] { return saved_base() == std::string("PHP"); }));

    // The card itself, not its ×: Return there runs the Undo.
    const auto focused_toast = [] {
      const QWidget* w = QApplication::focusWidget();
      return w && w->objectName() == QStringLiteral("toast-card");
    };
    // Shown in full, it is a control as the × is.
    ASSERT_TRUE(app.wait_until([&] {
      for (QWidget* card : app.window().findChildren<QWidget*>(QStringLiteral("toast-card")))
        if (card->isVisible() && card->cursor().shape() == Qt::PointingHandCursor) return true;
      return false;
    }));
    // Read right after the command bar's buttons, as it sits under them, not after every row
    // of the sidebar.
    QWidget* before_toast = nullptr;
    for (int i = 0; i < 40 && !focused_toast(); ++i) {
      QWidget* at = QApplication::focusWidget();
      before_toast = at;
      QTest::keyClick(at ? at : &app.window(), Qt::Key_Tab);
    }
    ASSERT_TRUE(focused_toast()) << "Tab never reached the toast";
    // After the command bar, or after a notice shown in the lane before it.
    QWidget* bar = app.window().findChild<QWidget*>(QStringLiteral("command-bar"));
    QWidget* lane = app.window().findChild<QWidget*>(QStringLiteral("notice-strip"));
    ASSERT_TRUE(bar && lane);
    const auto in_bar_or_lane = [&](const QWidget* w) {
      return w && (bar->isAncestorOf(w) || lane->isAncestorOf(w));
    };
    EXPECT_TRUE(in_bar_or_lane(before_toast))
        << "the toast came after " << (before_toast ? before_toast->objectName().toStdString() : "nothing");
    QWidget* toast = QApplication::focusWidget();
    QTest::keyClick(toast, Qt::Key_Backtab);
    EXPECT_TRUE(in_bar_or_lane(QApplication::focusWidget())) << "Shift+Tab goes back the same way";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), toast);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(
        app.wait_until([&] { return s.portfolio.base_currency.get_untracked() == core::Currency::USD; }));
    EXPECT_TRUE(app.wait_until([&] { return saved_base() == std::string("not PHP"); }));
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings) << "no row opened";
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

}  // namespace
}  // namespace vek::app::testing
