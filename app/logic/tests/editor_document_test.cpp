// The note body editor's document: the line index under edits, undo steps, moves, the
// source-to-display map of the live preview, the caret watcher and the wrap widths.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/logic/pages/notes/body_editor.h"
#include "app/logic/pages/notes/body_editor_keys.h"
#include "app/logic/pages/notes/editor_document.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace editor_document_test {

// Types text the way a user would: one insert per whole UTF-8 character, stepping with next_char
// so a two-byte letter is never split. The undo tests need these separate calls, because they
// check how the document joins single keystrokes into steps; one insert of the whole string would
// not test that.
void type(EditorDocument& doc, std::string_view text) {
  for (size_t i = 0; i < text.size(); i = next_char(text, i))
    doc.insert(text.substr(i, next_char(text, i) - i));
}

// What the widget does for a key the decision function hands back.
void press(EditorDocument& doc, core::keymap::Key key, state::HeldModifiers mods = {}) {
  // The press goes through decide_body_key first. An edit it returns is applied as it is, such as
  // a list continuation or bold markers. Otherwise only Enter has an effect here and inserts a
  // bare line break; any other key leaves the document alone.
  EditorKeyPress p{key, {}, mods};
  EditorSnapshot snap{doc.text(), {doc.selection().start(), doc.selection().end()}};
  const BodyKeyDecision d = decide_body_key(p, snap);
  if (const auto* edit = std::get_if<ApplyMarkdownEdit>(&d)) {
    doc.apply(edit->edit);
  } else if (key == core::keymap::Key::named(core::keymap::NamedKey::Enter)) {
    doc.insert("\n");
  }
}

TEST(EditorDocumentTest, TheLineIndexFollowsEveryEdit) {
  // The fixed seed repeats the same edits on every run, so the round number printed by a failure
  // is enough to find the edit that caused it.
  std::mt19937 rng(7);
  EditorDocument doc("first\nsecond\r\n\nlast");
  // The empty piece turns a replacement into a pure deletion, three pieces bring in line breaks,
  // and the two-byte letter makes careless offsets land inside a character.
  const std::vector<std::string> pieces = {"", "a", "\n", "x\ny", "\u00e9\n\n", "long piece of text"};
  for (int round = 0; round < 400; ++round) {
    const size_t n = doc.text().size();
    const size_t a = char_boundary(doc.text(), rng() % (n + 1));
    // The range is drawn from a to the end, so the divisor is at least 1. Rounding down to a
    // boundary cannot bring b below a, since a is a boundary already.
    const size_t b = char_boundary(doc.text(), a + rng() % (n - a + 1));
    // The selection {0, 0} fits any resulting text, even an empty one.
    doc.replace(a, b, pieces[rng() % pieces.size()], {0, 0}, EditGroup::Step);
    // In rounds 0, 3, 6 and so on the edit is taken back at once, so the index must also follow
    // text that undo restores.
    if (round % 3 == 0) doc.undo();
    // Against a fresh count of the same text.
    const EditorDocument fresh(doc.text());
    // The counts must agree before the loop, which asks both documents for lines by the edited
    // document's numbers.
    ASSERT_EQ(doc.line_count(), fresh.line_count()) << round;
    for (size_t l = 0; l < doc.line_count(); ++l) {
      ASSERT_EQ(doc.line_start(l), fresh.line_start(l)) << round;
      ASSERT_EQ(doc.line_text(l), fresh.line_text(l)) << round;
    }
  }
  const EditorDocument crlf("a\r\nb");
  EXPECT_EQ(crlf.line_view(0), "a");
  EXPECT_EQ(crlf.line_text(0), "a\r\n");
  EXPECT_EQ(crlf.line_of(3), 1u);
}

TEST(EditorDocumentTest, TypingUndoesOneWordAtATime) {
  struct Case {
    const char* typed;
    // The texts left behind by one undo after another, from the latest word back to the empty
    // document.
    std::vector<std::string> after_each_undo;
  };
  // Spaces and punctuation belong to the step of the word before them. In "one  two three" the
  // first undo removes "three", the second "two " and the third "one  " with both its spaces.
  const std::vector<Case> cases = {
      {"hello", {""}},
      {"hello world", {"hello ", ""}},
      {"one  two three", {"one  two ", "one  ", ""}},
      {"a, b", {"a, ", ""}},
      {"caf\u00e9 ol\u00e9", {"caf\u00e9 ", ""}},
  };
  for (const Case& c : cases) {
    EditorDocument doc;
    type(doc, c.typed);
    ASSERT_EQ(doc.text(), c.typed);
    for (const std::string& expected : c.after_each_undo) {
      ASSERT_TRUE(doc.undo()) << c.typed;
      EXPECT_EQ(doc.text(), expected) << c.typed;
      EXPECT_EQ(doc.selection().caret, expected.size()) << c.typed;
    }
    EXPECT_FALSE(doc.undo()) << c.typed << ": nothing left to undo";
    // One redo for each undo. The index is unsigned, so it is tested before it is decremented and
    // the loop stops at 0 without wrapping.
    for (size_t i = c.after_each_undo.size(); i-- > 0;) doc.redo();
    EXPECT_EQ(doc.text(), c.typed) << "redo gives the words back";
  }
}

