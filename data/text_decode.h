#pragma once
// Statement files arrive as UTF-8, in the Windows code page older exports still use, or
// now and then as UTF-16 with a byte-order mark; both the CSV and the OFX path read them
// through these decoders.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/import.h"

namespace vek::data {

// Every byte one character of Windows-1252 (the WHATWG table): 0x80-0x9F through the
// table, the five bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) as U+FFFD,
// every other byte the code point of the same value. A standalone read: a statement file
// goes through decode_statement_text, which also counts the undefined bytes.
std::string decode_windows_1252(std::string_view bytes);

// Text read from bytes, with how it was read: bytes that read as no character stand as
// U+FFFD where they were, and are counted.
struct DecodedText {
  std::string text;
  core::StatementEncoding encoding = core::StatementEncoding::Utf8;
  uint64_t bytes_not_text = 0;
};

// UTF-8 when the bytes hold at least one well-formed sequence beyond ASCII (or nothing
// beyond it): a stray byte among accented text is a fault of that byte, not of the file, so
// only the bytes that read as nothing become U+FFFD. A file without any such sequence was
// written in the Windows code page and is read as Windows-1252.
DecodedText decode_utf8_or_windows_1252(std::string_view bytes);

// UTF-16 text that starts with its byte-order mark (FF FE little-endian, FE FF big-endian)
// as UTF-8 without the mark; an unpaired surrogate or a last odd byte becomes U+FFFD.
// None when the bytes start with no UTF-16 mark.
std::optional<std::string> decode_utf16_with_bom(std::string_view bytes);

// A statement file's text: UTF-16 by its byte-order mark, else as decode_utf8_or_windows_1252
// reads it.
DecodedText decode_statement_text(std::string_view bytes);

}  // namespace vek::data
