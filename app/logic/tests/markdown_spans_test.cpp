// The analysis of one note markdown line: block kinds, markers, runs and their codes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/notes/markdown_spans.h"

namespace vek::app::notes {
namespace markdown_spans_test {

using K = LineKind;
using S = MdSpanKind;
using R = StyleKind;

// One line and the analysis expected of it. Offsets are bytes within the line, with the end
// exclusive.
struct Case {
  std::string line;
  LineKind kind;
  // Leading spaces are counted even on a blank line: "    " gives 4.
  size_t indent;
  // The first byte after the block markers, box included: 7 for "###### Six", 6 for "- [X] done".
  // It stays 0 for the plain line of four spaces.
  size_t content_start;
  uint8_t level;  // checked only for headings and tasks
  // Ordered by start, since the vectors are compared element by element.
  std::vector<MdSpan> spans;
  // The styled text without its markers: "a **b** c" gives 4 to 5.
  std::vector<StyleRun> runs;
};

// Block markers and table pipes belong to no inline run, hence the nullopt.
MdSpan block(size_t a, size_t b) { return {std::nullopt, a, b, S::BlockMarker}; }
MdSpan pipe(size_t a) { return {std::nullopt, a, a + 1, S::TablePipe}; }
// The run is an index into the line's runs, shared by the markers that open and close it. For a
// link it is the label's run. In "**[a](u)**" the outer stars carry 0 as well, the first run
// between them.
MdSpan mark(size_t a, size_t b, S kind, std::optional<size_t> run) { return {run, a, b, kind}; }

// Block markers need their space: "#tag", "-item", "1.item" and ">quote" stay plain, and so do
// seven hashes. A box without a space after it leaves the line a bullet. A line of pipes, dashes
// and colons is a separator, even "|-", but a lone "|" is plain. An escaped pipe does not count,
// so "|a\|" has one pipe and is no row.
TEST(MarkdownSpans, LinesAnalyseAsTheDialectSays) {
  // Inline markers pair by equal length: "**w*" gives nothing, nor do four stars or a single
  // tilde. Underscores pair inside words, so "snake_case_name" has an italic "case". Code hides
  // the markers within it, and a double backtick lets a single one through as text. A pipe cuts
  // runs: the stars in "| *a | b* |" sit in different cells and do not pair. An empty label has no
  // run, so the markers of "[](x)" carry none although the address has one.
  const std::vector<Case> cases = {
      {"", K::Plain, 0, 0, 0, {}, {}},
      {"    ", K::Plain, 4, 0, 0, {}, {}},
      {"###### Six", K::Heading, 0, 7, 6, {block(0, 7)}, {}},
      {"####### Seven", K::Plain, 0, 0, 0, {}, {}},
      {"#tag", K::Plain, 0, 0, 0, {}, {}},
      {"#", K::Plain, 0, 0, 0, {}, {}},
      {"# Title\r\n", K::Heading, 0, 2, 1, {block(0, 2)}, {}},
      {"  - item", K::Bullet, 2, 4, 0, {block(2, 4)}, {}},
      {"-item", K::Plain, 0, 0, 0, {}, {}},
      {"1.item", K::Plain, 0, 0, 0, {}, {}},
      {">quote", K::Plain, 0, 0, 0, {}, {}},
      {"> quote", K::Quote, 0, 2, 0, {block(0, 2)}, {}},
      {"123456789012345678901234. x", K::Ordered, 0, 26, 0, {block(0, 26)}, {}},
      {"7) x", K::Ordered, 0, 3, 0, {block(0, 3)}, {}},
      {"- [X] done", K::Task, 0, 6, 1, {block(0, 2), {std::nullopt, 2, 5, S::TaskBox}}, {}},
      {"* [ ] open", K::Task, 0, 6, 0, {block(0, 2), {std::nullopt, 2, 5, S::TaskBox}}, {}},
      {"+ [x] y", K::Task, 0, 6, 1, {block(0, 2), {std::nullopt, 2, 5, S::TaskBox}}, {}},
      {"- [x]done", K::Bullet, 0, 2, 0, {block(0, 2)}, {}},
      {"- [x]", K::Bullet, 0, 2, 0, {block(0, 2)}, {}},
      {"|---|:--:|", K::TableSeparator, 0, 0, 0, {block(0, 10)}, {}},
      {"  |-| ", K::TableSeparator, 2, 2, 0, {block(2, 5)}, {}},
      {"|-", K::TableSeparator, 0, 0, 0, {block(0, 2)}, {}},
      {"|", K::Plain, 0, 0, 0, {}, {}},
      {"| a | b |", K::TableRow, 0, 0, 0, {pipe(0), pipe(4), pipe(8)}, {}},
      {"|-a-|", K::TableRow, 0, 0, 0, {pipe(0), pipe(4)}, {}},
      {"|a\\|", K::Plain, 0, 0, 0, {}, {}},
      {"| *a | b* |", K::TableRow, 0, 0, 0, {pipe(0), pipe(5), pipe(10)}, {}},
      {"a **b** c",
       K::Plain,
       0,
       0,
       0,
       {mark(2, 4, S::EmphasisMarker, 0), mark(5, 7, S::EmphasisMarker, 0)},
       {{4, 5, R::Bold}}},
      {"***w***",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 3, S::EmphasisMarker, 0), mark(4, 7, S::EmphasisMarker, 0)},
       {{3, 4, R::BoldItalic}}},
      {"**w*", K::Plain, 0, 0, 0, {}, {}},
      {"****w****", K::Plain, 0, 0, 0, {}, {}},
      {"~w~", K::Plain, 0, 0, 0, {}, {}},
      {"~~w~~",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 2, S::StrikeMarker, 0), mark(3, 5, S::StrikeMarker, 0)},
       {{2, 3, R::Strike}}},
      {"snake_case_name",
       K::Plain,
       0,
       0,
       0,
       {mark(5, 6, S::EmphasisMarker, 0), mark(10, 11, S::EmphasisMarker, 0)},
       {{6, 10, R::Italic}}},
      {"`a **b** c`",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 1, S::CodeMarker, 0), mark(10, 11, S::CodeMarker, 0)},
       {{1, 10, R::Code}}},
      {"``a`b``",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 2, S::CodeMarker, 0), mark(5, 7, S::CodeMarker, 0)},
       {{2, 5, R::Code}}},
      {"`open", K::Plain, 0, 0, 0, {}, {}},
      {"[text](https://a.b)",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 1, S::LinkMarker, 0), mark(5, 7, S::LinkMarker, 0), mark(18, 19, S::LinkMarker, 0)},
       {{1, 5, R::LinkText}, {7, 18, R::LinkUrl}}},
      {"[link](abcdefghijkl)",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 1, S::LinkMarker, 0), mark(5, 7, S::LinkMarker, 0), mark(19, 20, S::LinkMarker, 0)},
       {{1, 5, R::LinkText}, {7, 19, R::LinkUrl}}},
      {"[text](", K::Plain, 0, 0, 0, {}, {}},
      {"[text] (x)", K::Plain, 0, 0, 0, {}, {}},
      {"[](x)",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 1, S::LinkMarker, std::nullopt), mark(1, 3, S::LinkMarker, std::nullopt),
        mark(4, 5, S::LinkMarker, std::nullopt)},
       {{3, 4, R::LinkUrl}}},
      {"**[a](u)**",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 2, S::EmphasisMarker, 0), mark(2, 3, S::LinkMarker, 0), mark(4, 6, S::LinkMarker, 0),
        mark(7, 8, S::LinkMarker, 0), mark(8, 10, S::EmphasisMarker, 0)},
       {{3, 4, R::LinkText}, {6, 7, R::LinkUrl}}},
      {"a\r", K::Plain, 0, 0, 0, {}, {}},
      // "añbc": four characters, five bytes.
      {"**a\xC3\xB1"
       "bc**",
       K::Plain,
       0,
       0,
       0,
       {mark(0, 2, S::EmphasisMarker, 0), mark(7, 9, S::EmphasisMarker, 0)},
       {{2, 7, R::Bold}}},
      {"- **b** and `c`",
       K::Bullet,
       0,
       2,
       0,
       {block(0, 2), mark(2, 4, S::EmphasisMarker, 0), mark(5, 7, S::EmphasisMarker, 0),
        mark(12, 13, S::CodeMarker, 1), mark(14, 15, S::CodeMarker, 1)},
       {{4, 5, R::Bold}, {13, 14, R::Code}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const LineSpans s = analyze_line(c.line);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.indent, c.indent);
    EXPECT_EQ(s.content_start, c.content_start);
    // For a heading the level is the number of hashes; for a task it is 1 when ticked and 0 when
    // open.
    if (c.kind == K::Heading || c.kind == K::Task) {
      EXPECT_EQ(s.level, c.level);
    }
    EXPECT_EQ(s.spans, c.spans);
    EXPECT_EQ(s.runs, c.runs);
  }
}

