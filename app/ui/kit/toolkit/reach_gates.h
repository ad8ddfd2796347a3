#pragma once
// Gates that hold back what places further down a page show until a person can reach them:
// after the window has painted the places open at once, those within a screen of the view
// open together, with one layout pass (or one at a time), and each other one when it comes
// within a screen or, one at a time, once the window idles. Building a page's whole length with its first
// screen held the window's thread for the length of every place below it.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "reactive/reactive.h"

namespace vek::app::ui::toolkit {

// How far below (and above) the view a closed place opens, in the view's heights.
inline constexpr int kOpenWithinScreens = 1;

struct ReachGates {
  // Set: the place's content may be built.
  std::vector<reactive::Signal<bool>> open;
  // Each opening run's number: a newer run leaves the watches of an older one idle.
  std::shared_ptr<uint64_t> runs = std::make_shared<uint64_t>(0);
  // Each gate's place, as built: where it stands decides when it opens.
  std::shared_ptr<std::vector<QPointer<QWidget>>> places = std::make_shared<std::vector<QPointer<QWidget>>>();
  // The steps go with it.
  QPointer<QWidget> owner;
  // The places within reach open one at a time as well, a rest between each and the next,
  // before those further down: for places whose content is heavy enough that a few of them
  // built together held the window as long as the first screen did.
  bool one_at_a_time = false;
};

// Once the window has painted what the open gates let through, the rest open as they come
// within reach (or at idle); a later call starts its own run.
void open_after_paint(const ReachGates& gates);

// Opens the gate when its place comes within reach, for a place built again while its gate
// waits (the watch went with the old place).
void open_when_in_reach(QWidget* place, reactive::Signal<bool> gate);

}  // namespace vek::app::ui::toolkit
