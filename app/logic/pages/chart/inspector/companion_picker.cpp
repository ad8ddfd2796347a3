/*
 * Builds the choices for a correlation's companion symbol, handles a typed ticker and styles the
 * picker. The option list starts with the benchmark, and a submitted ticker is written to the
 * "against" parameter of the indicator at the given index. The input's text and the indicator list
 * are signals held by the caller.
 */
#include "app/logic/pages/chart/inspector/companion_picker.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/unicode.h"

namespace vek::app::inspector {

std::vector<components::SelectOption> companion_options(std::string_view benchmark,
                                                        std::span<const std::string> candidates) {
  std::vector<components::SelectOption> out;
  out.push_back({std::string(benchmark), std::string(benchmark) + " (benchmark)"});
  for (const std::string& c : candidates)
    if (c != benchmark) out.push_back({c, c});
  return out;
}

bool companion_ticker_submit(reactive::Signal<std::string> input, reactive::Signal<Indicators> list,
                             size_t index, bool enter) {
  // The result tells whether the key was Enter, not whether a symbol was stored: a blank text also
  // returns true.
  if (!enter) return false;
  if (!input.is_alive()) return true;
  // Typing " spy " stores "SPY". A text of spaces only changes neither the list nor the input.
  const std::string symbol = core::unicode::to_upper(core::unicode::trim(input.get_untracked()));
  if (symbol.empty()) return true;
  reactive::batch([&] {
    // The indicator may have been removed while the user typed. The list then stays as it is, but
    // the input is still emptied.
    if (list.is_alive() && index < list.get_untracked().size())
      list.update([&](Indicators& l) { l[index].params["against"] = symbol; });
    input.set(std::string());
  });
  return true;
}

theme::StyleRecord companion_column_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 4;
  s.column_gap = 4;
  s.padding = {std::nullopt, 8.0, 6.0, 18.0};
  return s;
}

theme::StyleRecord companion_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord companion_vs_style() {
  theme::StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(theme::ThemeToken::TextSecondary);
  s.padding.right = 4.0;
  return s;
}

theme::StyleRecord companion_input_style() {
  using T = theme::ThemeToken;
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding = {4.0, 8.0, 4.0, 8.0};
  s.font_size = theme::caption_size();
  s.background = theme::color(T::BgSurface);
  s.color = theme::color(T::TextPrimary);
  s.set_border(1, theme::color(T::BorderDefault));
  return s;
}

}  // namespace vek::app::inspector
