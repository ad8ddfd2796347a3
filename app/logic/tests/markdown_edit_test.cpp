// The note editor's markdown commands, applied to text and checked as the text they leave.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/notes/markdown_edit.h"
#include "app/logic/pages/notes/markdown_list.h"

namespace vek::app::notes {
namespace markdown_edit_test {

// The text after the edit, with "|" at the caret and "[" "]" around a selection.
std::string applied(const std::string& text, const MarkdownEdit& e) {
  // The edit's start and end are byte offsets in the old text, while its anchor and caret are
  // offsets in the new one, so the marks can go in only after the replacement has been spliced.
  std::string out = text.substr(0, e.start) + e.text + text.substr(e.end);
  if (e.anchor == e.caret) return out.insert(e.caret, "|");
  // The later mark goes in first, because inserting "[" first would push the place for "]" one
  // byte to the right. Taking max and min also hides which end is the caret, so a reversed
  // selection prints like a forward one.
  out.insert(std::max(e.anchor, e.caret), "]");
  return out.insert(std::min(e.anchor, e.caret), "[");
}

// Enter at the "|" of a one-line or multi-line document.
std::optional<std::string> enter(std::string marked) {
  // The mark must be present: with npos the erase below would throw std::out_of_range.
  const size_t caret = marked.find('|');
  marked.erase(caret, 1);
  // The search starts one byte before the caret, so a newline standing right at the caret is taken
  // as this line's end and not its start. In "a\n- |\nb" the caret is 4, the newline found is at
  // 1, and the line runs from 2 to 4.
  const size_t start = marked.rfind('\n', caret == 0 ? 0 : caret - 1);
  const size_t line_start = caret == 0 || start == std::string::npos ? 0 : start + 1;
  // npos is the largest size_t, so min turns a missing newline into the end of the text.
  const size_t end = std::min(marked.find('\n', caret), marked.size());
  const auto edit =
      continue_list(std::string_view(marked).substr(line_start, end - line_start), line_start, caret);
  if (!edit) return std::nullopt;
  return applied(marked, *edit);
}

TEST(MarkdownEdit, EnterContinuesOrEndsLists) {
  struct Case {
    std::string before;
    std::optional<std::string> after;  // none: the editor's own Enter
  };
  // A continued number goes up by one and loses its leading zeros, 007 giving 8, but
  // 18446744073709551615, the largest 64-bit value, and longer numbers are repeated instead of
  // wrapping. A new task starts unticked. Enter on an empty item moves it out by two spaces, or
  // removes its marker when it has no indent. A caret before or inside the marker gets no edit.
  const std::vector<Case> cases = {
      {"  - item|", "  - item\n  - |"},
      {"- spl|it", "- spl\n- |it"},
      {"9) nine|", "9) nine\n10) |"},
      {"007. seven|", "007. seven\n8. |"},
      {"1234567890123456789012345. big|", "1234567890123456789012345. big\n1234567890123456789012345. |"},
      {"18446744073709551615. max|", "18446744073709551615. max\n18446744073709551615. |"},
      {"18446744073709551614. x|", "18446744073709551614. x\n18446744073709551615. |"},
      {"- [x] done|", "- [x] done\n- [ ] |"},
      {"  * [ ] open|", "  * [ ] open\n  * [ ] |"},
      {"> said|", "> said\n> |"},
      {"a\n- |\nb", "a\n|\nb"},
      {"    - |", "  - |"},
      {"- [ ] |", "|"},
      {"7. |", "|"},
      {"-| item", std::nullopt},
      {" | - item", std::nullopt},
      {"# Heading|", std::nullopt},
      {"plain|", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    EXPECT_EQ(enter(c.before), c.after);
  }
}

TEST(MarkdownEdit, TaskToggleWrapsAndLinks) {
  const std::string task = "x\n- [ ] buy";
  // The line comes without its neighbours, but 2 and 8 count from the start of the document, and
  // the edit comes back in document offsets too.
  const auto on = toggle_task("- [ ] buy", 2, 8);
  ASSERT_TRUE(on);
  EXPECT_EQ(applied(task, *on), "x\n- [x] |buy");
  const std::string done = "- [X] buy\n";
  EXPECT_EQ(applied(done, *toggle_task(done, 0, 0)), "|- [ ] buy\n");
  EXPECT_FALSE(toggle_task("- buy", 0, 0));
  EXPECT_FALSE(continue_list("| a | b |", 0, 9));

  struct Wrap {
    std::string text;
    size_t a, b;
    std::string marker;
    std::string after;
  };
  // The offsets 6 to 7 hold just the word and 9 to 4 its stars as well, backwards; both unwrap.
  // The pair "**" next to "word" does not count as a "*" wrap, so a third star is added, while a
  // selection that takes in the stars loses one at either end.
  const std::vector<Wrap> wraps = {
      {"say w now", 4, 5, "**", "say **[w]** now"},
      {"say **w** now", 6, 7, "**", "say [w] now"},
      {"say **w** now", 9, 4, "**", "say [w] now"},
      {"", 0, 0, "**", "**|**"},
      {"****", 2, 2, "**", "|"},
      {"a **word** b", 4, 8, "*", "a ***[word]*** b"},
      {"a **word** b", 2, 10, "*", "a [*word*] b"},
      {"x ~~y~~", 4, 5, "~~", "x [y]"},
  };
  for (const Wrap& w : wraps) {
    SCOPED_TRACE(w.text + " " + w.marker);
    EXPECT_EQ(applied(w.text, toggle_wrap(w.text, w.a, w.b, w.marker)), w.after);
  }
  // With nothing selected the caret lands in the empty label; selected text becomes the label and
  // the caret goes to the address.
  EXPECT_EQ(applied("go ", insert_link_markup("go ", 3, 3)), "go [|]()");
  EXPECT_EQ(applied("see w.", insert_link_markup("see w.", 4, 5)), "see [w](|).");
}

// Indent or outdent the lines from the "[" to the "]" of the marked text.
std::string shifted(std::string marked, ShiftDirection d) {
  // "[" is erased before "]" is looked up, so both offsets already fit the unmarked text.
  const size_t a = marked.find('[');
  marked.erase(a, 1);
  const size_t b = marked.find(']');
  marked.erase(b, 1);
  return applied(marked, shift_lines(marked, line_starts(marked, a, b), a, b, d));
}

TEST(MarkdownList, ShiftsTouchedLinesAndKeepsTheSelection) {
  using D = ShiftDirection;
  // The empty line between the two ends is indented as well.
  EXPECT_EQ(shifted("top\n- it[em\n\npla]in\nend", D::Indent), "top\n  - it[em\n  \n  pla]in\nend");
  // Outdent takes at most two spaces: one goes to none, five to three, and an unindented line
  // stays.
  EXPECT_EQ(shifted("[ one\n     five\nnone\n]after", D::Outdent), "[one\n   five\nnone\n]after");
  // A selection ending at a line's start leaves that line alone.
  EXPECT_EQ(shifted("[- a\n]- b", D::Indent), "  [- a\n]- b");
  // An offset inside the removed spaces lands at the line's new start.
  EXPECT_EQ(shifted("x\n [ - a]", D::Outdent), "x\n[- a]");
  EXPECT_EQ(shifted("[- a]\r\n- b", D::Indent), "  [- a]\r\n- b");

  EXPECT_EQ(line_starts("ab\ncd\nef", 4, 4), (std::vector<size_t>{3}));
  // "ef" starts at 6, so an end of 7 takes it in and an end of 6 does not.
  EXPECT_EQ(line_starts("ab\ncd\nef", 1, 7), (std::vector<size_t>{0, 3, 6}));
  EXPECT_EQ(line_starts("ab\ncd\nef", 1, 6), (std::vector<size_t>{0, 3}));
  EXPECT_TRUE(is_list_line("a\n1. b", 2));
  EXPECT_FALSE(is_list_line("a\n1. b", 0));

  const std::string text = "a\n  b\nc";
  // Bytes 2 and 3 are removed and "c" at 6 has no indent to lose. Offset 3 falls to the line start
  // 2, and 7 becomes 5.
  const LineShift plan = plan_shift(text, {2, 6}, D::Outdent);
  EXPECT_EQ(map_offset(plan, 1), 1u);
  EXPECT_EQ(map_offset(plan, 3), 2u);
  EXPECT_EQ(map_offset(plan, 4), 2u);
  EXPECT_EQ(map_offset(plan, 7), 5u);
}

}  // namespace markdown_edit_test
}  // namespace vek::app::notes
