#include "app/ui/kit/toolkit/reach_gates.h"

#include <string>
#include <utility>

#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/in_view.h"
#include "app/ui/kit/toolkit/turns.h"

namespace vek::app::ui::toolkit {

namespace {
// The places out of reach open one at a time once the window has idled this long after the
// change, and each next one this long after the layout of the one before: the thread sleeps
// between them, so input and paints go first.
constexpr int kIdleFirstMs = 250;
constexpr int kIdleStepMs = 20;
// After the paint of the first places, the thread rests this long before it builds those
// within a screen, so the two never run on as one stretch.
constexpr int kRestAfterPaintMs = 8;

void rest_then_open_next(const ReachGates& gates, uint64_t run, std::shared_ptr<std::vector<size_t>> rest);

void open_next_at_idle(const ReachGates& gates, uint64_t run, std::shared_ptr<std::vector<size_t>> rest) {
  if (!gates.owner || *gates.runs != run) return;
  while (!rest->empty()) {
    const size_t i = rest->front();
    rest->erase(rest->begin());
    const reactive::Signal<bool>& gate = gates.open[i];
    if (!gate.is_alive() || gate.get_untracked()) continue;
    in_one_layout_pass([&] { gate.set(true); });
    break;
  }
  rest_then_open_next(gates, run, std::move(rest));
}

void rest_then_open_next(const ReachGates& gates, uint64_t run, std::shared_ptr<std::vector<size_t>> rest) {
  if (rest->empty() || !gates.owner) return;
  // Timed from a turn after the opening's own, once its layout has run: a timer started with
  // the opening ran out while that layout and its paint held the thread, and the next place
  // was built in the same stretch.
  on_later_turn(gates.owner, [gates, run, rest] {
    after_rest(gates.owner, kIdleStepMs, [gates, run, rest] { open_next_at_idle(gates, run, rest); });
  });
}

// The closed gates in order, those whose places are within reach first.
std::vector<size_t> reach_order(const ReachGates& gates) {
  std::vector<size_t> near, far;
  for (size_t i = 0; i < gates.open.size(); ++i) {
    const reactive::Signal<bool>& gate = gates.open[i];
    if (!gate.is_alive() || gate.get_untracked()) continue;
    QWidget* place = i < gates.places->size() ? (*gates.places)[i].data() : nullptr;
    (place && place->isVisible() && !in_view(place, 0, kOpenWithinScreens) ? far : near).push_back(i);
  }
  near.insert(near.end(), far.begin(), far.end());
  return near;
}

void open_in_reach(const ReachGates& gates, uint64_t run) {
  if (gates.one_at_a_time) {
    // Scrolled to before its turn, a place opens as it comes into view.
    auto order = std::make_shared<std::vector<size_t>>(reach_order(gates));
    for (size_t i : *order)
      if (QWidget* place = i < gates.places->size() ? (*gates.places)[i].data() : nullptr)
        when_in_view(place, [gate = gates.open[i], runs = gates.runs, run] {
          if (*runs == run && gate.is_alive() && !gate.get_untracked()) gate.set(true);
        });
    // The first one too after a rest from a later turn: the answers the first screen's
    // derivations bring come in the turns after its paint, and it ran on after them.
    rest_then_open_next(gates, run, std::move(order));
    return;
  }
  std::vector<size_t> later;
  in_one_layout_pass([&] {
    reactive::batch([&] {
      for (size_t i = 0; i < gates.open.size(); ++i) {
        const reactive::Signal<bool>& gate = gates.open[i];
        if (!gate.is_alive() || gate.get_untracked()) continue;
        QWidget* place = i < gates.places->size() ? (*gates.places)[i].data() : nullptr;
        // A place not shown (folded away, not laid out at this width) has no place to wait for.
        if (place && place->isVisible() && !in_view(place, 0, kOpenWithinScreens))
          later.push_back(i);
        else
          gate.set(true);
      }
    });
  });
  if (!later.empty() && gates.owner)
    after_rest(gates.owner, kIdleFirstMs, [gates, run, rest = std::make_shared<std::vector<size_t>>(later)] {
      open_next_at_idle(gates, run, rest);
    });
  for (size_t i : later) {
    when_in_view((*gates.places)[i].data(),
                 [gate = gates.open[i], runs = gates.runs, run] {
                   // A later run has its own watches.
                   if (*runs == run && gate.is_alive() && !gate.get_untracked()) gate.set(true);
                 },
                 0, kOpenWithinScreens);
  }
}
}  // namespace

void open_after_paint(const ReachGates& gates) {
  const uint64_t run = ++*gates.runs;
  after_next_paint(
      gates.owner,
      [gates, run] {
        if (*gates.runs == run) open_in_reach(gates, run);
      },
      kRestAfterPaintMs);
}

void open_when_in_reach(QWidget* place, reactive::Signal<bool> gate) {
  when_in_view(
      place,
      [gate] {
        if (gate.is_alive() && !gate.get_untracked()) gate.set(true);
      },
      0, kOpenWithinScreens);
}

}  // namespace vek::app::ui::toolkit
