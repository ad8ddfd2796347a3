#include "data/import_ofx/scan.h"

#include <array>
#include <utility>

#include "core/unicode.h"

namespace vek::data::import_ofx {

namespace {

std::string open_tag(std::string_view name) { return "<" + std::string(name) + ">"; }

// XML files escape these five in text; SGML files write the characters bare, and an
// ampersand not starting one of them stays as it is.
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
      for (const auto& [entity, ch] : kEntities) {
        if (value.substr(i).starts_with(entity)) {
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
