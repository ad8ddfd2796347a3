#pragma once
// Building URLs from data. Symbols, search text, crumbs and identifiers go into paths and
// queries percent-encoded, so no value can add a path step, a parameter or a header.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek::data::net {

// Every byte but the unreserved characters (A-Z a-z 0-9 - . _ ~) as %XX, upper-case hex.
std::string encode_component(std::string_view text);

// As encode_component; a segment of only dots ("." or "..") has its dots encoded as well,
// so it names a file instead of stepping up the path.
std::string encode_path_segment(std::string_view text);

// "name=value&…" in the given order, names and values encoded.
std::string encode_query(const std::vector<std::pair<std::string_view, std::string_view>>& pairs);

}  // namespace vek::data::net
