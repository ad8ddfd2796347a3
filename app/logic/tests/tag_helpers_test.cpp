/*
 * Pins down how tags look and sort in the window and how a typed filter is split. Tags built by
 * one helper go through resolved_tag_colors, which yields a map from tag id to name and colour;
 * the agent and membership tests then read that map instead of the tags. A stored colour wins, and
 * a tag without one gets its colour from its name. The ordering tests cover pinned tags, numbers
 * inside names and ties.
 */
#include <gtest/gtest.h>

#include "agent/dto/tag.h"
#include "app/logic/window/display/tag_helpers.h"

namespace vek::app::window {
namespace {

using core::SecurityId;
using core::TagColor;
using core::TagId;

// Leaving the colour out gives a tag whose colour is derived from its name, and leaving the sort
// order out is not the same as passing 0.
core::Tag colored_tag(const char* id, const char* name, std::optional<TagColor> color = std::nullopt,
                      bool pinned = false, std::optional<uint32_t> sort_order = std::nullopt) {
  core::Tag t;
  t.id = TagId(id);
  t.name = name;
  t.color = color;
  t.pinned = pinned;
  t.sort_order = sort_order;
  return t;
}

TEST(TagColors, AutomaticColourIsTheNameHashModEight) {
  struct Case {
    const char* name;
    TagColor color;
  };
  // The number beside a case is the hash modulo 8, which picks the colour. The name is lower-cased
  // before hashing, so the three spellings of "dividends" all reach 3, Green.
  const Case cases[] = {
      {"", TagColor::Blue},            // the offset basis alone: 5
      {"dividends", TagColor::Green},  // 3
      {"Dividends", TagColor::Green},
      {"DIVIDENDS", TagColor::Green},
      {"tech", TagColor::Orange},        // 1
      {"growth", TagColor::Purple},      // 6
      {"a", TagColor::Teal},             // 4
      {"\u00C4RZTE", TagColor::Orange},  // Unicode lower case: "ärzte", 1
  };
  for (const auto& c : cases) EXPECT_EQ(automatic_tag_color(c.name), c.color) << c.name;

  const std::vector<core::Tag> tags{colored_tag("t1", "Dividends"), colored_tag("t2", "dividends"),
                                    colored_tag("t3", "zzz", TagColor::Teal),
                                    colored_tag("t1", "Renamed", TagColor::Pink)};
  auto map = resolved_tag_colors(tags);
  // Four rows share three ids, because t1 appears twice.
  ASSERT_EQ(map->size(), 3u);
  EXPECT_EQ(map->at(TagId("t1")), (TagLook{"Renamed", TagColor::Pink}));  // the later row wins
  EXPECT_EQ(map->at(TagId("t2")).color, automatic_tag_color("Dividends"));
  EXPECT_EQ(map->at(TagId("t3")).color, TagColor::Teal);  // stored colour, whatever the hash
}

// The agent reports the colour each tag's dot shows in the window, chosen or derived.
TEST(TagColors, TheAgentNamesTheColourTheWindowShows) {
  // The tags cover a derived colour, an empty name, a stored colour and a name outside ASCII, so
  // the two sides must agree on each path.
  const std::vector<core::Tag> tags{colored_tag("t1", "Dividends"), colored_tag("t2", ""),
                                    colored_tag("t3", "growth", TagColor::Teal),
                                    colored_tag("t4", "\u00C4RZTE")};
  const auto map = resolved_tag_colors(tags);
  for (const core::Tag& t : tags) {
    const agent::dto::TagDto dto = agent::dto::TagDto::from_tag(t);
    EXPECT_EQ(dto.shown_color.text, map->at(t.id).color.key()) << t.name;
    // shown_color is filled for all of these tags, but color only where one was stored, which lets
    // a reader tell a chosen colour from a derived one.
    EXPECT_EQ(dto.color.has_value(), t.color.has_value()) << t.name;
  }
}

TEST(TagMembership, TagsOfASymbolByExactId) {
  auto by_symbol =
      std::make_shared<std::unordered_map<SecurityId, std::shared_ptr<const std::vector<TagId>>>>();
  (*by_symbol)[SecurityId("AAPL")] =
      std::make_shared<std::vector<TagId>>(std::vector{TagId("b"), TagId("a"), TagId("missing"), TagId("c")});
  // The id "missing" is in the membership list but has no tag here, so it gets no entry in the
  // colour map and is left out of the result.
  const std::vector<core::Tag> tags{colored_tag("a", "Alpha"), colored_tag("b", "beta"),
                                    colored_tag("c", "alpha")};
  auto colors = resolved_tag_colors(tags);
  // Names come from the colour map, as no tag list is passed. The stored order b, a, missing, c
  // becomes beta, Alpha, alpha before sorting.
  auto shown = tags_of_symbol(SecurityId("AAPL"), by_symbol, colors);
  std::vector<std::string> names;
  for (const auto& t : shown) names.push_back(t.name);
  // Alpha and alpha tie after lower-casing and keep their stored order (a before c).
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta"}));
  EXPECT_TRUE(tags_of_symbol(SecurityId("MSFT"), by_symbol, colors).empty());
  EXPECT_TRUE(
      tags_of_symbol(SecurityId("AAPL"), by_symbol, std::make_shared<std::unordered_map<TagId, TagLook>>())
          .empty());
}

TEST(TagFilterQuery, SplitsTagFiltersFromWords) {
  struct Case {
    const char* input;
    std::vector<std::string> tags;
    const char* text;
  };
  // A bare "tag:" or "#" disappears from both results. The prefix is case-sensitive, so "Tag:Tech"
  // stays a plain word with its capitals. Only the leading marker is cut, which leaves "a:b" and
  // "c#d" whole; filters are lower-cased and repeats are kept, while runs of blanks between words
  // shrink to one.
  const Case cases[] = {
      {"tag:Tech   apple  #Growth pie", {"tech", "growth"}, "apple pie"},
      {"tag: # apple", {}, "apple"},
      {"Tag:Tech", {}, "Tag:Tech"},
      {"#\u00C4RZTE\u3000tag:x\ttag:x",
       {"\u00E4rzte", "x", "x"},
       ""},  // ideographic space and a tab split too
      {"", {}, ""},
      {"   ", {}, ""},
      {"tag:a:b #c#d", {"a:b", "c#d"}, ""},
  };
  for (const auto& c : cases) {
    auto q = parse_tag_filter_query(c.input);
    EXPECT_EQ(q.tags, c.tags) << c.input;
    EXPECT_EQ(q.text, c.text) << c.input;
  }
}

TEST(TagOrder, PinnedBySortOrderThenNames) {
  auto names = [](const std::vector<core::Tag>& tags) {
    std::vector<std::string> out;
    for (const auto& t : tags) out.push_back(t.name);
    return out;
  };
  // Pinned tags go first by number, C with 1 and then A with 2. B is pinned without a number and
  // follows them, and D comes last despite its 0 because it is not pinned.
  const std::vector<core::Tag> tags{
      colored_tag("1", "A", std::nullopt, true, 2), colored_tag("2", "B", std::nullopt, true),
      colored_tag("3", "C", std::nullopt, true, 1), colored_tag("4", "D", std::nullopt, false, 0)};
  EXPECT_EQ(names(sorted_tags(tags)), (std::vector<std::string>{"C", "A", "B", "D"}));
  // Unpinned tags ignore their sort order; shorter names come first on a shared start.
  const std::vector<core::Tag> unpinned{colored_tag("1", "beta", std::nullopt, false, 0),
                                        colored_tag("2", "Alpha", std::nullopt, false, 9),
                                        colored_tag("3", "alp"), colored_tag("4", "ALPHA")};
  // Alpha and ALPHA are equal without case and keep the order they were given in.
  EXPECT_EQ(names(sorted_tags(unpinned)), (std::vector<std::string>{"alp", "Alpha", "ALPHA", "beta"}));
  // Numbers in names in their natural order.
  std::vector<core::Tag> themes;
  // Digits compare by value, so 2 comes before 10. "theme 02" has the same value as "Theme 2" and
  // lands right behind it, and the bare "Theme" leads as the shorter name.
  for (const char* n : {"Theme 10", "Theme 2", "Theme 1", "Theme 11", "theme 02", "Theme"})
    themes.push_back(colored_tag(n, n));
  EXPECT_EQ(names(sorted_tags(themes)),
            (std::vector<std::string>{"Theme", "Theme 1", "Theme 2", "theme 02", "Theme 10", "Theme 11"}));
  // Equal sort orders fall back to the name.
  EXPECT_TRUE(
      tag_order(colored_tag("1", "a", std::nullopt, true, 3), colored_tag("2", "b", std::nullopt, true, 3)));
  // The same pair with the names swapped must give false, which shows that the name decides and
  // not the order of the arguments.
  EXPECT_FALSE(
      tag_order(colored_tag("1", "b", std::nullopt, true, 3), colored_tag("2", "a", std::nullopt, true, 3)));
}

}  // namespace
}  // namespace vek::app::window
