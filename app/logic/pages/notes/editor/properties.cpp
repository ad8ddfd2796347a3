/*
 * Decides, writes or returns the small things the properties rows need, holding no state of its
 * own. The flags and the colour live in signals the caller passes in, and the hints and drawings
 * are built from constants.
 */
#include "app/logic/pages/notes/editor/properties.h"

#include <array>

#include "app/logic/kit/keymap/shortcuts.h"
#include "core/records.h"

namespace vek::app::notes {

// Compares the wish with what is on screen, so calling it again after the step was carried out
// gives Keep and never opens or closes twice.
PopoverStep link_popover_step(bool wanted, bool shown) {
  if (wanted && !shown) return PopoverStep::Open;
  if (!wanted && shown) return PopoverStep::Close;
  return PopoverStep::Keep;
}

void set_note_color(const ColorSignal& color, uint8_t index) {
  // An index past the colour table is ignored and the current colour stays: with eight colours, 7
  // is set and 8 is dropped.
  if (index < core::TagColor::kCount) color.try_set(index);
}

void clear_note_color(const ColorSignal& color) { color.try_set(std::nullopt); }

void open_properties_for_link(const reactive::Signal<bool>& properties_open,
                              const reactive::Signal<bool>& link_picker_open) {
  properties_open.try_set(true);
  link_picker_open.try_set(true);
}

std::string add_property_hint() {
  // The flags go by position: the first is Ctrl and the third Shift, while add_link_hint sets only
  // the first. The array is a sequence of one chord.
  const std::array chord{core::keymap::KeyChord{core::keymap::Key::character('a'), true, false, true, false}};
  return keymap::format_key_sequence(chord);
}

std::string add_link_hint() {
  const std::array chord{
      core::keymap::KeyChord{core::keymap::Key::character('l'), true, false, false, false}};
  return keymap::format_key_sequence(chord);
}

std::string_view links_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"><path d="M12 3L21 8L12 13L3 8Z M3 12L12 17L21 12 M3 16L12 21L21 16"/></svg>)";
}

std::string_view attachments_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M9 4h6"/><path d="M10 4v6l-2.5 4h9L14 10V4"/><path d="M12 18v3"/></svg>)";
}

std::string_view color_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="9"/><path d="M8 12.3l2.6 2.6L16 9.5"/></svg>)";
}

}  // namespace vek::app::notes