TEST(EditorDocumentTest, AMoveOrANewLineEndsATypingStep) {
  EditorDocument doc;
  type(doc, "ab");
  // The caret goes from 2 back to 1, which closes the step that typed "ab"; X then lands between
  // the letters.
  doc.move_caret(1, false);
  type(doc, "X");
  EXPECT_EQ(doc.text(), "aXb");
  doc.undo();
  EXPECT_EQ(doc.text(), "ab") << "typing after a move is a step of its own";

  EditorDocument lines;
  type(lines, "one");
  press(lines, core::keymap::Key::named(core::keymap::NamedKey::Enter));
  type(lines, "two");
  lines.undo();
  EXPECT_EQ(lines.text(), "one\n");
  // Only the line break goes. It is a step of its own, joined neither to "one" before it nor to
  // "two" after it.
  lines.undo();
  EXPECT_EQ(lines.text(), "one");

  // Backspaces run together; so do forward deletions.
  EditorDocument del("hello world");
  del.move_caret(11, false);
  // The first argument of erase picks the direction: false removes the character before the caret,
  // true the one after it. Five calls remove "world", and a single undo brings it back.
  for (int i = 0; i < 5; ++i) del.erase(false, false);
  EXPECT_EQ(del.text(), "hello ");
  del.undo();
  EXPECT_EQ(del.text(), "hello world");
  del.move_caret(0, false);
  del.erase(true, false);
  del.erase(true, false);
  EXPECT_EQ(del.text(), "llo world");
  del.undo();
  EXPECT_EQ(del.text(), "hello world");
  EXPECT_EQ(del.selection().caret, 0u);
}

TEST(EditorDocumentTest, AListContinuationAndACommandUndoInOneStepEach) {
  EditorDocument doc;
  type(doc, "- buy");
  press(doc, core::keymap::Key::named(core::keymap::NamedKey::Enter));
  EXPECT_EQ(doc.text(), "- buy\n- ");
  // "- buy" is 5 bytes, the line break 1 and the new "- " marker 2, so the caret stands at 8,
  // ready for the item's text.
  EXPECT_EQ(doc.selection().caret, 8u);
  type(doc, "sell");
  EXPECT_EQ(doc.text(), "- buy\n- sell");

  // Bytes 8 to 12 are "sell", since the text before it is 8 bytes long.
  doc.set_selection({8, 12});
  state::HeldModifiers command;
  command.command = true;
  press(doc, core::keymap::Key::character(U'b'), command);
  EXPECT_EQ(doc.text(), "- buy\n- **sell**");
  doc.undo();
  EXPECT_EQ(doc.text(), "- buy\n- sell");
  EXPECT_EQ(doc.selection(), (EditorSelection{8, 12})) << "the selection comes back with the text";
  // The three undos peel off the bold markers, the typed "sell" and the continuation in turn. The
  // redo at the end gives back just the last one undone.
  doc.undo();
  EXPECT_EQ(doc.text(), "- buy\n- ");
  doc.undo();
  EXPECT_EQ(doc.text(), "- buy") << "the continuation went in one step";
  EXPECT_EQ(doc.selection().caret, 5u);
  doc.redo();
  EXPECT_EQ(doc.text(), "- buy\n- ");
}

TEST(EditorDocumentTest, MovesStopAtCharacterAndWordBoundaries) {
  const std::string t = "Gr\u00fc\u00dfe, \U0001F600 w\u00f6rld_2";
  EXPECT_EQ(next_char(t, 2), 4u) << "\u00fc is two bytes";
  EXPECT_EQ(prev_char(t, 4), 2u);
  EXPECT_EQ(char_boundary(t, 3), 2u);
  EXPECT_EQ(next_word(t, 0), 7u) << "the word ends before the comma";
  // From the comma the move skips punctuation, spaces and the emoji and runs to the end of the
  // next word. The underscore and the digit count as part of that word.
  EXPECT_EQ(next_word(t, 7), t.size()) << "the emoji is no word";
  EXPECT_EQ(prev_word(t, t.size()), 14u);
  EXPECT_EQ(word_at(t, 3), (EditorSelection{0, 7}));
  EXPECT_EQ(word_at("ab\ncd", 2), (EditorSelection{0, 2})) << "at a line's end, the word before";

  EXPECT_EQ(utf16_index(t, t.size()), 17u) << "the emoji takes two units";
  for (size_t b = 0; b <= t.size(); b = next_char(t, b)) {
    EXPECT_EQ(utf8_offset(t, utf16_index(t, b)), b);
    // The end offset is checked too, and the loop leaves before it would ask for a character after
    // the end.
    if (b == t.size()) break;
  }
}

