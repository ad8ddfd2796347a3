#pragma once
// The event handlers the shared controls attach, as plain functions over signals and
// callbacks: what each changes and whether the event stops at the control.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "reactive/reactive.h"

namespace vek::app::components {

// Stop: handled here, not offered to the views around. Continue: offered on.
enum class EventFlow : uint8_t { Stop, Continue };

using Action = std::shared_ptr<const std::function<void()>>;
// A fixed flag, or a test asked at the moment it matters.
using DisabledTest = std::variant<bool, std::shared_ptr<const std::function<bool()>>>;

bool is_disabled(const DisabledTest& disabled);

// Runs the action unless the button is disabled now; the click stops either way.
EventFlow button_click(const DisabledTest& disabled, const Action& on_click);
// Runs the action unless an enabled signal is present and false; stops either way.
EventFlow icon_toggle_click(const std::optional<reactive::Signal<bool>>& enabled, const Action& on_click);
// Stores the row's value, reports it, then closes the menu.
EventFlow menu_item_click(const std::string& value, const std::function<void(std::string)>& on_select,
                          const std::function<void()>& on_close, reactive::Signal<std::string> selection);
// Pointer left a row: its hover flag drops; the event goes on.
EventFlow clear_hover(reactive::Signal<bool> hovered);
// A switch click: the value read without subscribing, then negated.
EventFlow toggle_switch_clicked(reactive::Signal<bool> value);

// Negates the flag and notifies; nothing when its owner is gone.
void toggle_flag(reactive::Signal<bool> flag);
// Calls `action(false)` when `when` was set at build time; the event goes on either way.
EventFlow call_when(const std::function<void(bool)>& action, bool when);

}  // namespace vek::app::components
