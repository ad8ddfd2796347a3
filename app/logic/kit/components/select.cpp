/*
 * Turns plain values into plain results for a select list and its popover: option lists, texts,
 * key outcomes, style records and window coordinates. No function here keeps state between calls;
 * the caller holds the selection, the selected row and the measured sizes, passes them in and
 * stores what comes back. Filtering scores options by index, sorts the scores and only then copies
 * the options out. A popover gets a first position before it is measured, then fit_popover caps
 * its height and has place_popover pick the side and clamp it to the window.
 */
#include "app/logic/kit/components/select.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/decimal.h"
#include "core/fuzzy.h"
#include "core/unicode.h"

namespace vek::app::components {

namespace {

struct Ranked {
  size_t index;
  int score;
};

// The view points into `options`, so it holds only while they live; label_or copies it into a
// string before returning.
std::optional<std::string_view> label_of(std::span<const SelectOption> options, std::string_view value) {
  for (const SelectOption& o : options) {
    if (o.value == value) return o.label;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ShortQueryMatch> filter_short_query_step(std::span<const SelectOption> options, size_t from,
                                                       std::string_view lower_query) {
  // The offset found belongs to the lower-cased copy, whose byte lengths can differ from the
  // label's, so it is only tested for zero and not handed out.
  for (size_t i = from; i < options.size(); ++i) {
    const std::string label = core::unicode::to_lower(options[i].label);
    const size_t at = label.find(lower_query);
    if (at == std::string::npos) continue;
    return ShortQueryMatch{i, at == 0 ? 1000 : 100};
  }
  return std::nullopt;
}

std::vector<SelectOption> filter_options(std::span<const SelectOption> options, std::string_view query) {
  if (query.empty()) return {options.begin(), options.end()};
  std::vector<Ranked> ranked;
  // Counts characters rather than bytes: "éé" is four bytes in UTF-8 and still takes the substring
  // rule.
  if (core::unicode::count_scalars(query) <= 2) {
    const std::string lower = core::unicode::to_lower(query);
    size_t from = 0;
    while (const auto m = filter_short_query_step(options, from, lower)) {
      ranked.push_back({m->index, m->score});
      // Resuming one past the match tests each option once and ends the loop; passing the same
      // index again would find the same match forever.
      from = m->index + 1;
    }
  } else {
    for (size_t i = 0; i < options.size(); ++i) {
      if (const auto score = core::fuzzy::match_score(query, options[i].label)) ranked.push_back({i, *score});
    }
  }
  // The stable sort is what keeps equal scores in the given order. For "ap", "Grape" scores 100
  // and "Apple" 1000, so Apple comes first although it stood second.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
  std::vector<SelectOption> out;
  out.reserve(ranked.size());
  for (const Ranked& r : ranked) out.push_back(options[r.index]);
  return out;
}

std::string label_or(std::span<const SelectOption> options, std::string_view value,
                     std::string_view fallback) {
  return std::string(label_of(options, value).value_or(fallback));
}

std::string label_or_value(std::span<const SelectOption> options, std::string_view value) {
  return label_or(options, value, value);
}

SelectOption current_label(std::span<const SelectOption> options, std::string_view value) {
  for (const SelectOption& o : options) {
    if (o.value == value) return o;
  }
  return options.empty() ? SelectOption{} : options.front();
}

NumberChoices number_choices(std::vector<SelectOption> options, double in_effect, std::string label) {
  const auto number_of = [](const SelectOption& o) {
    char* end = nullptr;
    const double v = std::strtod(o.value.c_str(), &end);
    // The whole text must be a number. Anything else becomes NaN, which fails both comparisons in
    // the loop below, so such an option neither matches nor marks the insertion place.
    return end != o.value.c_str() && *end == '\0' ? v : std::nan("");
  };
  size_t at = options.size();
  for (size_t i = 0; i < options.size(); ++i) {
    const double v = number_of(options[i]);
    if (std::abs(v - in_effect) <= 1e-9) {
      // Copied out before `options` is moved into the result, since the move takes the strings
      // with it.
      std::string value = options[i].value;
      return {std::move(options), std::move(value)};
    }
    // Remembers the first option above the number and keeps looking, as a later one may still
    // match. With 1, 2, 5 and 3 in effect, `at` is 2 and the new option lands before 5; with 9 it
    // stays at the end. The result is in numeric order only if the options came in ascending
    // order.
    if (at == options.size() && v > in_effect) at = i;
  }
  const std::optional<core::Decimal> shortest = core::Decimal::from_double_shortest(in_effect);
  std::string value = shortest ? shortest->to_string() : std::to_string(in_effect);
  options.insert(options.begin() + static_cast<std::ptrdiff_t>(at), SelectOption{value, std::move(label)});
  return {std::move(options), std::move(value)};
}

std::string number_times_text(std::string_view value) {
  // strtod needs a terminating zero, which a string_view does not promise.
  const std::string text(value);
  char* end = nullptr;
  double number = std::strtod(text.c_str(), &end);
  // An empty text needs its own test, because there `end` equals both the start and the end. "12"
  // gives "12.0×", while "3x" and "inf" fall back to "1.0×".
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(number)) number = 1.0;
  char out[64];
  std::snprintf(out, sizeof out, "%.1f×", number);
  return out;
}

void toggle_selected(std::vector<std::string>& selection, std::string_view value) {
  const auto it = std::find(selection.begin(), selection.end(), value);
  if (it != selection.end()) {
    // Only the first occurrence goes: if the value is stored twice, one copy stays and the row
    // still counts as chosen.
    selection.erase(it);
  } else {
    selection.emplace_back(value);
  }
}

std::string_view select_all_label(size_t selected, size_t option_count) {
  return selected > 0 && selected < option_count ? "Select all" : "Clear all";
}

std::string_view option_mark(bool selected) { return selected ? "▣" : "□"; }

ListKeyOutcome select_list_key(std::optional<size_t> selected, size_t row_count, ListKey key) {
  ListKeyOutcome out{selected, false, true};
  // With no rows the moving keys leave `selected` as it was but still count as handled. The guard
  // also keeps `row_count - 1` from wrapping around to a huge index.
  const bool empty = row_count == 0;
  switch (key) {
    case ListKey::Down:
      if (!empty) out.selected = selected ? std::min(*selected + 1, row_count - 1) : 0;
      break;
    case ListKey::Up:
      if (!empty) out.selected = selected ? (*selected == 0 ? 0 : *selected - 1) : row_count - 1;
      break;
    case ListKey::Home:
      if (!empty) out.selected = 0;
      break;
    case ListKey::End:
      if (!empty) out.selected = row_count - 1;
      break;
    // The range test rejects an index left over from a longer list, such as row 7 after filtering
    // down to 3 rows. The key stays handled even when nothing is chosen.
    case ListKey::Choose: out.choose = selected && *selected < row_count; break;
    case ListKey::Other: out.handled = false; break;
  }
  return out;
}

std::optional<SelectOption> search_enter_choice(std::span<const SelectOption> filtered) {
  if (filtered.empty()) return std::nullopt;
  return filtered.front();
}

theme::StyleRecord select_trigger_style(double min_width, bool full_width) {
  using core::theme::ThemeToken;
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.set_padding(10, 6);
  s.min_width = theme::Length::px(min_width);
  if (full_width) s.width = theme::Length::percent(100);
  s.background = theme::color(ThemeToken::BgSurface);
  const theme::Theme t = theme::current();
  s.set_border(1, core::theme::token_color(t, ThemeToken::BorderStrong).value_or(theme::kFallbackGrey));
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  // The hover border has the same 1 px width as the resting one, so only its colour changes and
  // the box keeps its size.
  s.hover.edit().set_border(1, theme::color(t, ThemeToken::BorderFocus));
  return s;
}

theme::StyleRecord select_trigger_text_style() {
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = core::theme::token_color(t, core::theme::ThemeToken::TextPrimary).value_or(theme::kFallbackGrey);
  s.flex_grow = 1;
  return s;
}

theme::StyleRecord select_caret_style() {
  theme::StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(core::theme::ThemeToken::TextTertiary);
  s.padding.left = 8;
  return s;
}

theme::StyleRecord select_row_style(bool current) {
  using core::theme::ThemeToken;
  const theme::Theme t = theme::current();
  const theme::Color primary =
      core::theme::token_color(t, ThemeToken::TextPrimary).value_or(theme::kFallbackGrey);
  theme::StyleRecord s;
  s.set_padding(8, 7);
  // The walked row's bar takes its room from the padding.
  s.padding.left = s.padding.left.value_or(0) - theme::kWalkedBarWidth;
  theme::mark_walked_row(s, false);
  s.width = theme::Length::percent(100);
  s.radius = 5;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.cursor = theme::Cursor::Pointer;
  s.color = current ? primary : theme::color(t, ThemeToken::TextSecondary);
  if (current) s.background = theme::color(t, ThemeToken::BgSelected);
  theme::StyleRecord& hover = s.hover.edit();
  hover.background = theme::color(t, ThemeToken::BgHover);
  hover.color = primary;
  return s;
}

// The window's size is not a parameter, so only the top and left edges are guarded. For an anchor
// at y 300 and 30 high, the card starts at 334 below, or at 56 above with the default 240; an
// anchor at y 100 opening up is held at 8.
PopoverPoint initial_popover_position(const PopoverAnchor& anchor, const PopoverOptions& options,
                                      double width) {
  PopoverPoint p;
  p.y = options.open_up ? std::max(anchor.y - options.max_height.value_or(240) - 4, 8.0)
                        : anchor.y + anchor.height + 4;
  p.x = options.open_left ? std::max(anchor.x - width - 4, 8.0) : anchor.x;
  return p;
}

std::optional<PopoverPoint> place_popover(const PopoverAnchor& anchor, const PopoverOptions& options,
                                          PopoverSize content, PopoverSize window) {
  if (content.height <= 0) return std::nullopt;
  const double below = anchor.y + anchor.height + 4;
  const double above = anchor.y - content.height - 4;
  // The 12 px are the 4 px gap to the anchor plus the 8 px window margin.
  const bool room_above = anchor.y >= content.height + 12;
  double y = below;
  // Opening up without room above falls back to below. Opening down flips only when the card would
  // cross the bottom margin and fits above: anchor y 500, height 30, card 200, window 600 gives
  // 734 > 592, so y becomes 296. When neither side fits, y stays below and the clamp pulls the
  // card up, possibly over the anchor.
  if (options.open_up) {
    if (room_above) y = above;
  } else if (below + content.height > window.height - 8 && room_above) {
    y = above;
  }
  const double x = options.open_left ? anchor.x - content.width - 4 : anchor.x;
  // The inner max keeps the upper bound from dropping under 8, so a card larger than the window
  // keeps its left and top edges at 8 and overflows right or down.
  return PopoverPoint{std::min(std::max(x, 8.0), std::max(window.width - content.width - 8, 8.0)),
                      std::max(std::min(y, std::max(window.height - content.height - 8, 8.0)), 8.0)};
}

double popover_room(PopoverSize window) { return std::max(window.height - 16, 0.0); }

std::optional<PopoverPlace> fit_popover(const PopoverAnchor& anchor, const PopoverOptions& options,
                                        PopoverSize content, PopoverSize window) {
  const double room = popover_room(window);
  const bool scrolls = content.height > room;
  const double height = scrolls ? room : content.height;
  // Placement must use the capped height, not the content's. In a 600 px window the room is 584,
  // so a 700 px content is placed as 584 high and the clamp leaves y at exactly 8. A window of 16
  // px or less has no room, which yields none.
  const auto at = place_popover(anchor, options, {content.width, height}, window);
  if (!at) return std::nullopt;
  return PopoverPlace{*at, height, scrolls};
}

bool popover_size_changed(PopoverSize stored, PopoverSize measured) {
  // A change on either axis is enough, and the half pixel itself does not count: 100 to 100.5 is
  // no change, 100.6 is.
  return std::abs(stored.width - measured.width) > 0.5 || std::abs(stored.height - measured.height) > 0.5;
}

bool popover_moved(PopoverPoint stored, PopoverPoint next) {
  return std::abs(stored.x - next.x) > 0.5 || std::abs(stored.y - next.y) > 0.5;
}

}  // namespace vek::app::components
