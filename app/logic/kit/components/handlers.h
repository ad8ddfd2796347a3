#pragma once
// The event handlers the shared controls attach, as plain functions over signals and
// callbacks: what each changes and whether the event stops at the control.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/platform/opener.h"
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

// Sets the flag (a one-byte flag to 1); a button's or menu entry's click, which stops. The
// continuing form serves pointer-enter and focus-gained listeners. A flag whose owner is
// gone is left alone.
EventFlow set_flag(reactive::Signal<bool> flag);
EventFlow set_flag(reactive::Signal<uint8_t> flag);

// A view laid out from `start` to `end` along one axis: the stored length follows when it
// moved by more than `threshold` (the tracked widths and heights take 0.5 or 1 px); true
// when stored.
bool follow_length(reactive::Signal<double> stored, double start, double end, double threshold);

// A link's click: the address goes to the desktop opener (which checks it) off the UI
// thread; the click stops here.
EventFlow open_link(std::shared_ptr<platform::Opener> opener, const std::string& address);

// Window-wide pointer-press observers, under numeric ids in registration order. A view that
// must hear presses outside itself (a rename input committing on an outside click) adds one
// and removes it by id when it is disposed.
using PointerPress = std::function<void(double x, double y)>;
struct PointerObserver {
  uint64_t id = 0;
  PointerPress on_press;
};
struct PointerObservers {
  uint64_t next_id = 1;
  std::vector<PointerObserver> entries;
};

uint64_t add_observer(PointerObservers& observers, PointerPress on_press);
// Drops every entry under the id; the others keep their order.
void remove_observer(PointerObservers& observers, uint64_t id);
// Offers a press to every observer in order. An observer may remove itself while it runs.
void notify_press(const PointerObservers& observers, double x, double y);

}  // namespace vek::app::components
