/*
 * Turns key presses into chords, writes chords as text, and searches keymap bindings for shortcuts
 * and conflicts. chord_from_key_event folds Control and the super key into one primary modifier,
 * and modifiers_text writes that modifier as "Ctrl+", so stored and displayed forms agree. The
 * shortcut lookups share one preference, a global binding before a scoped one, and format their
 * choice through format_key_sequence. The functions keep no state of their own; the bindings come
 * from the caller, and load_configured reads a keymap from the configuration.
 */
#include "app/logic/kit/keymap/shortcuts.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/logic/support/config/config.h"
#include "core/config/readers.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::keymap {

namespace {
using core::keymap::Key;
using core::keymap::KeyChord;
using core::keymap::NamedKey;

// The first scalar of UTF-8 text; none for empty or ill-formed text.
std::optional<char32_t> first_scalar(std::string_view text) {
  // The byte count of this one scalar picks the decoding below, and the validity check lets the
  // cases trust the lead and continuation bits. For "é", bytes C3 A9, case 2 gives (3 << 6) | 0x29
  // = 0xE9.
  std::string_view first = core::unicode::take_scalars(text, 1);
  if (first.empty() || !core::unicode::is_valid_utf8(first)) return std::nullopt;
  auto b = [&](size_t i) { return static_cast<unsigned char>(first[i]); };
  switch (first.size()) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    case 3: return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    case 4: return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
    default: return std::nullopt;
  }
}

std::optional<Key> key_of(ToolkitKey k) {
  switch (k) {
    case ToolkitKey::Enter: return Key::named(NamedKey::Enter);
    case ToolkitKey::Tab: return Key::named(NamedKey::Tab);
    case ToolkitKey::Space: return Key::named(NamedKey::Space);
    case ToolkitKey::End: return Key::named(NamedKey::End);
    case ToolkitKey::Home: return Key::named(NamedKey::Home);
    case ToolkitKey::PageUp: return Key::named(NamedKey::PageUp);
    case ToolkitKey::PageDown: return Key::named(NamedKey::PageDown);
    case ToolkitKey::Backspace: return Key::named(NamedKey::Backspace);
    case ToolkitKey::Delete: return Key::named(NamedKey::Delete);
    case ToolkitKey::Escape: return Key::named(NamedKey::Escape);
    case ToolkitKey::ArrowUp: return Key::named(NamedKey::Up);
    case ToolkitKey::ArrowDown: return Key::named(NamedKey::Down);
    case ToolkitKey::ArrowLeft: return Key::named(NamedKey::Left);
    case ToolkitKey::ArrowRight: return Key::named(NamedKey::Right);
    case ToolkitKey::Other: return std::nullopt;
    default: break;
  }
  // What reaches this point is taken for a function key and mapped by its distance from F1, so F5
  // is F1 plus 4. Both enums must list the function keys in the same unbroken order, and a new
  // ToolkitKey of another sort needs its own case above.
  auto f = static_cast<int>(k) - static_cast<int>(ToolkitKey::F1);
  return Key::named(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + f));
}

// Physical keys of the standard PC keyboard, by X server key code.
struct PhysicalKey {
  uint32_t code;
  char32_t character;
};
// The characters are those of the US layout, whatever layout is active. A code that is not listed
// gives no key.
constexpr std::array<PhysicalKey, 39> kPhysicalKeys{{
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'},
    {18, '9'}, {19, '0'}, {24, 'q'}, {25, 'w'}, {26, 'e'}, {27, 'r'}, {28, 't'}, {29, 'y'},
    {30, 'u'}, {31, 'i'}, {32, 'o'}, {33, 'p'}, {34, '['}, {35, ']'}, {38, 'a'}, {39, 's'},
    {40, 'd'}, {41, 'f'}, {42, 'g'}, {43, 'h'}, {44, 'j'}, {45, 'k'}, {46, 'l'}, {52, 'z'},
    {53, 'x'}, {54, 'c'}, {55, 'v'}, {56, 'b'}, {57, 'n'}, {58, 'm'}, {61, '/'},
}};

