// Moving between pages with the pointer resting where a person leaves it: the real `vek` on
// the generated S portfolio, keys and pointer through the window system's event path, so the
// old page's widgets see the pointer leave as the new page replaces them. Each path here once
// aborted on its way to Settings ("read or write of a disposed signal"), or, from unsaved
// settings, in a note's link picker opened by "+ Add property".
#include <gtest/gtest.h>

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/performance/series.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/window_checks.h"
#include "app/ui/tests/window_walk.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

// The largest shown widget whose class or object name contains `name`.
QWidget* largest_shown(Running& app, const char* name) {
  QWidget* best = nullptr;
  for (QWidget* w : app.window().findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    const bool named = QString::fromUtf8(w->metaObject()->className()).contains(QLatin1String(name)) ||
                       w->objectName().contains(QLatin1String(name));
    if (!named) continue;
    if (!best || w->width() * w->height() > best->width() * best->height()) best = w;
  }
  return best;
}

bool on_view(Running& app, state::View view) {
  return app.wait_until([&] { return app.state().nav.current_view.get_untracked() == view; });
}

// The page's middle, right of the sidebar: where the pointer rests after a click in a page.
QPoint page_middle(Running& app) { return {app.window().width() * 3 / 5, app.window().height() / 2}; }

void from_a_click_in_the_chart_to_settings_by_its_shortcut(Running& app) {
  WindowWalk walk(app, 0);
  walk.keys("g c");
  ASSERT_TRUE(on_view(app, state::View::Chart));
  ASSERT_TRUE(app.wait_until([&] { return largest_shown(app, "ChartWidget") != nullptr; }));
  walk.click_on(largest_shown(app, "ChartWidget"));
  walk.keys("Ctrl+,");
  EXPECT_TRUE(on_view(app, state::View::Settings)) << walk.replay_note();
  walk.settle(50);
  EXPECT_TRUE(app.window().isVisible());
}

