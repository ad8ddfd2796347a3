// The first launch as a new user meets it: the real window on an empty data folder, the
// setup screen until start-up is ready, the onboarding over the window, its setup steps
// and the nine tour steps; then a second start.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QString>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/logic/pages/onboarding/overlay.h"
#include "app/logic/pages/onboarding/tour.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/window_walk.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

using app::onboarding::OnboardingPage;

std::optional<std::string> stored(const Harness& h, std::string_view key) {
  std::optional<std::string> value;
  h.with_repository([&](data::SqliteRepository& repo) {
    if (auto r = data::repo::get_setting(repo, key); r) value = *r;
  });
  return value;
}

// The next start opens the onboarding again, at the stored step ("connect", "tour").
void reopen_onboarding_at(Harness& harness, const char* step) {
  ASSERT_TRUE(harness.with_repository([step](data::SqliteRepository& repo) {
    EXPECT_TRUE(data::repo::delete_setting(repo, "onboarding_completed"));
    EXPECT_TRUE(data::repo::set_setting(repo, "onboarding_step", step));
  }));
}

// Until the card shows `step`.
bool on_card_step(Running& app, OnboardingPage step) {
  const state::AppState& s = app.state();
  return app.wait_until([&] {
    return s.status.onboarding_page.get_untracked() == step && app.find_text("Skip tour") != nullptr;
  });
}

// Clicks the text once it is on screen where a click lands on it: a card that was just
// rebuilt takes its place on the next turn.
bool click_shown(Running& app, const char* text) {
  const QString wanted = QString::fromUtf8(text);
  if (!app.wait_until([&] {
        QWidget* w = app.find_text(wanted);
        if (!w || !w->visibleRegion().contains(w->rect().center())) return false;
        // Topmost there: the text, or the control it labels.
        QWidget* top = app.window().childAt(w->mapTo(&app.window(), w->rect().center()));
        return top && (top == w || top->isAncestorOf(w));
      }))
    return false;
  return app.click_text(wanted);
}

