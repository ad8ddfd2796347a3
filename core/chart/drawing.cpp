#include "core/chart/drawing.h"

#include <array>

namespace vek::core::drawing {

namespace drawing_detail {
namespace {

constexpr std::array<std::string_view, 8> kKindNames = {"TrendLine", "Horizontal",    "Vertical", "Rect",
                                                        "ParallelChannel", "Fib", "Text",     "Measurement"};
constexpr std::array<std::string_view, 3> kDashNames = {"Solid", "Dashed", "Dotted"};

toml_doc::Node anchor_node(const BarAnchor& a) {
  toml_doc::Node t = toml_doc::table();
  toml_doc::add(t, "security", toml_doc::string(a.security));
  toml_doc::add(t, "ts", toml_doc::string(format_rfc3339_z(a.ts)));
  toml_doc::add(t, "price", toml_doc::string(a.price.to_string()));
  return t;
}

toml_doc::Node style_node(const DrawingStyle& s) {
  toml_doc::Node t = toml_doc::table();
  if (s.color) toml_doc::add(t, "color", toml_doc::string(*s.color));
  toml_doc::add(t, "width", toml_doc::floating(s.width));
  toml_doc::add(t, "dash", toml_doc::string(name(s.dash)));
  return t;
}

}  // namespace
}  // namespace drawing_detail

std::string_view name(Drawing::Kind kind) { return drawing_detail::kKindNames[static_cast<size_t>(kind)]; }
std::string_view name(LineDash dash) { return drawing_detail::kDashNames[static_cast<size_t>(dash)]; }

bool has_from_to(Drawing::Kind kind) {
  using K = Drawing::Kind;
  return kind == K::TrendLine || kind == K::Rect || kind == K::ParallelChannel || kind == K::Fib ||
         kind == K::Measurement;
}

bool has_at(Drawing::Kind kind) { return kind == Drawing::Kind::Vertical || kind == Drawing::Kind::Text; }

toml_doc::Node to_toml(const Drawing& d) {
  using K = Drawing::Kind;
  toml_doc::Node fields = toml_doc::table();
  toml_doc::add(fields, "id", toml_doc::string(d.id.str()));
  if (has_from_to(d.kind)) {
    toml_doc::add(fields, "from", drawing_detail::anchor_node(d.from));
    toml_doc::add(fields, "to", drawing_detail::anchor_node(d.to));
  }
  if (has_at(d.kind)) toml_doc::add(fields, "at", drawing_detail::anchor_node(d.at));
  if (d.kind == K::Horizontal) toml_doc::add(fields, "y", toml_doc::string(d.y.to_string()));
  if (d.kind == K::ParallelChannel) toml_doc::add(fields, "width", toml_doc::string(d.width.to_string()));
  if (d.kind == K::Fib) {
    toml_doc::Node& levels = toml_doc::add(fields, "levels", toml_doc::array());
    for (const Decimal& l : d.levels) toml_doc::push(levels, toml_doc::string(l.to_string()));
  }
  if (d.kind == K::Text) toml_doc::add(fields, "content", toml_doc::string(d.content));
  toml_doc::add(fields, "style", drawing_detail::style_node(d.style));
  if (d.locked) toml_doc::add(fields, "locked", toml_doc::boolean(true));
  if (d.hidden) toml_doc::add(fields, "hidden", toml_doc::boolean(true));
  toml_doc::Node root = toml_doc::table();
  toml_doc::add(root, std::string(name(d.kind)), std::move(fields));
  return root;
}

std::string payload(const Drawing& d) { return toml_doc::print(to_toml(d)); }

}  // namespace vek::core::drawing

namespace vek::core {

bool operator==(const Drawing& a, const Drawing& b) {
  using K = Drawing::Kind;
  if (a.kind != b.kind || a.id != b.id || !(a.style == b.style) || a.locked != b.locked || a.hidden != b.hidden)
    return false;
  if (drawing::has_from_to(a.kind) && !(a.from == b.from && a.to == b.to)) return false;
  if (drawing::has_at(a.kind) && !(a.at == b.at)) return false;
  switch (a.kind) {
    case K::Horizontal: return a.y == b.y;
    case K::ParallelChannel: return a.width == b.width;
    case K::Fib: return a.levels == b.levels;
    case K::Text: return a.content == b.content;
    default: return true;
  }
}

}  // namespace vek::core
