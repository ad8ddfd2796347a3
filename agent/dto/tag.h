#pragma once
// The tag record of the portfolio, company and tag tools, made from a stored tag the
// same way wherever a tag is answered.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/json_value.h"
#include "agent/readonly/reference.h"
#include "core/json.h"
#include "core/records.h"

namespace vek::agent::dto {

struct TagDto {
  std::string id;
  std::string name;
  std::optional<std::string> color;  // the colour key; none for the automatic colour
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
};

// Compact, every key present in field order, absent values as null.
void write_json(vek::core::json::Writer& w, const TagDto& tag);
// The same members in byte order of their keys.
JsonValue to_value(const TagDto& tag);

}  // namespace vek::agent::dto