TEST(OnboardingEndToEnd, TheSetupScreenFadesIntoTheWelcomeAndSkippingIsRemembered) {
  Harness harness(Seed::Empty);
  const Ended first = harness.run([&](Running& app) {
    const state::AppState& s = app.state();
    EXPECT_TRUE(s.status.first_start.get_untracked());
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Setting up Vek") != nullptr; }));
    EXPECT_NE(app.find_text("Private local database"), nullptr);
    EXPECT_NE(app.find_text("Views and charts"), nullptr);
    EXPECT_FALSE(s.status.onboarding_open.get_untracked()) << "held back behind the screen";
    ASSERT_TRUE(app.wait_for_startup());
    ASSERT_TRUE(app.wait_until([&] { return !s.status.first_start.get_untracked(); }));
    EXPECT_EQ(app.find_text("Setting up Vek"), nullptr);
    EXPECT_TRUE(s.status.onboarding_open.get_untracked());
    EXPECT_EQ(s.status.onboarding_page.get_untracked(), OnboardingPage::Welcome);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Get started") != nullptr; }));
    ASSERT_TRUE(click_shown(app, "Skip tour"));
    EXPECT_FALSE(s.status.onboarding_open.get_untracked());
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Overview);
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;
  EXPECT_EQ(stored(harness, "onboarding_completed"), "true");

  const Ended second = harness.run([&](Running& app) {
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_for_startup());
    EXPECT_FALSE(s.status.first_start.get_untracked());
    EXPECT_FALSE(s.status.onboarding_open.get_untracked());
    EXPECT_FALSE(s.status.onboarding_deferred.get_untracked());
    EXPECT_EQ(app.find_text("Setting up Vek"), nullptr);
    EXPECT_EQ(app.find_text("Get started"), nullptr);
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
}

TEST(OnboardingEndToEnd, ThroughTheDemoVimModeAndEveryTourStep) {
  Harness harness(Seed::Empty);
  const Ended run = harness.run([&](Running& app) {
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_for_startup());
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Get started") != nullptr; }));
    ASSERT_TRUE(click_shown(app, "Get started"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Bring in your portfolio") != nullptr; }));
    ASSERT_TRUE(click_shown(app, "Explore a demo portfolio"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("LOADED") != nullptr; }));
    EXPECT_TRUE(s.portfolio.demo.get_untracked());
    ASSERT_TRUE(click_shown(app, "Continue"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Make it yours") != nullptr; }));
    // Below the theme tiles: scrolled to, as a person would.
    if (QWidget* vim = app.find_text("Vim mode")) {
      for (QWidget* p = vim->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(vim);
    }
    ASSERT_TRUE(click_shown(app, "Vim mode"));
    ASSERT_TRUE(click_shown(app, "Start the tour"));

    const state::View pages[] = {state::View::Overview, state::View::Overview, state::View::Overview,
                                 state::View::Overview, state::View::Holdings, state::View::Performance,
                                 state::View::Security, state::View::Chart,    state::View::Tags};
    for (size_t i = 0; i < app::onboarding::kTourOrder.size(); ++i) {
      const OnboardingPage step = app::onboarding::kTourOrder[i];
      EXPECT_EQ(s.status.onboarding_page.get_untracked(), step) << i;
      EXPECT_EQ(s.nav.current_view.get_untracked(), pages[i]) << i;
      // The card shows once the step has its anchor, or after the polls give up.
      ASSERT_TRUE(app.wait_until([&] { return app.find_text("Next") != nullptr; })) << i;
      if (step == OnboardingPage::Overview || step == OnboardingPage::Privacy) {
        const auto* anchor = app::onboarding::tour_anchor(static_cast<uint8_t>(step));
        ASSERT_NE(anchor, nullptr) << i;
        EXPECT_TRUE(anchor->measure && anchor->measure()) << "the overview's anchor is laid out " << i;
      }
      if (step == OnboardingPage::Performance) {
        SCOPED_TRACE("the Performance step describes the page under it");
        auto* body = app.window().findChild<ui::toolkit::TextLabel*>(QStringLiteral("onboarding-tour-body"));
        ASSERT_NE(body, nullptr);
        const bool history = s.portfolio.portfolio_snapshot.with_untracked(state::has_history);
        if (!history) {
          EXPECT_TRUE(app.wait_until([&] { return app.find_text("No price history yet") != nullptr; }));
        }
        const std::string text = body->text().toStdString();
        EXPECT_EQ(text.find("No price history yet") != std::string::npos, !history) << text;
        EXPECT_EQ(text.find("KPI strip") != std::string::npos, history) << text;
      }
      ASSERT_TRUE(click_shown(app, "Next")) << i;
    }
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("You're all set") != nullptr; }));
    ASSERT_TRUE(click_shown(app, "Finish"));
    EXPECT_FALSE(s.status.onboarding_open.get_untracked());
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
  EXPECT_EQ(stored(harness, "onboarding_completed"), "true");
  std::ifstream user(harness.sandbox().config_dir() / "user.toml");
  std::stringstream text;
  text << user.rdbuf();
  EXPECT_NE(text.str().find("vim"), std::string::npos) << text.str();
}

// The tour by keys alone, on a tour resumed over someone's data: Return and → go on, ← back,
// Escape ends it.
TEST(OnboardingEndToEnd, TheTourByItsKeys) {
  Harness harness(Seed::S);
  reopen_onboarding_at(harness, "tour");
  const Ended run = harness.run([&](Running& app) {
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_for_startup());
    WindowWalk walk(app, 0);
    const auto on_step = [&](OnboardingPage step) { return on_card_step(app, step); };
    ASSERT_TRUE(on_step(OnboardingPage::Navigation));
    const std::pair<const char*, OnboardingPage> walked[] = {
        {"Right", OnboardingPage::Overview},
        {"Enter", OnboardingPage::Privacy},
        {"Left", OnboardingPage::Overview},
        {"Enter", OnboardingPage::Privacy},
    };
    for (const auto& [key, step] : walked) {
      walk.keys(key);
      EXPECT_TRUE(on_step(step)) << key << " " << walk.replay_note();
    }
    // Every later step goes on by its key as well; the Holdings page takes the focus from the
    // control that held it, and the key then goes to the window itself.
    const size_t last = app::onboarding::kTourOrder.size() - 1;
    for (size_t i = app::onboarding::tour_position(OnboardingPage::Privacy) + 1; i <= last; ++i) {
      walk.keys("Right");
      ASSERT_TRUE(on_step(app::onboarding::kTourOrder[i]))
          << "Right to step " << i << " " << walk.replay_note();
    }
    walk.keys("Left");
    EXPECT_TRUE(on_step(app::onboarding::kTourOrder[last - 1])) << walk.replay_note();
    walk.keys("Enter");
    EXPECT_TRUE(on_step(app::onboarding::kTourOrder[last])) << walk.replay_note();
    walk.keys("Escape");
    ASSERT_TRUE(app.wait_until([&] { return !s.status.onboarding_open.get_untracked(); }));
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Overview);
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
  EXPECT_EQ(stored(harness, "onboarding_completed"), "true");
}

// The setup steps go by the card's keys too, wherever the focus is: under the card a control
// never sees them (Return on the sidebar's toggle behind the card hid the sidebar), and on the
// card a focused button takes Return itself.
TEST(OnboardingEndToEnd, TheSetupStepsTakeTheCardsKeysWhereverTheFocusIs) {
  Harness harness(Seed::S);
  reopen_onboarding_at(harness, "connect");
  const Ended run = harness.run([&](Running& app) {
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_for_startup());
    WindowWalk walk(app, 0);
    const auto on_step = [&](OnboardingPage step) { return on_card_step(app, step); };
    ASSERT_TRUE(on_step(OnboardingPage::Connect));
    ASSERT_TRUE(s.nav.sidebar_visible.get_untracked());
    auto* under = app.window().findChild<QWidget*>(QStringLiteral("toggle-sidebar"));
    ASSERT_NE(under, nullptr);
    // The card takes the focus back on the next turn: the key follows at once.
    under->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(app.window().focusWidget(), under);
    walk.keys("Enter");
    EXPECT_TRUE(on_step(OnboardingPage::Personalize)) << walk.replay_note();
    EXPECT_TRUE(s.nav.sidebar_visible.get_untracked()) << "the key reached the control under the card";
    walk.keys("Left");
    ASSERT_TRUE(on_step(OnboardingPage::Connect)) << walk.replay_note();
    // The card's own Back, focused, goes back on Return instead of on.
    QWidget* back = app.find_text("Back");
    ASSERT_NE(back, nullptr);
    for (QWidget* w = back; w; w = w->parentWidget())
      if (w->focusPolicy() & Qt::TabFocus) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    walk.keys("Enter");
    EXPECT_TRUE(on_step(OnboardingPage::Welcome)) << walk.replay_note();
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// The first launch by keys alone: the card's primary button has the focus, Tab and Shift+Tab
// go round the card's controls and never under it (where they once walked the toolbar and the
// sidebar), Down and Up walk them too (Down once switched the page behind), every choice of
// "Bring in your portfolio" is reached, and Return picks the focused one.
TEST(OnboardingEndToEnd, TheSetupCardKeepsTabAndArrowsAndReturnPicksTheFocusedChoice) {
  Harness harness(Seed::Empty);
  const Ended run = harness.run([&](Running& app) {
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_for_startup());
    app.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window()));
    QWindow* handle = app.window().windowHandle();
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
      QTest::keyClick(handle, k, mods);
      for (int i = 0; i < 3; ++i) QTest::qWait(1);
    };
    const auto focused = [&] { return app.window().focusWidget(); };
    ASSERT_TRUE(on_card_step(app, OnboardingPage::Welcome));
    QWidget* layer = app.window().findChild<QWidget*>(QStringLiteral("onboarding-card-layer"));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return focused() && focused()->objectName() == "onboarding-primary"; }))
        << "the card opens with its primary button focused";
    key(Qt::Key_Return);
    ASSERT_TRUE(on_card_step(app, OnboardingPage::Connect));
    ASSERT_TRUE(app.wait_until([&] { return focused() && focused()->objectName() == "onboarding-primary"; }));
    const state::View page = s.nav.current_view.get_untracked();

    // One round of Tab: back where it began, every stop on the card.
    std::vector<QWidget*> round;
    QWidget* start = focused();
    for (int i = 0; i < 40; ++i) {
      key(Qt::Key_Tab);
      QWidget* at = focused();
      ASSERT_NE(at, nullptr);
      EXPECT_TRUE(layer->isAncestorOf(at)) << "Tab left the card for " << at->objectName().toStdString();
      if (at == start) break;
      round.push_back(at);
    }
    ASSERT_EQ(focused(), start) << "Tab goes round";
    std::set<QString> choices;
    for (QWidget* w : round)
      if (w->objectName().startsWith("onboarding-source-")) choices.insert(w->objectName());
    for (QWidget* card : layer->findChildren<QWidget*>()) {
      if (!card->objectName().startsWith("onboarding-source-") || !card->isVisible()) continue;
      if (card->cursor().shape() == Qt::PointingHandCursor) {
        EXPECT_TRUE(choices.contains(card->objectName())) << card->objectName().toStdString();
      }
    }
    EXPECT_GE(choices.size(), 3u) << "the statement, manual and demo choices at least";
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), round.back()) << "Shift+Tab goes back";
    key(Qt::Key_Tab);
    // Down and Up walk the same stops.
    key(Qt::Key_Down);
    EXPECT_EQ(focused(), round.front());
    key(Qt::Key_Up);
    EXPECT_EQ(focused(), start);
    EXPECT_EQ(s.nav.current_view.get_untracked(), page) << "the page behind the card switched";

    // Down to the demo and Return: it loads.
    QWidget* demo = nullptr;
    for (int i = 0; i < 12 && !demo; ++i) {
      key(Qt::Key_Down);
      if (QWidget* at = focused(); at && app.find_text("Explore a demo portfolio") &&
                                   at->isAncestorOf(app.find_text("Explore a demo portfolio")))
        demo = at;
    }
    ASSERT_NE(demo, nullptr) << "Down reaches the demo choice";
    key(Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return s.portfolio.demo.get_untracked(); })) << "Return picked the demo";
    EXPECT_EQ(s.status.onboarding_page.get_untracked(), OnboardingPage::Connect);
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
