#include "agent/dto/tag.h"

namespace vek::agent::dto {

TagDto TagDto::from_tag(const vek::core::Tag& tag) {
  TagDto out;
  out.id = tag.id.str();
  out.name = tag.name;
  if (tag.color) out.color = std::string(tag.color->key());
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
    if (auto it = tags_by_id.find(m.tag_id); it != tags_by_id.end()) out.push_back(from_tag(it->second));
  }
  return out;
}

void write_json(vek::core::json::Writer& w, const TagDto& tag) {
  auto text = [](vek::core::json::Writer& out, const std::string& s) { out.string(s); };
  w.begin_object();
  w.key("id").string(tag.id);
  w.key("name").string(tag.name);
  w.key("color").optional(tag.color, text);
  w.key("description").optional(tag.description, text);
  w.key("pinned").boolean(tag.pinned);
  w.key("members");
  if (tag.members)
    w.list(*tag.members, text);
  else
    w.null();
  w.end_object();
}

JsonValue to_value(const TagDto& tag) {
  auto optional_text = [](const std::optional<std::string>& s) { return s ? json_string(*s) : JsonValue{}; };
  JsonValue out = json_object();
  set_member(out, "id", json_string(tag.id));
  set_member(out, "name", json_string(tag.name));
  set_member(out, "color", optional_text(tag.color));
  set_member(out, "description", optional_text(tag.description));
  set_member(out, "pinned", json_bool(tag.pinned));
  JsonValue members;
  if (tag.members) {
    members = json_array();
    for (const auto& m : *tag.members) members.items.push_back(json_string(m));
  }
  set_member(out, "members", std::move(members));
  return out;
}

}  // namespace vek::agent::dto
