// The rows a tag chooser lists for a typed text.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/tags/tag_match.h"

namespace vek::app::tags {
namespace tag_match_test {

std::vector<core::Tag> named(const std::vector<std::string>& names) {
  std::vector<core::Tag> tags;
  for (size_t i = 0; i < names.size(); ++i) {
    core::Tag t;
    t.id = core::TagId("t" + std::to_string(i));
    t.name = names[i];
    tags.push_back(std::move(t));
  }
  return tags;
}

// "+name" for a create row, else the tag's name.
std::vector<std::string> texts(const std::vector<TagPickerRow>& rows) {
  std::vector<std::string> out;
  for (const TagPickerRow& r : rows) {
    if (const auto* c = std::get_if<CreateTagRow>(&r))
      out.push_back("+" + c->name);
    else
      out.push_back(std::get<ExistingTagRow>(r).name);
  }
  return out;
}

using Names = std::vector<std::string>;

TEST(TagMatch, CreateRowAndMatchingTags) {
  struct Case {
    Names tags;
    const char* text;
    Names want;
  };
  const Case cases[] = {
      {{}, "", {}},
      {{}, "Growth", {"+Growth"}},
      {{"Value", "#growth ideas", "#gr tips"},
       "  #growth ",
       {"+growth", "#growth ideas"}},  // "#" matched too
      {{"Growth"}, "#growth", {}},     // name taken; "#" kept for matching
      {{"Growth"}, "growth", {"Growth"}},
      {{"green", "Growth"}, "Gr", {"+Gr", "Growth"}},  // an upper-case letter makes the case count
      {{"green", "Growth"}, "gr", {"+gr", "green", "Growth"}},
      {{"x"}, "##x", {"+#x"}},
      {{"cherry", "Banana", "apple"}, " \t ", {"apple", "Banana", "cherry"}},
      {{"growth"}, "Growth", {}},  // the lower-cased names are equal: nothing to create, no match
      {{"x"}, "#", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(match_tag_text(named(c.tags), c.text, {})), c.want) << c.text;
}

TEST(TagMatch, EqualScoresOrderByLowerCasedNameThenListOrder) {
  std::vector<core::Tag> tags = named({"tech", "cherry", "Tech", "apple", "Banana"});
  const auto rows = match_tag_text(tags, "", {});
  EXPECT_EQ(texts(rows), (Names{"apple", "Banana", "cherry", "tech", "Tech"}));
  std::swap(tags[0], tags[2]);
  EXPECT_EQ(texts(match_tag_text(tags, "", {})), (Names{"apple", "Banana", "cherry", "Tech", "tech"}));
  // Numbers in names read as numbers, typed text or none.
  EXPECT_EQ(texts(match_tag_text(named({"Theme 10", "Theme 2", "Theme 15", "Theme 1", "theme 11"}), "", {})),
            (Names{"Theme 1", "Theme 2", "Theme 10", "theme 11", "Theme 15"}));
  EXPECT_EQ(texts(match_tag_text(named({"Theme 10", "Theme 2", "Theme 1"}), "Theme", {})),
            (Names{"+Theme", "Theme 1", "Theme 2", "Theme 10"}));
  // Better matches first: a word start beats the middle of a word, whatever the names.
  EXPECT_EQ(texts(match_tag_text(named({"xtech", "zz tech"}), "tech", {})),
            (Names{"+tech", "zz tech", "xtech"}));
}

TEST(TagMatch, RowsCarryMembershipAndResolvedColour) {
  std::vector<core::Tag> tags = named({"Energy", "energy", "Red one"});
  tags[2].color = core::TagColor::Pink;
  const std::unordered_set<core::TagId> member{core::TagId("t1"), core::TagId("nowhere")};
  const auto rows = match_tag_text(tags, "", member);
  ASSERT_EQ(rows.size(), 3u);
  const auto& a = std::get<ExistingTagRow>(rows[0]);
  const auto& b = std::get<ExistingTagRow>(rows[1]);
  EXPECT_EQ(a.id, core::TagId("t0"));
  EXPECT_FALSE(a.is_member);
  EXPECT_TRUE(b.is_member);
  EXPECT_EQ(a.color, b.color);  // the automatic colour ignores case
  EXPECT_EQ(a.color, window::automatic_tag_color("energy"));
  EXPECT_EQ(std::get<ExistingTagRow>(rows[2]).color, core::TagColor::Pink);
  EXPECT_EQ(window::automatic_tag_color(""), core::TagColor::Blue);
}

}  // namespace tag_match_test
}  // namespace vek::app::tags
