#pragma once
// The `.env` file of the working directory or its nearest ancestor that has one: lines of
// NAME=value that fill variables the environment lacks, before any thread starts.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::app::dotenv {

struct Entry {
  std::string name;
  std::string value;
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Parsed {
  std::vector<Entry> entries;
  std::vector<size_t> bad_lines;  // 1-based numbers of lines that did not parse
};

// Lines are `NAME=value`, optionally after `export `; blank lines and lines starting with
// "#" are skipped; a leading byte-order mark is ignored. Values may be single-quoted
// (literal), double-quoted (with \n, \t, \r, \" and \\ escapes) or bare (trimmed, a " #"
// starts a comment). A bad line is skipped; the others still count.
Parsed parse(std::string_view text);

// The first `.env` walking up from `start`.
std::optional<std::filesystem::path> find(const std::filesystem::path& start);

// Why a found file was not read: a file someone else could have planted or edited must not
// set variables of ours.
enum class Refusal { None, NotRegular, NotOwned, WritableByOthers };
Refusal check(const std::filesystem::path& file);

struct Outcome {
  std::optional<std::filesystem::path> file;  // the file found, read or not
  Refusal refusal = Refusal::None;
  size_t applied = 0;  // variables set
};

// Finds, checks and applies the file: a variable is set only when the environment has no
// value for it that is valid UTF-8. Failures are silent; the outcome tells what happened.
Outcome load(const std::filesystem::path& start);

std::string_view refusal_text(Refusal r);

}  // namespace vek::app::dotenv
