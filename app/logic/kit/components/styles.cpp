/*
 * Builds the records of the shared controls from fixed metrics and the active theme's colours.
 * Flags passed in choose the resting look, while pointer, focus and disabled looks that the view
 * switches by itself go into nested layers of the same record. Where a control animates, the
 * finished record passes through the motion helper as the last step, after its layers are filled.
 */
#include "app/logic/kit/components/styles.h"

#include <array>
#include <cmath>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::components {

namespace {

using theme::Color;
using theme::Cursor;
using theme::Length;
using theme::StyleRecord;
using theme::ThemeToken;

Color tok(ThemeToken t) { return theme::color(t); }

struct ButtonMetrics {
  double pad_h;
  double pad_v;
  float font;
};

ButtonMetrics metrics(ButtonSize size) {
  switch (size) {
    case ButtonSize::Small: return {10, 4, 12};
    case ButtonSize::Medium: return {14, 6, 13};
    case ButtonSize::Large: return {18, 8, 13};
  }
  // Reached only by a value outside the enumerators, which then gets the medium metrics.
  return {14, 6, 13};
}

void centre(StyleRecord& s) {
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
}

// The accent a visible step toward the page's far end: lighter on a dark theme, darker on a
// light one, so the hovered button stands apart and its text keeps its contrast.
Color accent_hover(Color c) {
  const bool light = theme::current().kind == core::theme::ThemeKind::Light;
  const double to = light ? 0 : 255;
  // Moves a channel 16% of the way to the target and rounds it. A channel of 100 becomes 125 on a
  // dark theme (100 + 155 × 0.16 = 124.8) and 84 on a light one. The result stays between the
  // channel and its target, so it fits a byte; alpha is left as it was.
  auto step = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v + (to - v) * 0.16)); };
  return Color{step(c.r), step(c.g), step(c.b), c.a};
}

// For sizes that follow the theme's font scale; the result is narrowed to the float that a
// record's font size takes.
float scaled(double size) {
  const auto t = theme::current();
  return static_cast<float>(size * t.fonts.scale);
}

}  // namespace

// The shape is set first and is the same for all variants; the switch then adds colours and
// outline. The hover look is collected in a separate record and attached at the end, so the
// variants can fill it without checking for the disabled state.
StyleRecord button_style(ButtonVariant variant, ButtonSize size, bool disabled, bool full_width) {
  const ButtonMetrics m = metrics(size);
  StyleRecord s;
  s.set_padding(m.pad_h, m.pad_v);
  s.font_size = m.font;
  s.font_weight = theme::current().fonts.weight_emphasis;
  s.radius = 4;
  centre(s);
  s.cursor = disabled ? Cursor::Default : Cursor::Pointer;
  // Otherwise the width stays unset and the button takes the size its layout gives it.
  if (full_width) s.width = Length::percent(100);
  StyleRecord hover;
  // Disabled, a button keeps its shape and fades: its text still reads 4.5:1 wherever it sits.
  switch (variant) {
    case ButtonVariant::Primary:
      if (disabled) {
        // The faded fill lets the page show through, so its final colour depends on what is behind
        // it. That is why it is laid over three page backgrounds before the text colour is chosen
        // against all of them.
        const Color fill = fade(tok(ThemeToken::TextAccent), 0.35);
        s.background = fill;
        // The faded fill no longer carries the inverse text: the page's own text, faded.
        const std::array<Color, 3> grounds = {theme::laid_over(fill, tok(ThemeToken::BgPrimary)),
                                              theme::laid_over(fill, tok(ThemeToken::BgSurface)),
                                              theme::laid_over(fill, tok(ThemeToken::BgSidebar))};
        s.color = theme::disabled_color(tok(ThemeToken::TextPrimary), grounds, theme::kTextContrast);
      } else {
        s.background = tok(ThemeToken::TextAccent);
        s.color = tok(ThemeToken::TextInverse);
      }
      hover.background = accent_hover(tok(ThemeToken::TextAccent));
      break;
    case ButtonVariant::Secondary: {
      s.background = tok(ThemeToken::BgElevated);
      // The text sits on the button's own fill, so that is the one ground its disabled colour is
      // tested against.
      const std::array<Color, 1> fill = {tok(ThemeToken::BgElevated)};
      s.color = disabled ? theme::disabled_color(tok(ThemeToken::TextPrimary), fill, theme::kTextContrast)
                         : tok(ThemeToken::TextPrimary);
      // A control's outline is the strong one, which reads 3:1 on every surface.
      s.set_border(1, disabled ? fade(tok(ThemeToken::BorderStrong), theme::kDisabledFade)
                               : tok(ThemeToken::BorderStrong));
      hover.background = tok(ThemeToken::BgHover);
      break;
    }
    // No fill or outline at rest; the background appears only under the pointer.
    case ButtonVariant::Ghost:
      s.color =
          disabled ? theme::disabled_color(tok(ThemeToken::TextSecondary)) : tok(ThemeToken::TextSecondary);
      hover.background = tok(ThemeToken::BgHover);
      hover.color = tok(ThemeToken::TextPrimary);
      break;
    case ButtonVariant::Danger: {
      const Color neg = tok(ThemeToken::TextNegative);
      s.color = disabled ? theme::disabled_color(neg) : neg;
      s.set_border(1, disabled ? fade(neg, 0.4) : neg);
      // The fill takes the colour that the text had at rest, so the text has to change with it or
      // it would vanish into the button.
      hover.background = neg;
      hover.color = tok(ThemeToken::TextInverse);
      break;
    }
  }
  // Leaving the layer out is what stops a disabled button from reacting to the pointer.
  if (!disabled) s.hover = hover;
  return s;
}

