#pragma once
// Scanning an OFX document without a tree: OFX comes as SGML (leaves never closed) or as
// XML (every element closed), and both read the same way when an aggregate is the text
// between its opening and closing tags and a leaf's value runs to the next tag or line end.
// Tag names match exactly, as OFX writes them; attributes and namespaces mean nothing here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::data::import_ofx {

// The text strictly between each "<NAME>" and the next "</NAME>", in document order. An
// unclosed aggregate ends the search; what was found before it is kept.
std::vector<std::string_view> elements(std::string_view text, std::string_view name);

// Whether every "<NAME>" of the text has its "</NAME>" after it: an aggregate that never
// closes means the text was cut short.
bool every_element_closes(std::string_view text, std::string_view name);

// Whether the text holds a "<NAME>" tag at all, even one with an empty value.
bool has_element(std::string_view text, std::string_view name);

// The first value of a leaf: the text after "<NAME>" up to the next "<" (else the next
// line feed, else the end), trimmed, with the five XML entities and numeric character
// references decoded; none when empty.
std::optional<std::string> element_value(std::string_view text, std::string_view name);

}  // namespace vek::data::import_ofx
