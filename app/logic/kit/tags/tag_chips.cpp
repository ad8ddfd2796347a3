/*
 * Styles tag chips and cuts a list of tags down to a line that fits. The chip's background is a
 * faint tint of the tag's colour, and its text is that colour moved as far as the active theme's
 * backgrounds require to stay readable. chip_line splits the list; more_chip_style gives the look
 * of its closing "+N" chip.
 */
#include "app/logic/kit/tags/tag_chips.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::tags {

namespace {
// Tag colours are opaque, so the mask becomes the alpha: 0xff & 0x24 is 0x24, about 14 %. On a
// colour with another alpha the result would differ from the mask.
core::theme::Color with_alpha_mask(core::theme::Color c, uint8_t mask) {
  c.a = static_cast<uint8_t>(c.a & mask);
  return c;
}
}  // namespace

theme::StyleRecord tag_chip_style(bool clickable, core::TagColor color) {
  const core::theme::Color c = theme::tag_color(color);
  theme::StyleRecord s;
  s.font_size = theme::caption_size();
  s.font_weight = theme::current().fonts.weight_emphasis;
  s.background = with_alpha_mask(c, 0x24);
  // The text is fitted against the tint as set in the line above, so the background must come
  // first.
  s.color = theme::readable_on_tint(c, *s.background, 4.5);
  s.set_padding(8, 2);
  s.radius = 4;
  s.flex_shrink = 0;
  if (clickable) {
    s.cursor = theme::Cursor::Pointer;
    const core::theme::Color hovered = with_alpha_mask(c, 0x42);
    s.hover.edit().background = hovered;
    // The deeper tint takes the text further from the tag's colour.
    s.hover.edit().color = theme::readable_on_tint(c, hovered, 4.5);
  }
  return s;
}

ChipLine chip_line(std::vector<TagChip> chips, size_t limit) {
  ChipLine out;
  // Also covers an empty list. more stays unset here, which tells the caller there is no extra
  // chip.
  if (chips.size() <= limit) {
    out.shown = std::move(chips);
    return out;
  }
  // Five chips with a limit of 3: the names at 3 and 4 are joined, more is "+2" and three stay.
  // Names and count have to be taken before resize drops those chips.
  for (size_t i = limit; i < chips.size(); ++i) {
    if (!out.hidden_names.empty()) out.hidden_names += ", ";
    out.hidden_names += chips[i].name;
  }
  out.more = "+" + std::to_string(chips.size() - limit);
  chips.resize(limit);
  out.shown = std::move(chips);
  return out;
}

theme::StyleRecord more_chip_style() {
  theme::StyleRecord s;
  s.font_size = theme::caption_size();
  s.font_weight = theme::current().fonts.weight_emphasis;
  s.background = theme::color(core::theme::ThemeToken::BgHover);
  s.color = theme::color(core::theme::ThemeToken::TextSecondary);
  s.set_padding(8, 2);
  s.radius = 4;
  s.flex_shrink = 0;
  return s;
}

}  // namespace vek::app::tags
