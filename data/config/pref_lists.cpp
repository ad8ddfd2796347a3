/*
 * Turns lists of metric and widget preferences into JSON text and back, and moves that text
 * through a SettingsText. Loading goes from load_list to the type's parse_list, where
 * parse_elements parses the document and hands each element to read_metric or read_widget; both go
 * through bind_fields, so they address fields by position whichever form the element had. Saving
 * runs write_list and passes the text to settings.set. Load failures collapse into none, while
 * save failures reach the caller. RepoSettingsText forwards the same two operations to the
 * repository.
 */
#include "data/config/pref_lists.h"

#include <array>

#include "data/repo/settings.h"

namespace vek::data::config {

namespace json = core::json;

namespace {

// The order is part of the stored format: it gives the positions of the array form and the indexes
// the readers pass to Bound::get. Required fields must come first, since only trailing ones can be
// left out.
constexpr std::array<std::string_view, 3> kMetricFields{"id", "visible", "collapsed"};
constexpr std::array<std::string_view, 5> kWidgetFields{"id", "kind", "size", "visible", "options"};
// Must stay in the order of WidgetSize: read_widget casts an index into this table to the enum,
// and write_list indexes it with the enum's value.
constexpr std::array<std::string_view, 5> kSizeNames{"S", "T", "M", "L", "XL"};

// The element's fields: an object, or an array of the fields in order whose trailing
// optional ones may be left out (`required` leading fields must be there).
struct Bound {
  json::Fields fields;
  size_t given;  // fields an array supplied; all for an object
  // Null for a field the short array left out; those names were never bound, so the index must not
  // reach `fields`.
  const json::Value* get(size_t i) const { return i < given ? fields.get(i) : nullptr; }
};

// Only an array with at least `required` but fewer than N items is bound to a shortened name list;
// everything else goes to Fields::bind with all names. For a widget, ["a","k","M"] has 3 items
// with 3 required, so 3 names are bound, given is 3, and get(3) and get(4) are null. `required` is
// not checked for objects, so the readers test those fields themselves.
template <size_t N>
json::JResult<Bound> bind_fields(const json::Value& v, std::string_view record,
                                 const std::array<std::string_view, N>& names, size_t required) {
  std::span<const std::string_view> all(names);
  if (v.kind == json::Value::Kind::Array && v.items.size() >= required && v.items.size() < N) {
    VEK_TRY(auto f, json::Fields::bind(v, record, all.first(v.items.size())));
    return Bound{std::move(f), v.items.size()};
  }
  VEK_TRY(auto f, json::Fields::bind(v, record, all));
  return Bound{std::move(f), N};
}

// Objects ordered by key with the last of a repeated key kept, at every depth.
json::Value normalized(const json::Value& v) {
  json::Value out = v;
  if (v.kind == json::Value::Kind::Array) {
    for (json::Value& item : out.items) item = normalized(item);
  } else if (v.kind == json::Value::Kind::Object) {
    std::map<std::string, json::Value> sorted;
    // Assignment, not emplace, lets a later duplicate win: {"b":1,"a":2,"b":3} becomes a:2, b:3.
    for (const auto& [k, item] : v.members) sorted[k] = normalized(item);
    out.members.clear();
    for (auto& [k, item] : sorted) out.members.push_back(json::Member{k, std::move(item)});
  }
  return out;
}

// Appends `v` as compact JSON, recursing into arrays and objects. Members keep the order they have
// in `v`; sorting is left to normalized.
void append_value(std::string& out, const json::Value& v) {
  switch (v.kind) {
    case json::Value::Kind::Null: out += "null"; break;
    case json::Value::Kind::Bool: out += v.boolean ? "true" : "false"; break;
    case json::Value::Kind::Int:
    case json::Value::Kind::UInt:
    // Numbers are copied from their text, with no conversion that could round or reformat them.
    case json::Value::Kind::Float: out += v.text; break;
    case json::Value::Kind::String: json::append_string(out, v.text); break;
    case json::Value::Kind::Array:
      out += '[';
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ',';
        append_value(out, v.items[i]);
      }
      out += ']';
      break;
    case json::Value::Kind::Object:
      out += '{';
      for (size_t i = 0; i < v.members.size(); ++i) {
        if (i) out += ',';
        json::append_string(out, v.members[i].key);
        out += ':';
        append_value(out, v.members[i].value);
      }
      out += '}';
      break;
  }
}

// Stops at the first element `read` refuses and returns its error, dropping those already read. An
// empty array gives an empty list, not an error.
template <class T, class F>
Result<std::vector<T>, json::Error> parse_elements(std::string_view text, F&& read) {
  VEK_TRY(auto doc, json::parse(text));
  if (doc.kind != json::Value::Kind::Array) return Err(json::invalid_type(doc, "a sequence"));
  std::vector<T> out;
  out.reserve(doc.items.size());
  for (const json::Value& item : doc.items) {
    VEK_TRY(auto r, read(item));
    out.push_back(std::move(r));
  }
  return out;
}

json::JResult<MetricPref> read_metric(const json::Value& v) {
  VEK_TRY(auto b, bind_fields(v, "MetricPref", kMetricFields, 2));
  MetricPref m;
  // Both presence checks come before any type check, so a missing "visible" is reported even when
  // "id" has the wrong type.
  if (!b.get(0)) return Err(json::missing_field("id"));
  if (!b.get(1)) return Err(json::missing_field("visible"));
  VEK_TRY(auto id, json::read_string(*b.get(0)));
  VEK_TRY(auto visible, json::read_bool(*b.get(1)));
  m.id = std::move(id);
  m.visible = visible;
  if (const json::Value* c = b.get(2)) {
    VEK_TRY(auto collapsed, json::read_bool(*c));
    m.collapsed = collapsed;
  }
  return m;
}

json::JResult<WidgetPref> read_widget(const json::Value& v) {
  VEK_TRY(auto b, bind_fields(v, "WidgetPref", kWidgetFields, 3));
  WidgetPref w;
  for (size_t i = 0; i < 3; ++i)
    if (!b.get(i)) return Err(json::missing_field(kWidgetFields[i]));
  VEK_TRY(auto id, json::read_string(*b.get(0)));
  VEK_TRY(auto kind, json::read_string(*b.get(1)));
  VEK_TRY(auto size, json::read_variant(*b.get(2), kSizeNames));
  w.id = std::move(id);
  w.kind = std::move(kind);
  w.size = static_cast<WidgetSize>(size);
  // Without this field, `visible` keeps the struct's default of true.
  if (const json::Value* vis = b.get(3)) {
    VEK_TRY(auto visible, json::read_bool(*vis));
    w.visible = visible;
  }
  if (const json::Value* opts = b.get(4)) {
    if (opts->kind != json::Value::Kind::Object) return Err(json::invalid_type(*opts, "a map"));
    // Sorted before it is stored, because the options map orders only the top level; nested
    // objects are vectors of members and would keep their input order and duplicates.
    json::Value sorted = normalized(*opts);
    for (auto& [k, item] : sorted.members) w.options.emplace(k, std::move(item));
  }
  return w;
}

// A stored list, or none when absent, unreadable or malformed.
template <class T>
std::optional<std::vector<T>> load_list(SettingsText& settings, std::string_view key) {
  // Two layers to test: the read may fail, or succeed with no row. A stored empty list passes both
  // and comes back as an empty vector, which callers can tell apart from none.
  auto text = settings.get(key);
  if (!text || !*text) return std::nullopt;
  auto list = T::parse_list(**text);
  if (!list) return std::nullopt;
  return std::move(list).value();
}

}  // namespace

