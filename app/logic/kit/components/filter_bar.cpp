/*
 * Holds the filter bar's decisions and looks as free functions that a view layer calls. The
 * summary functions return none while a filter narrows nothing; the header's `item_summary` picks
 * one by item type, and the active count is built on its result. The width tests decide when chips
 * and actions fold, and `partition_actions` splits the actions by index. The style functions build
 * a fresh record on each call from the theme current at that moment, so a record already handed
 * out keeps its old colours. Only `FocusRequestTracker` carries state from one call to the next.
 */
#include "app/logic/kit/components/filter_bar.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/unicode.h"

namespace vek::app::components {

namespace {

using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

// The theme's own entry, opaque grey when it has none (no fallback chain).
core::theme::Color bar_own(ThemeToken token) {
  return core::theme::token_color(theme::current(), token).value_or(theme::kFallbackGrey);
}

void bar_gaps(StyleRecord& s, double g) {
  s.row_gap = g;
  s.column_gap = g;
}

}  // namespace

std::optional<std::string> selection_summary(std::span<const SelectOption> options,
                                             const std::vector<std::string>& selected, size_t total) {
  const size_t n = selected.size();
  // Everything selected filters as little as nothing selected. With 3 options, 0 or 3 selected
  // give none and 2 give "2 of 3 selected"; with a single option, selecting it gives none too.
  // Entries are counted as they stand, so a duplicate in `selected` counts twice.
  if (n == 0 || n >= total) return std::nullopt;
  if (n == 1) return label_or_value(options, selected.front());
  return std::to_string(n) + " of " + std::to_string(total) + " selected";
}

std::optional<std::string> range_summary(const std::optional<std::string>& prefix,
                                         const std::optional<std::string>& suffix, std::string_view min,
                                         std::string_view max) {
  // Trimming comes before the empty tests, so a bound of white space alone counts as absent. The
  // texts are not parsed or put in order: a minimum of 500 and a maximum of 100 show just so.
  const std::string lo(core::unicode::trim(min));
  const std::string hi(core::unicode::trim(max));
  const std::string pre = prefix.value_or("");
  const std::string post = suffix.value_or("");
  // The prefix and suffix appear once around the whole range, not around each bound. With prefix
  // "P", " 100 " and "500" give "P100–500", while " 100 " and an empty maximum give "≥ P100".
  if (!lo.empty() && !hi.empty()) return pre + lo + "\u2013" + hi + post;
  if (!lo.empty()) return "\u2265 " + pre + lo + post;
  if (!hi.empty()) return "\u2264 " + pre + hi + post;
  return std::nullopt;
}

bool range_bound_refused(const RangeItem& item, std::string_view text) {
  // The text goes to `refusal` untrimmed. `item_summary` relies on this answer to blank a refused
  // bound before it asks for the range's summary.
  return item.refusal && item.refusal(text).has_value();
}

std::optional<std::string> range_refusal_line(const RangeItem& item, std::string_view min,
                                              std::string_view max) {
  if (!item.refusal) return std::nullopt;
  // When both bounds are refused only the minimum's reason shows; the maximum's appears once the
  // minimum is accepted.
  if (auto why = item.refusal(min)) return "Min: " + *why;
  if (auto why = item.refusal(max)) return "Max: " + *why;
  return std::nullopt;
}

std::optional<std::string> choice_summary(std::string_view default_value,
                                          std::span<const SelectOption> options, std::string_view value) {
  // The comparison is on values, not labels, so an option that shares the default's label but not
  // its value still counts as narrowing.
  if (value == default_value) return std::nullopt;
  return label_or_value(options, value);
}

std::optional<std::string> segmented_summary(std::span<const std::string> labels, size_t index) {
  // The upper check also covers an empty label list, so the access below stays in range.
  if (index == 0 || index >= labels.size()) return std::nullopt;
  return labels[index];
}

std::string choice_default(std::span<const SelectOption> options) {
  // `front()` on an empty span is undefined, hence the test. `clear_item` writes this value and
  // `item_summary` compares with it, so both must use the same default for a cleared choice to
  // read as inactive.
  return options.empty() ? std::string() : options.front().value;
}

std::string chip_caption(std::string_view title, const std::optional<std::string>& summary) {
  std::string out(title);
  if (summary) out += ": " + *summary;
  return out;
}

// Both results are string literals, so the returned view stays valid after the call.
std::string_view clear_glyph(bool active) { return active ? "\u00d7" : ""; }

double choice_popover_width(double requested) {
  // NaN needs its own test: `std::max` with NaN as its first argument returns NaN, because the
  // comparison is false. An item's default width of 0 becomes 180, and 250 stays 250.
  return std::isnan(requested) ? 180.0 : std::max(requested, 180.0);
}

double multi_select_popover_width(double requested) {
  return std::isnan(requested) ? 200.0 : std::max(requested, 200.0);
}

// The limits are exclusive: 719 is compact, 720 is not. NaN fails both comparisons and so counts
// as wide. As 560 lies below 720, a narrow bar is also a compact one.
bool is_compact(double width) { return width > 0 && width < kCompactBelow; }
bool is_narrow(double width) { return width > 0 && width < kNarrowBelow; }

std::string compact_button_text(size_t active) {
  return active == 0 ? std::string("Filters") : "Filters \u00b7 " + std::to_string(active);
}

bool actions_fold(const std::vector<bool>& overflow, bool narrow) {
  return narrow && std::find(overflow.begin(), overflow.end(), true) != overflow.end();
}

ActionsLayout partition_actions(const std::vector<bool>& overflow, bool narrow) {
  ActionsLayout out;
  const bool fold = actions_fold(overflow, narrow);
  // Indices are pushed in ascending order, so both lists keep the order of the actions. Flags
  // {false, true, true} give inline {0} and menu {1, 2} in a narrow bar, and inline {0, 1, 2} with
  // an empty menu in a wide one.
  for (size_t i = 0; i < overflow.size(); ++i) {
    (fold && overflow[i] ? out.menu_actions : out.inline_actions).push_back(i);
  }
  out.more_button = fold;
  return out;
}

bool FocusRequestTracker::observe(uint64_t value) {
  // The comparison must come before the two assignments, which overwrite what it reads. Values 5,
  // 5, 6 return false, false, true. `seen_` keeps a first value other than 0 from passing as a
  // change from the initial `last_`. A lower value counts as a change as well.
  const bool focus = seen_ && value != last_;
  seen_ = true;
  last_ = value;
  return focus;
}

StyleRecord filter_bar_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  bar_gaps(s, 16);
  return s;
}

