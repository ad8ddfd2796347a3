/*
 * Turns metric entries into the text, gain flag and style records that the expanded cards and the
 * minimised bar draw. An entry's value function gives the text; the flag comes from its sign
 * function once that text is known not to read zero, and the two together choose arrow and colour.
 * Nothing is cached here, so a call inside a binding follows the signals behind the entry.
 */
#include "app/logic/window/performance/metric_cards.h"

#include <utility>

#include "app/logic/kit/sortable/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::performance {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

namespace {
// The placeholder is tested before the flag because a metric's sign function reports a gain for an
// absent value, which would otherwise colour the dash.
core::theme::Color value_colour(const core::theme::Theme& t, std::string_view text,
                                std::optional<bool> gain) {
  if (text == core::num_fmt::kNoFigure) return theme::color(t, ThemeToken::TextTertiary);
  if (gain) return theme::color(t, theme::figure_tone(text, *gain));
  return theme::color(t, ThemeToken::TextPrimary);
}
}  // namespace

std::string metric_text(const MetricEntry& entry) {
  return entry.value ? (*entry.value)() : std::string(core::num_fmt::kNoFigure);
}

// The note is cut off before the zero test, so digits in it do not count: "0.00 · 1 without cost
// basis" is judged on "0.00" and gets no flag.
std::optional<bool> metric_gain(const MetricEntry& entry) {
  // A figure that reads zero is neither: no arrow and no gain or loss colour.
  if (!entry.sign || core::money_fmt::reads_zero(figure_and_note(metric_text(entry)).figure))
    return std::nullopt;
  return (*entry.sign)();
}

// Splits at the first separator and keeps it in the note, so figure plus note gives back the text
// exactly: "5.00 · 1 without cost basis" becomes "5.00" and " · 1 without cost basis".
FigureAndNote figure_and_note(std::string_view text) {
  static constexpr std::string_view kSeparator = " \u00b7 ";
  const size_t at = text.find(kSeparator);
  if (at == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, at)), std::string(text.substr(at))};
}

StyleRecord value_note_style(StyleRecord figure) {
  figure.color = theme::color(ThemeToken::TextSecondary);
  return figure;
}

std::string compact_metric_text(const MetricEntry& entry) {
  std::string text = metric_text(entry);
  const std::optional<bool> gain = metric_gain(entry);
  // The dash is checked as well as the flag, since a signed metric without a value may still carry
  // one.
  if (!gain || text == core::num_fmt::kNoFigure) return text;
  return (*gain ? "\u25b2 " : "\u25bc ") + text;
}

StyleRecord tile_caption_style() {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(ThemeToken::TextSecondary);
  s.padding.bottom = 2;
  return s;
}

StyleRecord tile_value_style(std::string_view text, std::optional<bool> gain, float size) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::mono_family();
  s.font_size = size;
  s.font_weight = t.fonts.weight_strong;
  s.color = value_colour(t, text, gain);
  return s;
}

StyleRecord tile_card_style() {
  StyleRecord s;
  s.set_padding(12, 8);
  const core::theme::Color muted = theme::color(ThemeToken::BgMuted);
  s.background = muted;
  // The border matches the background yet takes up its pixel, so recolouring it does not move the
  // content.
  s.set_border(1, muted);
  s.radius = 6;
  s.flex_grow = 1;
  // With a zero basis the row's width is shared by growth alone; otherwise a card with a longer
  // value would come out wider.
  s.flex_basis = Length::px(0);
  s.min_width = Length::px(120);
  return s;
}

float card_value_size() {
  const core::theme::Theme t = theme::current();
  return theme::scaled_size(t, t.fonts.size_subtitle);
}

StyleRecord metric_card_style(const sortable::SortableState& state, const std::string& id) {
  return sortable::metric_card_style(tile_card_style(), state, id);
}

StyleRecord compact_item_style() {
  StyleRecord s;
  s.row_gap = s.column_gap = 1;
  s.flex_shrink = 0;
  return s;
}

StyleRecord compact_value_style(std::string_view text, std::optional<bool> gain) {
  // The false is mere filler for a metric without a sign: the argument before it already says that
  // there is none.
  return theme::metric_value_style(text, gain.has_value(), gain.value_or(false));
}

components::EventFlow metric_context_menu(const customize::ModuleGridContext& grid,
                                          const std::optional<std::string>& id,
                                          const components::CardPointerEvent& event,
                                          state::WindowPoint origin) {
  // The callback borrows `grid` and `id` from the caller by reference, so it must not be kept
  // beyond their lifetime.
  return components::module_menu_on_press(event, origin, [&grid, &id](state::WindowPoint at) {
    customize::show_module_menu(grid, id, at.x, at.y);
  });
}

}  // namespace vek::app::performance