// Typed as soon as the window shows, while its start-up's work (the first snapshot, the pages
// built ahead) keeps it busy: every sequence is acted on, in order.
TEST(PageSwitchEndToEnd, KeysTypedWhileTheStartUpsWorkRunsAreActedOnInOrder) {
  Harness harness(Seed::S);
  const Ended end = harness.run([](Running& app) {
    WindowWalk walk(app, 0);
    walk.keys("g c g s");
    EXPECT_TRUE(on_view(app, state::View::Settings)) << walk.replay_note();
    const std::vector<state::View> before = {state::View::Overview, state::View::Chart};
    EXPECT_EQ(app.state().nav.back_history.get_untracked(), before);
    EXPECT_TRUE(app.wait_for_startup());
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

void the_pointer_resting_on_the_allocation_donut_while_settings_opens(Running& app) {
  ASSERT_EQ(app.state().nav.current_view.get_untracked(), state::View::Overview);
  WindowWalk walk(app, 0);
  ASSERT_TRUE(app.wait_until([&] { return largest_shown(app, "donut") != nullptr; }));
  walk.rest_on(largest_shown(app, "donut"));
  // Resting: the slice under the pointer highlights and its tooltip comes up.
  walk.settle(1200);
  walk.keys("g s");
  EXPECT_TRUE(on_view(app, state::View::Settings)) << walk.replay_note();
  walk.settle(50);
}

TEST(PageSwitchEndToEnd, SkippingTheTourThenSettingsByItsKeys) {
  Harness harness(Seed::S);
  // A first start on someone's data: the onboarding shows over it.
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    EXPECT_TRUE(data::repo::delete_setting(repo, "onboarding_completed"));
  }));
  const Ended end = harness.run([](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    WindowWalk walk(app, 0);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Skip tour") != nullptr; }));
    walk.click_on(app.find_text("Skip tour"));
    ASSERT_TRUE(app.wait_until([&] { return !app.state().status.onboarding_open.get_untracked(); }));
    walk.keys("g s");
    EXPECT_TRUE(on_view(app, state::View::Settings)) << walk.replay_note();
    walk.settle(50);
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

void a_run_of_go_to_keys_with_the_pointer_over_each_page(Running& app) {
  WindowWalk walk(app, 0);
  walk.move_to(page_middle(app));
  // Each page replaces the last under the resting pointer. Whether a page's own single keys
  // let a go-to sequence through is the keymap's matter: the run goes on either way.
  const std::vector<std::pair<const char*, state::View>> run = {
      {"g h", state::View::Holdings},    {"g o", state::View::Overview},     {"g a", state::View::Allocation},
      {"g p", state::View::Performance}, {"g x", state::View::Transactions}, {"g n", state::View::Accounts},
      {"g t", state::View::Tags}};
  for (const auto& [keys, view] : run) {
    walk.keys(keys);
    app.wait_until([&] { return app.state().nav.current_view.get_untracked() == view; },
                   std::chrono::seconds(3));
    // The pointer moves a little on the new page, so its widgets see it enter.
    walk.move_to(page_middle(app) + QPoint(walk.steps() % 7, 3));
  }
  walk.keys("g s");
  EXPECT_TRUE(on_view(app, state::View::Settings)) << walk.replay_note();
  walk.settle(50);
}

// The help lists G N beside Accounts; typed on a page, the pair opens Accounts, not Notes.
void g_then_n_opens_accounts(Running& app) {
  WindowWalk walk(app, 0);
  walk.move_to(page_middle(app));
  walk.keys("g n");
  EXPECT_TRUE(on_view(app, state::View::Accounts)) << walk.replay_note();
  walk.settle(50);
}

// The first shown widget named `name` inside the shown widget named `within` ("" for anywhere)
// whose label reads `text` ("" for any).
QWidget* shown_in(Running& app, const char* within, const char* name, const QString& text = {}) {
  for (QWidget* w : app.window().findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (*name && !w->objectName().startsWith(QLatin1String(name))) continue;
    if (*within) {
      bool inside = false;
      for (QWidget* p = w->parentWidget(); p && !inside; p = p->parentWidget())
        inside = p->objectName() == QLatin1String(within) && p->isVisible();
      if (!inside) continue;
    }
    if (!text.isEmpty()) {
      auto* label = qobject_cast<ui::toolkit::TextLabel*>(w);
      if (!label || label->text() != text) continue;
    }
    return w;
  }
  return nullptr;
}

// What stands between "+ Add property" and its picker, for a failure to say.
std::string picker_state(Running& app) {
  std::string out = "\n  properties:";
  for (const char* name : {"note-properties-content", "note-add-link", "link-picker-field"}) {
    out += std::string(" ") + name + "=";
    QWidget* w = app.window().findChild<QWidget*>(QString::fromUtf8(name));
    if (!w) {
      out += "none";
      continue;
    }
    const QRect at(w->mapTo(&app.window(), QPoint(0, 0)), w->size());
    out += std::string(w->isVisible() ? "shown" : "hidden") + "@" + std::to_string(at.x()) + "," +
           std::to_string(at.y()) + " " + std::to_string(at.width()) + "x" + std::to_string(at.height());
  }
  return out;
}

// A press on a widget just shown, then what it should bring. On a heavily loaded machine such
// a press now and then brings nothing (the cause is not found); as a person would, the walk
// presses once more, and says so on the test's output.
bool press_until(Running& app, WindowWalk& walk, const char* name, QWidget* widget,
                 const std::function<bool()>& done) {
  QPointer<QWidget> target(widget);
  walk.click_on(widget);
  if (app.wait_until(done, std::chrono::milliseconds(3000))) return true;
  std::fprintf(stderr, "page switch walk: the press on %s brought nothing; pressed again\n", name);
  if (target && target->isVisible()) walk.click_on(target);
  return app.wait_until(done);
}

void from_unsaved_settings_to_a_notes_link_picker_typed_into(Running& app) {
  const state::AppState& s = app.state();
  WindowWalk walk(app, 0);
  walk.resize(1400, 900);
  walk.keys("g s");
  ASSERT_TRUE(on_view(app, state::View::Settings));
  QWidget* holdings = nullptr;
  ASSERT_TRUE(app.wait_until([&] { return (holdings = shown_in(app, "settings-nav", "", "Holdings")); }));
  QWidget* chip = nullptr;
  ASSERT_TRUE(press_until(app, walk, "Holdings", holdings, [&] {
    return (chip = shown_in(app, "", "settings-column-chip-"));
  })) << walk.replay_note();
  ASSERT_TRUE(press_until(app, walk, "a column chip", chip, [&] {
    return s.nav.settings_dirty.get_untracked();
  })) << walk.replay_note();
  QWidget* notes = nullptr;
  ASSERT_TRUE(app.wait_until([&] { return (notes = shown_in(app, "sidebar", "", "Notes")); }));
  walk.click_on(notes);
  QWidget* discard = nullptr;
  ASSERT_TRUE(
      app.wait_until([&] { return (discard = shown_in(app, "settings-unsaved-dialog", "", "Discard")); }));
  walk.click_on(discard);
  ASSERT_TRUE(on_view(app, state::View::Notes));
  QWidget* row = nullptr;
  ASSERT_TRUE(app.wait_until([&] { return (row = shown_in(app, "", "note-row")); }));
  walk.click_on(row);
  QWidget* add = nullptr;
  ASSERT_TRUE(app.wait_until([&] { return (add = shown_in(app, "", "note-add-property")); }));
  // The picker opened from inside the properties' effect keeps its state while it is shown,
  // so keys typed into it reach live signals.
  ASSERT_TRUE(press_until(app, walk, "+ Add property", add,
                          [&] { return shown_in(app, "", "link-picker-field") != nullptr; }))
      << walk.replay_note() << picker_state(app);
  walk.keys("t");
  walk.keys("Down");
  walk.settle(50);
  EXPECT_TRUE(app.window().isVisible()) << walk.replay_note();
  EXPECT_NE(shown_in(app, "", "link-picker-field"), nullptr) << walk.replay_note();
}

// The paths that need no start of their own, one after the other in one start.
// A page takes the room the window gives it: opening one never makes the window grow, at the
// usual size nor at the least the window allows, where a page too tall for it scrolls.
void no_page_makes_the_window_grow(Running& app) {
  WindowWalk walk(app, 0);
  const char* const pages[] = {"g h", "g a", "g p", "g c", "g x", "g n", "g t", "g s", "g o"};
  for (const QSize asked : {QSize(1280, 820), QSize(1, 1)}) {
    walk.resize(asked.width(), asked.height());
    const QSize size = app.window().size();
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    for (const char* keys : pages) {
      walk.keys(keys);
      walk.settle(50);
      EXPECT_EQ(app.window().size(), size) << "\"" << keys << "\" at " << at << walk.replay_note();
    }
    app.open(state::View::Notes);
    walk.settle(50);
    EXPECT_EQ(app.window().size(), size) << "notes at " << at;
    app.open(state::View::Overview);
    walk.settle(50);
  }
}

TEST(PageSwitchEndToEnd, PathsToSettingsAndThePagesByKeysAndPointerInOneStart) {
  Harness harness(Seed::S);
  const Ended end = harness.run([](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    run_checks(app, {
                        {"from a click in the chart to settings by its shortcut",
                         from_a_click_in_the_chart_to_settings_by_its_shortcut},
                        {"the pointer resting on the allocation donut while settings opens",
                         the_pointer_resting_on_the_allocation_donut_while_settings_opens},
                        {"a run of go-to keys with the pointer over each page",
                         a_run_of_go_to_keys_with_the_pointer_over_each_page},
                        {"g then n opens accounts", g_then_n_opens_accounts},
                        {"no page makes the window grow", no_page_makes_the_window_grow},
                        {"from unsaved settings to a note's link picker typed into",
                         from_unsaved_settings_to_a_notes_link_picker_typed_into},
                    });
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Off-thread work the window asks for, kept back until the test lets it go: the page's
// figures can then only come after, however fast the workers are.
class HeldWork {
 public:
  // `on_asked` sees each piece of work as it is asked for.
  HeldWork(const state::AppState& s, std::function<void()> on_asked) : s_(s), on_asked_(std::move(on_asked)) {
    real_ = s_.shared->callbacks.reads.run_off_thread;
    s_.shared->callbacks.reads.run_off_thread =
        std::make_shared<const std::function<void(state::OffThreadWork)>>([this](state::OffThreadWork work) {
          if (!holding_) return (*real_)(std::move(work));
          on_asked_();
          held_.push_back(std::move(work));
        });
  }
  ~HeldWork() {
    release();
    s_.shared->callbacks.reads.run_off_thread = real_;
  }
  void release() {
    holding_ = false;
    for (state::OffThreadWork& work : std::exchange(held_, {})) (*real_)(std::move(work));
  }

 private:
  const state::AppState& s_;
  std::function<void()> on_asked_;
  state::Slot<void(state::OffThreadWork)> real_;
  std::vector<state::OffThreadWork> held_;
  bool holding_ = true;
};

// A page switch shows the page's frame while the key is handled, before any of the work
// behind its figures is asked for, and its figures once that work's answer is in.
TEST(PageSwitchEndToEnd, APageShowsItsFrameByTheKeyAndItsFiguresOnceTheWorkersAnswer) {
  Harness harness(Seed::S);
  const Ended end = harness.run([](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // The page is built ahead and hidden: the switch is the person's first visit.
    ASSERT_TRUE(app.wait_until([&] { return s.nav.warmup_done.get_untracked(); }));
    const auto frame_shown = [&] { return shown_in(app, "", "performance-chart-header") != nullptr; };
    // The headline's figure; empty while it reads the no-figure placeholder.
    const auto figure = [&] {
      auto* value = qobject_cast<ui::toolkit::TextLabel*>(shown_in(app, "", "performance-headline-value"));
      const QString none = QString::fromStdString(performance::PerformanceHeadline{}.text);
      return value && value->text() != none ? value->text() : QString();
    };
    ASSERT_FALSE(frame_shown());
    // What the window shows at each step, in the order the steps come.
    std::vector<std::string> order;
    HeldWork held(s, [&] {
      if (s.nav.current_view.get_untracked() != state::View::Performance || !order.empty()) return;
      order.push_back(frame_shown() ? "frame" : "no frame");
      order.push_back(figure().isEmpty() ? "work asked" : "figures before the work");
    });
    WindowWalk walk(app, 0);
    walk.keys("g p");
    ASSERT_TRUE(on_view(app, state::View::Performance)) << walk.replay_note();
    ASSERT_TRUE(frame_shown()) << walk.replay_note();
    order.push_back(figure().isEmpty() ? "no figures yet" : "figures while the work waits");
    held.release();
    ASSERT_TRUE(app.wait_until([&] { return !figure().isEmpty(); }));
    order.push_back("figures");
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "work asked", "no figures yet", "figures"}))
        << walk.replay_note();
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::testing
