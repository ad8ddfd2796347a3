/*
 * Builds the rows and the looks of the widget gallery panel. gallery_input reduces the open flag
 * and the layout to a comparable value, and its kinds are what gallery_rows checks the catalog
 * against to mark the cards already placed. The remaining functions are style builders that keep
 * no state: they take their colors when called, so a record must be built again to follow a theme
 * change. The layers stack by z-index, the root and the backdrop at 60 and the panel at 70.
 */
#include "app/logic/pages/overview_grid/gallery.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/window/catalog/catalog.h"
#include "core/unicode.h"

namespace vek::app::overview_grid {

using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Length;

namespace {
// The gallery's layers fill the page; the view places the backdrop and the panel itself.
StyleRecord filling(int32_t z) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.z_index = z;
  return s;
}

// One theme copy serves both the color and the weight, so the two can't come from different
// themes. Primary text takes its color through direct_color, other tones through color. The weight
// stays unset unless strong is asked for.
StyleRecord text(float size, ThemeToken tone, bool strong = false) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = size;
  s.color = tone == ThemeToken::TextPrimary ? theme::direct_color(t, tone) : theme::color(t, tone);
  if (strong) s.font_weight = t.fonts.weight_strong;
  return s;
}
}  // namespace

GalleryInput gallery_input(state::Signal<bool> open,
                           state::Signal<std::vector<data::config::WidgetPref>> layout) {
  GalleryInput in;
  in.open = open.get();
  // Only the kinds are copied, in order and with duplicates. Two inputs therefore compare equal
  // when just a widget's size, options or visibility changed, and differ when widgets of different
  // kinds swap places.
  layout.with([&](const std::vector<data::config::WidgetPref>& list) {
    for (const auto& w : list) in.kinds.push_back(w.kind);
  });
  return in;
}

std::string gallery_size_line(const std::vector<data::config::WidgetSize>& sizes) {
  std::string out = "sizes: ";
  for (size_t i = 0; i < sizes.size(); ++i) {
    // The separator goes before each entry but the first, so M and L give "sizes: M · L". An empty
    // list leaves just "sizes: ".
    if (i) out += " \u00b7 ";
    out += size_label(sizes[i]);
  }
  return out;
}

std::string_view gallery_badge_text(bool added) { return added ? "Added" : "Add"; }

// Walks the catalog once and compares each card's group with the one before it only, so the cards
// of a group must stand together: groups A, A, B give two headings, while A, B, A would give
// three. The id, title, description and icon in a row are views, not copies, so the catalog's text
// must outlive the rows.
std::vector<GalleryRow> gallery_rows(const std::vector<std::string>& kinds) {
  std::vector<GalleryRow> out;
  std::string_view group;
  for (const catalog::CardSpec& card : catalog::cards()) {
    if (card.group != group) {
      out.push_back({core::unicode::to_upper(card.group), {}});
      group = card.group;
    }
    GalleryRow row;
    row.card.id = card.id;
    row.card.title = card.title;
    row.card.description = card.description;
    row.card.icon = card.icon;
    row.card.size_line = gallery_size_line(card.sizes);
    // A kind that may be placed several times is never marked, even when the layout holds it. A
    // single kind is marked on an exact id match, and a hidden widget counts too because
    // gallery_input doesn't filter by visibility.
    row.card.added = !card.multiple && std::find(kinds.begin(), kinds.end(), card.id) != kinds.end();
    out.push_back(std::move(row));
  }
  return out;
}

std::string_view close_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
         R"(<line x1="6" y1="6" x2="18" y2="18"/><line x1="18" y1="6" x2="6" y2="18"/></svg>)";
}

// --- styles ---------------------------------------------------------------------------

StyleRecord gallery_root_style() { return filling(60); }

StyleRecord gallery_backdrop_style() {
  StyleRecord s = filling(60);
  s.background = theme::color(ThemeToken::BgBackdrop);
  return s;
}

StyleRecord gallery_panel_style() {
  const core::theme::Theme t = theme::current();
  // Placed by the view over the page's right edge, the page's full height.
  StyleRecord s;
  s.width = Length::px(kGalleryPanelWidth);
  // Above the 60 of the backdrop, so the dimming layer never covers the panel.
  s.z_index = 70;
  s.border_left = {1.0, theme::direct_color(t, ThemeToken::BorderDefault)};
  s.background = theme::color(t, ThemeToken::BgOverlay);
  return s;
}

