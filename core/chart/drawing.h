#pragma once
// Drawings a user places on a chart pane, pinned to data (time and price) rather than
// to the screen, and their stored form (one drawing as a TOML document).

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart/toml_doc.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/ids.h"

namespace vek::core {

enum class LineDash : uint8_t { Solid, Dashed, Dotted };

struct DrawingStyle {
  std::optional<std::string> color;  // "#rrggbb"; none paints the default series colour
  double width = 1.5;
  LineDash dash = LineDash::Solid;
  friend bool operator==(const DrawingStyle&, const DrawingStyle&) = default;
};

// A point in data space. The security is carried along, never interpreted here.
struct BarAnchor {
  std::string security;
  Instant ts{};
  Decimal price;
  friend bool operator==(const BarAnchor&, const BarAnchor&) = default;
};

struct Drawing {
  enum class Kind : uint8_t {
    TrendLine,
    Horizontal,
    Vertical,
    Rect,
    ParallelChannel,
    Fib,
    Text,
    Measurement
  };
  Kind kind = Kind::TrendLine;
  DrawingId id;
  BarAnchor from;               // two-anchor kinds: TrendLine, Rect, ParallelChannel, Fib, Measurement
  BarAnchor to;                 // the same
  BarAnchor at;                 // Vertical (its time only) and Text
  Decimal y;                    // Horizontal
  Decimal width;                // ParallelChannel: offset of the parallel line, above when positive
  std::vector<Decimal> levels;  // Fib: ratios between from (0) and to (1)
  std::string content;          // Text
  DrawingStyle style;
  bool locked = false;
  bool hidden = false;

  // Only the fields the kind has take part.
  friend bool operator==(const Drawing& a, const Drawing& b);
};

// The handles a drawing offers for dragging.
enum class HandleKind : uint8_t {
  From,
  To,
  RectFromTimeToPrice,
  RectToTimeToPrice,
  RectFromTimeFromPrice,
  RectToTimeFromPrice,
  ChannelMiddle,  // middle of a channel's parallel line
  ChannelFrom,    // start of the parallel line, at from's time
  ChannelTo,      // end of the parallel line, at to's time
  Body,           // the single handle of Horizontal, Vertical and Text
};

namespace drawing {

// Stored names, in variant order.
std::string_view name(Drawing::Kind kind);
std::string_view name(LineDash dash);

bool has_from_to(Drawing::Kind kind);
bool has_at(Drawing::Kind kind);

// Moves the drawing by whole seconds and a price delta. A move that would leave the
// date-time or decimal range leaves the drawing as it was and answers false.
bool shift(Drawing& d, int64_t seconds, const Decimal& price_delta);

// Moves one handle to a data point; a kind the variant does not offer changes nothing,
// and so does a move that would leave the decimal range.
void set_handle(Drawing& d, HandleKind kind, Instant ts, const Decimal& price);

// Equal in every field the variant has; prices by value (1.5 equals 1.50), times to the
// nanosecond, the security byte for byte.
bool anchors_equal(const BarAnchor& a, const BarAnchor& b);
bool drawings_equal(const Drawing& a, const Drawing& b);

// The next drawing of `rest` that deleting `selection` keeps (not selected, or locked),
// taken off the front of `rest` with those skipped before it; none once `rest` is used up.
std::optional<Drawing> next_kept_after_delete(std::span<const Drawing>& rest,
                                              const std::set<DrawingId>& selection);

// The stored form: a table whose one key is the variant name.
toml_doc::Node to_toml(const Drawing& d);
// The drawing as a standalone TOML document (the `payload` of a drawings row).
std::string payload(const Drawing& d);

}  // namespace drawing
}  // namespace vek::core
