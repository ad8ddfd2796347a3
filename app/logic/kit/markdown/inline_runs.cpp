/*
 * Flattens the nested inline tree into styled runs in reading order, and holds two stateless text
 * helpers, one splitting text into words and one writing a list item's marker.
 */
#include "app/logic/kit/markdown/inline_runs.h"

namespace vek::app::markdown {
namespace {

// Styles go down as arguments, so they end with their span: "**a *b***" gives "a " in bold, then
// "b" in bold italic.
void flatten_into(std::vector<MdRun>& out, const MdInlines& run, const std::optional<std::string>& link,
                  bool bold, bool italic) {
  for (const MdInline& i : run) {
    if (const auto* t = std::get_if<MdText>(&i.v)) {
      out.push_back({t->text, link, bold, italic, false});
    } else if (const auto* c = std::get_if<MdCode>(&i.v)) {
      out.push_back({c->text, link, bold, italic, true});
    } else if (const auto* s = std::get_if<MdStrong>(&i.v)) {
      flatten_into(out, s->children, link, true, italic);
    } else if (const auto* e = std::get_if<MdEmphasis>(&i.v)) {
      flatten_into(out, e->children, link, bold, true);
    } else if (const auto* l = std::get_if<MdLink>(&i.v)) {
      // The inner destination replaces any outer link.
      flatten_into(out, l->children, l->destination, bold, italic);
    }
  }
}

}  // namespace

std::vector<MdRun> flatten_inlines(const MdInlines& run, const std::optional<std::string>& link, bool bold,
                                   bool italic) {
  std::vector<MdRun> out;
  flatten_into(out, run, link, bold, italic);
  return out;
}

// A separator ends its word and stays with it as a space: "a  b" gives "a ", " " and "b".
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (const char c : text) {
    if (c == '\t' || c == '\n' || c == ' ') {
      word += ' ';
      out.push_back(std::move(word));
      // A moved-from string has no guaranteed content.
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// The index counts from 0: start 3 and index 2 give "5.". Adding in 64 bits keeps a large start
// from wrapping.
std::string list_marker(bool ordered, size_t index, uint32_t start) {
  return ordered ? std::to_string(static_cast<uint64_t>(start) + index) + "." : std::string("\u2022");
}

}  // namespace vek::app::markdown
