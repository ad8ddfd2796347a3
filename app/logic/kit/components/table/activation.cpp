/*
 * Tells single from double clicks through one remembered click, and turns a click with its
 * modifiers into an outcome for the caller to carry out.
 */
#include "app/logic/kit/components/table/activation.h"

namespace vek::app::components::table {

bool is_double_click(const LastClickSlot& slot, std::string_view key, ClickTime now) {
  const bool twice = slot.with_untracked([&](const std::optional<LastClick>& last) {
    if (!last || last->key != key) return false;
    const auto elapsed = now > last->at ? now - last->at : ClickTime::duration::zero();
    return elapsed <= kDoubleClickWindow;
  });
  if (twice) {
    // Clearing keeps a third quick click from pairing with the second: of clicks at 0, 200 and 300
    // ms, only the second is double.
    slot.set(std::nullopt);
  } else {
    slot.set(LastClick{std::string(key), now});
  }
  return twice;
}

ClickOutcome click_outcome(bool has_activate, bool double_click_activates, const ClickInput& input,
                           const std::function<bool()>& is_double) {
  if (!has_activate) return ClickOutcome::None;
  // Decided before the double-click test, which would change the remembered click.
  if (input.from_pointer && input.command) return ClickOutcome::ActivateChart;
  if (!double_click_activates) return ClickOutcome::Activate;
  return is_double() ? ClickOutcome::Activate : ClickOutcome::Select;
}

}  // namespace vek::app::components::table
