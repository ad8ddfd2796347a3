/*
 * Reacts to clicks, pointer moves and presses on the shared controls by writing signals and
 * calling the given callbacks, and tells the caller whether the event may go on. Signals are read
 * untracked, so running a handler subscribes nothing to them. The observer functions share one
 * list, in which an id taken from a counter is the handle for removal.
 */
#include "app/logic/kit/components/handlers.h"

#include <algorithm>
#include <cmath>

namespace vek::app::components {

// A null test counts as enabled; a present one is run on every call, so its answer is not kept
// between clicks.
bool is_disabled(const DisabledTest& disabled) {
  if (const bool* flag = std::get_if<bool>(&disabled)) return *flag;
  const auto& test = std::get<1>(disabled);
  return test && (*test)();
}

EventFlow button_click(const DisabledTest& disabled, const Action& on_click) {
  if (is_disabled(disabled)) return EventFlow::Stop;
  if (on_click) (*on_click)();
  return EventFlow::Stop;
}

EventFlow icon_toggle_click(const std::optional<reactive::Signal<bool>>& enabled, const Action& on_click) {
  if (enabled && !enabled->get_untracked()) return EventFlow::Stop;
  if (on_click) (*on_click)();
  return EventFlow::Stop;
}

EventFlow menu_item_click(const std::string& value, const std::function<void(std::string)>& on_select,
                          const std::function<void()>& on_close, reactive::Signal<std::string> selection) {
  // Stored first, so that a callback which reads the selection already finds the new value.
  selection.set(value);
  if (on_select) on_select(value);
  if (on_close) on_close();
  return EventFlow::Stop;
}

EventFlow clear_hover(reactive::Signal<bool> hovered) {
  hovered.set(false);
  return EventFlow::Continue;
}

EventFlow toggle_switch_clicked(reactive::Signal<bool> value) {
  value.set(!value.get_untracked());
  return EventFlow::Stop;
}

void toggle_flag(reactive::Signal<bool> flag) {
  if (!flag.is_alive()) return;
  flag.set(!flag.get_untracked());
}

EventFlow call_when(const std::function<void(bool)>& action, bool when) {
  if (when && action) action(false);
  return EventFlow::Continue;
}

EventFlow set_flag(reactive::Signal<bool> flag) {
  flag.try_set(true);
  return EventFlow::Stop;
}

EventFlow set_flag(reactive::Signal<uint8_t> flag) {
  flag.try_set(1);
  return EventFlow::Stop;
}

bool follow_length(reactive::Signal<double> stored, double start, double end, double threshold) {
  const double length = end - start;
  if (!stored.is_alive() || !std::isfinite(length)) return false;
  // With 100 stored and a threshold of 0.5, a length of 100.5 is left alone and 100.75 is stored.
  if (!(std::fabs(stored.get_untracked() - length) > threshold)) return false;
  stored.set(length);
  return true;
}

EventFlow open_link(std::shared_ptr<platform::Opener> opener, const std::string& address) {
  platform::open_external(std::move(opener), address);
  return EventFlow::Stop;
}

// Ids only count up, so a removed one does not come back for a later observer and notify_press
// cannot mistake the two.
uint64_t add_observer(PointerObservers& observers, PointerPress on_press) {
  const uint64_t id = observers.next_id++;
  observers.entries.push_back({id, std::move(on_press)});
  return id;
}

void remove_observer(PointerObservers& observers, uint64_t id) {
  std::erase_if(observers.entries, [id](const PointerObserver& entry) { return entry.id == id; });
}

void notify_press(const PointerObservers& observers, double x, double y) {
  // A copy: a handler that removes an entry must not pull the list from under the loop, and
  // an entry removed by an earlier handler hears nothing.
  const std::vector<PointerObserver> entries = observers.entries;
  // An observer added during the loop is not in the copy and first hears the next press. The copy
  // also keeps a handler alive while it removes its own entry.
  for (const PointerObserver& entry : entries) {
    const bool still_there = std::ranges::any_of(
        observers.entries, [&](const PointerObserver& live) { return live.id == entry.id; });
    if (still_there && entry.on_press) entry.on_press(x, y);
  }
}

}  // namespace vek::app::components
