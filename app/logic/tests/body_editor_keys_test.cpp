// What the note body editor does with a key press: a markdown edit, the escape action or
// the editor's own binding with the text it types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logic/pages/notes/body_editor_keys.h"

namespace vek::app::notes {
namespace body_editor_keys_test {

using core::keymap::Key;
using core::keymap::NamedKey;

// Checks key handling as plain functions, with no window or real editor. For the body editor,
// press and editor build the two inputs of decide_body_key, and outcome flattens the decision into
// a short string, so that one table can cover edits, escape and default typing alike. The
// remaining tests call the selection helper and the quick-capture functions directly. The modifier
// flags here form an aggregate with defaults, which lets a table row name just the keys it holds
// down.
struct Mods {
  bool command = false, shift = false, option = false, control = false;
};

// The text is what the key would type and is given separately from the key, since modifiers can
// change it: Option with e types é. It stays empty for rows where it plays no part.
EditorKeyPress press(Key key, Mods m = {}, std::string text = {}) {
  EditorKeyPress p{key, std::move(text), {}};
  p.modifiers.command = m.command;
  p.modifiers.shift = m.shift;
  p.modifiers.option = m.option;
  p.modifiers.control = m.control;
  return p;
}

// The two offsets are the ends of the selection, and equal values mean a bare caret. The region
// count and the flags keep their defaults unless a test sets them afterwards.
EditorSnapshot editor(std::string text, size_t s0, size_t s1) {
  EditorSnapshot e;
  e.text = std::move(text);
  e.selection = {s0, s1};
  return e;
}

// "edit:" and the new text, "escape", or "default:" and what is typed ("-" for nothing).
std::string outcome(const BodyKeyDecision& d, const std::string& text) {
  // An edit is shown as the whole resulting text, not as a range. The bytes from start up to but
  // not including end are replaced, so inserting a line break and a bullet at 3..3 in "- a" gives
  // "- a\n- ".
  if (const auto* e = std::get_if<ApplyMarkdownEdit>(&d)) {
    const MarkdownEdit& m = e->edit;
    const std::string kind = e->kind == MarkdownEditKind::ListContinuation ? "list:" : "edit:";
    return kind + text.substr(0, m.start) + m.text + text.substr(m.end);
  }
  if (std::holds_alternative<RunEscapeAction>(d)) return "escape";
  // Throws if the decision holds some other alternative, so a new kind of decision would fail here
  // and not pass unnoticed.
  const auto& def = std::get<DefaultKeyPath>(d);
  return "default:" + def.insert.value_or("-");
}

TEST(BodyEditorKeys, DecisionsForKeysAndEditorStates) {
  const Key enter = Key::named(NamedKey::Enter);
  const Key tab = Key::named(NamedKey::Tab);
  const Key escape = Key::named(NamedKey::Escape);
  const Key b = Key::character('b');
  struct Case {
    std::string name;
    EditorKeyPress key;
    EditorSnapshot ed;
    std::string expected;
  };
  // These variants all start from "- a" with the caret at 3, where a plain Enter continues the
  // list. Any other outcome for them therefore comes from the one setting that was changed.
  EditorSnapshot multi = editor("- a", 3, 3);
  multi.region_count = 2;
  EditorSnapshot read_only = editor("- a", 3, 3);
  read_only.read_only = true;
  EditorSnapshot with_escape = editor("- a", 3, 3);
  with_escape.has_escape_action = true;
  // Combines both flags to show that the escape action still runs in an editor that refuses edits.
  EditorSnapshot escape_ro = with_escape;
  escape_ro.read_only = true;

  // Tab adds two spaces to each selected line, heading included, when a list item is among them; a
  // lone plain line keeps the default. Shift Tab removes up to two, so three leading spaces become
  // one, and with none to remove it falls back to the default. In the ticking case offset 4 lies
  // on the second line, which begins at 2. Letters match in either case, but extra modifiers stop
  // a shortcut. Control or Command suppresses typed text, while Option and Shift let it through.
  const std::vector<Case> cases = {
      {"enter continues", press(enter), editor("- a", 3, 3), "list:- a\n- "},
      {"enter with a selection", press(enter), editor("- ab", 2, 3), "default:-"},
      {"enter on plain text", press(enter), editor("ab", 2, 2), "default:-"},
      {"shift enter", press(enter, {.shift = true}), editor("- a", 3, 3), "default:-"},
      {"multi-region enter", press(enter), multi, "default:-"},
      {"read-only enter", press(enter), read_only, "default:-"},
      {"command enter ticks", press(enter, {.command = true}), editor("x\n- [ ] t", 4, 4), "edit:x\n- [x] t"},
      {"command enter elsewhere", press(enter, {.command = true}), editor("- t", 1, 1), "default:-"},
      {"tab indents a bullet", press(tab), editor("- a", 0, 0), "edit:  - a"},
      {"tab over heading and bullet", press(tab), editor("# h\n- a", 1, 6), "edit:  # h\n  - a"},
      {"tab on a plain line", press(tab), editor("plain", 2, 2), "default:-"},
      {"shift tab outdents", press(tab, {.shift = true}), editor("   - a", 4, 4), "edit: - a"},
      {"shift tab, no space", press(tab, {.shift = true}), editor("- a\n- b", 0, 6), "default:-"},
      {"option tab", press(tab, {.option = true}), editor("- a", 0, 0), "default:-"},
      {"command b", press(b, {.command = true}), editor("a w", 2, 3), "edit:a **w**"},
      {"command B upper", press(Key::character('B'), {.command = true}), editor("w", 0, 1), "edit:**w**"},
      {"command shift b", press(b, {.command = true, .shift = true}), editor("w", 0, 1), "default:-"},
      {"command option b", press(b, {.command = true, .option = true}), editor("w", 0, 1), "default:-"},
      {"multi-region command b", press(b, {.command = true}), multi, "default:-"},
      {"command i", press(Key::character('i'), {.command = true}), editor("w", 0, 1), "edit:*w*"},
      {"command shift k links", press(Key::character('k'), {.command = true, .shift = true}),
       editor("w", 0, 1), "edit:[w]()"},
      {"command k is the palette's", press(Key::character('k'), {.command = true}), editor("w", 0, 1),
       "default:-"},
      {"command shift x", press(Key::character('x'), {.command = true, .shift = true}), editor("w", 0, 1),
       "edit:~~w~~"},
      {"command x", press(Key::character('x'), {.command = true}), editor("w", 0, 1), "default:-"},
      {"typing", press(Key::character('q'), {}, "q"), editor("", 0, 0), "default:q"},
      {"shift typing", press(Key::character('q'), {.shift = true}, "Q"), editor("", 0, 0), "default:Q"},
      {"option typing", press(Key::character('e'), {.option = true}, "\xC3\xA9"), editor("", 0, 0),
       "default:\xC3\xA9"},
      {"control typing", press(Key::character('q'), {.control = true}, "q"), editor("", 0, 0), "default:-"},
      {"command typing", press(Key::character('q'), {.command = true}, "q"), editor("", 0, 0), "default:-"},
      {"space", press(Key::named(NamedKey::Space)), editor("", 0, 0), "default: "},
      {"a two-byte key", press(Key::character(U'\u00e9'), {}, "\xC3\xA9"), editor("", 0, 0),
       "default:\xC3\xA9"},
      {"escape with an action", press(escape, {.shift = true}), with_escape, "escape"},
      {"escape in a read-only editor", press(escape), escape_ro, "escape"},
      {"escape without an action", press(escape), editor("- a", 3, 3), "default:-"},
  };
  // A mismatch doesn't end the loop, so one run reports each failing row by name.
  for (const Case& c : cases)
    EXPECT_EQ(outcome(decide_body_key(c.key, c.ed), c.ed.text), c.expected) << c.name;
}

TEST(BodyEditorKeys, SelectionRangeOfTheFirstRegion) {
  EXPECT_EQ(selection_range({}), (std::pair<size_t, size_t>{0, 0}));
  // The first region was dragged backwards, from 7 to 3, and comes out in ascending order; the
  // second region is ignored.
  EXPECT_EQ(selection_range({{7, 3}, {1, 2}}), (std::pair<size_t, size_t>{3, 7}));
  EXPECT_EQ(selection_range({{4, 4}}), (std::pair<size_t, size_t>{4, 4}));
}

TEST(BodyEditorKeys, QuickCaptureHooks) {
  const state::HeldModifiers none{};
  state::HeldModifiers shift{};
  shift.shift = true;
  EXPECT_TRUE(save_on_blank_enter(none, ""));
  // Blank covers line breaks, tabs and the non-breaking space, not just the empty string.
  EXPECT_TRUE(save_on_blank_enter(none, " \n\t\u00A0"));
  EXPECT_FALSE(save_on_blank_enter(none, "a thought"));
  // Shift turns the save off even when the text is blank.
  EXPECT_FALSE(save_on_blank_enter(shift, ""));

  state::HeldModifiers option{}, command{};
  option.option = true;
  command.command = true;
  const Key enter = Key::named(NamedKey::Enter);
  EXPECT_EQ(capture_field_key(Key::named(NamedKey::Escape), none), CaptureFieldKey::Close);
  // Option is the only modifier tried here that changes what Enter does.
  EXPECT_EQ(capture_field_key(enter, option), CaptureFieldKey::OpenInEditor);
  EXPECT_EQ(capture_field_key(enter, none), CaptureFieldKey::FocusBody);
  EXPECT_EQ(capture_field_key(enter, shift), CaptureFieldKey::FocusBody);
  EXPECT_EQ(capture_field_key(enter, command), CaptureFieldKey::FocusBody) << "any Enter but Option's";
  EXPECT_EQ(capture_field_key(Key::character('s'), command), CaptureFieldKey::Save);
  // Save needs Command without Shift, so adding Shift passes the key on just as a bare s does.
  state::HeldModifiers command_shift = command;
  command_shift.shift = true;
  EXPECT_EQ(capture_field_key(Key::character('s'), command_shift), CaptureFieldKey::PassOn);
  EXPECT_EQ(capture_field_key(Key::character('s'), none), CaptureFieldKey::PassOn);
  EXPECT_EQ(capture_field_key(Key::character('a'), none), CaptureFieldKey::PassOn);
  EXPECT_EQ(capture_field_key(Key::named(NamedKey::Tab), none), CaptureFieldKey::PassOn);
}

}  // namespace body_editor_keys_test
}  // namespace vek::app::notes
