/*
 * Cleans the text typed into a "#" field and turns a secondary-button press on a card into a menu
 * request in window coordinates.
 */
#include "app/logic/kit/components/view_callbacks.h"

#include "core/unicode.h"

namespace vek::app::components {

std::string hash_prefixed(std::string_view entered) {
  std::string out = "#";
  for (size_t i = 0; i < entered.size();) {
    const size_t start = i;
    // next_scalar moves i past what it read; a negative result is not tested as white space, so
    // its bytes are copied unchanged. " 12 34" gives "#1234", and empty text gives "#".
    const int32_t c = core::unicode::next_scalar(entered, i);
    if (c >= 0 && core::unicode::is_white_space(static_cast<char32_t>(c))) continue;
    out.append(entered.substr(start, i - start));
  }
  return out;
}

void hash_prefixed_input(std::string_view entered, const reactive::Signal<std::string>& field) {
  field.set(hash_prefixed(entered));
}

EventFlow module_menu_on_press(const CardPointerEvent& event, state::WindowPoint card_origin,
                               const std::function<void(state::WindowPoint)>& show_module_menu) {
  if (event.phase != PointerPhase::Down || event.button != PointerButton::Secondary)
    return EventFlow::Continue;
  // A card at (100, 40) pressed at (5, 6) opens the menu at (105, 46).
  show_module_menu({card_origin.x + event.x, card_origin.y + event.y});
  return EventFlow::Stop;
}

}  // namespace vek::app::components
