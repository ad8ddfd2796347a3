#pragma once
// Unicode helpers for the rules that count, trim or case-map text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vek::core::unicode {

// Removes Unicode white space (the White_Space property) from both ends.
std::string_view trim(std::string_view text);
// Number of Unicode scalar values; each malformed UTF-8 byte counts as one.
size_t count_scalars(std::string_view text);
// Full case mapping in the root locale ("ß" upper-cases to "SS").
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
// The first character upper-cased through the full mapping ("ß" → "SS"), the rest unchanged.
std::string capitalize_first(std::string_view text);
// ASCII-only case mapping, other characters unchanged.
std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);
// The Alphabetic property.
bool is_alphabetic(char32_t c);
bool is_white_space(char32_t c);
// The Uppercase property ('A', 'Ä', 'Σ').
bool is_uppercase(char32_t c);
// Every scalar of the text is alphabetic (false for the empty text).
bool all_alphabetic(std::string_view text);
// Whether the text is well-formed UTF-8 (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view text);
// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, for writers whose
// readers accept only UTF-8: what they write then reads back as written.
std::string to_valid_utf8(std::string_view text);
// The scalar at byte offset `i`, moving `i` past it; an ill-formed byte gives a negative
// value and one byte of progress.
int32_t next_scalar(std::string_view text, size_t& i);
// Appends the scalar as UTF-8; a surrogate or a value past U+10FFFF appends nothing.
void append_scalar(std::string& out, char32_t c);
// The first `n` scalar values of the text.
std::string_view take_scalars(std::string_view text, size_t n);

}  // namespace vek::core::unicode
