#pragma once
// The keymap as the window uses it: the configured keymap, key presses turned into chords,
// clashes of a new shortcut, and the text of the shortcut shown beside a command.
//
// Control and Super are one modifier here, `meta` (Control is the primary modifier on this
// platform), so a chord built from a key press never has `ctrl` set.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/keymap/keymap.h"

namespace vek::app::keymap {

// The named keys a toolkit reports; Other stands for every key the keymap has no use for
// (Insert, media keys, dead and unidentified keys).
enum class ToolkitKey : uint8_t {
  Enter,
  Tab,
  Space,
  End,
  Home,
  PageUp,
  PageDown,
  Backspace,
  Delete,
  Escape,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Menu,
  Other,
};

enum class KeyEventKind : uint8_t { Down, Up };

// One key event as the toolkit bridge hands it over.
struct KeyPress {
  KeyEventKind kind = KeyEventKind::Down;
  // The logical key: the text the key types (UTF-8, may be empty) or a named key.
  std::variant<std::string, ToolkitKey> key = std::string();
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  // The hardware key code of the X server (evdev code + 8), layout-independent.
  std::optional<uint32_t> native_key_code;
  // When the key went down, as the window system stamps it (its own monotonic count): a busy
  // window handles a key late, and what a key sequence measures is the person's typing.
  std::optional<std::chrono::milliseconds> pressed_at;
  // Left by every control of an overlay that holds the focus (a dialog, a card): what lies
  // under the overlay takes none of it, only what serves the whole window.
  bool over_overlay = false;
  // With `over_overlay`, how high that overlay stacks: a layer opened now below it would show
  // behind it while it keeps the keys.
  std::optional<int32_t> overlay_z;
  // Left by a focused text field (a one-line field has no use for PageDown): the page under
  // it does not move for the keys it leaves.
  bool from_field = false;
};

// None for anything but a key-down, and for keys without a chord. When the logical key
// gives nothing and Control or Super is held, the physical key of a letter, digit, bracket
// or slash gives its character.
std::optional<core::keymap::KeyChord> chord_from_key_event(const KeyPress& press);

// Control-K (Super-K) and no other modifier: the command palette's own chord, which the
// window takes ahead of any binding and of a focused text field.
bool is_palette_chord(const core::keymap::KeyChord& chord);

// The one way shortcuts are written on this platform, wherever one is shown: the held
// modifiers as "Ctrl" (control or meta), "Alt", "Shift", each followed by "+" ("Ctrl+Shift+").
std::string modifiers_text(bool primary, bool alt, bool shift);
// Chords separated by one space, each its modifiers' text then the key: a character
// upper-cased when it is a to z, named keys by their labels ("Esc", "Del", "PageUp", "F5").
std::string format_key_sequence(std::span<const core::keymap::KeyChord> chords);

// The action of the first binding that the new sequence would clash with in an
// overlapping context (either Global, or the same context): equal sequences, or one the
// start of the other. Bindings of the action itself never clash.
std::optional<core::keymap::KeymapAction> find_conflict(std::span<const core::keymap::KeyBinding> bindings,
                                                        std::span<const core::keymap::KeyChord> sequence,
                                                        const core::keymap::KeymapAction& action,
                                                        const core::keymap::KeyContext& context);

// The bound sequence's text: the last Global binding of the action, else its last
// context-bound one; none when it is unbound.
std::optional<std::string> shortcut_for_action(const core::keymap::KeymapAction& action,
                                               std::span<const core::keymap::KeyBinding> bindings);

// The same as the keys work where the person is (`context`, a page's): a binding whose
// keys run another action there is not shown ("Ctrl+Tab" is Back everywhere but on Charts,
// where it is the next chart tab), nor one of another context that does not apply there.
std::optional<std::string> shortcut_for_action_in(const core::keymap::KeymapAction& action,
                                                  std::span<const core::keymap::KeyBinding> bindings,
                                                  const core::keymap::KeyContext& context);

// The label, three spaces and the shortcut; the label alone when the action is unbound.
std::string label_with_shortcut(std::string_view label, const core::keymap::KeymapAction& action,
                                std::span<const core::keymap::KeyBinding> bindings);

// The keymap the configuration asks for: the layers named by the setting "keymap" (none
// when it is missing or not a list of texts) over the built-in default.
core::keymap::Keymap load_configured();

}  // namespace vek::app::keymap
