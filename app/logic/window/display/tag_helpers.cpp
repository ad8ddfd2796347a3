/*
 * Resolves, filters and orders tags for the views. natural_less is the base of the name orders: it
 * compares bytes as they are, so callers that want case ignored pass lower-cased text.
 * resolved_tag_colors builds the map that tags_of_symbol later reads, and parse_tag_filter_query
 * lower-cases its tags, so they have to be compared with lower-cased names.
 */
#include "app/logic/window/display/tag_helpers.h"

#include <algorithm>
#include <cstdint>

#include "core/tag_colors.h"
#include "core/unicode.h"

namespace vek::app::window {

namespace {
// Length in bytes of the UTF-8 sequence a lead byte starts; 1 for a stray byte.
size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // The mask keeps the bits that give the length: 0xE2 & 0xF0 is 0xE0, so that byte starts a
  // sequence of three.
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

bool is_space_at(std::string_view text, size_t pos, size_t& len) {
  // Cut to what is left of the text, so a sequence broken off at the end is not read past it.
  len = std::min(sequence_length(static_cast<unsigned char>(text[pos])), text.size() - pos);
  std::string_view piece = text.substr(pos, len);
  if (!core::unicode::is_valid_utf8(piece)) {
    // On malformed bytes the caller moves on by one byte, so a valid character right after a bad
    // one is still recognised.
    len = 1;
    return false;
  }
  return core::unicode::trim(piece).empty();
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0, pos = 0, len = 0;
  while (pos < text.size()) {
    if (is_space_at(text, pos, len)) {
      if (pos > start) out.push_back(text.substr(start, pos - start));
      start = pos + len;
    }
    pos += len;
  }
  // The last word has no white space after it to close it. After trailing white space, start
  // equals pos and nothing is added.
  if (pos > start) out.push_back(text.substr(start, pos - start));
  return out;
}

bool name_less(const std::string& a, const std::string& b) { return natural_less(a, b); }
}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      // Leading zeros aside, the longer run is the larger number.
      std::string_view x = a.substr(i, ie - i), y = b.substr(j, je - j);
      const auto trimmed = [](std::string_view v) {
        const size_t nz = v.find_first_not_of('0');
        return nz == std::string_view::npos ? std::string_view() : v.substr(nz);
      };
      const std::string_view tx = trimmed(x), ty = trimmed(y);
      // Comparing lengths and then digits orders numbers of any size without converting them, so
      // nothing can overflow: "2" comes before "10" because one digit is fewer than two.
      if (tx.size() != ty.size()) return tx.size() < ty.size();
      if (tx != ty) return tx < ty;
      // Equal numbers are ordered by their zeros, "7" before "007", so texts that differ do not
      // tie.
      if (x.size() != y.size()) return x.size() < y.size();
      i = ie;
      j = je;
      continue;
    }
    // Compared as unsigned, so bytes of non-ASCII characters sort after ASCII whether or not char
    // is signed.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // At least one text is used up here, and the one with less left comes first: "Theme" before
  // "Theme 2". Equal texts give false, as a strict order requires.
  return a.size() - i < b.size() - j;
}

TagColorMap resolved_tag_colors(std::span<const core::Tag> tags) {
  auto map = std::make_shared<std::unordered_map<core::TagId, TagLook>>();
  map->reserve(tags.size());
  for (const core::Tag& t : tags) (*map)[t.id] = TagLook{t.name, core::shown_tag_color(t)};
  return map;
}

std::vector<ResolvedTag> tags_of_symbol(const core::SecurityId& security, const SymbolTagMap& symbol_tags,
                                        const TagColorMap& colors) {
  std::vector<ResolvedTag> out;
  // Maps that are not set give an empty list, as does a security without tags.
  if (!symbol_tags || !colors) return out;
  auto ids = symbol_tags->find(security);
  if (ids == symbol_tags->end() || !ids->second) return out;
  std::vector<std::string> keys;
  for (const core::TagId& id : *ids->second) {
    auto look = colors->find(id);
    // A tag id missing from the colour map has no name to show and is left out.
    if (look == colors->end()) continue;
    out.push_back({id, look->second.name, look->second.color});
  }
  // Indexes are sorted instead of the tags, so each key still belongs to the tag at the same
  // position and each name is lower-cased only once.
  std::vector<size_t> order(out.size());
  for (size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
    keys.push_back(core::unicode::to_lower(out[i].name));
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return name_less(keys[a], keys[b]); });
  std::vector<ResolvedTag> sorted;
  sorted.reserve(out.size());
  for (size_t i : order) sorted.push_back(std::move(out[i]));
  return sorted;
}

TagFilterQuery parse_tag_filter_query(std::string_view input) {
  TagFilterQuery out;
  // "tag:Growth big #AI cap" gives the tags "growth" and "ai" and the text "big cap".
  for (std::string_view word : split_white_space(input)) {
    std::string_view tag;
    if (word.size() >= 4 && word.starts_with("tag:")) {
      tag = word.substr(4);
    } else if (word.starts_with("#")) {
      tag = word.substr(1);
    } else {
      if (!out.text.empty()) out.text += ' ';
      out.text += word;
      continue;
    }
    if (!tag.empty()) out.tags.push_back(core::unicode::to_lower(tag));
  }
  return out;
}

bool tag_order(const core::Tag& a, const core::Tag& b) {
  if (a.pinned != b.pinned) return a.pinned;
  // Both tags are pinned or both unpinned at this point. A sort order on unpinned tags is ignored,
  // and they go straight to the name.
  if (a.pinned) {
    if (a.sort_order.has_value() != b.sort_order.has_value()) return a.sort_order.has_value();
    if (a.sort_order && *a.sort_order != *b.sort_order) return *a.sort_order < *b.sort_order;
  }
  return name_less(core::unicode::to_lower(a.name), core::unicode::to_lower(b.name));
}

// Works on its own copy of the list, so the caller's stays as it was unless it is moved in.
std::vector<core::Tag> sorted_tags(std::vector<core::Tag> tags) {
  std::stable_sort(tags.begin(), tags.end(), tag_order);
  return tags;
}

}  // namespace vek::app::window