// An unset `shown` means the button is visible; only an explicit false hides it. An active button
// ignores `shown`, so its state can be seen even in a row that hides its idle buttons.
StyleRecord icon_button_style(double button_size, std::optional<bool> shown, bool active) {
  StyleRecord s;
  s.width = Length::px(button_size);
  s.height = Length::px(button_size);
  centre(s);
  s.radius = 3;
  s.cursor = Cursor::Pointer;
  if (active) {
    s.color = tok(ThemeToken::TextAccent);
    s.background = tok(ThemeToken::BgSelected);
  } else {
    const Color c = tok(ThemeToken::TextTertiary);
    // Hiding by alpha keeps the button's box in the layout, so nothing shifts when it appears. The
    // hover layer below sets a visible colour, so it shows once the pointer is on it.
    s.color = (shown && !*shown) ? fade(c, 0) : c;
  }
  StyleRecord& h = s.hover.edit();
  h.background = tok(ThemeToken::BgHover);
  h.color = tok(ThemeToken::TextPrimary);
  // A button its owner disables (the view's disabled state) fades and takes no pointer.
  StyleRecord& off = s.disabled.edit();
  off.color = theme::disabled_color(tok(ThemeToken::TextTertiary), theme::kGlyphContrast);
  off.cursor = Cursor::Default;
  return animation::transition_style(std::move(s));
}

StyleRecord icon_svg_style(double icon_size) {
  StyleRecord s;
  s.width = Length::px(icon_size);
  s.height = Length::px(icon_size);
  return s;
}

// A glyph is text, so its size is a font size and not a box as for an SVG.
StyleRecord icon_glyph_style(double icon_size) {
  StyleRecord s;
  s.font_size = static_cast<float>(icon_size);
  return s;
}

// Disabled is tested first and wins over active: a toggle that is both gets the faded look, with
// no selected background and no hover layer.
StyleRecord icon_toggle_style(bool enabled, bool active) {
  StyleRecord s;
  s.width = Length::px(28);
  s.height = Length::px(28);
  centre(s);
  s.radius = 6;
  s.flex_shrink = 0;
  if (!enabled) {
    s.color = theme::disabled_color(tok(ThemeToken::TextSecondary), theme::kGlyphContrast);
    s.cursor = Cursor::Default;
  } else if (active) {
    s.color = tok(ThemeToken::TextAccent);
    s.background = tok(ThemeToken::BgSelected);
    s.cursor = Cursor::Pointer;
    // Only the background changes, so the accent colour still marks the toggle as active under the
    // pointer.
    s.hover.edit().background = tok(ThemeToken::BgHover);
  } else {
    s.color = tok(ThemeToken::TextSecondary);
    s.cursor = Cursor::Pointer;
    s.hover.edit().background = tok(ThemeToken::BgHover);
    s.hover.edit().color = tok(ThemeToken::TextPrimary);
  }
  return animation::transition_style(std::move(s));
}