std::optional<Key> physical_key(std::optional<uint32_t> code) {
  if (!code) return std::nullopt;
  for (const PhysicalKey& p : kPhysicalKeys)
    if (p.code == *code) return Key::character(p.character);
  return std::nullopt;
}

std::string key_label(const Key& key) {
  // Escape and Delete get short names here; other named keys use the keymap's own. Letters a to z
  // are stored in lower case and shown as capitals, so a chord on 'k' reads "K".
  if (const NamedKey* n = std::get_if<NamedKey>(&key.v)) {
    if (*n == NamedKey::Escape) return "Esc";
    if (*n == NamedKey::Delete) return "Del";
    return std::string(core::keymap::named_key_name(*n));
  }
  char32_t c = std::get<char32_t>(key.v);
  if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
  return core::keymap::key_name(key);
}

std::string chord_text(const KeyChord& chord) {
  // ctrl and meta both read as "Ctrl+", so a binding stored with either one looks the same.
  return modifiers_text(chord.ctrl || chord.meta, chord.alt, chord.shift) + key_label(chord.key);
}

bool contexts_overlap(const core::keymap::KeyContext& a, const core::keymap::KeyContext& b) {
  using Kind = core::keymap::KeyContext::Kind;
  // A global binding is live in every context, so it overlaps with any other; two scoped ones
  // overlap only when equal.
  return a.kind == Kind::Global || b.kind == Kind::Global || a == b;
}

// Equal, or the shorter one is the start of the longer one.
bool sequences_clash(std::span<const KeyChord> a, std::span<const KeyChord> b) {
  // "Ctrl+K" clashes with "Ctrl+K S", since the shorter one would fire first; "Ctrl+K S" and
  // "Ctrl+K T" do not clash. An empty sequence would clash with everything, so find_conflict
  // leaves empty ones out beforehand.
  size_t n = std::min(a.size(), b.size());
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}
}  // namespace