Result<std::vector<MetricPref>, json::Error> MetricPref::parse_list(std::string_view text) {
  return parse_elements<MetricPref>(text, read_metric);
}

std::string MetricPref::write_list(const std::vector<MetricPref>& list) {
  json::Writer w;
  w.begin_array();
  for (const MetricPref& m : list) {
    w.begin_object().key("id").string(m.id).key("visible").boolean(m.visible);
    // Written only when true; read_metric leaves `collapsed` false when the field is absent, so
    // the value survives a round trip.
    if (m.collapsed) w.key("collapsed").boolean(true);
    w.end_object();
  }
  w.end_array();
  return w.take();
}

Result<std::vector<WidgetPref>, json::Error> WidgetPref::parse_list(std::string_view text) {
  return parse_elements<WidgetPref>(text, read_widget);
}

// `size` must hold one of the enum's named values, since it indexes kSizeNames unchecked. Empty
// options are omitted and read back as an empty map.
std::string WidgetPref::write_list(const std::vector<WidgetPref>& list) {
  json::Writer w;
  w.begin_array();
  for (const WidgetPref& p : list) {
    w.begin_object()
        .key("id")
        .string(p.id)
        .key("kind")
        .string(p.kind)
        .key("size")
        .string(kSizeNames[static_cast<size_t>(p.size)])
        .key("visible")
        .boolean(p.visible);
    if (!p.options.empty()) {
      w.key("options").begin_object();
      for (const auto& [k, v] : p.options) {
        // The value is rendered to its own string and inserted raw, so append_value has to yield
        // complete, valid JSON.
        std::string raw;
        append_value(raw, v);
        w.key(k).raw(raw);
      }
      w.end_object();
    }
    w.end_object();
  }
  w.end_array();
  return w.take();
}

std::optional<std::vector<MetricPref>> load_metric_prefs(SettingsText& settings, std::string_view key) {
  return load_list<MetricPref>(settings, key);
}

std::optional<std::vector<WidgetPref>> load_widget_prefs(SettingsText& settings, std::string_view key) {
  return load_list<WidgetPref>(settings, key);
}

stored::Result<Unit> save_metric_prefs(SettingsText& settings, std::string_view key,
                                       const std::vector<MetricPref>& list) {
  return settings.set(key, MetricPref::write_list(list));
}

stored::Result<Unit> save_widget_prefs(SettingsText& settings, std::string_view key,
                                       const std::vector<WidgetPref>& list) {
  return settings.set(key, WidgetPref::write_list(list));
}

// The adapter holds only a reference, so the repository must outlive it.
stored::Result<std::optional<std::string>> RepoSettingsText::get(std::string_view key) {
  return repo::get_setting(repo_, key);
}

stored::Result<Unit> RepoSettingsText::set(std::string_view key, std::string_view value) {
  return repo::set_setting(repo_, key, value);
}

}  // namespace vek::data::config
