/*
 * Stores, moves and compares drawings, working by kind because one Drawing struct holds the fields
 * of all kinds. to_toml and drawings_equal share has_from_to and has_at to pick the anchors and
 * then add the fields special to a kind; shift and set_handle have their own lists of kinds. A new
 * kind or field therefore has to be entered in each of these places. Channel widths are worked out
 * in drawing_geometry, and payload is to_toml printed.
 */
#include "core/chart/drawing.h"

#include <array>

#include "core/chart/drawing_geometry.h"

namespace vek::core::drawing {

namespace drawing_detail {
namespace {

// Indexed by the enum's value without a bounds check, so the order and length must match
// Drawing::Kind. The names are keys in the stored form; renaming one changes what is written.
constexpr std::array<std::string_view, 8> kKindNames = {
    "TrendLine", "Horizontal", "Vertical", "Rect", "ParallelChannel", "Fib", "Text", "Measurement"};
// Bound to the order of LineDash in the same way, and written as the "dash" value.
constexpr std::array<std::string_view, 3> kDashNames = {"Solid", "Dashed", "Dotted"};

toml_doc::Node anchor_node(const BarAnchor& a) {
  toml_doc::Node t = toml_doc::table();
  toml_doc::add(t, "security", toml_doc::string(a.security));
  toml_doc::add(t, "ts", toml_doc::string(format_rfc3339_z(a.ts)));
  // Written as text rather than as a TOML float, so the decimal digits do not pass through binary
  // floating point.
  toml_doc::add(t, "price", toml_doc::string(a.price.to_string()));
  return t;
}

toml_doc::Node style_node(const DrawingStyle& s) {
  toml_doc::Node t = toml_doc::table();
  // A missing key stands for the default series colour; no placeholder is written.
  if (s.color) toml_doc::add(t, "color", toml_doc::string(*s.color));
  toml_doc::add(t, "width", toml_doc::floating(s.width));
  toml_doc::add(t, "dash", toml_doc::string(name(s.dash)));
  return t;
}

// A time moved by whole seconds; none when it leaves the date-time range.
std::optional<Instant> moved(Instant t, int64_t seconds) {
  int64_t ns = 0;
  int64_t out = 0;
  // Signed overflow is undefined, so both steps are checked. One day is 86400 s, or
  // 86,400,000,000,000 ns; the product alone overflows from about 9.2 billion seconds on.
  if (__builtin_mul_overflow(seconds, int64_t{1000000000}, &ns)) return std::nullopt;
  if (__builtin_add_overflow(t.time_since_epoch().count(), ns, &out)) return std::nullopt;
  return Instant(std::chrono::nanoseconds(out));
}

bool shift_anchor(BarAnchor& a, int64_t seconds, const Decimal& price_delta) {
  auto ts = moved(a.ts, seconds);
  auto price = a.price.checked_add(price_delta);
  // Both results are known before either is written, so a failure leaves the anchor as it was.
  if (!ts || !price) return false;
  a.ts = *ts;
  a.price = *price;
  return true;
}

}  // namespace
}  // namespace drawing_detail

std::string_view name(Drawing::Kind kind) { return drawing_detail::kKindNames[static_cast<size_t>(kind)]; }
std::string_view name(LineDash dash) { return drawing_detail::kDashNames[static_cast<size_t>(dash)]; }

// Decides whether from and to are stored and compared. A two-anchor kind left out here would lose
// its anchors in to_toml, and drawings_equal would not notice that they differ.
bool has_from_to(Drawing::Kind kind) {
  using K = Drawing::Kind;
  return kind == K::TrendLine || kind == K::Rect || kind == K::ParallelChannel || kind == K::Fib ||
         kind == K::Measurement;
}

// Vertical's anchor is stored and compared whole, price and security included, although moving it
// changes just its time.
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
    // The levels keep their order, which counts in drawings_equal as well.
    toml_doc::Node& levels = toml_doc::add(fields, "levels", toml_doc::array());
    for (const Decimal& l : d.levels) toml_doc::push(levels, toml_doc::string(l.to_string()));
  }
  if (d.kind == K::Text) toml_doc::add(fields, "content", toml_doc::string(d.content));
  toml_doc::add(fields, "style", drawing_detail::style_node(d.style));
  // Flags are written when set; a missing key means false.
  if (d.locked) toml_doc::add(fields, "locked", toml_doc::boolean(true));
  if (d.hidden) toml_doc::add(fields, "hidden", toml_doc::boolean(true));
  toml_doc::Node root = toml_doc::table();
  // The kind is the single key of the root: a horizontal line is a table "Horizontal" holding id,
  // y and style.
  toml_doc::add(root, std::string(name(d.kind)), std::move(fields));
  return root;
}

