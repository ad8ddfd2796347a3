#pragma once
// Questions the views ask of the tags held in memory: which tags hold a security, the
// colour and name each tag shows, a security's tags sorted for display, a search text
// split into tag filters and words, and the order of the tag list. Pure; the shared maps
// are read, never copied.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/window/state/tag_maps.h"
#include "core/ids.h"
#include "core/records.h"

namespace vek::app::window {

using state::SymbolTagMap;
using state::TagColorMap;
using state::TagLook;
using state::TagMemberMap;

struct ResolvedTag {
  core::TagId id;
  std::string name;
  core::TagColor color;
  friend bool operator==(const ResolvedTag&, const ResolvedTag&) = default;
};

struct TagFilterQuery {
  std::vector<std::string> tags;  // lower-cased, in input order, repeats kept
  std::string text;               // the other words joined by single spaces
  friend bool operator==(const TagFilterQuery&, const TagFilterQuery&) = default;
};

using core::automatic_tag_color;

// Name and colour (stored, else automatic) per tag id; a repeated id takes the later row.
TagColorMap resolved_tag_colors(std::span<const core::Tag> tags);

// The security's tags found in the colour map, sorted by lower-cased name (stable).
std::vector<ResolvedTag> tags_of_symbol(const core::SecurityId& security, const SymbolTagMap& symbol_tags,
                                        const TagColorMap& colors);

// Words split on Unicode white space; "tag:name" (lower-case prefix) and "#name" become
// tag filters, a bare prefix disappears, everything else stays text.
TagFilterQuery parse_tag_filter_query(std::string_view input);

// Natural order: runs of digits compare as numbers ("Theme 2" before "Theme 10"), the rest
// bytewise, the shorter first on a tie.
bool natural_less(std::string_view a, std::string_view b);

// Pinned before unpinned; among pinned, a sort order before none and smaller first;
// otherwise by lower-cased name in natural order.
bool tag_order(const core::Tag& a, const core::Tag& b);
std::vector<core::Tag> sorted_tags(std::vector<core::Tag> tags);

}  // namespace vek::app::window
