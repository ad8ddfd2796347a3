#pragma once
// The small builders the security styles share: fixed and caption text, gaps, boxes, the
// monospace family. Inline so that each style file of kit/security reads the same ones.

#include <cstdint>
#include <string>

#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/theme/color.h"

namespace vek::app::security::style_parts {

inline constexpr uint16_t kBold = 700;

inline theme::StyleRecord fixed_text(double size, core::theme::Color colour) {
  theme::StyleRecord s;
  s.font_size = static_cast<float>(size);
  s.color = colour;
  return s;
}

inline theme::StyleRecord caption_text(const theme::Theme& t, core::theme::Color colour) {
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = colour;
  return s;
}

inline void set_gaps(theme::StyleRecord& s, double row, double column) {
  s.row_gap = row;
  s.column_gap = column;
}

inline void full_width(theme::StyleRecord& s) { s.width = theme::Length::percent(100); }

inline void box(theme::StyleRecord& s, double width, double height) {
  s.width = theme::Length::px(width);
  s.height = theme::Length::px(height);
}

inline std::string mono_family(const theme::Theme& t) {
  return theme::resolve_font_family(t.fonts.mono, "monospace");
}

// A full-width chart area of the given height.
inline theme::StyleRecord chart_box(double height) {
  theme::StyleRecord s;
  full_width(s);
  s.height = theme::Length::px(height);
  return s;
}

}  // namespace vek::app::security::style_parts
