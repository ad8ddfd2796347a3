#pragma once
// The style record: what every style function of the window returns and app/ui applies to
// a view. Every field is optional: a record sets only what it names, and a layer laid over
// another (an interaction state over the base, a later style over an earlier one) replaces
// only the fields it sets. Colours are resolved values, not keys, because styles scale
// alphas and repair contrast before they hand a colour over.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/theme/color.h"

namespace vek::app::theme {

// A record held inside another (interaction states, class styles), copied deeply and
// compared by value; empty until something is set in it.
template <class T>
class Nested {
 public:
  Nested() = default;
  Nested(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: a record converts
  Nested(const Nested& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  Nested(Nested&&) noexcept = default;
  Nested& operator=(const Nested& other) {
    if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
    return *this;
  }
  Nested& operator=(Nested&&) noexcept = default;
  ~Nested() = default;

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  // The record, made empty on first use.
  T& edit() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  void reset() { p_.reset(); }

  friend bool operator==(const Nested& a, const Nested& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

// Logical pixels, a percentage of the parent, or automatic.
struct Length {
  enum class Unit : uint8_t { Px, Percent, Auto };
  Unit unit = Unit::Px;
  double value = 0;

  static Length px(double v) { return {Unit::Px, v}; }
  static Length percent(double v) { return {Unit::Percent, v}; }
  static Length automatic() { return {Unit::Auto, 0}; }
  friend bool operator==(const Length&, const Length&) = default;
};

// Four sides, each set or not (padding, margin, insets).
struct Edges {
  std::optional<double> top, right, bottom, left;
  friend bool operator==(const Edges&, const Edges&) = default;
};

struct BorderSide {
  std::optional<double> width;
  std::optional<core::theme::Color> color;
  friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

struct BoxShadow {
  double blur = 0;
  std::optional<double> spread;  // none: the toolkit's default
  double offset_x = 0;
  double offset_y = 0;
  core::theme::Color color;
  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

enum class Display : uint8_t { Flex, None, Grid };
enum class Position : uint8_t { Relative, Absolute };
enum class AlignItems : uint8_t { Start, Center, End, Stretch, Baseline };
enum class JustifyContent : uint8_t { Start, Center, End, SpaceBetween, SpaceAround, SpaceEvenly };
enum class FlexWrap : uint8_t { NoWrap, Wrap };
enum class TextOverflow : uint8_t { Wrap, Clip, Ellipsis };
enum class Cursor : uint8_t { Default, Pointer, Text };

// A grid item's place along one axis: from a grid line (counted from 1) across `span` tracks.
struct GridSpan {
  uint16_t start_line = 1;
  uint16_t span = 1;
  friend bool operator==(const GridSpan&, const GridSpan&) = default;
};

struct StyleRecord;

// The bars of a scroll view: their insets from the edges, thickness, shape, and the handle
// and track records (the handle may carry its own hover state).
struct ScrollBars {
  std::optional<double> vertical_inset;
  std::optional<double> horizontal_inset;
  std::optional<double> thickness;
  std::optional<bool> rounded;
  Nested<StyleRecord> handle;
  Nested<StyleRecord> track;
  friend bool operator==(const ScrollBars&, const ScrollBars&) = default;
};

struct StyleRecord {
  // Box sizes.
  std::optional<Length> width, height, min_width, max_width, min_height, max_height;
  // Spacing.
  Edges padding;
  Edges margin;
  std::optional<double> row_gap, column_gap;
  // Flex and alignment.
  std::optional<double> flex_grow, flex_shrink;
  std::optional<Length> flex_basis;
  std::optional<FlexWrap> flex_wrap;
  std::optional<AlignItems> align_items;
  std::optional<JustifyContent> justify_content;
  // Placement.
  std::optional<Position> position;
  Edges inset;
  std::optional<int32_t> z_index;
  std::optional<double> translate_x, translate_y;
  std::optional<double> scale;  // both axes; 1 is the natural size
  std::optional<Display> display;
  // Grid containers: equal fractional column tracks and the height of implicit rows.
  std::optional<uint16_t> grid_columns;
  std::optional<double> grid_auto_rows;
  // Grid items: none flows into the next free cell.
  std::optional<GridSpan> grid_column, grid_row;
  // Paint.
  std::optional<core::theme::Color> background;  // transparent for "none"
  std::optional<core::theme::Color> color;       // text and icons
  BorderSide border_top, border_right, border_bottom, border_left;
  std::optional<double> outline_width;
  std::optional<double> radius;
  std::optional<BoxShadow> shadow;
  // Text.
  std::optional<float> font_size;  // logical pixels
  std::optional<uint16_t> font_weight;
  std::optional<std::string> font_family;
  std::optional<bool> italic;
  std::optional<double> line_height;
  std::optional<TextOverflow> text_overflow;
  std::optional<Cursor> cursor;
  std::optional<double> color_transition_ms;
  // Scroll views only.
  std::optional<ScrollBars> scroll_bars;

  // Interaction states, laid over the record while they hold. Hover holds only while the
  // view is not disabled.
  Nested<StyleRecord> hover, focus, focus_visible, active, disabled, selected;
  // Styles for views of a class beneath this one (the window root, select popups).
  Nested<StyleRecord> scroll_view_class, tooltip_class, dropdown_class;

  // The same width and colour on all four sides.
  void set_border(double width, core::theme::Color color);
  // The same padding on the left and right (h) and on the top and bottom (v).
  void set_padding(double h, double v);

  friend bool operator==(const StyleRecord&, const StyleRecord&) = default;
};

// `over` laid on `base`: every field `over` sets replaces the one of `base`; nested records
// are laid over each other the same way.
StyleRecord layered(StyleRecord base, const StyleRecord& over);

}  // namespace vek::app::theme
