/*
 * Merges style records field by field, so that a layer changes only what it sets. `layered` works
 * on its own copy of the base and hands each field to the helper that fits its shape: plain
 * optional, four sides, border side, scroll bars or nested record. Nested records lead back into
 * `layered`, so the merge goes as deep as the two layers do.
 */
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::theme {

namespace {

// An unset `over` leaves the base alone, so a layer can replace a value but cannot return it to
// unset.
template <class T>
void take(std::optional<T>& base, const std::optional<T>& over) {
  if (over) base = over;
}

// Sides merge one by one: left 12 and right 8 under a layer that sets only left 4 give left 4 and
// right 8.
void take_edges(Edges& base, const Edges& over) {
  take(base.top, over.top);
  take(base.right, over.right);
  take(base.bottom, over.bottom);
  take(base.left, over.left);
}

void take_side(BorderSide& base, const BorderSide& over) {
  take(base.width, over.width);
  take(base.color, over.color);
}

void take_nested(Nested<StyleRecord>& base, const Nested<StyleRecord>& over) {
  if (!over) return;
  // A plain assignment would drop what only the base's nested record sets, such as a hover text
  // colour under a layer that changes just the hover background.
  base = base ? layered(*base, *over) : *over;
}

void take_scroll_bars(std::optional<ScrollBars>& base, const std::optional<ScrollBars>& over) {
  if (!over) return;
  if (!base) {
    base = over;
    return;
  }
  // Both sides hold bars, so they merge by member; replacing them whole would lose the base's
  // handle when a layer sets only the thickness.
  take(base->vertical_inset, over->vertical_inset);
  take(base->horizontal_inset, over->horizontal_inset);
  take(base->thickness, over->thickness);
  take(base->rounded, over->rounded);
  take_nested(base->handle, over->handle);
  take_nested(base->track, over->track);
}

}  // namespace

void StyleRecord::set_border(double width, core::theme::Color c) {
  for (BorderSide* side : {&border_top, &border_right, &border_bottom, &border_left}) {
    side->width = width;
    side->color = c;
  }
}

void StyleRecord::set_padding(double h, double v) {
  padding.left = h;
  padding.right = h;
  padding.top = v;
  padding.bottom = v;
}

// The fields are listed by hand: one added to StyleRecord needs its line here too, or a layer's
// value for it is silently ignored.
StyleRecord layered(StyleRecord base, const StyleRecord& over) {
  take(base.width, over.width);
  take(base.height, over.height);
  take(base.min_width, over.min_width);
  take(base.max_width, over.max_width);
  take(base.min_height, over.min_height);
  take(base.max_height, over.max_height);
  take_edges(base.padding, over.padding);
  take_edges(base.margin, over.margin);
  take(base.row_gap, over.row_gap);
  take(base.column_gap, over.column_gap);
  take(base.flex_grow, over.flex_grow);
  take(base.flex_shrink, over.flex_shrink);
  take(base.flex_basis, over.flex_basis);
  take(base.flex_wrap, over.flex_wrap);
  take(base.align_items, over.align_items);
  take(base.justify_content, over.justify_content);
  take(base.position, over.position);
  take_edges(base.inset, over.inset);
  take(base.z_index, over.z_index);
  take(base.translate_x, over.translate_x);
  take(base.translate_y, over.translate_y);
  take(base.scale, over.scale);
  take(base.display, over.display);
  take(base.grid_columns, over.grid_columns);
  take(base.grid_auto_rows, over.grid_auto_rows);
  take(base.grid_column, over.grid_column);
  take(base.grid_row, over.grid_row);
  take(base.background, over.background);
  take(base.color, over.color);
  take_side(base.border_top, over.border_top);
  take_side(base.border_right, over.border_right);
  take_side(base.border_bottom, over.border_bottom);
  take_side(base.border_left, over.border_left);
  take(base.outline_width, over.outline_width);
  take(base.radius, over.radius);
  // A shadow is a single optional and is replaced whole: a layer's shadow that names only a blur
  // brings its own zero offsets with it.
  take(base.shadow, over.shadow);
  take(base.font_size, over.font_size);
  take(base.font_weight, over.font_weight);
  take(base.font_family, over.font_family);
  take(base.italic, over.italic);
  take(base.line_height, over.line_height);
  take(base.text_overflow, over.text_overflow);
  take(base.cursor, over.cursor);
  take(base.color_transition_ms, over.color_transition_ms);
  take_scroll_bars(base.scroll_bars, over.scroll_bars);
  take_nested(base.hover, over.hover);
  take_nested(base.focus, over.focus);
  take_nested(base.focus_visible, over.focus_visible);
  take_nested(base.active, over.active);
  take_nested(base.disabled, over.disabled);
  take_nested(base.selected, over.selected);
  take_nested(base.scroll_view_class, over.scroll_view_class);
  take_nested(base.tooltip_class, over.tooltip_class);
  take_nested(base.dropdown_class, over.dropdown_class);
  return base;
}

}  // namespace vek::app::theme
