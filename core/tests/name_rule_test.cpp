#include "core/name_rule.h"

#include <gtest/gtest.h>

#include "core/records.h"
#include "core/tests/hostile_names.h"

namespace vek::core {
namespace {

// Every kind of name gives a hostile name the same verdict, and a statement's copy of it is
// cleaned to what it says, to a name the rule then takes.
TEST(NameRule, HostileNamesOneVerdictForEveryKindAndACleanedFormTheRuleTakes) {
  for (const testing::HostileName& h : testing::hostile_names()) {
    SCOPED_TRACE(h.label);
    for (const char* what : {"note title", "workspace name", "view name"}) {
      const auto r = name_rule::check(h.name, what);
      ASSERT_EQ(r.ok(), h.refusal == nullptr) << what;
      if (!r.ok()) {
        EXPECT_EQ(r.error().fmt(), std::string(what) + h.refusal);
      }
    }
    const auto tag = tag::normalize_name(h.name);
    ASSERT_EQ(tag.ok(), h.refusal == nullptr);
    if (!tag.ok()) {
      EXPECT_EQ(tag.error().fmt(), std::string("tag name") + h.refusal);
    }
    const auto account = account::check_name(h.name);
    ASSERT_EQ(account.ok(), h.refusal == nullptr);
    if (!account.ok()) {
      EXPECT_EQ(account.error().fmt(), std::string("account name") + h.refusal);
    }

    const std::optional<std::string> cleaned = name_rule::clean(h.name);
    EXPECT_EQ(cleaned, h.cleaned);
    if (cleaned) {
      EXPECT_TRUE(name_rule::check(*cleaned, "name").ok()) << *cleaned;
      EXPECT_EQ(name_rule::clean(*cleaned), cleaned) << "cleaning twice changes nothing";
    }
  }
}

// The joiners and selectors a script or an emoji sequence uses stay; the same characters
// anywhere else hide in a name that reads like another.
TEST(NameRule, JoinersAndSelectorsOnlyWhereTheTextUsesThem) {
  const struct {
    const char* label;
    std::string name;
    bool passes;
  } cases[] = {
      {"heart with emoji selector", "I \u2764\uFE0F it", true},
      {"keycap one", "Top 1\uFE0F\u20E3", true},
      {"selector after a digit, no keycap", "Tag1\uFE0F", false},
      {"flag of England", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F Fund",
       true},
      {"tag letters without the flag", "Fund\U000E0067\U000E0062", false},
      {"flag tags never cancelled", "\U0001F3F4\U000E0067\U000E0062", false},
      {"rainbow flag", "\U0001F3F3\uFE0F\u200D\U0001F308", true},
      {"skin tone in a ZWJ sequence", "\U0001F469\U0001F3FD\u200D\U0001F4BB Dev", true},
      {"joiner after an emoji, before a letter", "\U0001F468\u200Dx", false},
      {"joiner at the end", "Fund \U0001F468\u200D", false},
      {"ideographic variant", "\u8FBB\U000E0100", true},
      {"Arabic number sign shows", "\u0600\u0661\u0662", true},
      {"non-joiner between two Latin letters", "ab\u200Ccd", false},
      {"no-break space shows", "Big\u00A0Tech", true},
      {"Mongolian vowel separator", "Tag\u180E", false},
      {"interlinear annotation", "Tag\uFFF9x\uFFFB", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_rule::check(c.name, "tag name").ok(), c.passes) << c.label;
    if (!c.passes) {
      const auto cleaned = name_rule::clean(c.name);
      ASSERT_TRUE(cleaned) << c.label;
      EXPECT_TRUE(name_rule::check(*cleaned, "tag name").ok()) << c.label;
    }
  }
}

TEST(NameRule, NamesThatReadAlikeAreOneName) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"Tag", "TAG", true},
      {"Tag", "Ta\u200Bg", true},
      {"Tag", "\uFEFFTag", true},
      {"Tag", "\uFF34\uFF41\uFF47", true},  // full-width letters
      {"Caf\u00E9", "Cafe\u0301", true},    // composed and decomposed
      {"Big Tech", "Big  Tech", true},
      {"Big Tech", "Big\u00A0Tech", true},
      {"Big Tech", " Big Tech ", true},
      {"Stra\u00DFe", "STRASSE", true},
      {"\u03A3\u0399\u03A3", "\u03C3\u03B9\u03C2", true},  // final sigma
      {"Tag", "Tags", false},
      {"Big Tech", "BigTech", false},
      {"AI", "A1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(name_rule::same(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(name_rule::key("  Big   TECH "), "big tech");
}

TEST(NameRule, ShownWritesWhatDoesNotShowByItsCode) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"1\a0", "1<U+0007>0"},
      {"Evil\u202EproC", "Evil<U+202E>proC"},
      {"Ta\u200Bg", "Ta<U+200B>g"},
      {"two\nlines\t", "two<U+000A>lines<U+0009>"},
      {"\U000E0067", "<U+E0067>"},
      {"bad \xFF byte", "bad <0xFF> byte"},
      {"Caf\u00E9 1\u00A05", "Caf\u00E9 1\u00A05"},
      {"\U0001F468\u200D\U0001F469", "\U0001F468\u200D\U0001F469"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_rule::shown(c.in), c.out);
}

TEST(NameRule, OtherFieldsTakeOnlyTheLengthControlAndDirectionChecks) {
  EXPECT_TRUE(name_rule::check_text("Ta\u200Bg", "institution", 120).ok());
  EXPECT_EQ(name_rule::check_text("Bank\a", "institution", 120).error().fmt(),
            "institution contains control characters (U+0007)");
  EXPECT_EQ(name_rule::check_text("12\u202E34", "account number", 34).error().fmt(),
            "account number contains text direction characters (U+202E)");
}

}  // namespace
}  // namespace vek::core