// The surface colour is repeated in the hover and pressed layers, and in the hover inside focus,
// so that neither pointer nor press tints the field. Both borders are 1 px wide: gaining focus
// changes the colour without moving the text.
StyleRecord text_input_style() {
  const auto t = theme::current();
  StyleRecord s;
  s.font_size = static_cast<float>(t.fonts.size_body * t.fonts.scale);
  s.color = theme::color(t, ThemeToken::TextPrimary);
  s.set_padding(8, 5);
  s.set_border(1, theme::color(t, ThemeToken::BorderStrong));
  s.radius = 6;
  const Color surface = theme::color(t, ThemeToken::BgSurface);
  s.background = surface;
  s.hover.edit().background = surface;
  s.active.edit().background = surface;
  StyleRecord& f = s.focus.edit();
  f.set_border(1, theme::color(t, ThemeToken::BorderFocus));
  // Focus has a hover layer of its own, for the field that is focused and under the pointer at
  // once.
  f.hover.edit().background = surface;
  return animation::transition_style(std::move(s));
}

Color input_placeholder_color() { return tok(ThemeToken::TextTertiary); }

// Font size, padding, border and radius match the text input, so an entry laid over it lines up.
// This record carries no state layers or transition.
StyleRecord form_field_style() {
  const auto t = theme::current();
  StyleRecord s;
  s.width = Length::px(184);
  s.font_size = static_cast<float>(t.fonts.size_body * t.fonts.scale);
  s.set_padding(8, 5);
  s.set_border(1, theme::color(t, ThemeToken::BorderStrong));
  s.radius = 6;
  s.background = theme::color(t, ThemeToken::BgElevated);
  s.color = theme::color(t, ThemeToken::TextPrimary);
  return s;
}

// Disabled outranks selected in both background and text, so a disabled option does not show that
// it is the chosen one.
StyleRecord segmented_option_style(bool disabled, bool selected) {
  StyleRecord s;
  s.set_padding(12, 4);
  s.radius = 4;
  s.font_size = 12;
  s.cursor = disabled ? Cursor::Default : Cursor::Pointer;
  if (selected && !disabled) s.background = tok(ThemeToken::BgSelected);
  if (disabled) {
    s.color = theme::disabled_color(tok(ThemeToken::TextSecondary));
  } else if (selected) {
    // The lookup may yield no colour for the token, in which case the fallback grey keeps the
    // label drawn.
    s.color =
        core::theme::token_color(theme::current(), ThemeToken::TextPrimary).value_or(theme::kFallbackGrey);
  } else {
    s.color = tok(ThemeToken::TextSecondary);
  }
  return s;
}

StyleRecord legend_bar_style(Color colour) {
  StyleRecord s;
  s.width = Length::px(10);
  s.height = Length::px(3);
  // Half the height, which makes the ends of the bar fully round.
  s.radius = 1.5;
  s.background = colour;
  return s;
}

StyleRecord legend_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

StyleRecord menu_item_style(std::string_view value, std::string_view current) {
  StyleRecord s;
  s.set_padding(12, 6);
  s.width = Length::percent(100);
  s.font_size = scaled(theme::current().fonts.size_body);
  s.color = tok(ThemeToken::TextPrimary);
  s.cursor = Cursor::Pointer;
  // The hover background below replaces this one while the pointer is on the row, so the current
  // row then looks like the others.
  if (value == current) s.background = tok(ThemeToken::BgSelected);
  s.hover.edit().background = tok(ThemeToken::BgHover);
  return s;
}

// Items wrap onto further lines, and the row gap keeps those lines apart. Padding adds full width
// and insets at the sides and bottom; the top inset is left to the surroundings.
StyleRecord metric_strip_style(bool padded) {
  StyleRecord s;
  s.flex_grow = 1;
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_wrap = theme::FlexWrap::Wrap;
  if (padded) {
    s.width = Length::percent(100);
    s.padding.left = 12;
    s.padding.right = 12;
    s.padding.bottom = 10;
  }
  return s;
}

StyleRecord chevron_style() {
  // Starts from the square icon box and adds just the colour.
  StyleRecord s = icon_svg_style(10);
  s.color = tok(ThemeToken::TextTertiary);
  return s;
}

}  // namespace vek::app::components
