#include "app/logic/pages/palette/row_handlers.h"

#include "core/unicode.h"

namespace vek::app::palette {

std::string chosen_key(std::string_view label, const std::optional<std::string>& id) {
  if (id) return *id;
  return core::unicode::ascii_upper(label);
}

std::string hover_text(std::string_view label) { return core::unicode::to_upper(label); }

components::EventFlow result_row_click(
    reactive::Signal<std::optional<std::pair<std::string, std::string>>> chosen, std::string_view label,
    const std::optional<std::string>& id) {
  chosen.set(std::make_pair(chosen_key(label, id), std::string(label)));
  return components::EventFlow::Stop;
}

components::EventFlow row_enter(reactive::Signal<std::optional<size_t>> selected_index,
                                reactive::Signal<std::string> selected_text, size_t index,
                                const std::string& text) {
  selected_index.set(index);
  selected_text.set(text);
  return components::EventFlow::Continue;
}

}  // namespace vek::app::palette
