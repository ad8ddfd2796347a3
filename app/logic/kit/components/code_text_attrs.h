#pragma once
// The note editor's text attributes from the active theme: families, the body size, the
// six markup colours and the fixed line height. Reading it inside an effect makes the effect
// follow the theme; the editor restyles only when a fresh record differs from its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/theme/color.h"

namespace vek::app::components {

// Families in order of preference: named families or the generic ones ("monospace" …).
using FontFamilyList = std::vector<std::string>;

struct CodeTextAttrs {
  FontFamilyList ui_families;
  FontFamilyList mono_families;
  uint32_t font_size = 13;                 // px
  core::theme::Color marker_color;         // markers away from the caret
  core::theme::Color cursor_marker_color;  // markers on the caret's line
  core::theme::Color code_color;
  core::theme::Color link_color;
  core::theme::Color quote_color;
  core::theme::Color done_color;  // checked tasks and struck text
  float line_height = 22;         // px
  friend bool operator==(const CodeTextAttrs&, const CodeTextAttrs&) = default;
};

// The comma-separated families, trimmed and unquoted, empty entries dropped.
FontFamilyList parse_family_list(std::string_view families);

// A colour as the text engine takes it: A << 24 | R << 16 | G << 8 | B.
uint32_t argb(core::theme::Color c);

// The size is the theme's body size times its scale, rounded, at least 11; the line height
// 1.7 times that, rounded.
CodeTextAttrs code_text_attrs();

}  // namespace vek::app::components
