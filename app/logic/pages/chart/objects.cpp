/*
 * Handles the events that remove or hide an indicator and lock or hide a drawing. Each handler
 * fetches the list through get, changes its own copy and hands the whole list to apply; a missing
 * target ends it without calling apply. The result is Stop in each case, so the event goes no
 * further even when nothing changed.
 */
#include "app/logic/pages/chart/objects.h"

#include <algorithm>

namespace vek::app::objects {

components::EventFlow remove_indicator(const std::function<Indicators()>& get,
                                       const std::function<void(const Indicators&)>& apply, size_t index) {
  // Calling an empty std::function throws, so both are tested before either is used.
  if (!get || !apply) return components::EventFlow::Stop;
  Indicators list = get();
  // Must come before the erase, which is undefined at or past the end.
  if (index >= list.size()) return components::EventFlow::Stop;
  // Later indicators move down by one, so an index taken before the removal may now name another
  // entry.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  apply(list);
  return components::EventFlow::Stop;
}

components::EventFlow toggle_indicator(const std::function<Indicators()>& get,
                                       const std::function<void(const Indicators&)>& apply, size_t index) {
  if (!get || !apply) return components::EventFlow::Stop;
  Indicators list = get();
  if (index >= list.size()) return components::EventFlow::Stop;
  list[index].style.visible = !list[index].style.visible;
  apply(list);
  return components::EventFlow::Stop;
}

components::EventFlow toggle_drawing_lock(const std::function<Drawings()>& get,
                                          const std::function<void(const Drawings&)>& apply,
                                          const core::DrawingId& id) {
  if (!get || !apply) return components::EventFlow::Stop;
  Drawings list = get();
  // Drawings are found by id, not by position, so a reordered list still gives the right one.
  auto it = std::find_if(list.begin(), list.end(), [&](const core::Drawing& d) { return d.id == id; });
  if (it == list.end()) return components::EventFlow::Stop;
  it->locked = !it->locked;
  apply(list);
  return components::EventFlow::Stop;
}

components::EventFlow toggle_drawing_hidden(const std::function<Drawings()>& get,
                                            const std::function<void(const Drawings&)>& apply,
                                            const core::DrawingId& id) {
  if (!get || !apply) return components::EventFlow::Stop;
  Drawings list = get();
  auto it = std::find_if(list.begin(), list.end(), [&](const core::Drawing& d) { return d.id == id; });
  if (it == list.end()) return components::EventFlow::Stop;
  // The lock is not consulted: a locked drawing can still be hidden and shown.
  it->hidden = !it->hidden;
  apply(list);
  return components::EventFlow::Stop;
}

}  // namespace vek::app::objects
