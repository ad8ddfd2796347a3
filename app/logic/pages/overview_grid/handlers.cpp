/*
 * Turns clicks on overview widgets into signal writes made at once with try_set, leaves storing an
 * option to set_widget_option_later, and returns Stop so the click goes no further.
 */
#include "app/logic/pages/overview_grid/handlers.h"

#include <utility>

#include "app/logic/pages/overview_grid/widgets.h"

namespace vek::app::overview_grid {

components::EventFlow dropdown_open_on_click(const state::Signal<bool>& open) {
  open.try_set(true);
  return components::EventFlow::Stop;
}

components::EventFlow open_allocation_page(const state::AppState& s) {
  s.nav.current_view.try_set(state::View::Allocation);
  return components::EventFlow::Stop;
}

components::EventFlow toggle_return_mode(const state::AppState& s, const Deferral& later, std::string id,
                                         state::Signal<bool> returns, bool value) {
  returns.try_set(value);
  // The id is moved away here, so nothing after this call may use it.
  set_widget_option_later(s, later, std::move(id), "mode", ops::text_value(value ? "return" : "value"));
  return components::EventFlow::Stop;
}

components::EventFlow choose_range(const state::AppState& s, const Deferral& later, std::string id,
                                   state::Signal<core::TimeRange> range, core::TimeRange chosen,
                                   std::string label) {
  range.try_set(chosen);
  // The label is stored, not the enum value, so reading the option back means mapping that text to
  // a range again.
  set_widget_option_later(s, later, std::move(id), "range", ops::text_value(label));
  return components::EventFlow::Stop;
}

}  // namespace vek::app::overview_grid
