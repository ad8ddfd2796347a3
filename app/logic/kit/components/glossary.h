#pragma once
// The glossary of technical-analysis terms and the pieces of a documentation paragraph that
// links to it: running text cut into words, terms that open a card, inline formulas.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

struct GlossaryEntry {
  std::string_view key;  // the term in lower case
  std::string_view term;
  std::string_view explanation;
};

// In ascending byte order of key, which the lookup's binary search relies on: insert new
// entries in key order.
extern const std::array<GlossaryEntry, 35> kGlossary;

// The entry whose key equals the text with A–Z lowered; exact only (no trimming, plurals or
// prefixes). Null when there is none.
const GlossaryEntry* glossary_lookup(std::string_view text);

// One piece of a paragraph, borrowing its text.
struct RichSpan {
  enum class Kind : uint8_t { Text, Term, Math };
  Kind kind = Kind::Text;
  std::string_view text;
};

// Running text cut after every space, tab and line feed, each piece keeping the separator
// that ends it; a carriage return does not cut. No piece is empty.
std::vector<std::string_view> split_words(std::string_view text);

theme::StyleRecord glossary_word_style();
// The wrapping row of words, terms and formulas.
theme::StyleRecord paragraph_style();
// A formula inside a paragraph: 2 px on either side.
theme::StyleRecord paragraph_math_style();
inline constexpr double kParagraphMathSize = 14;

}  // namespace vek::app::components
