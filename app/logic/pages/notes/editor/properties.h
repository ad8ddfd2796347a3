#pragma once
// The properties' small decisions: the link picker's overlay against its wanted-open flag,
// the colour and range edits, "+ Add property", the shortcut hints beside the buttons and
// the line drawings of the rows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/popovers.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

// What the link picker's overlay must do: open while wanted and not shown, close while
// shown and not wanted, else nothing.
enum class PopoverStep : uint8_t { Open, Close, Keep };
PopoverStep link_popover_step(bool wanted, bool shown);

using ColorSignal = reactive::Signal<std::optional<uint8_t>>;
// A swatch sets its colour (a second click keeps it); "Auto" sets none.
void set_note_color(const ColorSignal& color, uint8_t index);
void clear_note_color(const ColorSignal& color);

// "+ Add property": opens the properties and asks for the link picker (never closes).
void open_properties_for_link(const reactive::Signal<bool>& properties_open,
                              const reactive::Signal<bool>& link_picker_open);

// The hints are fixed chords written the platform's way ("Ctrl+Shift+A", "Ctrl+L"), not
// read from the user's keymap.
std::string add_property_hint();
std::string add_link_hint();

// The rows' 24 × 24 line drawings in currentColor (the Date row takes the calendar of
// `components::calendar_icon_svg`).
std::string_view links_icon_svg();
std::string_view attachments_icon_svg();
std::string_view color_icon_svg();

}  // namespace vek::app::notes
