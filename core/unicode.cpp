/*
 * Decodes UTF-8 one scalar at a time through next_scalar and builds validation, trimming, counting
 * and cutting on that step. A negative scalar marks ill-formed input, and the caller decides what
 * it means: trimming stops there, counting includes it, to_valid_utf8 replaces it. Case mapping
 * takes an ASCII shortcut where the result is the same, and otherwise goes through ICU's UTF-16
 * strings in the root locale, so the user's language never changes it.
 */
#include "core/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <algorithm>

namespace vek::core::unicode {

// U8_NEXT reads the byte at `i` before comparing with the length, so `i` must be below the size.
// ICU counts in int32_t, so the size must fit one.
int32_t next_scalar(std::string_view s, size_t& i) {
  UChar32 c;
  int32_t pos = static_cast<int32_t>(i);
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), c);
  i = static_cast<size_t>(pos);
  return c;
}

void append_scalar(std::string& out, char32_t c) {
  // Four bytes hold the longest UTF-8 form; U+20AC takes three (E2 82 AC), leaving n at 3.
  uint8_t buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, 4, static_cast<UChar32>(c), error);
  if (!error) out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();)
    if (next_scalar(text, i) < 0) return false;
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  // U+FFFD takes three bytes, so replacing a single bad byte adds two; the spare 8 cover four of
  // those before the string has to grow.
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (next_scalar(text, i) < 0)
      out += "\uFFFD";
    else
      out.append(text, start, i - start);
  }
  return out;
}

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool is_uppercase(char32_t c) { return u_isUUppercase(static_cast<UChar32>(c)); }

std::string_view trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end) {
    size_t i = begin;
    UChar32 c = next_scalar(text, i);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = i;
  }
  while (end > begin) {
    // Step back to the start of the last scalar.
    size_t start = end - 1;
    while (start > begin && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    size_t i = start;
    UChar32 c = next_scalar(text, i);
    // The step back can land on a scalar that ends before `end`: in "a", space, 0x80 it reaches
    // the space, which decodes to i = 2 while end is 3. Trimming there would drop the stray byte
    // too.
    if (c < 0 || i != end || !u_isUWhiteSpace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

size_t count_scalars(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    next_scalar(text, i);
    ++n;
  }
  return n;
}

std::string capitalize_first(std::string_view text) {
  size_t i = 0;
  const int32_t first = next_scalar(text, i);
  if (first < 0) return std::string(text);
  // Only the first scalar's bytes are mapped: for "élan" i is 2, giving "É" and then "lan".
  std::string head = first >= 'a' && first <= 'z' ? std::string(1, static_cast<char>(first - 'a' + 'A'))
                                                  : to_upper(text.substr(0, i));
  return head + std::string(text.substr(i));
}

std::string_view take_scalars(std::string_view text, size_t n) {
  size_t i = 0;
  // Stops at whole scalars, so the cut never splits one: two scalars of "aéb" are three bytes. A
  // shorter text comes back whole.
  for (size_t k = 0; k < n && i < text.size(); ++k) next_scalar(text, i);
  return text.substr(0, i);
}

bool all_alphabetic(std::string_view text) {
  // Without this the loop would not run and the empty text would pass.
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size();) {
    UChar32 c = next_scalar(text, i);
    if (c < 0 || !is_alphabetic(static_cast<char32_t>(c))) return false;
  }
  return true;
}

namespace {

// Whether every character outside ASCII is its own lower case: then the full mapping
// changes the ASCII letters only (no context rule reaches them), and the text needs no
// trip through UTF-16.
bool lowers_as_ascii(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const int32_t c = next_scalar(text, i);
    // "é" passes and "É" does not. Ill-formed text is refused as well, so it goes through ICU,
    // which turns the bad bytes into U+FFFD.
    if (c < 0 || u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_LOWERCASED)) return false;
  }
  return true;
}

}  // namespace

std::string to_lower(std::string_view text) {
  if (lowers_as_ascii(text)) return ascii_lower(text);
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Lowered as a whole text, since a capital sigma becomes "ς" at the end of a word and "σ"
  // elsewhere.
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string to_upper(std::string_view text) {
  // ASCII alone (nearly every ticker) upper-cases the same in the root locale, without ICU.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_upper(text);
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string ascii_upper(std::string_view text) {
  // Works on bytes: those of a multi-byte scalar are all 0x80 or above, outside 'a' to 'z', so
  // they are copied as they are.
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace vek::core::unicode
