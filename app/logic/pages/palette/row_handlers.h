#pragma once
// The clicks and hovers of the command palette's result and catalog rows: a click stores
// the chosen (key, label) pair, the pointer entering a row highlights it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/logic/kit/components/handlers.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

// The row's identifier, else its label with the ASCII letters upper-cased (others kept).
std::string chosen_key(std::string_view label, const std::optional<std::string>& id);
// The label in full Unicode upper case, for the selected text of a hovered row.
std::string hover_text(std::string_view label);

// A result row's click: (key, label) into the chosen item. Stops.
components::EventFlow result_row_click(
    reactive::Signal<std::optional<std::pair<std::string, std::string>>> chosen, std::string_view label,
    const std::optional<std::string>& id);
// The pointer entered a row: its index and text are selected, written every time. Continues.
components::EventFlow row_enter(reactive::Signal<std::optional<size_t>> selected_index,
                                reactive::Signal<std::string> selected_text, size_t index,
                                const std::string& text);

}  // namespace vek::app::palette
