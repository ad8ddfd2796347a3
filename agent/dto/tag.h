#pragma once
// The tag record of the portfolio, company and tag tools, made from a stored tag the
// same way wherever a tag is answered.

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/json_value.h"
#include "agent/readonly/reference.h"
#include "agent/tools/record.h"
#include "core/json.h"
#include "core/records.h"

namespace vek::agent::dto {

// The colour keys, in the palette's order.
inline constexpr std::array<std::string_view, 8> kTagColorWords = {"red",  "orange", "yellow", "green",
                                                                   "teal", "blue",   "purple", "pink"};

struct TagDto {
  std::string id;
  std::string name;
  std::optional<record::OneOf<kTagColorWords>> color;  // none for the automatic colour
  record::OneOf<kTagColorWords> shown_color;           // what its dot shows, chosen or automatic
  std::optional<std::string> description;
  bool pinned = false;
  // None unless the answering tool reports members; then every member, maybe none.
  std::optional<std::vector<std::string>> members;

  // Members absent; sort order and creation time are not part of the record.
  static TagDto from_tag(const vek::core::Tag& tag);
  // The tags the security (compared byte for byte) belongs to, in membership order; a
  // membership whose tag is not in the map is passed over.
  static std::vector<TagDto> for_security(std::span<const readonly::TagMembership> memberships,
                                          std::string_view security_id,
                                          const std::map<std::string, vek::core::Tag>& tags_by_id);

  friend bool operator==(const TagDto&, const TagDto&) = default;

  static constexpr record::RecordInfo kRecord{"TagDto", "vek_agent::dto::TagDto",
                                              "Tag data transfer object."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("name", s.name);
    v.field("color", s.color, "The colour chosen for the tag; null when it takes the automatic one.");
    v.field("shown_color", s.shown_color,
            "The colour the tag's dot shows in the app: `color` when one was chosen,\nelse the automatic "
            "colour its name gives.");
    v.field("description", s.description);
    v.field("pinned", s.pinned);
    v.field("members", s.members);
  }
};

// Compact, every key present in field order, absent values as null.
void write_json(vek::core::json::Writer& w, const TagDto& tag);
// The same members in byte order of their keys.
JsonValue to_value(const TagDto& tag);

}  // namespace vek::agent::dto