TEST(MarkdownSpans, LineEndingsAndCells) {
  // The whole results are compared, so a trailing "\r\n" or "\n" may not show in a single field.
  EXPECT_EQ(analyze_line("- **a** [b](c)\r\n"), analyze_line("- **a** [b](c)"));
  EXPECT_EQ(analyze_line("| x |\n"), analyze_line("| x |"));
  // A lone CR is text: it ends the bold run's line but stays out of the markers.
  EXPECT_EQ(analyze_line("**a**\r").runs, (std::vector<StyleRun>{{2, 3, R::Bold}}));

  const LineSpans row = analyze_line("| a | b |");
  // Cells are the gaps between neighbouring pipes, padding included: pipes at 0, 4 and 8 give 1 to
  // 4 and 5 to 8.
  EXPECT_EQ(table_cells(row.spans), (std::vector<std::pair<size_t, size_t>>{{1, 4}, {5, 8}}));
  EXPECT_TRUE(table_cells(analyze_line("plain").spans).empty());
  // The pipe at 3 follows a backslash and is skipped.
  EXPECT_EQ(table_pipes("|a\\|b|"), (std::vector<size_t>{0, 5}));
  EXPECT_TRUE(table_pipes("").empty());
}

}  // namespace markdown_spans_test
}  // namespace vek::app::notes
