#pragma once
// The pieces the notes views' styles are built from: the small text size of the active
// theme, a full-width column with one gap both ways, and a text of a size and colour.

#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::notes {

inline float small_size() {
  const auto t = theme::current();
  return theme::scaled_size(t, t.fonts.size_small);
}

inline theme::StyleRecord full_width_column(double gap) {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

inline theme::StyleRecord sized_text(float size, core::theme::Color color) {
  theme::StyleRecord s;
  s.font_size = size;
  s.color = color;
  return s;
}

}  // namespace vek::app::notes
