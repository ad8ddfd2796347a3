/*
 * Turns the raw bytes of a statement into UTF-8 text and reports which encoding was chosen and how
 * many bytes could not be read. A UTF-16 mark is looked for first, then fully valid UTF-8 is taken
 * as it is. What remains is either damaged UTF-8 or Windows-1252, decided by whether a valid
 * multi-byte sequence turned up. The decoders that build text piece by piece share append_utf8.
 */
#include "data/text_decode.h"

#include <array>
#include <cstdint>

#include "core/unicode.h"

namespace vek::data {

namespace {

// 0x80 to 0x9F; 0xFFFD where the code page defines no character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  //
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Writes one code point as one to four bytes: 0x20AC becomes E2 82 AC. Nothing is checked here, so
// callers must replace surrogates first.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string decode_windows_1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    // `char` may be signed; without the cast, bytes from 0x80 up could turn negative and miss the
    // table range.
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 0x80 && b <= 0x9F) {
      append_utf8(out, kHighControls[b - 0x80]);
    } else {
      append_utf8(out, b);
    }
  }
  return out;
}

DecodedText decode_utf8_or_windows_1252(std::string_view bytes) {
  if (core::unicode::is_valid_utf8(bytes)) return {std::string(bytes), core::StatementEncoding::Utf8, 0};
  DecodedText utf8{std::string(), core::StatementEncoding::Utf8, 0};
  utf8.text.reserve(bytes.size() + 8);
  bool multi_byte = false;
  // The loop relies on next_scalar moving `i` forward even when it reports a bad sequence; the
  // distance moved is what gets counted.
  for (size_t i = 0; i < bytes.size();) {
    const size_t start = i;
    if (core::unicode::next_scalar(bytes, i) < 0) {
      utf8.text += "\uFFFD";
      utf8.bytes_not_text += i - start;
    } else {
      multi_byte = multi_byte || i - start > 1;
      utf8.text.append(bytes, start, i - start);
    }
  }
  // The bytes 63 61 66 E9 hold no valid multi-byte sequence, so E9 is read as Windows-1252 "é".
  // Had C3 A9 stood elsewhere in the file, the text would stay UTF-8 and E9 would become one
  // U+FFFD.
  if (multi_byte) return utf8;
  DecodedText cp1252{decode_windows_1252(bytes), core::StatementEncoding::Windows1252, 0};
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 0x80 && b <= 0x9F && kHighControls[b - 0x80] == kReplacement) ++cp1252.bytes_not_text;
  }
  return cp1252;
}

namespace {

struct Utf16Read {
  std::string text;
  // Counted in bytes, two for an unpaired surrogate and one for a last odd byte, so it can be
  // handed on as bytes_not_text unchanged.
  uint64_t units_not_text = 0;
};

std::optional<Utf16Read> read_utf16_with_bom(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto b0 = static_cast<uint8_t>(bytes[0]), b1 = static_cast<uint8_t>(bytes[1]);
  const bool little = b0 == 0xFF && b1 == 0xFE;
  if (!little && !(b0 == 0xFE && b1 == 0xFF)) return std::nullopt;
  // `i` is a byte offset, and `i + 1` must still lie inside the input.
  auto unit_at = [&](size_t i) -> char16_t {
    const auto lo = static_cast<uint8_t>(bytes[little ? i : i + 1]);
    const auto hi = static_cast<uint8_t>(bytes[little ? i + 1 : i]);
    return static_cast<char16_t>((hi << 8) | lo);
  };
  Utf16Read read;
  std::string& out = read.text;
  out.reserve(bytes.size() / 2);
  size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t low = unit_at(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below
        // skips the low half, on top of the loop's own step.
        append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // Only this unit is replaced; the one after it is read on its own, so a letter behind a lone
    // high surrogate survives.
    const bool unpaired = unit >= 0xD800 && unit <= 0xDFFF;
    read.units_not_text += unpaired ? 2 : 0;
    append_utf8(out, unpaired ? kReplacement : unit);
  }
  // With five bytes the loop stops at offset 4, leaving one byte that forms no unit.
  if (i < bytes.size()) {
    append_utf8(out, kReplacement);
    ++read.units_not_text;
  }
  return read;
}

}  // namespace

std::optional<std::string> decode_utf16_with_bom(std::string_view bytes) {
  auto read = read_utf16_with_bom(bytes);
  if (!read) return std::nullopt;
  return std::move(read->text);
}

DecodedText decode_statement_text(std::string_view bytes) {
  // This must come first: FF and FE never occur in UTF-8, so a marked file would otherwise be
  // taken for Windows-1252.
  if (auto utf16 = read_utf16_with_bom(bytes))
    return {std::move(utf16->text), core::StatementEncoding::Utf16, utf16->units_not_text};
  return decode_utf8_or_windows_1252(bytes);
}

}  // namespace vek::data