StyleRecord grow_row_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // A zero minimum lets the row shrink below the width of its content instead of pushing its
  // neighbours out.
  s.min_width = Length::px(0);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord chip_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.column_gap = 2;
  s.row_gap = 4;
  s.min_width = Length::px(0);
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

StyleRecord actions_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  bar_gaps(s, 2);
  s.flex_shrink = 0;
  return s;
}

StyleRecord filter_chip_style(bool active) {
  // The shared chip look comes first, and the alignment is then set on top of it.
  StyleRecord s = chip_style({}, active);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord filter_chip_caption_style() {
  StyleRecord s;
  s.font_size = theme::caption_size();
  return s;
}

StyleRecord compact_button_style(size_t active) {
  StyleRecord s = chip_style({}, active > 0);
  s.align_items = AlignItems::Center;
  bar_gaps(s, 6);
  s.flex_shrink = 0;
  return s;
}

StyleRecord compact_button_label_style() {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.font_weight = theme::current().fonts.weight_emphasis;
  return s;
}

StyleRecord compact_icon_style() {
  StyleRecord s;
  s.width = Length::px(14);
  s.height = Length::px(14);
  s.color = theme::color(ThemeToken::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

std::string_view filter_icon_svg() {
  // The adjacent raw literals join into one string, so the space that ends this piece is what
  // separates two attributes. `currentColor` makes the icon take the text colour of the style
  // around it.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round"><line x1="4" y1="6" x2="20" y2="6"/>)"
         R"(<line x1="4" y1="12" x2="20" y2="12"/><line x1="4" y1="18" x2="20" y2="18"/>)"
         R"(<circle cx="9" cy="6" r="2" fill="currentColor"/><circle cx="15" cy="12" r="2" fill="currentColor"/>)"
         R"(<circle cx="7" cy="18" r="2" fill="currentColor"/></svg>)";
}

StyleRecord compact_popover_body_style() {
  StyleRecord s;
  bar_gaps(s, 12);
  s.min_width = Length::px(240);
  return s;
}

StyleRecord more_button_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.set_padding(8, 4);
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

StyleRecord more_icon_style() {
  StyleRecord s;
  s.width = Length::px(16);
  s.height = Length::px(16);
  s.color = theme::color(ThemeToken::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

std::string_view more_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
         R"(<circle cx="5" cy="12" r="2"/><circle cx="12" cy="12" r="2"/><circle cx="19" cy="12" r="2"/></svg>)";
}

StyleRecord overflow_menu_list_style() {
  StyleRecord s;
  bar_gaps(s, 4);
  s.min_width = Length::px(180);
  return s;
}

StyleRecord overflow_menu_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.width = Length::percent(100);
  s.set_padding(12, 6);
  s.radius = 4;
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

StyleRecord filter_search_box_style(double width) {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  bar_gaps(s, 6);
  s.set_padding(8, 4);
  s.radius = 6;
  s.background = theme::color(ThemeToken::BgSurface);
  s.flex_grow = 1;
  s.min_width = Length::px(width);
  // The maximum is never below the minimum: a width of 200 may grow to 280, while 320 is fixed at
  // 320.
  s.max_width = Length::px(std::max(width, 280.0));
  return s;
}

StyleRecord filter_search_icon_style() {
  StyleRecord s;
  s.width = Length::px(14);
  s.height = Length::px(14);
  s.color = theme::color(ThemeToken::TextTertiary);
  s.flex_shrink = 0;
  return s;
}

StyleRecord filter_search_input_style() {
  StyleRecord s;
  s.padding = theme::Edges{0, 0, 0, 0};
  s.set_border(0, core::theme::Color{0, 0, 0, 0});
  s.background = core::theme::Color{0, 0, 0, 0};
  s.color = bar_own(ThemeToken::TextPrimary);
  s.font_size = theme::caption_size();
  s.cursor = theme::Cursor::Text;
  s.width = Length::percent(100);
  // Bare in every state: the box around it carries the look.
  StyleRecord bare;
  bare.set_border(0, core::theme::Color{0, 0, 0, 0});
  bare.background = core::theme::Color{0, 0, 0, 0};
  // `hover` and `active` take their copies before `bare` gets a hover state of its own, so those
  // two stay one level deep.
  s.hover = bare;
  s.active = bare;
  // The nested hover keeps a focused field bare under the pointer too. It is built from a copy of
  // `bare` taken before the assignment.
  bare.hover = StyleRecord(bare);
  s.focus = bare;
  return s;
}

std::string_view magnifier_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="11" cy="11" r="7"/>)"
         R"(<path d="m21 21-4.3-4.3"/></svg>)";
}

StyleRecord number_input_style(double width, bool refused) {
  StyleRecord s;
  s.width = Length::px(width);
  s.set_padding(8, 4);
  s.set_border(1, refused ? theme::color(ThemeToken::TextNegative) : bar_own(ThemeToken::BorderStrong));
  s.radius = 6;
  s.background = theme::color(ThemeToken::BgSurface);
  s.color = bar_own(ThemeToken::TextPrimary);
  s.font_size = theme::caption_size();
  s.cursor = theme::Cursor::Text;
  // A refused input gets no hover border, so the negative colour stays visible under the pointer.
  if (!refused) s.hover.edit().set_border(1, theme::color(ThemeToken::BorderFocus));
  return s;
}

StyleRecord affix_label_style() { return theme::caption_secondary_style(); }

StyleRecord labeled_number_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  bar_gaps(s, 3);
  return s;
}

StyleRecord min_max_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  // 220 − 20 leaves a cap of 200 px, which follows the popover's width if that constant changes.
  s.max_width = Length::px(kRangePopoverWidth - 20);
  return s;
}

StyleRecord min_max_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  bar_gaps(s, 4);
  return s;
}

StyleRecord range_dash_style() {
  StyleRecord s;
  s.color = theme::color(ThemeToken::TextTertiary);
  s.padding.left = 2;
  s.padding.right = 2;
  return s;
}

StyleRecord range_note_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.width = Length::percent(100);
  s.padding.top = 4;
  // Wrapping works with the full width above: a long note grows downward rather than sideways.
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

StyleRecord labeled_section_style() {
  StyleRecord s;
  bar_gaps(s, 4);
  s.width = Length::percent(100);
  s.align_items = AlignItems::Start;
  return s;
}

}  // namespace vek::app::components