StyleRecord gallery_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  // The header keeps its height when room is short; the scroll area below it is the part that
  // gives way.
  s.flex_shrink = 0;
  s.row_gap = s.column_gap = 8;
  s.padding = {14.0, 14.0, 14.0, 14.0};
  s.border_bottom = {1.0, theme::color(ThemeToken::BorderSubtle)};
  return s;
}

StyleRecord gallery_title_style() { return text(14, ThemeToken::TextPrimary, true); }

StyleRecord gallery_close_style() { return icon_control_style(14); }

StyleRecord gallery_scroll_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Lets the area be smaller than its content. Together with flex_grow it takes just the height
  // the header leaves, and a long catalog scrolls inside it instead of stretching the panel.
  s.min_height = Length::px(0);
  s.width = Length::percent(100);
  return s;
}

StyleRecord gallery_content_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {12.0, 12.0, 12.0, 12.0};
  return s;
}

StyleRecord gallery_heading_style() {
  StyleRecord s = text(10, ThemeToken::TextSecondary, true);
  s.padding = {6.0, 4.0, 4.0, 4.0};
  return s;
}

StyleRecord gallery_card_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Start;
  s.row_gap = s.column_gap = 10;
  s.padding = {10.0, 10.0, 10.0, 10.0};
  s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
  s.radius = 8;
  s.margin.bottom = 8;
  s.background = theme::color(t, ThemeToken::BgSurface);
  StyleRecord& hover = s.hover.edit();
  // Same width as the resting border, only a stronger color, so the card's content doesn't shift
  // under the pointer.
  hover.set_border(1, theme::color(t, ThemeToken::BorderStrong));
  return s;
}

StyleRecord gallery_icon_box_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::px(30);
  s.height = Length::px(30);
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
  s.radius = 7;
  s.background = theme::direct_color(t, ThemeToken::BgPrimary);
  return s;
}

StyleRecord gallery_icon_style() {
  StyleRecord s;
  s.width = Length::px(15);
  s.height = Length::px(15);
  s.flex_shrink = 0;
  // The catalog's icons draw in currentColor, so this text color is what paints their strokes.
  s.color = theme::color(ThemeToken::TextAccent);
  return s;
}

StyleRecord gallery_text_column_style() {
  // A wrapping text is as wide as its unwrapped line unless its box is told its width: the
  // room a card leaves beside the icon and an "Added" badge in the panel.
  StyleRecord s;
  s.flex_grow = 1;
  s.width = Length::px(kGalleryTextWidth);
  s.row_gap = s.column_gap = 1;
  return s;
}

StyleRecord gallery_card_title_style() {
  StyleRecord s = text(12.5F, ThemeToken::TextPrimary, true);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

StyleRecord gallery_description_style() {
  StyleRecord s = text(11, ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

StyleRecord gallery_size_line_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = text(9.5F, ThemeToken::TextSecondary);
  s.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  s.padding.top = 3;
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

StyleRecord gallery_badge_style(bool added) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.flex_shrink = 0;
  s.set_padding(10, 4);
  s.radius = 6;
  s.font_size = 11;
  // The "Added" badge returns early with a plain cursor and no hover record, so it doesn't look
  // clickable; everything below applies to "Add" alone.
  if (added) {
    s.cursor = Cursor::Default;
    s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
    s.color = theme::color(t, ThemeToken::TextTertiary);
    return s;
  }
  s.cursor = Cursor::Pointer;
  const core::theme::Color accent = theme::color(t, ThemeToken::TextAccent);
  s.set_border(1, theme::color(t, ThemeToken::BorderFocus));
  s.color = accent;
  core::theme::Color wash = accent;
  // A tenth of the accent's own alpha, so a translucent accent gets a fainter wash: 255 gives
  // 25.5, rounded to 26, and 128 gives 13. The cap keeps the value within a byte before the cast.
  wash.a = static_cast<uint8_t>(std::min(255.0, std::round(accent.a * 0.1)));
  s.hover.edit().background = wash;
  return s;
}

}  // namespace vek::app::overview_grid
