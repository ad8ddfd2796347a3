// Note markdown read into the reading view's block tree, flattened into styled runs and
// cut into words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logic/kit/markdown/block_tree.h"
#include "app/logic/kit/markdown/inline_runs.h"
#include "app/logic/kit/markdown/word_looks.h"
#include "app/logic/kit/theme/colors.h"

namespace vek::app::markdown {
namespace markdown_tree_test {

MdInline text(std::string t) { return {MdText{std::move(t)}}; }
MdInline code(std::string t) { return {MdCode{std::move(t)}}; }
MdInline strong(MdInlines c) { return {MdStrong{std::move(c)}}; }
MdInline em(MdInlines c) { return {MdEmphasis{std::move(c)}}; }
MdInline link(std::string d, MdInlines c) { return {MdLink{std::move(d), std::move(c)}}; }
MdBlock para(MdInlines run) { return {MdParagraph{std::move(run)}}; }
MdBlock heading(uint8_t level, MdInlines run) { return {MdHeading{level, std::move(run)}}; }
// The start number comes last and defaults to 1, so bullet lists and lists numbered from 1 leave
// it out.
MdBlock list(bool ordered, std::vector<MdBlocks> items, uint32_t start = 1) {
  return {MdList{std::move(items), ordered, start}};
}
MdBlock code_block(std::string t) { return {MdCodeBlock{std::move(t)}}; }
MdBlock rule() { return {MdRule{}}; }
MdBlock table(std::vector<MdInlines> head, std::vector<std::vector<MdInlines>> rows) {
  return {MdTable{std::move(head), std::move(rows)}};
}

TEST(MarkdownTree, SourcesReadIntoBlocks) {
  struct Case {
    std::string name;
    std::string source;
    MdBlocks blocks;
  };
  // A quote leaves no node behind: its paragraph and list come out beside the block after it. A
  // line break, with or without two trailing spaces, becomes a text of one space, so "one" and
  // "two" cannot run together. An image gives its alt text as plain text and its target is
  // dropped. In the entities case &amp; and the two numeric references are decoded, &eacute; and
  // &bogus; stay as typed, and the whole ends up in a single text instead of one per entity.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"a quote read in place",
       "> quoted *a*\n>\n> - item\n\nafter",
       {para({text("quoted "), em({text("a")})}), list(false, {{para({text("item")})}}),
        para({text("after")})}},
      {"an HTML block is gone, inline HTML keeps its text",
       "<div>\nblock\n</div>\n\nsay <b>bold</b> words",
       {para({text("say "), text("bold"), text(" words")})}},
      {"task boxes, tildes, footnotes and heading ids stay text",
       "- [ ] open\n- [x] done\n\n~~gone~~ and a note[^1]\n\n# Title {#id}",
       {list(false, {{para({text("[ ] open")})}, {para({text("[x] done")})}}),
        para({text("~~gone~~ and a note[^1]")}), heading(1, {text("Title {#id}")})}},
      {"an ordered list starting at 3",
       "3. c\n4. d",
       {list(true, {{para({text("c")})}, {para({text("d")})}}, 3)}},
      {"a code block loses its trailing line feeds",
       "```rust\nfn x() {}\n\n\n```\n\n```\n```",
       {code_block("fn x() {}"), code_block("")}},
      {"breaks read as one space",
       "one\ntwo  \nthree",
       {para({text("one"), text(" "), text("two"), text(" "), text("three")})}},
      {"three levels of lists",
       "- a\n  - b\n    - c",
       {list(false,
             {{para({text("a")}), list(false, {{para({text("b")}), list(false, {{para({text("c")})}})}})}})}},
      {"a rule after a tight item's text is dropped",
       "- a\n  ***\n- b",
       {list(false, {{para({text("a")})}, {para({text("b")})}})}},
      {"a rule between blocks", "a\n\n---\n\nb", {para({text("a")}), rule(), para({text("b")})}},
      {"an image inside a paragraph keeps one paragraph",
       "see ![the chart](c.png) here",
       {para({text("see "), text("the chart"), text(" here")})}},
      {"an image in a table row keeps the rest of the row",
       "| a | b |\n|---|---|\n| ![i](x) pic | after |\n| c | d |",
       {table({{text("a")}, {text("b")}},
              {{{text("i"), text(" pic")}, {text("after")}}, {{text("c")}, {text("d")}}})}},
      {"an image in a heading keeps the heading whole",
       "## Chart ![alt](x) notes",
       {heading(2, {text("Chart "), text("alt"), text(" notes")})}},
      {"a table without body rows", "| h1 | h2 |\n|---|---|", {table({{text("h1")}, {text("h2")}}, {})}},
      {"entities decode and join their word",
       "caf&eacute; AT&amp;T &#233;t&#xE9; &bogus;",
       {para({text("caf&eacute; AT&T \xC3\xA9t\xC3\xA9 &bogus;")})}},
      {"bold inside a link inside italic",
       "*see [the **big** one](https://x.example)*",
       {para({em({text("see "),
                  link("https://x.example", {text("the "), strong({text("big")}), text(" one")})})})}},
      {"inline code", "run `make  test` now", {para({text("run "), code("make  test"), text(" now")})}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_markdown(c.source), c.blocks) << c.name;
}

// Both readers walk a flat event list through a cursor passed by reference, so one can go on where
// another stopped. The list holds a loose text, inline HTML and a code block that is opened but
// never closed.
TEST(MarkdownTree, ReadersStopWhereTheySay) {
  // A run stops on the start of a block it cannot hold and leaves the cursor there.
  const std::vector<MdEvent> events = {
      {MdEventKind::Text, MdTag::Paragraph, "a", 0, {}},
      {MdEventKind::Html, MdTag::Paragraph, "<x>", 0, {}},
      {MdEventKind::Start, MdTag::CodeBlock, "", 0, {}},
  };
  size_t cursor = 0;
  EXPECT_EQ(parse_inlines(events, cursor), (MdInlines{text("a")}));
  // The HTML event is consumed without leaving a node. Index 2 is the code block's Start, left
  // unread because a block reader needs it to know what begins there.
  EXPECT_EQ(cursor, 2u);
  // Unclosed constructs end where the events end.
  size_t top = 0;
  // Read from the top, the loose text gets a paragraph though none was opened, and the code block,
  // with neither text nor End, comes out empty instead of being lost.
  EXPECT_EQ(parse_blocks(events, top), (MdBlocks{para({text("a")}), code_block("")}));
  EXPECT_EQ(top, events.size());
}

TEST(MarkdownTree, FlatteningAndWords) {
  const MdInlines run = {em({text("see "), link("https://x.example", {text("the "), strong({text("big")})})}),
                         code("a  b"), text("tail")};
  const std::vector<MdRun> flat = flatten_inlines(run);
  const std::optional<std::string> dest = "https://x.example";
  // The fields are text, link target, bold, italic and code. Marks add up on the way down: "big"
  // has the target, bold and italic, "the " lies outside the bold, and the code and the tail
  // beside the emphasis take nothing from it.
  EXPECT_EQ(flat, (std::vector<MdRun>{{"see ", std::nullopt, false, true, false},
                                      {"the ", dest, false, true, false},
                                      {"big", dest, true, true, false},
                                      {"a  b", std::nullopt, false, false, true},
                                      {"tail", std::nullopt, false, false, false}}));

  using Words = std::vector<std::string>;
  EXPECT_EQ(split_words("one two"), (Words{"one ", "two"}));
  // A space stays with the word it ends. The second space has no word before it and stands alone,
  // so no spacing is lost.
  EXPECT_EQ(split_words("a  b"), (Words{"a ", " ", "b"}));
  // A tab and a line feed end a word too, but each is replaced by a plain space.
  EXPECT_EQ(split_words("tab\there\nline "), (Words{"tab ", "here ", "line "}));
  // A no-break space and a carriage return do not split. The literal is cut after \xA0 because the
  // b of "break" is a hex digit and would be read as part of the escape.
  EXPECT_EQ(split_words("no\xC2\xA0"
                        "break\rcr"),
            (Words{"no\xC2\xA0"
                   "break\rcr"}));
  EXPECT_TRUE(split_words("").empty());

  EXPECT_EQ(list_marker(true, 0), "1.");
  EXPECT_EQ(list_marker(true, 1), "2.");
  EXPECT_EQ(list_marker(false, 4), "\u2022");
}

// A numbered list keeps the numbers its writer gave it.
TEST(MarkdownTree, OrderedListsKeepTheirStart) {
  struct Case {
    const char* markdown;
    std::vector<std::string> markers;
  };
  // The first number decides the rest: "1." followed by "1." gives 1 and 2, as a marker is the
  // list's start plus the item's index from 0. A list may start at 0, and one written with ")" is
  // still marked with a dot.
  const Case cases[] = {
      {"3. three\n4. four\n", {"3.", "4."}},
      {"1. one\n1. again\n", {"1.", "2."}},
      {"0) zero\n1) one\n", {"0.", "1."}},
      {"- a\n- b\n", {"\u2022", "\u2022"}},
  };
  for (const Case& c : cases) {
    const auto events = parse_events(c.markdown);
    size_t top = 0;
    const MdBlocks blocks = parse_blocks(events, top);
    // The assertions guard the reads after them: blocks[0] needs a block, and get_if gives null
    // when that block is not a list.
    ASSERT_EQ(blocks.size(), 1u) << c.markdown;
    const auto* list = std::get_if<MdList>(&blocks[0].v);
    ASSERT_TRUE(list) << c.markdown;
    std::vector<std::string> markers;
    for (size_t i = 0; i < list->items.size(); ++i)
      markers.push_back(list_marker(list->ordered, i, list->start));
    EXPECT_EQ(markers, c.markers) << c.markdown;
  }
}

TEST(MarkdownTree, WordLooksByPlace) {
  using core::theme::ThemeToken;
  const core::theme::Theme t = core::theme::built_in_default();
  const auto& f = t.fonts;
  const auto c = [&](ThemeToken k) { return theme::color(t, k); };

  // A level-1 heading: plain words in the title weight, the bold word lighter in the strong
  // weight, the link in the accent colour, all at the heading's size.
  const MdBlocks blocks = parse_markdown("# Big **bold** [go](x) `c d`");
  ASSERT_EQ(blocks.size(), 1u);
  const auto* heading = std::get_if<MdHeading>(&blocks[0].v);
  ASSERT_TRUE(heading);
  // The number beside the kind is the heading level; the body and cell calls below pass 0.
  const auto h1 = flow_words(heading->run, {FlowPlace::Kind::Heading, 1}, t);
  ASSERT_EQ(h1.size(), 6u);  // "Big ", "bold", " ", "go", " ", "c d"
  EXPECT_EQ(h1[0].text, "Big ");
  EXPECT_EQ(h1[0].look.weight, f.weight_title);
  EXPECT_EQ(h1[0].look.font_size, f.size_page_title * f.scale);
  EXPECT_EQ(h1[1].look.weight, f.weight_strong);
  // This does not follow from the two weight checks above: it holds the default theme to a strong
  // weight below its title weight.
  EXPECT_LT(h1[1].look.weight, h1[0].look.weight);
  EXPECT_EQ(h1[3].look.color, c(ThemeToken::TextAccent));
  EXPECT_EQ(h1[3].link, "x");
  EXPECT_EQ(h1[5].text, "c d");  // code is one word, with its own look
  EXPECT_TRUE(h1[5].look.code_box);
  // Code has its own size of 13 and does not take the heading's.
  EXPECT_EQ(h1[5].look.font_size, 13);

  const auto h3 = flow_words({text("minor")}, {FlowPlace::Kind::Heading, 3}, t);
  EXPECT_EQ(h3[0].look.color, c(ThemeToken::TextSecondary));

  const auto body = flow_words({link("https://x.example", {text("three word link")}), text(" after")},
                               {FlowPlace::Kind::Body, 0}, t);
  // The link's last word has no trailing space, so the space that opens the next text becomes a
  // word of its own and "after" lands at index 4.
  ASSERT_EQ(body.size(), 5u);  // "three ", "word ", "link", " ", "after"
  // Once the run is cut the words are separate entries, so each one of the link must carry the
  // target and the borders itself.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(body[i].link, "https://x.example");
    EXPECT_EQ(body[i].look.border, c(ThemeToken::BorderSubtle));
    EXPECT_EQ(body[i].look.hover_border, c(ThemeToken::TextAccent));
  }
  EXPECT_EQ(body[4].look.color, c(ThemeToken::TextPrimary));
  EXPECT_FALSE(body[4].look.border);
  EXPECT_EQ(body[4].look.font_size, 15);
  EXPECT_EQ(body[4].look.weight, f.weight_normal);

  // Header cells get the strong weight without a bold mark in the source.
  EXPECT_EQ(flow_words({text("head")}, {FlowPlace::Kind::HeadCell, 0}, t)[0].look.weight, f.weight_strong);
  EXPECT_EQ(flow_words({text("cell")}, {FlowPlace::Kind::BodyCell, 0}, t)[0].look.weight, f.weight_normal);
}

}  // namespace markdown_tree_test
}  // namespace vek::app::markdown
