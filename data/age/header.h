#pragma once
// The text header of an age file: the version line, the recipient stanzas (an opening line
// of arguments, then a base64 body in 64-column lines) and the MAC line "--- <mac>".

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/age/crypto.h"
#include "data/age/error.h"

namespace vek::data::age {

inline constexpr size_t kFileKeySize = 16;
using FileKey = WipedArray<kFileKeySize>;

struct Stanza {
  std::vector<std::string> args;  // the type first
  std::vector<uint8_t> body;
};

struct Header {
  std::vector<Stanza> stanzas;
  size_t mac_input_len = 0;  // header bytes up to and including "---"
  std::array<uint8_t, 32> mac{};
  size_t payload_start = 0;
};

// Reads the header at the start of `file`; the bytes after it are not looked at.
AgeResult<Header> parse_header(std::span<const uint8_t> file);

// The version line and one stanza, ready for the MAC line.
std::string header_with_stanza(std::initializer_list<std::string_view> args, std::span<const uint8_t> body);

// Appends "---", the MAC of everything before it under the file key, and the newline.
[[nodiscard]] bool close_header(std::string& header, const FileKey& file_key);

// The file key's MAC over the header matches the one the file carries.
[[nodiscard]] bool header_mac_matches(std::span<const uint8_t> file, const Header& header,
                                      const FileKey& file_key);

}  // namespace vek::data::age
