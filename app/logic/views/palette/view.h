#pragma once
// What the palette window decides without a toolkit: moving the highlight, the keys of the
// search field, hovering and clicking rows, opening a symbol hit, the footer's hints, the
// panel's geometry while it appears, the trigger's shortcut text and the header texts.
// Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/keymap/shortcuts.h"
#include "app/logic/views/palette/rows.h"
#include "app/logic/views/palette/runtime.h"

namespace vek::app::palette {

// The key of the selectable row with that ordinal: an item's entry id, a symbol's symbol;
// a choice and every other row give none.
std::optional<std::string> entry_key_at(const PaletteResults& results, size_t ordinal);

// Highlight moves over the published rows; nothing without selectable rows. Each pins the
// new row's key and asks for it to be scrolled into view.
void select_wrapping(const PaletteSession& session, int64_t distance);
void select_clamped(const PaletteSession& session, int64_t distance);
void select_index(const PaletteSession& session, size_t target);

// The pointer entered a selectable row: it is highlighted and nothing scrolls.
void select_on_hover(const PaletteSession& session, size_t ordinal);

// Enter, the arrows, Page Up and Down, Home and End, Backspace on an empty query inside a
// flow, and Escape; true when the key was the palette's (the field does not edit).
bool on_key(const PaletteRuntime& rt, const keymap::KeyPress& press);

// Acts on the selectable row with that ordinal as Enter and a click do.
void activate_row(const PaletteRuntime& rt, size_t ordinal);

// Opens the hit's security page and closes the palette.
void open_symbol(const PaletteRuntime& rt, const SymbolRow& symbol);

struct KeyHint {
  std::string key;
  std::string label;
  friend bool operator==(const KeyHint&, const KeyHint&) = default;
};
// The hints before the gap, then the scope prefixes after it (none inside a flow).
struct FooterHints {
  std::vector<KeyHint> keys;
  std::vector<KeyHint> prefixes;
  friend bool operator==(const FooterHints&, const FooterHints&) = default;
};
FooterHints footer_hints(bool step_open);

inline constexpr double kPanelWidth = 520;
inline constexpr double kPanelSettled = 0.999;
// max(0.18 × window height, 48).
double panel_top_margin(double window_height);
// While the panel appears: its vertical shift and scale; none once settled.
struct PanelTransform {
  double translate_y = 0;
  double scale = 1;
};
std::optional<PanelTransform> panel_transform(double progress);

// The bound shortcut of the palette's toggle, else the fixed chord's text ("Ctrl+K").
std::string trigger_shortcut(std::span<const core::keymap::KeyBinding> bindings);

// A section header as shown: upper-cased with the full mapping, a context's as written.
std::string header_text(const row::Header& header);

}  // namespace vek::app::palette
