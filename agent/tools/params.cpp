/*
 * Turns JSON arguments into the records that accept more than one JSON shape, and builds the
 * schema for a range. RangeParam picks its form by JSON kind, while SeriesPageParams and
 * SetUiItemParam read an object through their own fields list or an array by position. A failure
 * comes back as a json::Error in place of the record, so no half-filled record reaches the caller.
 */
#include "agent/tools/params.h"

#include <utility>

namespace vek::agent::tools {

namespace {
namespace params_detail {

namespace json = vek::core::json;

// One message serves each way of failing, so a missing `to` and an unreadable `from` look the same
// to the caller.
json::Error no_range_variant() { return {"data did not match any variant of untagged enum RangeParam"}; }

JsonValue date_schema() {
  JsonValue s = schema::type_schema("string");
  set_member(s, "format", json_string("date"));
  return s;
}

}  // namespace params_detail
}  // namespace

vek::Result<RangeParam, vek::core::json::Error> RangeParam::decode(const JsonValue& v) {
  using namespace params_detail;
  // The text is taken unchecked: "banana" decodes here, and an unknown label fails only in
  // parse_range.
  if (v.kind == JsonValue::Kind::String) return RangeParam{v.text, {}, {}};
  if (v.kind != JsonValue::Kind::Object) return Err(no_range_variant());
  const JsonValue* from = v.find("from");
  const JsonValue* to = v.find("to");
  if (!from || !to) return Err(no_range_variant());
  auto from_date = json::read_date(*from);
  auto to_date = json::read_date(*to);
  if (!from_date || !to_date) return Err(no_range_variant());
  // The absent label is what marks a custom window for parse_range.
  return RangeParam{std::nullopt, *from_date, *to_date};
}

JsonValue RangeParam::json_schema(schema::Generator&) {
  using namespace params_detail;
  JsonValue label = schema::type_schema("string");
  set_member(label, "title", json_string("Label"));
  JsonValue properties = json_object();
  set_member(properties, "from", date_schema());
  set_member(properties, "to", date_schema());
  JsonValue required = json_array();
  required.items.push_back(json_string("from"));
  required.items.push_back(json_string("to"));
  JsonValue custom = schema::type_schema("object");
  set_member(custom, "properties", std::move(properties));
  set_member(custom, "required", std::move(required));
  set_member(custom, "title", json_string("Custom"));
  JsonValue alternatives = json_array();
  alternatives.items.push_back(std::move(label));
  alternatives.items.push_back(std::move(custom));
  JsonValue s = json_object();
  set_member(s, "anyOf", std::move(alternatives));
  set_member(s, "description", json_string(std::string(kRecord.doc)));
  return s;
}

vek::Result<SeriesPageParams, vek::core::json::Error> SeriesPageParams::decode(const JsonValue& v) {
  namespace json = vek::core::json;
  SeriesPageParams out;
  if (v.kind == JsonValue::Kind::Object) {
    record::FieldDecoder fields_of(v);
    fields(out, fields_of);
    // fields returns nothing, so a bad value is known only once the visit is over; out is then
    // dropped.
    if (auto problem = std::move(fields_of).problem()) return Err(std::move(*problem));
    return out;
  }
  if (v.kind != JsonValue::Kind::Array) return Err(json::invalid_type(v, "struct SeriesPageParams"));
  const size_t n = v.items.size();
  // The array form needs exactly three values although each is optional: two give "invalid length
  // 2", four give "invalid length 4" with the other wording.
  if (n < 3)
    return Err(json::Error{"invalid length " + std::to_string(n) +
                           ", expected struct SeriesPageParams with 3 elements"});
  if (n > 3)
    return Err(json::Error{"invalid length " + std::to_string(n) + ", expected fewer elements in array"});
  // Positions follow SeriesPageParams::fields. Swapping the first and third reads would still
  // compile, as granularity and cursor have the same type.
  VEK_TRY(out.granularity, record::decode_value<std::optional<std::string>>(v.items[0]));
  VEK_TRY(out.limit, record::decode_value<std::optional<uint32_t>>(v.items[1]));
  VEK_TRY(out.cursor, record::decode_value<std::optional<std::string>>(v.items[2]));
  return out;
}

vek::Result<SetUiItemParam, vek::core::json::Error> SetUiItemParam::decode(const JsonValue& v) {
  namespace json = vek::core::json;
  SetUiItemParam out;
  if (v.kind == JsonValue::Kind::Object) {
    record::FieldDecoder fields_of(v);
    fields(out, fields_of);
    if (auto problem = std::move(fields_of).problem()) return Err(std::move(*problem));
    return out;
  }
  if (v.kind != JsonValue::Kind::Array) return Err(json::invalid_type(v, "struct SetUiItem"));
  const size_t n = v.items.size();
  if (n < 2)
    return Err(
        json::Error{"invalid length " + std::to_string(n) + ", expected struct SetUiItem with 2 elements"});
  if (n > 2)
    return Err(json::Error{"invalid length " + std::to_string(n) + ", expected fewer elements in array"});
  // The id is read first, so it is the one reported when both values are bad.
  VEK_TRY(out.id, record::decode_value<std::string>(v.items[0]));
  VEK_TRY(out.visible, record::decode_value<bool>(v.items[1]));
  return out;
}

}  // namespace vek::agent::tools
