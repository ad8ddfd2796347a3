#pragma once
// Names that came in by one door or another and must not be stored as given, with the one
// verdict each door gives: a typed name (a form, the palette, the agent) is refused with the
// rule's reason, and a name from outside (a statement) is cleaned to what it says, or falls
// back to the ticker when nothing that shows is left. Shared by every door's test.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vek::core::testing {

struct HostileName {
  const char* label;  // for failure messages: the name itself may not show
  std::string name;
  // What follows the kind in the refusal ("note title" + this); null: the name passes.
  const char* refusal;
  // What a statement's name becomes; none: the ticker stands in.
  std::optional<std::string> cleaned;
};

inline std::string repeated(const std::string& part, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += part;
  return out;
}

inline const std::vector<HostileName>& hostile_names() {
  static const std::vector<HostileName> table = {
      {"plain", "Evil Corp", nullptr, "Evil Corp"},
      {"accents and CJK", "Caf\u00e9 \u65e5\u672c", nullptr, "Caf\u00e9 \u65e5\u672c"},
      {"emoji family (ZWJ)", "Fund \U0001F468\u200D\U0001F469\u200D\U0001F467", nullptr,
       "Fund \U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"Persian ZWNJ", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", nullptr,
       "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
      {"Devanagari ZWJ after virama", "\u0915\u094D\u200D\u0937", nullptr, "\u0915\u094D\u200D\u0937"},
      {"120 characters", std::string(120, 'E'), nullptr, std::string(120, 'E')},
      {"two U+200B", "\u200B\u200B", " has no visible characters", std::nullopt},
      {"U+FEFF alone", "\uFEFF", " has no visible characters", std::nullopt},
      {"U+200B inside", "Ta\u200Bg", " contains invisible characters (U+200B)", "Tag"},
      {"U+FEFF before", "\uFEFFTag", " contains invisible characters (U+FEFF)", "Tag"},
      {"U+200D inside Latin", "Ta\u200Dg", " contains invisible characters (U+200D)", "Tag"},
      {"U+200C inside Latin", "Ta\u200Cg", " contains invisible characters (U+200C)", "Tag"},
      {"U+2060 word joiner", "Ta\u2060g", " contains invisible characters (U+2060)", "Tag"},
      {"soft hyphen", "Ta\u00ADg", " contains invisible characters (U+00AD)", "Tag"},
      {"Hangul filler", "Tag\u3164", " contains invisible characters (U+3164)", "Tag"},
      {"selector after a Latin letter", "Ta\uFE0Fg", " contains invisible characters (U+FE0F)", "Tag"},
      {"line separator", "Evil\u2028Corp", " contains invisible characters (U+2028)", "Evil Corp"},
      {"RLO", "Evil\u202EproC", " contains text direction characters (U+202E)", "EvilproC"},
      {"LRI before", "\u2066Evil Corp", " contains text direction characters (U+2066)", "Evil Corp"},
      {"LRM after", "Plan\u200E", " contains text direction characters (U+200E)", "Plan"},
      {"RLM", "Tag\u200Fevil", " contains text direction characters (U+200F)", "Tagevil"},
      {"ALM", "Tag\u061Cevil", " contains text direction characters (U+061C)", "Tagevil"},
      {"LRE..PDF", "\u202AEvil\u202C", " contains text direction characters (U+202A)", "Evil"},
      {"PDI", "Evil\u2069", " contains text direction characters (U+2069)", "Evil"},
      {"BEL", "Evil\aCorp", " contains control characters (U+0007)", "EvilCorp"},
      {"newline", "Evil\nCorp", " contains control characters (U+000A)", "Evil Corp"},
      {"tab", "Evil\tCorp", " contains control characters (U+0009)", "Evil Corp"},
      {"DEL",
       "Evil\x7F"
       "Corp",
       " contains control characters (U+007F)", "EvilCorp"},
      {"U+0085", "Evil\u0085Corp", " contains control characters (U+0085)", "Evil Corp"},
      {"121 characters", std::string(121, 'E'), " is longer than 120 characters",
       std::string(119, 'E') + "\u2026"},
      {"10,000 E", std::string(10000, 'E'), " is longer than 120 characters",
       std::string(119, 'E') + "\u2026"},
      {"overlong words", repeated("Alpha Beta ", 20) + "End", " is longer than 120 characters",
       repeated("Alpha Beta ", 10) + "Alpha\u2026"},
  };
  return table;
}

}  // namespace vek::core::testing