// Rows of a fixed number of bytes; x counts bytes.
class FixedRows final : public VisualRows {
 public:
  FixedRows(const EditorDocument& doc, size_t width) : doc_(doc), width_(width) {}
  // The added 1 gives an empty line one row. A length that is an exact multiple of the width gets
  // an empty last row, where a caret at the line's end can stand.
  size_t row_count(size_t line) const override { return doc_.line_view(line).size() / width_ + 1; }
  size_t row_of(size_t, size_t column) const override { return column / width_; }
  double x_of(size_t, size_t column) const override { return static_cast<double>(column % width_); }
  size_t column_at(size_t line, size_t row, double x) const override {
    // The fraction of x is dropped, and a column past the text is cut to the line's end.
    return std::min(row * width_ + static_cast<size_t>(x), doc_.line_view(line).size());
  }
  size_t row_start(size_t, size_t row) const override { return row * width_; }
  size_t row_end(size_t line, size_t row) const override {
    return std::min((row + 1) * width_, doc_.line_view(line).size());
  }

 private:
  // Held by reference, so the document must outlive the rows; lengths are read at each call.
  const EditorDocument& doc_;
  size_t width_;
};

TEST(EditorDocumentTest, VisualRowMovesCrossWrappedRowsAndLines) {
  const EditorDocument doc("abcdefghij\nxy\nlonger line");
  const FixedRows rows(doc, 4);
  // After the offset come the number of rows to move and the x to aim for. Offset 1 is in row 0,
  // so one row down at x 1 is column 4 + 1.
  EXPECT_EQ(move_rows(doc, rows, 1, 1, 1), 5u) << "the next row of the same line";
  EXPECT_EQ(move_rows(doc, rows, 9, 1, 1), 12u) << "the next line, cut to its length";
  // The last row of the first line starts at 8, and 8 + 3 would be 11, past the line's 10 bytes,
  // so the caret stops at 10.
  EXPECT_EQ(move_rows(doc, rows, 12, -1, 3), 10u) << "into the last row of the line above";
  EXPECT_EQ(move_rows(doc, rows, 2, -1, 2), 0u) << "above the first row";
  EXPECT_EQ(move_rows(doc, rows, 16, 9, 0), doc.text().size()) << "below the last row";
  // Offset 6 lies in the second row of the first line, which covers bytes 4 to 8.
  EXPECT_EQ(visual_row_start(doc, rows, 6), 4u);
  EXPECT_EQ(visual_row_end(doc, rows, 6), 8u);
}

components::CodeTextAttrs attrs() {
  components::CodeTextAttrs a;
  a.ui_families = {"Inter"};
  a.mono_families = {"Mono"};
  return a;
}

// Each source offset of the line shows at a display offset that maps back to a caret
// position: never inside a replaced range, on a character boundary, shown at the same place.
void expect_round_trip(MarkdownStyling& styling, const EditorDocument& doc, size_t line) {
  const std::vector<TextReplacement> r = replacements_for_line(styling, line);
  const std::string_view src = doc.line_view(line);
  const std::string shown = display_text(src, r);
  for (size_t o = 0;; o = next_char(src, o)) {
    const size_t d = display_offset(r, o);
    ASSERT_LE(d, shown.size()) << src;
    // Several source offsets can share one display offset where markup is replaced, so back may
    // differ from o. What must hold is that back is a valid caret and shows at d again.
    const size_t back = source_offset(r, d);
    ASSERT_LE(back, src.size()) << src;
    ASSERT_EQ(valid_caret(r, back, true), back) << src << " at " << o;
    ASSERT_EQ(char_boundary(src, back), back) << src << " at " << o;
    ASSERT_EQ(display_offset(r, back), d) << src << " at " << o;
    if (o == src.size()) break;
  }
}

