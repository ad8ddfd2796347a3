#include "data/import_ofx/scan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/unicode.h"

namespace vek::data::import_ofx {

namespace {

std::string open_tag(std::string_view name) { return "<" + std::string(name) + ">"; }

// A numeric character reference at the start of `text` ("&#7;", "&#x202E;"): the character
// and the reference's length; one without its ";" is none, and stays as written. A
// reference to no character (a surrogate, past U+10FFFF) stands as U+FFFD and "&#0;" as
// U+0000, so the name rule drops them and says so, as it does a control.
std::optional<std::pair<char32_t, size_t>> numeric_reference(std::string_view text) {
  if (!text.starts_with("&#")) return std::nullopt;
  size_t i = 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const size_t digits = i;
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t d = 0;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      d = static_cast<uint32_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      break;
    // Past the last code point it stays past it, however many digits follow.
    value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + d;
  }
  if (i == digits || i >= text.size() || text[i] != ';') return std::nullopt;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::pair{char32_t{0xFFFD}, i + 1};
  return std::pair{static_cast<char32_t>(value), i + 1};
}

// XML files escape the five named entities and may write any character as a numeric
// reference; SGML files write the characters bare, and an ampersand starting neither stays
// as it is. Each reference is read once: "&amp;#7;" is the text "&#7;".
std::string decode_entities(std::string_view value) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities = {{
      {"&amp;", '&'},
      {"&lt;", '<'},
      {"&gt;", '>'},
      {"&quot;", '"'},
      {"&apos;", '\''},
  }};
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    bool decoded = false;
    if (value[i] == '&') {
      const std::string_view rest = value.substr(i);
      if (const auto ref = numeric_reference(rest)) {
        core::unicode::append_scalar(out, ref->first);
        i += ref->second;
        continue;
      }
      for (const auto& [entity, ch] : kEntities) {
        if (rest.starts_with(entity)) {
          out.push_back(ch);
          i += entity.size();
          decoded = true;
          break;
        }
      }
    }
    if (!decoded) out.push_back(value[i++]);
  }
  return out;
}

}  // namespace

std::vector<std::string_view> elements(std::string_view text, std::string_view name) {
  const std::string open = open_tag(name);
  const std::string close = "</" + std::string(name) + ">";
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (true) {
    const size_t start = text.find(open, pos);
    if (start == std::string_view::npos) break;
    const size_t body = start + open.size();
    const size_t end = text.find(close, body);
    if (end == std::string_view::npos) break;
    out.push_back(text.substr(body, end - body));
    pos = end + close.size();
  }
  return out;
}

bool every_element_closes(std::string_view text, std::string_view name) {
  const std::string open = open_tag(name);
  const std::string close = "</" + std::string(name) + ">";
  size_t pos = 0;
  while (true) {
    const size_t start = text.find(open, pos);
    if (start == std::string_view::npos) return true;
    const size_t end = text.find(close, start + open.size());
    if (end == std::string_view::npos) return false;
    pos = end + close.size();
  }
}

bool has_element(std::string_view text, std::string_view name) {
  return text.find(open_tag(name)) != std::string_view::npos;
}

std::optional<std::string> element_value(std::string_view text, std::string_view name) {
  const std::string open = open_tag(name);
  const size_t start = text.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const size_t body = start + open.size();
  size_t end = text.find('<', body);
  if (end == std::string_view::npos) end = text.find('\n', body);
  const std::string_view raw =
      text.substr(body, end == std::string_view::npos ? std::string_view::npos : end - body);
  const std::string_view trimmed = core::unicode::trim(raw);
  if (trimmed.empty()) return std::nullopt;
  return decode_entities(trimmed);
}

}  // namespace vek::data::import_ofx