bool shift(Drawing& d, int64_t seconds, const Decimal& price_delta) {
  using K = Drawing::Kind;
  // Work on a copy so that a move out of range leaves the drawing whole.
  Drawing next = d;
  bool ok = true;
  switch (d.kind) {
    // Has no time of its own, so seconds is ignored and cannot make the move fail.
    case K::Horizontal: {
      auto y = d.y.checked_add(price_delta);
      ok = y.has_value();
      if (y) next.y = *y;
      break;
    }
    // The counterpart: the price delta is ignored.
    case K::Vertical: {
      auto ts = drawing_detail::moved(d.at.ts, seconds);
      ok = ts.has_value();
      if (ts) next.at.ts = *ts;
      break;
    }
    case K::Text: ok = drawing_detail::shift_anchor(next.at, seconds, price_delta); break;
    // The two-anchor kinds. If from moves and to cannot, the half-moved copy is dropped. A
    // channel's width stays, since it is an offset from the line that moves.
    default:
      ok = drawing_detail::shift_anchor(next.from, seconds, price_delta) &&
           drawing_detail::shift_anchor(next.to, seconds, price_delta);
  }
  if (ok) d = std::move(next);
  return ok;
}

void set_handle(Drawing& d, HandleKind kind, Instant ts, const Decimal& price) {
  using H = HandleKind;
  using K = Drawing::Kind;
  // Rect is left out because its handles are corners that mix the two anchors; From and To do
  // nothing on it.
  const bool two_point =
      d.kind == K::TrendLine || d.kind == K::Fib || d.kind == K::Measurement || d.kind == K::ParallelChannel;
  if (two_point && kind == H::From) {
    d.from.ts = ts;
    d.from.price = price;
  } else if (two_point && kind == H::To) {
    d.to.ts = ts;
    d.to.price = price;
  } else if (kind == H::Body && d.kind == K::Horizontal) {
    d.y = price;
  } else if (kind == H::Body && d.kind == K::Vertical) {
    d.at.ts = ts;
  } else if (kind == H::Body && d.kind == K::Text) {
    d.at.ts = ts;
    d.at.price = price;
  } else if (d.kind == K::Rect) {
    // Each corner takes its time from one anchor and its price from the other, so writing those
    // two fields leaves the opposite corner in place. Dragging RectFromTimeToPrice keeps (to time,
    // from price) fixed.
    switch (kind) {
      case H::RectFromTimeToPrice:
        d.from.ts = ts;
        d.to.price = price;
        break;
      case H::RectToTimeToPrice:
        d.to.ts = ts;
        d.to.price = price;
        break;
      case H::RectFromTimeFromPrice:
        d.from.ts = ts;
        d.from.price = price;
        break;
      case H::RectToTimeFromPrice:
        d.to.ts = ts;
        d.from.price = price;
        break;
      default: break;
    }
  } else if (d.kind == K::ParallelChannel &&
             (kind == H::ChannelMiddle || kind == H::ChannelFrom || kind == H::ChannelTo)) {
    // The end handles stay at their anchor's time, so dragging them sideways has no effect; the
    // middle handle measures at the time it is dragged to.
    const Instant at = kind == H::ChannelMiddle ? ts : kind == H::ChannelFrom ? d.from.ts : d.to.ts;
    // No width comes back when the sum leaves the decimal range, and the old one then stays.
    if (auto w = drawing_geometry::channel_width_at(d.from, d.to, at, price)) d.width = *w;
  }
}

std::string payload(const Drawing& d) { return toml_doc::print(to_toml(d)); }

bool anchors_equal(const BarAnchor& a, const BarAnchor& b) {
  return a.security == b.security && a.ts == b.ts && a.price == b.price;
}

bool drawings_equal(const Drawing& a, const Drawing& b) {
  using K = Drawing::Kind;
  if (a.kind != b.kind || a.id != b.id || !(a.style == b.style) || a.locked != b.locked ||
      a.hidden != b.hidden)
    return false;
  if (has_from_to(a.kind) && !(anchors_equal(a.from, b.from) && anchors_equal(a.to, b.to))) return false;
  if (has_at(a.kind) && !anchors_equal(a.at, b.at)) return false;
  // Id, style, flags and anchors are equal by now; what remains is the one field special to the
  // kind.
  switch (a.kind) {
    case K::Horizontal: return a.y == b.y;
    case K::ParallelChannel: return a.width == b.width;
    case K::Fib: return a.levels == b.levels;
    case K::Text: return a.content == b.content;
    default: return true;
  }
}

std::optional<Drawing> next_kept_after_delete(std::span<const Drawing>& rest,
                                              const std::set<DrawingId>& selection) {
  while (!rest.empty()) {
    const Drawing& d = rest.front();
    rest = rest.subspan(1);
    // d refers to the element behind the span, so shortening rest does not disturb it. With A
    // selected, B selected but locked, and C unselected, the first call returns B and leaves C for
    // the next.
    if (d.locked || !selection.contains(d.id)) return d;
  }
  return std::nullopt;
}

}  // namespace vek::core::drawing

namespace vek::core {

bool operator==(const Drawing& a, const Drawing& b) { return drawing::drawings_equal(a, b); }

}  // namespace vek::core
