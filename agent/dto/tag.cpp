/*
 * Builds tag records from core tags, singly or for one security, and passes them to the shared
 * record code for JSON.
 */
#include "agent/dto/tag.h"
#include "core/tag_colors.h"

namespace vek::agent::dto {

TagDto TagDto::from_tag(const vek::core::Tag& tag) {
  TagDto out;
  out.id = tag.id.str();
  out.name = tag.name;
  // `color` is set only if the tag has one of its own, while `shown_color` below is filled for
  // every tag.
  if (tag.color) out.color = record::OneOf<kTagColorWords>{std::string(tag.color->key())};
  out.shown_color = record::OneOf<kTagColorWords>{std::string(vek::core::shown_tag_color(tag).key())};
  out.description = tag.description;
  out.pinned = tag.pinned;
  return out;
}

std::vector<TagDto> TagDto::for_security(std::span<const readonly::TagMembership> memberships,
                                         std::string_view security_id,
                                         const std::map<std::string, vek::core::Tag>& tags_by_id) {
  std::vector<TagDto> out;
  for (const auto& m : memberships) {
    if (m.security_id != security_id) continue;
    // A membership whose tag is not in the map is skipped without an error. The result follows the
    // order of `memberships`.
    if (auto it = tags_by_id.find(m.tag_id); it != tags_by_id.end()) out.push_back(from_tag(it->second));
  }
  return out;
}

void write_json(vek::core::json::Writer& w, const TagDto& tag) { record::write_value(w, tag); }

JsonValue to_value(const TagDto& tag) { return record::value_of(tag); }

}  // namespace vek::agent::dto
