// The palette as a new user meets it: the real `vek` on the generated S portfolio, driven
// only by keys into the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/window/main_window.h"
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

}  // namespace
}  // namespace vek::app::testing
