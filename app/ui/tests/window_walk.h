#pragma once
// Drives the real window as a person does, through the window system's own event path: the
// pointer's moves (so widgets see it enter and leave), presses and releases where a widget is
// shown, keys at the focused widget, window resizes and theme changes. Every step is kept as
// a line, and should the process die (an abort, a sanitizer report) the seed and the last 50
// lines are written to standard error, so the walk can be replayed with the same seed.
//
// Steps come from a script (a path that once aborted) or from a seeded pseudo-random walk
// over what the shown page offers: its buttons, rows, chips and menu items, found in the
// widget tree, never at fixed coordinates.

#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/tests/vek_harness.h"

class QObject;
class QWidget;

namespace vek::app::testing {

class WindowWalk {
 public:
  WindowWalk(Running& app, uint64_t seed);
  ~WindowWalk();
  WindowWalk(const WindowWalk&) = delete;
  WindowWalk& operator=(const WindowWalk&) = delete;

  // Chords as the keymap writes them, separated by spaces: "g c", "Ctrl+,", "Escape"; typed
  // back to back, then the window settles. The window system stamps each key when it goes
  // down; the chords of one call go down 40 ms apart, however long the window takes over each.
  void keys(std::string_view chords);
  // The pointer to a point of the window, or to the middle of a shown widget, then a pause.
  void move_to(QPoint at);
  void rest_on(QWidget* widget);
  void click(QPoint at, bool secondary = false);
  void click_on(QWidget* widget, bool secondary = false);
  void resize(int width, int height);
  // Opens the theme picker by its keys and takes the next theme in its list.
  void switch_theme();
  // One pseudo-random step over what the window shows now.
  void step();
  // Lets the window catch up: posted events, deferred deletions, timers due within `ms`.
  void settle(int ms = 0);

  uint64_t seed() const { return seed_; }
  int steps() const { return steps_; }
  // Input events sent to the window (a chord is a press and a release, a click two, a move one).
  long events() const { return events_; }
  std::vector<std::string> last(size_t n = 50) const;
  // The seed and the last lines, as the failure message prints them.
  std::string replay_note() const;

 private:
  void record(std::string line);
  // `stamped`: the key goes down 40 ms after the last one typed, not when the window gets to it.
  void type_chord(std::string_view chord, bool stamped = false);
  QWidget* pick_target();

  Running& app_;
  uint64_t seed_;
  std::mt19937_64 rng_;
  int steps_ = 0;
  long events_ = 0;
  std::deque<std::string> lines_;
  // Sets the stamps of the keys the walk types; see keys().
  std::unique_ptr<QObject> stamper_;
  // What the last pick could click: what appeared since (a menu, a popover) is preferred.
  std::vector<QPointer<QWidget>> last_targets_;
};

// The seed a walk takes from VEK_WALK_SEED when set, else `fallback`.
uint64_t walk_seed(uint64_t fallback);

}  // namespace vek::app::testing
