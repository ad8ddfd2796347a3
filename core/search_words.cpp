/*
 * Splits text into lower-cased words and cleans typed queries, both by one test for a word
 * character and one scalar at a time.
 */
#include "core/search_words.h"

#include <unicode/uchar.h>

#include "core/unicode.h"

namespace vek::core::search_words {

bool is_word_char(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  const int8_t category = u_charType(u);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // Closes the word that began at `start`; an empty range adds nothing, so a run of separators
  // gives no empty words.
  auto flush = [&](size_t end) {
    if (end > start) out.push_back(unicode::to_lower(text.substr(start, end - start)));
  };
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const UChar32 c = unicode::next_scalar(text, i);
    // A negative value marks ill-formed input and has to be caught before the cast to an unsigned
    // type.
    if (c >= 0 && is_word_char(static_cast<char32_t>(c))) continue;
    flush(at);
    start = i;
  }
  flush(text.size());
  return out;
}

std::string clean_query(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const UChar32 c = unicode::next_scalar(text, i);
    if (c < 0) continue;
    const auto scalar = static_cast<char32_t>(c);
    // Copies the original bytes, so case survives here and is lowered only in `words`.
    if (is_word_char(scalar) || unicode::is_white_space(scalar)) out.append(text, at, i - at);
  }
  return out;
}

}  // namespace vek::core::search_words
