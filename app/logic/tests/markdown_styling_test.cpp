// The note editor's per-line styling: sizes and families, the live preview's replacements,
// table alignment, attribute spans, the caches and the theme watch.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/kit/components/code_text_attrs.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/notes/markdown_styling.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace markdown_styling_test {

// An in-memory document for the styling to read. Its revision tells the styling when cached
// results are stale, so a change of text has to go through edit().
class LinesDoc : public StylingDocument {
 public:
  explicit LinesDoc(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  uint64_t revision() const override { return revision_; }
  std::string line_text(size_t line) const override {
    return line < lines_.size() ? lines_[line] : std::string();
  }
  // An empty document answers 0 like a one-line one, because 0 - 1 would wrap in size_t.
  size_t last_line() const override { return lines_.empty() ? 0 : lines_.size() - 1; }
  bool has_phantom_text(size_t line) const override { return phantom_.count(line) > 0; }

  // The line must exist, as the index is not checked.
  void edit(size_t line, std::string text) {
    lines_[line] = std::move(text);
    ++revision_;
  }
  // The revision is left as it is, so phantom text is not announced as an edit.
  void set_phantom(size_t line) { phantom_.insert(line); }

 private:
  std::vector<std::string> lines_;
  std::set<size_t> phantom_;
  uint64_t revision_ = 1;
};

// The three channels of a colour are equal and differ from colour to colour, so one byte is enough
// to name it: "c1" is the marker, "c2" the marker on the caret's line, "c3" code, "c4" a link,
// "c5" a quote and "c6" done text.
constexpr core::theme::Color kMarker{1, 1, 1, 255}, kCursorMarker{2, 2, 2, 255}, kCode{3, 3, 3, 255},
    kLink{4, 4, 4, 255}, kQuote{5, 5, 5, 255}, kDone{6, 6, 6, 255};

components::CodeTextAttrs test_attrs(uint32_t size = 13) {
  components::CodeTextAttrs a;
  a.ui_families = {"Inter", "sans-serif"};
  a.mono_families = {"Mono Face", "monospace"};
  a.font_size = size;
  a.marker_color = kMarker;
  a.cursor_marker_color = kCursorMarker;
  a.code_color = kCode;
  a.link_color = kLink;
  a.quote_color = kQuote;
  a.done_color = kDone;
  a.line_height = 22;
  return a;
}

// The document is kept under its concrete type too, so a test can edit it after the styling was
// built on it.
struct Bed {
  std::shared_ptr<LinesDoc> doc;
  std::shared_ptr<MarkdownStyling> styling;
};

// The caret sits at `line`, `column` when given; otherwise on a line past the text.
Bed bed(std::vector<std::string> lines, size_t caret_line = 1000,
        std::optional<size_t> column = std::nullopt) {
  auto doc = std::make_shared<LinesDoc>(std::move(lines));
  auto styling = make_markdown_styling(doc, test_attrs());
  // Moving the caret can step the styling id, so a test that follows the id reads its starting
  // value after this.
  move_caret(*styling, caret_line, column);
  return {doc, styling};
}

// The line as the editor draws it.
std::string displayed(Bed& b, size_t line) {
  const std::string text = b.doc->line_text(line);
  std::string out;
  size_t at = 0;
  // This relies on replacements that are sorted and do not overlap; otherwise r.start - at would
  // wrap. In "a **bold** b" the ranges 2 to 4 and 8 to 10 have no text, so "a ", "bold" and " b"
  // are joined.
  for (const TextReplacement& r : replacements_for_line(*b.styling, line)) {
    out += text.substr(at, r.start - at);
    if (r.text) out += *r.text;
    at = r.end;
  }
  return out + text.substr(at);
}

// The attribute spans as "start-end:" and the fields set ("b" bold, "i" italic, "c<n>" a
// colour's first byte, "f" a family), one string per span.
std::vector<std::string> attrs_of(Bed& b, size_t line) {
  std::vector<std::string> out;
  for (const TextAttrSpan& s : attributes_for_line(*b.styling, line)) {
    std::string t = std::to_string(s.start) + "-" + std::to_string(s.end) + ":";
    // A weight other than 700 prints nothing, so the 400 set on code does not show in these
    // strings.
    if (s.weight == 700) t += "b";
    // An italic field set to false prints the same as one not set.
    if (s.italic == true) t += "i";
    if (s.family) t += "f";
    if (s.color) t += "c" + std::to_string(*s.color & 0xFF);
    out.push_back(t);
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(MarkdownStyling, SizesFamiliesAndLineHeights) {
  Bed b = bed({"body", "# one", "## two", "### three", "#### four", "###### six", "| a |", "|---|", "`x`"});
  EXPECT_EQ(line_font_size(*b.styling, 0), 13u);
  // Levels 1, 2, 3, 4 and 6 on a body size of 13; level 6 is as large as level 4.
  const std::vector<uint32_t> heading_sizes = {19, 17, 15, 14, 14};
  for (size_t i = 0; i < heading_sizes.size(); ++i) {
    EXPECT_EQ(line_font_size(*b.styling, i + 1), heading_sizes[i]) << i;
  }
  // Table rows and separators take the monospace list for the entire line, as columns padded with
  // spaces need equal widths. A line with inline code keeps the interface font, and its code gets
  // a family through an attribute span.
  const components::FontFamilyList mono{"Mono Face", "monospace"}, ui{"Inter", "sans-serif"};
  EXPECT_EQ(line_font_family(*b.styling, 6), mono);
  EXPECT_EQ(line_font_family(*b.styling, 7), mono);
  EXPECT_EQ(line_font_family(*b.styling, 8), ui);
  EXPECT_EQ(line_font_family(*b.styling, 0), ui);
}

TEST(MarkdownStyling, PreviewAwayFromAndAtTheCaret) {
  Bed b = bed({"- item", "- [ ] open", "- [X] done", "a **bold** b", "see [docs](https://x.example) now",
               "# Title", "3. third", "> quote"});
  EXPECT_EQ(displayed(b, 0), "\u2022 item");
  EXPECT_EQ(displayed(b, 1), "\u2610 open");
  EXPECT_EQ(displayed(b, 2), "\u2611 done");
  EXPECT_EQ(displayed(b, 3), "a bold b");
  EXPECT_EQ(displayed(b, 4), "see docs now");
  EXPECT_EQ(displayed(b, 5), "Title");
  EXPECT_EQ(displayed(b, 6), "3. third");
  EXPECT_EQ(displayed(b, 7), "> quote");

  struct AtCaret {
    size_t line;
    std::optional<size_t> column;
    std::string shown;
  };
  // A run shows its markers while the caret touches it, both outer edges included: the bold run
  // spans 2 to 10, so column 10 reveals the stars and 11 does not. A link opens from its address
  // too, as column 15 shows. A block marker appears wherever the caret is on its line, and a caret
  // without a column reveals the line's inline markers as well.
  const std::vector<AtCaret> at_caret = {
      {0, 0, "- item"},
      {1, 0, "- [ ] open"},
      {3, 6, "a **bold** b"},   // inside the word
      {3, 10, "a **bold** b"},  // just after the closing stars
      {3, 11, "a bold b"},
      {3, std::nullopt, "a **bold** b"},
      {4, 6, "see [docs](https://x.example) now"},
      {4, 15, "see [docs](https://x.example) now"},
      {4, 1, "see docs now"},
      {5, 3, "# Title"},
  };
  for (const AtCaret& c : at_caret) {
    move_caret(*b.styling, c.line, c.column);
    // 999 appears only in the failure message, for a caret without a column.
    EXPECT_EQ(displayed(b, c.line), c.shown) << c.line << " at " << c.column.value_or(999);
  }
}

TEST(MarkdownStyling, TablesAlignInBoxDrawing) {
  // Blank lines split this into four blocks: 0 to 2, 4, 6, and 8 to 9.
  Bed b = bed(
      {"| a | bc |", "|---|---|", "| def | g |", "", "|---|", "", "|-", "", "| **x** | y |", "| zz | w |"});
  // Asked first for the blank line above a table, which stays outside it.
  EXPECT_EQ(table_layout(*b.styling, 7)->first_line, 7u);
  EXPECT_EQ(table_layout(*b.styling, 7)->last_line, 7u);
  EXPECT_EQ(table_layout(*b.styling, 8)->first_line, 8u);
  const auto layout = table_layout(*b.styling, 2);
  // A width counts the cell's characters with their padding: " def " is 5 and " bc " is 4.
  EXPECT_EQ(layout->widths, (std::vector<size_t>{5, 4}));
  EXPECT_EQ(layout->first_line, 0u);
  EXPECT_EQ(layout->last_line, 2u);
  EXPECT_TRUE(layout->has_header);
  EXPECT_EQ(table_layout(*b.styling, 0), layout);  // one layout for the block
  EXPECT_EQ(displayed(b, 0), "\u2502 a   \u2502 bc \u2502");
  // Each column gets as many dashes as its width, here 5 and 4.
  EXPECT_EQ(displayed(b, 1), "\u251C\u2500\u2500\u2500\u2500\u2500\u253C\u2500\u2500\u2500\u2500\u2524");
  EXPECT_EQ(displayed(b, 2), "\u2502 def \u2502 g  \u2502");
  const auto pipes = replacements_for_line(*b.styling, 0);
  ASSERT_EQ(pipes.size(), 3u);
  // A closing pipe's replacement also carries the padding of the cell before it: " a " is 3 wide
  // in a column of 5, so two spaces precede the bar.
  EXPECT_EQ(pipes[1].text, "  \u2502");
  // Attribute offsets count bytes of the displayed line. A box-drawing character takes three bytes
  // where the pipe took one, so the source length would be too short here.
  EXPECT_EQ(attrs_of(b, 0).front(), "0-" + std::to_string(displayed(b, 0).size()) + ":b");  // the header row
  EXPECT_EQ(attrs_of(b, 2).front().find(":b"), std::string::npos);

  EXPECT_EQ(displayed(b, 4), "\u251C\u2500\u2500\u2500\u2524");  // alone: three dashes
  EXPECT_FALSE(table_layout(*b.styling, 4)->has_header);
  EXPECT_EQ(displayed(b, 6), "\u251C\u2500\u2500\u2500\u2524");  // one pipe, one column
  // Hidden stars do not count; a two-byte letter counts once.
  EXPECT_EQ(table_layout(*b.styling, 8)->widths, (std::vector<size_t>{4, 3}));
  // Three letters in six bytes, with two spaces, make a width of 5 where " zz " made 4. The edit
  // moves the revision, so the layout is worked out anew.
  b.doc->edit(9, "| \xC3\xA9\xC3\xA9\xC3\xA9 | w |");
  EXPECT_EQ(table_layout(*b.styling, 8)->widths, (std::vector<size_t>{5, 3}));

  // On the caret's line a separator keeps its own text and rows keep the grid.
  move_caret(*b.styling, 1, 0);
  EXPECT_EQ(displayed(b, 1), "|---|---|");
  move_caret(*b.styling, 2, 3);
  EXPECT_EQ(displayed(b, 2), "\u2502 def \u2502 g  \u2502");
}

TEST(MarkdownStyling, AttributeSpansOfBlocksRunsAndMarkers) {
  Bed b = bed({"# Title", "> a **b** c", "- [x] done *it*", "x `c` [l](u)", "~~s~~"});
  // Off the caret: the heading is bold throughout, its marker hidden.
  EXPECT_EQ(attrs_of(b, 0), (Strings{"0-5:b"}));
  // The quote's text in the quote colour, the bold word bold in the line's colour, the marker
  // shown dimmed, the stars hidden.
  EXPECT_EQ(displayed(b, 1), "> a b c");
  // The offsets are those of the displayed line: "b" is at 6 in the source, and at 4 once the two
  // opening stars are hidden. The list runs from the line's text to its runs and then its markers.
  EXPECT_EQ(attrs_of(b, 1), (Strings{"2-7:c5", "4-5:b", "0-2:c1"}));
  // The box drawn in the marker colour, the text done, the italic word italic.
  EXPECT_EQ(displayed(b, 2), "\u2611 done it");
  // The box character is three bytes and a space follows, so the text begins at 4 and "it" at 9.
  EXPECT_EQ(attrs_of(b, 2), (Strings{"4-11:c6", "9-11:i", "0-3:c1"}));
  // The displayed line is "x c l"; the hidden address leaves no span behind.
  EXPECT_EQ(attrs_of(b, 3), (Strings{"2-3:fc3", "4-5:c4"}));
  EXPECT_EQ(attrs_of(b, 4), (Strings{"0-1:c6"}));

  move_caret(*b.styling, 0, 0);
  // With the caret here "# " is displayed, so the bold span grows from 5 to 7 bytes and the marker
  // takes the caret line's colour.
  EXPECT_EQ(attrs_of(b, 0), (Strings{"0-7:b", "0-2:c2"}));
  const auto code = attributes_for_line(*b.styling, 3);
  ASSERT_FALSE(code.empty());
  // Weight and italic are set outright on code, not left empty, and are read directly because
  // attrs_of prints neither value.
  EXPECT_EQ(code[0].weight, 400);
  EXPECT_EQ(code[0].italic, false);
  EXPECT_EQ(code[0].family, "Mono Face");
  EXPECT_EQ(code[0].line_height, 22.f);

  // This line's spans were asked for above and the revision does not move, so a result kept by
  // revision alone would be wrong here.
  b.doc->set_phantom(1);
  EXPECT_TRUE(attributes_for_line(*b.styling, 1).empty());
}

TEST(MarkdownStyling, CachesFollowTheRevisionNotTheCaret) {
  Bed b = bed({"| a |", "text"});
  const auto spans = line_spans(*b.styling, 1);
  const auto layout = table_layout(*b.styling, 0);
  const uint64_t id = b.styling->styling_id;
  EXPECT_TRUE(move_caret(*b.styling, 1, 2));
  // A move to the same place reports no change and leaves the id as it is.
  EXPECT_FALSE(move_caret(*b.styling, 1, 2));
  EXPECT_TRUE(move_caret(*b.styling, 1, std::nullopt));
  // Three calls but two steps, since the repeated position does not count.
  EXPECT_EQ(b.styling->styling_id, id + 2);
  // Neither the analysis nor the table layout depends on the caret, so both are still the cached
  // ones.
  EXPECT_EQ(line_spans(*b.styling, 1), spans);
  EXPECT_EQ(table_layout(*b.styling, 0), layout);
  b.doc->edit(1, "text!");
  // "text" and "text!" are both plain lines without spans or runs, so the inequality shows a newly
  // built object, not a different content.
  EXPECT_NE(line_spans(*b.styling, 1), spans);
  EXPECT_EQ(b.styling->spans_cache.lines.size(), 1u);
  EXPECT_NE(table_layout(*b.styling, 0), layout);
  // An edit does not step the id. Callers see it through the document's revision.
  EXPECT_EQ(b.styling->styling_id, id + 2);
}

TEST(MarkdownStyling, ReplacementsMergeAndTheOffsetMap) {
  using TR = TextReplacement;
  // After sorting, 2-4, 4-5 and 5-6 touch and have no text, so they become 2-6. The empty 7-7 is
  // dropped. 9-12 overlaps the range with text "x" and is dropped whole, while 10-11 merely
  // touches it and stays separate. 12-14 and 13-15 overlap and join into 12-15.
  const std::vector<TR> merged = merge_replacements({{5, 6, {}},
                                                     {0, 1, {}},
                                                     {2, 4, {}},
                                                     {4, 5, {}},
                                                     {7, 7, {}},
                                                     {8, 10, "x"},
                                                     {9, 12, {}},
                                                     {10, 11, {}},
                                                     {12, 14, {}},
                                                     {13, 15, {}}});
  EXPECT_EQ(merged, (std::vector<TR>{{0, 1, {}}, {2, 6, {}}, {8, 10, "x"}, {10, 11, {}}, {12, 15, {}}}));

  // An offset inside a replacement maps to where that replacement starts on display, so 1 gives 0
  // and 5 gives 6. Past both ranges the bullet's two extra bytes and the two hidden ones cancel
  // out, so 9 stays 9.
  const std::vector<TR> r = {{0, 2, "\u2022 "}, {4, 6, {}}};  // 4-byte bullet text
  EXPECT_EQ(display_offset(r, 0), 0u);
  EXPECT_EQ(display_offset(r, 1), 0u);
  EXPECT_EQ(display_offset(r, 2), 4u);
  EXPECT_EQ(display_offset(r, 5), 6u);
  EXPECT_EQ(display_offset(r, 6), 6u);
  EXPECT_EQ(display_offset(r, 9), 9u);
}

// Lines built from markdown pieces by a seeded generator: nothing lands outside its line,
// runs and markers never overlap, and the preview's list and offset map stay well formed.
TEST(MarkdownStyling, GeneratedLinesStayWellFormed) {
  // Besides markers the pieces hold letters of two and three bytes, an escaped pipe, a lone CR and
  // a tab.
  const std::vector<std::string> pieces = {
      "*", "**", "***",  "_",        "__",           "~~", "~",  "`",   "``", "[",    "]",
      "(", ")",  "](",   "|",        "\\|",          "# ", "- ", "1. ", "> ", "[ ] ", "[x] ",
      " ", "  ", "word", "\xC3\xA9", "\xE2\x82\xAC", "-",  ":",  "#",   "\r", "\t"};
  // The standard fixes the output of mt19937 but not that of the library's distributions, so a
  // fixed seed with % yields the same lines on every platform.
  std::mt19937 rng(142);
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    std::string line;
    const int n = static_cast<int>(rng() % 14);
    for (int k = 0; k < n; ++k) line += pieces[rng() % pieces.size()];
    if (rng() % 5 == 0) line += "\r\n";
    lines.push_back(line);
  }
  Bed b = bed(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The caret visits one line in three, so lines with and without it are both checked. The
    // column may be the line's full length, and may fall inside a multi-byte letter.
    if (i % 3 == 0) move_caret(*b.styling, i, rng() % (lines[i].size() + 1));
    SCOPED_TRACE(lines[i]);
    const LineSpans s = *line_spans(*b.styling, i);
    // Runs and markers are held to the text before the line ending, replacements further down to
    // the full line.
    const size_t len = without_line_ending(lines[i]).size();
    // Counts the claims on each byte. Runs and markers share it, so a run overlapping a marker
    // fails just like two overlapping runs.
    std::vector<int> use(len, 0);
    for (const StyleRun& r : s.runs) {
      ASSERT_LT(r.start, r.end);
      ASSERT_LE(r.end, len);
      for (size_t x = r.start; x < r.end; ++x) ASSERT_EQ(use[x]++, 0);
    }
    for (const MdSpan& m : s.spans) {
      ASSERT_LT(m.start, m.end);
      ASSERT_LE(m.end, len);
      if (m.run) {
        ASSERT_LT(*m.run, s.runs.size());
      }
      for (size_t x = m.start; x < m.end; ++x) ASSERT_EQ(use[x]++, 0);
    }
    const auto r = replacements_for_line(*b.styling, i);
    // Non-empty, sorted and disjoint ranges are what displayed() and display_offset() need.
    // Touching ranges are allowed.
    for (size_t k = 0; k < r.size(); ++k) {
      ASSERT_LT(r[k].start, r[k].end);
      ASSERT_LE(r[k].end, lines[i].size());
      if (k > 0) {
        ASSERT_LE(r[k - 1].end, r[k].start);
      }
    }
    const size_t shown = displayed(b, i).size();
    size_t last = 0;
    // The end of the line is included, as a caret can stand there. Going right in the source may
    // not go left on display.
    for (size_t x = 0; x <= lines[i].size(); ++x) {
      const size_t d = display_offset(r, x);
      ASSERT_GE(d, last);
      ASSERT_LE(d, shown);
      last = d;
    }
    // The bound is the displayed length, which in a padded table row can exceed the source's.
    for (const TextAttrSpan& a : attributes_for_line(*b.styling, i)) {
      ASSERT_LT(a.start, a.end);
      ASSERT_LE(a.end, shown);
    }
  }
}

// A catalog without installed fonts, so the family lists checked below come down to the generic
// names.
class NoFaces : public theme::FontCatalog {
 public:
  void register_built_in_faces() override {}
  std::vector<std::string> installed_families() override { return {}; }
};

TEST(CodeTextAttrs, FromTheThemeAndTheWatchSteps) {
  // The join makes the thread finish, with its checks, before the test returns.
  std::thread([] {
    theme::install_font_catalog(std::make_shared<NoFaces>());
    reactive::Scope scope = reactive::Scope::root().child();
    scope.run([] {
      core::theme::Theme t = core::theme::built_in_default();
      auto signal = reactive::create_signal(t);
      theme::install_theme_signal(signal);
      theme::install_font_family_signal(reactive::create_signal(std::string("@theme-default")));
      const components::CodeTextAttrs a = components::code_text_attrs();
      EXPECT_EQ(a.font_size, 13u);
      EXPECT_EQ(a.line_height, 22.f);
      EXPECT_EQ(a.mono_families, (components::FontFamilyList{"monospace"}));
      EXPECT_EQ(a.ui_families, (components::FontFamilyList{"sans-serif"}));
      EXPECT_EQ(a.code_color, a.cursor_marker_color);

      auto doc = std::make_shared<LinesDoc>(std::vector<std::string>{"x"});
      auto styling = make_markdown_styling(doc, a);
      int restyles = 0;
      watch_theme(styling, [&] { ++restyles; });
      // Starting the watch does not count as a change of theme.
      EXPECT_EQ(styling->styling_id, 0u);
      signal.set(t);  // an equal theme
      EXPECT_EQ(styling->styling_id, 0u);
      t.tokens[core::theme::ThemeToken::TextAccent] = core::theme::rgba(0x12345678);
      signal.set(t);
      EXPECT_EQ(styling->styling_id, 1u);
      EXPECT_EQ(restyles, 1);
      // rgba() takes alpha as the last byte and argb() puts it first, so 0x12345678 comes out as
      // 0x78123456.
      EXPECT_EQ(components::argb(styling->attrs.link_color), 0x78123456u);

      t.fonts.size_body = 8;
      signal.set(t);
      // A body size of 8 is raised to 11. The watch updates styling->attrs, while the copy in "a"
      // keeps the first theme's values.
      EXPECT_EQ(styling->attrs.font_size, 11u);
      EXPECT_EQ(styling->attrs.line_height, 19.f);
      // Font size and line height changed together, yet that is a single step.
      EXPECT_EQ(styling->styling_id, 2u);
      t.fonts.size_body = 9;
      t.fonts.scale = 1.5;
      signal.set(t);
      EXPECT_EQ(styling->attrs.font_size, 14u);  // 13.5 rounds away from zero
      EXPECT_EQ(styling->attrs.line_height, 24.f);
    });
  }).join();
}

TEST(CodeTextAttrs, FamilyLists) {
  // Names are split at commas and trimmed, lose either kind of quotes, and the empty entry between
  // two commas is skipped.
  EXPECT_EQ(components::parse_family_list(" \"Noto Sans\", Inter ,, 'x y' ,sans-serif"),
            (components::FontFamilyList{"Noto Sans", "Inter", "x y", "sans-serif"}));
  // Blank input gives an empty list, not a list with one empty name.
  EXPECT_TRUE(components::parse_family_list("  ").empty());
}

}  // namespace markdown_styling_test
}  // namespace vek::app::notes
