/*
 * Builds the style of a value chart's toggle chips from the current theme and flips the Events
 * chip's signal. Shape and type are the same in every state; only cursor, background and text
 * colour vary.
 */
#include "app/logic/kit/charts/toggle_chips.h"

#include <array>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::charts {

using theme::ThemeToken;

theme::StyleRecord toggle_chip_style(bool enabled, bool on) {
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.set_padding(10, 4);
  s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
  s.radius = 4;
  s.flex_shrink = 0;
  s.cursor = enabled ? theme::Cursor::Pointer : theme::Cursor::Default;
  // Tested before on, so a disabled chip looks the same whether it is on or off.
  if (!enabled) {
    s.background = theme::color(t, ThemeToken::BgSurface);
    // The fill handed to disabled_color must match the background set above, as the text colour is
    // worked out against it.
    const std::array<theme::Color, 1> fill = {theme::color(t, ThemeToken::BgSurface)};
    s.color = theme::disabled_color(theme::color(t, ThemeToken::TextSecondary), fill, theme::kTextContrast);
  } else if (on) {
    s.background = theme::color(t, ThemeToken::BgGain);
    s.color = theme::color(t, ThemeToken::TextPositive);
  } else {
    s.background = theme::color(t, ThemeToken::BgSurface);
    s.color = theme::color(t, ThemeToken::TextSecondary);
  }
  return s;
}

theme::StyleRecord events_chip_style(bool on) { return toggle_chip_style(true, on); }

// The untracked read keeps an effect that calls this from subscribing to the signal it sets.
void toggle_events(reactive::Signal<bool> shown) { shown.set(!shown.get_untracked()); }

}  // namespace vek::app::charts
