#pragma once
// The words of the search index, the same on both sides: the index splits what it stores
// with them and a typed query is cleaned and split with them. No stemming: a ticker is
// not a word of any language.

#include <string>
#include <string_view>
#include <vector>

namespace vek::core::search_words {

// A letter or a digit in the full Unicode sense: the Alphabetic property, or a numeric
// general category (decimal digits, letter numbers, other numbers).
bool is_word_char(char32_t c);

// Splits at every code point that is not a word character (an ill-formed byte splits
// too) and lower-cases each word with full case mapping, so "İ" gives two code points.
// "__schema_version__" gives "schema" and "version", "AT&T" gives "at" and "t".
std::vector<std::string> words(std::string_view text);

// Keeps word characters and white space and drops everything else; the characters on
// both sides of a dropped one become neighbours ("BRK.B" reads "BRKB").
std::string clean_query(std::string_view text);

}  // namespace vek::core::search_words
