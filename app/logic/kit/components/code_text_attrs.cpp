/*
 * Gathers the active theme's fonts, sizes and colours into one comparable record for the note
 * editor. Family settings arrive as comma-separated text and are split into lists here.
 */
#include "app/logic/kit/components/code_text_attrs.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "core/unicode.h"

namespace vek::app::components {

FontFamilyList parse_family_list(std::string_view families) {
  FontFamilyList out;
  while (true) {
    const size_t comma = families.find(',');
    std::string_view item = core::unicode::trim(families.substr(0, comma));
    // The length check keeps a lone quote mark from counting as its own closing one. `"Fira Code",
    // monospace` gives Fira Code and monospace.
    if (item.size() >= 2 && (item.front() == '"' || item.front() == '\'') && item.back() == item.front())
      item = core::unicode::trim(item.substr(1, item.size() - 2));
    if (!item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    families.remove_prefix(comma + 1);
  }
  return out;
}

uint32_t argb(core::theme::Color c) {
  // Each channel is widened to unsigned before its shift, so a high alpha does not overflow a
  // signed int.
  return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
         static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b);
}

CodeTextAttrs code_text_attrs() {
  using core::theme::ThemeToken;
  const core::theme::Theme t = theme::current();
  CodeTextAttrs a;
  a.ui_families = parse_family_list(theme::ui_font_family());
  a.mono_families = parse_family_list(theme::resolve_font_family(t.fonts.mono, "monospace"));
  // The monospace list thus has at least one family.
  if (a.mono_families.empty()) a.mono_families.emplace_back("monospace");
  const double size = std::round(t.fonts.size_body * t.fonts.scale);
  a.font_size = static_cast<uint32_t>(std::max(size, 11.0));
  a.marker_color = theme::color(t, ThemeToken::TextTertiary);
  a.cursor_marker_color = theme::color(t, ThemeToken::TextSecondary);
  a.code_color = theme::color(t, ThemeToken::TextSecondary);
  a.link_color = theme::color(t, ThemeToken::TextAccent);
  a.quote_color = theme::color(t, ThemeToken::TextSecondary);
  a.done_color = theme::color(t, ThemeToken::TextTertiary);
  // Follows the size after its minimum: 13 gives 22.1, so 22; 11 gives 18.7, so 19.
  a.line_height = std::round(static_cast<float>(a.font_size) * 1.7f);
  return a;
}

}  // namespace vek::app::components