TEST(EditorDocumentTest, EveryOffsetMapsToTheDisplayAndBackToAValidCaret) {
  std::mt19937 rng(143);
  // Markers are joined at random, so pairs are often left open, nested or empty. The accented
  // letter is two bytes and the arrow three, to catch offsets that fall inside a character.
  const std::vector<std::string> parts = {
      "# ", "- ", "- [ ] ",      "- [x] ", "> ",  "1. ", "**",     "*",      "~~",   "`", "[",
      "](", ")",  "http://x.io", "|",      " | ", "---", "\u00e9", "\u2192", "word", " ", "\\|"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lines = 1 + static_cast<int>(rng() % 4);
    for (int l = 0; l < lines; ++l) {
      if (l) text += '\n';
      // Zero parts are allowed, so empty lines and wholly empty documents come up too.
      const int n = static_cast<int>(rng() % 9);
      for (int i = 0; i < n; ++i) text += parts[rng() % parts.size()];
    }
    auto doc = std::make_shared<EditorDocument>(text);
    auto styling = make_markdown_styling(doc, attrs());
    // The caret on a random line and column, and once on no line at all.
    doc->move_caret(rng() % (text.size() + 1), false);
    if (round % 5 == 0) doc->move_caret(text.size(), false);
    // The styling takes the caret's line and column from this call, so it must come after the
    // moves and before the lines are checked.
    track_caret(*styling, *doc);
    for (size_t l = 0; l < doc->line_count(); ++l) expect_round_trip(*styling, *doc, l);
  }
}

TEST(EditorDocumentTest, TheCaretWatcherCountsBytesAndIgnoresTheAnchor) {
  auto doc = std::make_shared<EditorDocument>("first\n\u00e9t\u00e9 **bold**");
  auto styling = make_markdown_styling(doc, attrs());
  // The first line with its break is 6 bytes, and the accented word is 2 + 1 + 2 = 5.
  doc->move_caret(6 + 5, false);  // after "été"
  EXPECT_TRUE(track_caret(*styling, *doc));
  EXPECT_EQ(styling->cursor_line, 1u);
  EXPECT_EQ(styling->caret_column, 5u) << "two bytes for each \u00e9";
  // Both counters are read after the first update, so the later checks measure exactly what one
  // more caret change adds.
  const uint64_t id = styling->styling_id;
  const uint64_t revision = doc->revision();

  doc->set_selection({0, doc->selection().caret});  // the anchor moves, the caret stays
  EXPECT_FALSE(track_caret(*styling, *doc));
  EXPECT_EQ(styling->styling_id, id);
  EXPECT_EQ(doc->revision(), revision);

  // The caret passes the space and stays on its line, so a new column alone is enough for an
  // update. The text is unchanged, yet the document's revision rises by one.
  doc->move_caret(doc->selection().caret + 1, true);
  EXPECT_TRUE(track_caret(*styling, *doc));
  EXPECT_EQ(styling->styling_id, id + 1);
  EXPECT_EQ(doc->revision(), revision + 1) << "the lines are laid out again";
}

TEST(EditorDocumentTest, WrapWidths) {
  struct Case {
    std::optional<bool> readable;
    double measured;
    std::optional<double> wrap;
  };
  // The wrap is the measured width less 56, capped at 804: 500 gives 444, and 860 is where the cap
  // is just reached. At 56 or below nothing is left, so there is no wrap. An unset preference
  // counts as readable.
  const std::vector<Case> cases = {
      {true, 1000, 804},           {true, 500, 444},          {true, 860, 804},
      {true, 56, std::nullopt},    {true, 40, std::nullopt},  {true, 0, std::nullopt},
      {false, 1000, std::nullopt}, {std::nullopt, 1000, 804},
  };
  for (const Case& c : cases) EXPECT_EQ(editor_wrap_width(c.readable, c.measured), c.wrap) << c.measured;

  EXPECT_EQ(effective_wrap_width(804.0, 1000), 804);
  // No width, zero and a negative one all fall back to the measured width.
  for (const std::optional<double> none :
       {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(-5.0)})
    EXPECT_EQ(effective_wrap_width(none, 612), 612);

  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto readable = reactive::create_signal(true);
    auto measured = reactive::create_signal(0.0);
    auto wrap = reactive::create_signal(std::optional<double>());
    int writes = 0;
    // The effect runs once when created and again after each change of wrap, so writes is one more
    // than the number of changes.
    reactive::create_effect([&] {
      wrap.track();
      ++writes;
    });
    // With a measured width of 0 the result is no wrap, which the signal already holds, so the
    // effect does not run again.
    readable_wrap_width(readable, measured, wrap);
    EXPECT_EQ(writes, 1) << "none stays none";
    measured.set(1000);
    EXPECT_EQ(wrap.get_untracked(), 804);
    measured.set(1200);
    EXPECT_EQ(writes, 2) << "the same width is not written again";
    readable.set(false);
    EXPECT_EQ(wrap.get_untracked(), std::nullopt);
    EXPECT_EQ(writes, 3);
  });
  scope.dispose();
}

}  // namespace editor_document_test
}  // namespace vek::app::notes
