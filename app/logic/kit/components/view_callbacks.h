#pragma once
// Small callbacks several views hand to the toolkit: the "#"-prefixed account field and the
// module card's context-menu press.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/state/shared_records.h"
#include "reactive/reactive.h"

namespace vek::app::components {

// Every Unicode white-space character removed, then "#" in front; stored into `field`.
std::string hash_prefixed(std::string_view entered);
void hash_prefixed_input(std::string_view entered, const reactive::Signal<std::string>& field);

enum class PointerButton : uint8_t { Primary, Secondary, Middle };
enum class PointerPhase : uint8_t { Down, Up, Move };

// A pointer event over a card, in the card's own coordinates.
struct CardPointerEvent {
  PointerPhase phase = PointerPhase::Down;
  PointerButton button = PointerButton::Primary;
  double x = 0;
  double y = 0;
};

// A secondary-button press opens the module menu at the press in window coordinates (the
// card's origin plus the event's position) and stops there; anything else goes on.
EventFlow module_menu_on_press(const CardPointerEvent& event, state::WindowPoint card_origin,
                               const std::function<void(state::WindowPoint)>& show_module_menu);

}  // namespace vek::app::components
