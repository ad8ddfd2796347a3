#pragma once
// Colours from the active theme: each key with its fallback chain, tag colours by the
// theme's kind, series colours, the raised-surface background and contrast repair. None of
// them fails: a missing key falls back along its chain and finally to opaque grey. The forms
// that take a theme are pure; the others read the active theme (UI thread only).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/records.h"
#include "core/theme/theme.h"

namespace vek::app::theme {

using core::theme::Color;
using core::theme::Theme;
using core::theme::ThemeKind;
using core::theme::ThemeToken;

// A colour typed or stored as text: blanks trimmed, every leading "#" dropped, then exactly
// six hex digits (either case), an opaque colour; anything else none. The one reading of a
// drawing's, an indicator's and the settings' colour texts.
std::optional<Color> parse_hex_color(std::string_view text);

// What a key falls to when no key of its chain holds a colour.
inline constexpr Color kFallbackGrey{60, 60, 60, 255};

// The colour of the key itself or of the first key of its chain that holds one; the two
// shadow keys have no chain and fall to black at an alpha chosen by the theme's kind.
Color color(const Theme& theme, ThemeToken token);
Color color(ThemeToken token);

// The key from the theme's own table only, without the chain: opaque grey when the theme
// holds no colour for it. Views whose look is specified that way read it ("direct").
Color direct_color(const Theme& theme, ThemeToken token);
Color direct_color(ThemeToken token);

// A figure's text colour by its tone: 0 the theme's own TextPrimary (direct), 1 TextSecondary,
// 2 TextPositive, 3 and above TextNegative, the last three through their chains.
Color change_color(const Theme& theme, uint8_t tone);
Color change_color(uint8_t tone);

// The colour of a change by the sign of its written value (core::money_fmt::SignedPercent):
// the gain colour above zero, the loss colour below, secondary text for one that reads zero.
ThemeToken change_tone(int sign);
// A signed figure's colour by what it reads: neutral (secondary text) when its digits are
// all zero ("0.0%", "$0.00"), else the gain colour for `gain` and the loss colour otherwise.
ThemeToken figure_tone(std::string_view written, bool gain);

// Eight fixed colours, one table for light themes and one for the others.
Color tag_color(ThemeKind kind, core::TagColor tag);
Color tag_color(core::TagColor tag);

// The palette entry `index` modulo its length; the accent colour when the palette is empty.
// The chart-category colour a name or id is marked with where it has no colour of its own:
// h = h × 31 + byte over the key's bytes (unsigned 32-bit, wrapping, from 0); entry h mod 5 of
// equity, ETF, fixed income, cash, other. Accounts, their group headers and their cells all
// pick through it, so one account reads in one colour.
ThemeToken hashed_category_token(std::string_view key);

Color series_color(const Theme& theme, size_t index);
Color series_color(size_t index);

// The raised-surface key, nudged 9 % toward white (dark themes) or black (light) when it is
// hard to tell from the page or card beneath.
Color elevated_background(const Theme& theme);
Color elevated_background();

// Relative luminance of the linearised channels; alpha is ignored.
double relative_luminance(Color c);
// 1.0 to 21.0, the same in either order.
double contrast_ratio(Color a, Color b);
// The foreground moved straight toward white or black (by the background's luminance) just
// far enough to reach `min_ratio`; unchanged when it already does, the full target when even
// that falls short. The foreground's alpha is kept.
Color ensure_contrast(Color fg, Color bg, double min_ratio);

// The opaque colour a translucent `top` shows laid over the opaque `under`.
Color laid_over(Color top, Color under);
// The darkest and the lightest colour the painter shows for `top` laid over `under`: its
// blend rounds each channel's exact mix down or up.
std::array<Color, 2> laid_over_either_way(Color top, Color under);
// `fg` moved just far enough to reach `min_ratio` on the translucent `tint` laid over each
// of the page, the card and a hovered or selected row, as the painter may round it
// (readable_on).
Color readable_on_tint(Color fg, Color tint, double min_ratio);

// The colour with its alpha multiplied by `factor`, rounded to the nearest integer and kept
// within 0..255; the colour channels are kept.
Color fade(Color c, double factor);

// A disabled control's colour: its enabled colour faded, so it stands apart from the enabled
// controls beside it (a second cue with its missing hover and pointer), yet no further than
// keeps `min_ratio` (4.5 for text, 3 for a glyph or an outline) laid over each ground: by
// default the grounds controls sit on, the page, a card or dialog and the sidebar (a menu's
// rows on its raised panel pass theirs). At most to kDisabledFade; a colour that does not read
// there even whole is moved toward black or white until it does.
inline constexpr double kDisabledFade = 0.5;
Color disabled_color(Color enabled, std::span<const Color> grounds, double min_ratio);
Color disabled_color(Color enabled, double min_ratio = 4.5);
inline constexpr double kTextContrast = 4.5;
// Text of 11 px and less (a badge's, a chip's) loses about a sixth of its contrast to
// anti-aliasing: no stroke of it is drawn in its colour in full. Its colour aims this high so
// the strokes it draws keep 4.5:1.
inline constexpr double kSmallTextContrast = 6.0;
inline constexpr double kGlyphContrast = 3.0;
// Faint (tertiary) text on a raised panel: a menu's or popover's.
inline constexpr double kRaisedFaintContrast = 3.2;

// The earnings key of the tag pages' earnings chips.
Color event_earnings();

}  // namespace vek::app::theme
