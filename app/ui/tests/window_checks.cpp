/*
 * Runs a list of checks against one started window, restoring the state recorded on entry before
 * each. The snapshot is taken once, then an order is chosen, and each check runs right after the
 * restore. The run ends early if a check leaves the window hidden, since the later ones need it.
 */
#include "app/ui/tests/window_checks.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSize>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>

#include "app/tests/offscreen_screen.h"
#include "app/tests/window_overlays.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

// What put_back can restore. Another kind of leftover needs a field here, a value in as_started,
// which fills the fields by position, and a step in put_back.
struct AsStarted {
  state::View view{};
  std::vector<state::View> back, forward;
  QSize size;
  uint8_t network_state = 0;
  WindowFocus focus;
};

AsStarted as_started(Running& app) {
  const state::NavigationState& nav = app.state().nav;
  return {nav.current_view.get_untracked(),
          nav.back_history.get_untracked(),
          nav.forward_history.get_untracked(),
          app.window().size(),
          app.state().status.network_state.get_untracked(),
          focus_of(app)};
}

void put_back(Running& app, const AsStarted& start) {
  // Overlays close first and the focus is given back last, with events processed in between,
  // because closing, switching page and resizing can each move the focus.
  close_overlays(app);
  const state::AppState& s = app.state();
  s.nav.current_view.set(start.view);
  s.nav.back_history.set(start.back);
  s.nav.forward_history.set(start.forward);
  // A check may report the network offline.
  if (s.status.network_state.get_untracked() != start.network_state)
    s.status.network_state.set(start.network_state);
  if (app.window().size() != start.size) app.window().resize(start.size);
  // A press left held would join the next check's first click.
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    if (QGuiApplication::mouseButtons() & button)
      QTest::mouseRelease(&app.window(), button, {}, QPoint(2, 2));
  }
  rest_pointer_off_screen();
  QCoreApplication::processEvents();
  give_back(app, start.focus);
  QCoreApplication::processEvents();
}

}  // namespace

void run_checks(Running& app, const std::vector<WindowCheck>& checks) {
  const AsStarted start = as_started(app);
  // Positions are shuffled instead of the checks, which are const.
  std::vector<size_t> order(checks.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (GTEST_FLAG_GET(shuffle)) {
    std::mt19937 rng(
        static_cast<std::mt19937::result_type>(::testing::UnitTest::GetInstance()->random_seed()));
    std::shuffle(order.begin(), order.end(), rng);
  }
  for (size_t place = 0; place < order.size(); ++place) {
    const WindowCheck& check = checks[order[place]];
    // Runs before the first check too, but not after the last, whose leftovers stay.
    put_back(app, start);
    SCOPED_TRACE("check " + std::to_string(place + 1) + " of " + std::to_string(order.size()) + ": " +
                 check.name);
    check.run(app);
    if (!app.window().isVisible()) {
      ADD_FAILURE() << "the check closed the window";
      return;
    }
  }
}

}  // namespace vek::app::testing
