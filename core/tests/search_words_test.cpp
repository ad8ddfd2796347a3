/*
 * Pins how search text is cut into words, how a query is cleaned, and how hit kinds turn into keys
 * and back. The first two tests run tables of inputs through `words` and `clean_query` and compare
 * the exact bytes; the third reads each kind's key back and checks a few ranks. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/search_hit.h"
#include "core/search_words.h"

namespace vek::core::search_words {
namespace {

TEST(SearchWords, SplitAtEveryNonWordCharacterAndLowerCaseInFull) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"__schema_version__", {"schema", "version"}},
      {"AT&T", {"at", "t"}},
      {"C++", {"c"}},
      {"apple's", {"apple", "s"}},
      {"3.5", {"3", "5"}},
      {"BRK.B", {"brk", "b"}},
      {"Apple Inc.", {"apple", "inc"}},
      {"  \t ", {}},
      {"", {}},
      // "İ" lower-cases to "i" and a combining dot: two code points, kept as one word.
      {"İSTANBUL", {"i\u0307stanbul"}},
      {"Сбербанк России", {"сбербанк", "россии"}},
      {"NESTLÉ S.A.", {"nestlé", "s", "a"}},
      {"STRASSE ß", {"strasse", "ß"}},
      // Other numbers and letter numbers are digits too; a no-break space splits.
      {"½ Ⅻ x²", {"½", "ⅻ", "x²"}},
      {"a\u00a0b", {"a", "b"}},
      // An ill-formed byte splits like a symbol.
      {std::string("ab\xff") + "cd", {"ab", "cd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(words(c.text), c.words) << c.text;
}

// Unlike `words`, this keeps case and puts nothing in place of a dropped character, so its
// neighbours join: `ref_type` becomes `reftype`, where `words` would give two words. Blanks pass
// through as they are, the trailing one in `apple ` too.
TEST(SearchWords, CleaningKeepsWordsAndBlanksAndJoinsAcrossDroppedCharacters) {
  struct Case {
    std::string text, cleaned;
  };
  const std::vector<Case> cases = {
      {"Apple Inc.", "Apple Inc"},
      {"BRK.B", "BRKB"},
      {"!!!", ""},
      {"apple -", "apple "},
      {"\"ref_type:schema_version\" *", "reftypeschemaversion "},
      {" Nestlé\tSA ", " Nestlé\tSA "},
      {"Сбер-банк", "Сбербанк"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_query(c.text), c.cleaned) << c.text;
}

TEST(SearchHitKinds, KeysAndRanksReadBackAndUnknownTextsAreRemote) {
  for (HitKind k : {HitKind::Held, HitKind::Tagged, HitKind::ChartOnly, HitKind::Portfolio, HitKind::Account,
                    HitKind::Remote})
    EXPECT_EQ(hit_kind_from_key(key(k)), k);
  EXPECT_EQ(hit_rank(HitKind::Held), 0);
  EXPECT_EQ(hit_rank(HitKind::ChartOnly), 15);
  EXPECT_EQ(hit_rank(HitKind::Account), 30);
  EXPECT_EQ(hit_rank(HitKind::Remote), 50);
  // Matching is exact: `Held` and `held ` both fall to `Remote`, so neither case nor blanks are
  // forgiven.
  for (const char* other : {"tag", "schema_version", "Held", "held ", ""})
    EXPECT_EQ(hit_kind_from_key(other), HitKind::Remote) << other;
}

}  // namespace
}  // namespace vek::core::search_words
