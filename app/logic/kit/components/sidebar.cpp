/*
 * Builds the style records for a sidebar row and the parts inside it, anew on each call from the
 * row's kind and its active and hovered flags. The caller passes the same flags to the row, title,
 * icon and disclosure functions so that the parts agree. The row's own background reacts to the
 * pointer through its hover style, whereas title, caption, icon and the hover-only actions need
 * the hovered flag and so a new style when it changes. Widths are shared out by the flex settings:
 * one part grows while fixed-size parts refuse to shrink.
 */
#include "app/logic/kit/components/sidebar.h"

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/unicode.h"

namespace vek::app::components {

namespace {

using core::theme::ThemeToken;
using theme::color;
using theme::Length;
using theme::StyleRecord;

}  // namespace

std::string sidebar_title_text(SidebarRowKind kind, std::string_view title) {
  if (kind == SidebarRowKind::SectionHeader) return core::unicode::to_upper(title);
  return std::string(title);
}

StyleRecord sidebar_row_style(SidebarRowKind kind, bool active, bool has_caption) {
  StyleRecord s;
  s.margin.left = 8;
  s.margin.right = 8;
  s.padding.left = 8;
  s.padding.right = 8;
  s.align_items = theme::AlignItems::Center;
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  switch (kind) {
    case SidebarRowKind::Primary: s.min_height = Length::px(30); break;
    case SidebarRowKind::Secondary: s.min_height = Length::px(28); break;
    case SidebarRowKind::SectionHeader: s.min_height = Length::px(22); break;
  }
  const double gap = kind == SidebarRowKind::SectionHeader ? 5 : (has_caption ? 7 : 8);
  s.row_gap = gap;
  s.column_gap = gap;
  // The order of the returns sets the backgrounds. A header leaves before any is set; an active
  // entry leaves before the hover style, so it keeps BgSelected under the pointer. Only inactive
  // entries reach the transition.
  if (kind == SidebarRowKind::SectionHeader) return s;
  if (active) {
    s.background = color(ThemeToken::BgSelected);
    return s;
  }
  s.hover.edit().background = color(ThemeToken::BgHover);
  return animation::transition_style(std::move(s));
}

StyleRecord sidebar_title_style(SidebarRowKind kind, bool active, bool hovered, bool has_caption) {
  const theme::Theme t = theme::current();
  const bool hot = active || hovered;
  StyleRecord s;
  // Beside a caption the title keeps its full width and the caption gives way. Alone, it grows,
  // and the zero minimum width lets it become narrower than its text, which the ellipsis needs.
  if (has_caption || kind == SidebarRowKind::SectionHeader) {
    s.flex_shrink = 0;
  } else {
    s.flex_grow = 1;
    s.min_width = Length::px(0);
  }
  s.text_overflow = theme::TextOverflow::Ellipsis;
  switch (kind) {
    case SidebarRowKind::Primary:
      s.font_size = theme::scaled_size(t, t.fonts.size_body);
      s.font_weight = t.fonts.weight_emphasis;
      s.color = color(t, hot ? ThemeToken::TextPrimary : ThemeToken::TextSecondary);
      break;
    case SidebarRowKind::Secondary:
      s.font_size = theme::scaled_size(t, t.fonts.size_body);
      // Weight is set only while active, so among the secondary entries the current page stands
      // out; primary entries carry the emphasis weight in both states.
      if (active) s.font_weight = t.fonts.weight_emphasis;
      s.color = color(t, hot ? ThemeToken::TextPrimary : ThemeToken::TextSecondary);
      break;
    case SidebarRowKind::SectionHeader:
      // The half pixel comes off after scaling, so it stays the same at each text scale: a caption
      // size of 12 at scale 1.5 gives 17.5.
      s.font_size = static_cast<float>(t.fonts.size_caption * t.fonts.scale - 0.5);
      s.font_weight = t.fonts.weight_strong;
      s.color = color(t, hot ? ThemeToken::TextPrimary : ThemeToken::TextSecondary);
      break;
  }
  return s;
}

StyleRecord sidebar_caption_style(bool hovered) {
  StyleRecord s;
  s.flex_grow = 1;
  // A zero basis with growth gives the caption just the width the title leaves over, whatever its
  // text length; a longer text ends in an ellipsis.
  s.flex_basis = Length::px(0);
  s.min_width = Length::px(0);
  s.font_size = theme::caption_size();
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.color = color(hovered ? ThemeToken::TextPrimary : ThemeToken::TextSecondary);
  return s;
}

StyleRecord sidebar_empty_slot_style() {
  StyleRecord s;
  s.width = Length::px(0);
  s.height = Length::percent(100);
  return s;
}

StyleRecord sidebar_spacer_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

StyleRecord sidebar_hover_actions_style(bool hovered) {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  // Not displaying the actions, rather than making them transparent, frees their width for the
  // title until the row is hovered.
  if (!hovered) s.display = theme::Display::None;
  return s;
}

StyleRecord sidebar_dot_style(core::theme::Color colour) {
  StyleRecord s;
  s.width = Length::px(8);
  s.height = Length::px(8);
  // Half the side length, which makes the square a circle.
  s.radius = 4;
  s.background = colour;
  s.flex_shrink = 0;
  return s;
}

StyleRecord sidebar_icon_style(bool active, bool hovered) {
  StyleRecord s;
  s.width = Length::px(15);
  s.height = Length::px(15);
  s.flex_shrink = 0;
  ThemeToken token = ThemeToken::TextTertiary;
  // Active is tested first, so a hovered active row keeps its accent icon.
  if (active) {
    token = ThemeToken::TextAccent;
  } else if (hovered) {
    token = ThemeToken::TextPrimary;
  }
  s.color = color(token);
  return s;
}

StyleRecord sidebar_disclosure_box_style(bool header, bool row_hovered) {
  StyleRecord s;
  s.width = Length::px(16);
  s.height = Length::px(16);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  s.hover.edit().background = color(ThemeToken::BgHover);
  // Tests the hover of the whole row, not of this box, so the control appears before the pointer
  // reaches it. On entries the box stays visible.
  if (header && !row_hovered) s.display = theme::Display::None;
  return animation::transition_style(std::move(s));
}

std::string_view sidebar_disclosure_glyph(bool expanded) { return expanded ? "▾" : "▸"; }

StyleRecord sidebar_disclosure_glyph_style() {
  StyleRecord s;
  // A fixed size, unlike the titles, which follow the theme's text scale; the glyph therefore
  // keeps fitting its 16 px box.
  s.font_size = 11.0F;
  s.color = color(ThemeToken::TextTertiary);
  return s;
}

}  // namespace vek::app::components