std::optional<core::keymap::KeyChord> chord_from_key_event(const KeyPress& press) {
  if (press.kind != KeyEventKind::Down) return std::nullopt;
  bool primary = press.control || press.super;
  std::optional<Key> key;
  if (const std::string* text = std::get_if<std::string>(&press.key)) {
    // Capitals are folded because shift is kept as its own flag: "K" typed with shift becomes 'k'
    // plus shift, the form bindings are compared in.
    if (auto c = first_scalar(*text)) key = Key::character(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
  } else {
    key = key_of(std::get<ToolkitKey>(press.key));
  }
  // The physical position is used only when the press gave no key and a primary modifier is held.
  // Control with key code 45 and empty text thus becomes 'k'. Text that decodes, such as a
  // Cyrillic letter, is kept and never looked up here.
  if (!key && primary) key = physical_key(press.native_key_code);
  if (!key) return std::nullopt;
  // Control and super are both stored as meta with ctrl left false, which is what is_palette_chord
  // tests for.
  return KeyChord{*key, false, press.alt, press.shift, primary};
}

bool is_palette_chord(const core::keymap::KeyChord& chord) {
  return chord.key == core::keymap::Key::character(U'k') && chord.meta && !chord.ctrl && !chord.alt &&
         !chord.shift;
}

std::string modifiers_text(bool primary, bool alt, bool shift) {
  std::string out;
  if (primary) out += "Ctrl+";
  if (alt) out += "Alt+";
  if (shift) out += "Shift+";
  return out;
}

std::string format_key_sequence(std::span<const core::keymap::KeyChord> chords) {
  std::string out;
  for (const auto& chord : chords) {
    if (!out.empty()) out += ' ';
    out += chord_text(chord);
  }
  return out;
}

std::optional<core::keymap::KeymapAction> find_conflict(std::span<const core::keymap::KeyBinding> bindings,
                                                        std::span<const core::keymap::KeyChord> sequence,
                                                        const core::keymap::KeymapAction& action,
                                                        const core::keymap::KeyContext& context) {
  if (sequence.empty()) return std::nullopt;
  for (const auto& b : bindings) {
    // Bindings of the action being edited are skipped, so its own present shortcut is not reported
    // against it. The first clash in binding order is returned.
    if (b.action == action || b.keys.empty() || !contexts_overlap(b.context, context)) continue;
    if (sequences_clash(b.keys, sequence)) return b.action;
  }
  return std::nullopt;
}

std::optional<std::string> shortcut_for_action(const core::keymap::KeymapAction& action,
                                               std::span<const core::keymap::KeyBinding> bindings) {
  using Kind = core::keymap::KeyContext::Kind;
  const core::keymap::KeyBinding* global = nullptr;
  const core::keymap::KeyBinding* scoped = nullptr;
  // Each match overwrites the one before, so the last binding of each kind wins. The pointers
  // refer into the caller's span, so nothing is copied until the text is formatted.
  for (const auto& b : bindings) {
    if (!(b.action == action) || b.keys.empty()) continue;
    (b.context.kind == Kind::Global ? global : scoped) = &b;
  }
  const core::keymap::KeyBinding* chosen = global ? global : scoped;
  if (!chosen) return std::nullopt;
  return format_key_sequence(chosen->keys);
}

// Unlike shortcut_for_action, this offers only a binding that would really run the action when
// typed in the given context; one shadowed by another binding is passed over.
std::optional<std::string> shortcut_for_action_in(const core::keymap::KeymapAction& action,
                                                  std::span<const core::keymap::KeyBinding> bindings,
                                                  const core::keymap::KeyContext& context) {
  using Kind = core::keymap::KeyContext::Kind;
  // match_sequence is a member of Keymap, so the bindings are copied into a local one for the
  // trial typing.
  core::keymap::Keymap keymap;
  keymap.bindings.assign(bindings.begin(), bindings.end());
  using Match = core::keymap::Keymap::SequenceMatch::Kind;
  // As the keys are typed: no chord before the last ends the sequence on another action.
  const auto runs_here = [&](const core::keymap::KeyBinding& b) {
    // A scoped binding of another context cannot fire here, so it is rejected before any typing is
    // tried.
    if (b.context.kind != Kind::Global && !(b.context == context)) return false;
    std::vector<core::keymap::KeyChord> typed;
    for (size_t i = 0; i < b.keys.size(); ++i) {
      typed.push_back(b.keys[i]);
      const auto m = keymap.match_sequence(typed, context);
      if (i + 1 < b.keys.size()) {
        // For "Ctrl+K S", a full match on "Ctrl+K" alone would end the sequence there, and the S
        // would never count towards it.
        if (m.kind == Match::Match) return false;
        continue;
      }
      // The whole sequence must also resolve to this action, since another binding with the same
      // keys may win in this context.
      return m.kind == Match::Match && m.action && *m.action == action;
    }
    return false;
  };
  const core::keymap::KeyBinding* global = nullptr;
  const core::keymap::KeyBinding* scoped = nullptr;
  for (const auto& b : bindings) {
    // runs_here comes last, so the trial typing is done only for bindings of this action that have
    // keys.
    if (!(b.action == action) || b.keys.empty() || !runs_here(b)) continue;
    (b.context.kind == Kind::Global ? global : scoped) = &b;
  }
  const core::keymap::KeyBinding* chosen = global ? global : scoped;
  if (!chosen) return std::nullopt;
  return format_key_sequence(chosen->keys);
}

std::string label_with_shortcut(std::string_view label, const core::keymap::KeymapAction& action,
                                std::span<const core::keymap::KeyBinding> bindings) {
  std::string out(label);
  // An action without a binding leaves the label as it is, with no trailing spaces.
  if (auto shortcut = shortcut_for_action(action, bindings)) out += "   " + *shortcut;
  return out;
}

core::keymap::Keymap load_configured() {
  auto layers = config::load_or_empty();
  // When the configuration gives no keymap setting, an empty default is passed on, so the store is
  // asked either way.
  auto names = core::config::get_keymap(layers).value_or({});
  return data::keymap::load_configured(data::config::config_folder(), names);
}

}  // namespace vek::app::keymap
