/*
 * Checks the path from a toolkit key event to a chord, from chords to the text shown in menus, and
 * the two searches over a list of bindings: for a conflict and for the shortcut to display. These
 * are value-in, value-out functions, so the tests mostly run tables of cases. The last test alone
 * touches the disk, loading the keymap from a temporary config folder to see how the user's choice
 * of layers changes it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/tests/startup_fakes.h"

namespace vek::app::keymap {
namespace {

using core::keymap::Key;
using core::keymap::KeyBinding;
using core::keymap::KeyChord;
using core::keymap::KeyContext;
using core::keymap::KeymapAction;
using core::keymap::NamedKey;
using Kind = KeymapAction::Kind;

// The parameters follow how often the tests need them, not the chord's own field order, which is
// control, alt, shift, meta. The chord's control flag stays false here, since key events set meta
// for both Control and Super.
KeyChord ch(char32_t c, bool meta = false, bool shift = false, bool alt = false) {
  return KeyChord{Key::character(c), false, alt, shift, meta};
}

// The event kind stays at its default, which the conversion accepts as a press.
KeyPress text_press(std::string text) {
  KeyPress p;
  p.key = std::move(text);
  return p;
}

TEST(ChordFromKeyEvent, ControlAndSuperAreOneModifier) {
  KeyPress with_super = text_press("Q");
  with_super.shift = with_super.super = true;
  // A copy of the first press with only the modifier exchanged, so the equal results can come from
  // nothing else.
  KeyPress with_control = with_super;
  with_control.super = false;
  with_control.control = true;
  // The event says "Q" and the chord holds a small q with Shift set. Letters are folded to one
  // case, and Shift is kept as a flag; otherwise Caps Lock would change which binding matches.
  const KeyChord expected = ch('q', true, true);
  EXPECT_EQ(chord_from_key_event(with_super), expected);
  EXPECT_EQ(chord_from_key_event(with_control), expected);
  KeyPress up = with_control;
  up.kind = KeyEventKind::Up;
  // Releases give no chord, or each key would run its command twice.
  EXPECT_EQ(chord_from_key_event(up), std::nullopt);
}

TEST(ChordFromKeyEvent, KeysAndThePhysicalFallback) {
  struct Case {
    const char* what;
    KeyPress press;
    std::optional<KeyChord> chord;
  };
  auto named = [](ToolkitKey k) {
    KeyPress p;
    p.key = k;
    return p;
  };
  // Builds a press without a usable key value, only the code of the physical key. That code is
  // consulted just when Control or Super is held, as the pair of K cases with and without it
  // shows.
  auto physical = [](uint32_t code, bool control, bool super) {
    KeyPress p;
    p.native_key_code = code;
    p.control = control;
    p.super = super;
    return p;
  };
  auto named_chord = [](NamedKey k) { return KeyChord{Key::named(k)}; };
  // The text is one character but two bytes in UTF-8, and the expected chord holds 0xE9, so the
  // text must be decoded by character and not by byte.
  KeyPress alt_e = text_press("\u00E9");
  alt_e.alt = true;
  const Case cases[] = {
      {"escape", named(ToolkitKey::Escape), named_chord(NamedKey::Escape)},
      {"arrow left", named(ToolkitKey::ArrowLeft), named_chord(NamedKey::Left)},
      {"f12", named(ToolkitKey::F12), named_chord(NamedKey::F12)},
      {"delete", named(ToolkitKey::Delete), named_chord(NamedKey::Delete)},
      {"insert or media", named(ToolkitKey::Other), std::nullopt},
      {"non-ascii kept", alt_e, KeyChord{Key::character(0xE9), false, true, false, false}},
      {"first character only", text_press("ab"), ch('a')},
      {"empty text alone", text_press(""), std::nullopt},
      {"physical K with control", physical(45, true, false), ch('k', true)},
      {"physical K with super", physical(45, false, true), ch('k', true)},
      {"physical K without the modifier", physical(45, false, false), std::nullopt},
      {"physical slash", physical(61, true, false), ch('/', true)},
      {"physical digit 0", physical(19, true, false), ch('0', true)},
      {"physical key outside the table", physical(9, true, false), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(chord_from_key_event(c.press), c.chord) << c.what;
  // A named key the keymap knows wins over the physical key.
  KeyPress tab = named(ToolkitKey::Tab);
  tab.control = true;
  // The code is the one that gives K in the table above, so a result of Tab proves which source
  // was used.
  tab.native_key_code = 45;
  EXPECT_EQ(chord_from_key_event(tab), (KeyChord{Key::named(NamedKey::Tab), false, false, false, true}));
}

TEST(ShortcutText, TheTextForm) {
  const KeyChord shift_cmd_p = ch('p', true, true);
  const KeyChord g = ch('g');
  const KeyChord esc{Key::named(NamedKey::Escape)};
  const KeyChord del{Key::named(NamedKey::Delete), false, true};
  // This chord has the control flag and no meta. It prints as Ctrl just as meta does, and a chord
  // with both flags still prints Ctrl once.
  const KeyChord ctrl_flag{Key::character('x'), true};
  const KeyChord all{Key::named(NamedKey::PageUp), true, true, true, true};
  struct Case {
    std::vector<KeyChord> chords;
    const char* text;
  };
  // Modifiers are written in the order Ctrl, Alt, Shift whatever was pressed first, letters in
  // upper case, and the chords of a sequence are parted by a space.
  const Case cases[] = {
      {{shift_cmd_p}, "Ctrl+Shift+P"},
      {{g, ch('h')}, "G H"},
      {{esc}, "Esc"},
      {{del}, "Alt+Del"},
      {{ctrl_flag}, "Ctrl+X"},
      {{all}, "Ctrl+Alt+Shift+PageUp"},
      {{ch('/', true), ch('1')}, "Ctrl+/ 1"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_key_sequence(c.chords), c.text);
  }
}

TEST(FindConflict, OverlappingContextsAndPrefixes) {
  const auto open_a = KeymapAction::plain(Kind::ListRowOpen);
  const auto top = KeymapAction::plain(Kind::ListRowTop);
  // One binding, G G in lists, is enough for the table: a sequence clashes when either of the two
  // is a prefix of the other.
  const std::vector<KeyBinding> bindings{{{ch('g'), ch('g')}, KeyContext::in_list(), top}};
  struct Case {
    const char* what;
    std::vector<KeyChord> seq;
    KeymapAction action;
    KeyContext context;
    bool conflicts;
  };
  // G would fire before G G could be completed, and G G H could not be reached past G G, so both
  // directions count. G H parts from G G at the second key and is free. The empty sequence is a
  // prefix of everything, yet must report no conflict.
  const Case cases[] = {
      {"prefix in the same context", {ch('g')}, open_a, KeyContext::in_list(), true},
      {"another context", {ch('g')}, open_a, KeyContext::in_chart(), false},
      {"global overlaps every context", {ch('g')}, open_a, KeyContext::global(), true},
      {"longer sequence starting with it", {ch('g'), ch('g'), ch('h')}, open_a, KeyContext::in_list(), true},
      {"different second key", {ch('g'), ch('h')}, open_a, KeyContext::in_list(), false},
      {"the action itself", {ch('g')}, top, KeyContext::in_list(), false},
      {"empty sequence", {}, open_a, KeyContext::global(), false},
  };
  for (const auto& c : cases) {
    auto found = find_conflict(bindings, c.seq, c.action, c.context);
    EXPECT_EQ(found.has_value(), c.conflicts) << c.what;
    if (found) {
      // The result names the action that holds the keys, so that a caller can tell the user what
      // is in the way.
      EXPECT_EQ(*found, top) << c.what;
    }
  }
  // Views overlap only with the same view.
  const std::vector<KeyBinding> in_view{{{ch('x')}, KeyContext::in_view("allocation"), top}};
  // View contexts carry a name, and it is compared too: the same key can serve two different
  // views.
  EXPECT_TRUE(find_conflict(in_view, std::vector{ch('x')}, open_a, KeyContext::in_view("allocation")));
  EXPECT_FALSE(find_conflict(in_view, std::vector{ch('x')}, open_a, KeyContext::in_view("holdings")));
}

TEST(ShortcutForAction, GlobalWinsThenTheLastBinding) {
  const auto palette = KeymapAction::plain(Kind::TogglePalette);
  const KeyBinding global_k{{ch('k', true)}, KeyContext::global(), palette};
  const KeyBinding global_p{{ch('p', true, true)}, KeyContext::global(), palette};
  const KeyBinding list_j{{ch('j')}, KeyContext::in_list(), palette};
  const KeyBinding chart_c{{ch('c')}, KeyContext::in_chart(), palette};
  struct Case {
    const char* what;
    std::vector<KeyBinding> bindings;
    std::optional<std::string> shown;
  };
  // The order of the list decides only among bindings of the same rank. Ctrl+K is shown on either
  // side of the list-only J, but between two global ones the later wins, so an added layer
  // replaces the hint of the default one.
  const Case cases[] = {
      {"global before a context one", {global_k, list_j}, "Ctrl+K"},
      {"global after a context one", {list_j, global_k}, "Ctrl+K"},
      {"last global", {global_k, global_p}, "Ctrl+Shift+P"},
      {"only context ones: the last", {list_j, chart_c}, "C"},
      {"unbound", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shortcut_for_action(palette, c.bindings), c.shown) << c.what;
  // The argument is part of the action.
  const KeyBinding open_chart{
      {ch('2')}, KeyContext::global(), KeymapAction::with_text(Kind::OpenView, "chart")};
  // Both actions open a view, but the bound one opens "chart"; a match on the kind alone would
  // show 2 beside the wrong entry.
  EXPECT_EQ(shortcut_for_action(KeymapAction::with_text(Kind::OpenView, "notes"), std::vector{open_chart}),
            std::nullopt);

  // Three spaces part the label from the shortcut; without a shortcut the label is returned with
  // no trailing blanks.
  EXPECT_EQ(label_with_shortcut("Command Palette", palette, std::vector{list_j}), "Command Palette   J");
  EXPECT_EQ(label_with_shortcut("Command Palette", palette, std::vector<KeyBinding>{}), "Command Palette");
}

TEST(LoadConfiguredKeymap, UsesTheConfiguredLayersOverTheDefault) {
  testing::TempHome home;
  auto dir = home.home() / "config";
  std::filesystem::create_directories(dir / "keymaps");
  home.env.set("VEK_CONFIG_DIR", dir.string());
  // The reference for the comparisons below, loaded while the folder has no user file.
  const auto base = load_configured();
  EXPECT_FALSE(base.bindings.empty());
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the next line reads it.
  std::ofstream(dir / "user.toml") << "keymap = [\"vim\"]\n";
  // A layer adds to the default bindings and does not replace the list, hence more entries than
  // before.
  EXPECT_GT(load_configured().bindings.size(), base.bindings.size());
  std::ofstream(dir / "user.toml") << "keymap = \"vim\"\n";  // not a list: no layers
  EXPECT_EQ(load_configured(), base);
}

}  // namespace
}  // namespace vek::app::keymap
