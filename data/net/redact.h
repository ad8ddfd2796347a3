#pragma once
// What of a URL may be written to the log: crumbs and keys travel in queries, passwords in
// user information, so both stay out.

#include <string>
#include <string_view>

namespace vek::data::net {

// The URL without user information, query and fragment: "https://host:port/path".
std::string url_for_log(std::string_view url);

}  // namespace vek::data::net
