/*
 * Turns the text typed for an indicator parameter into a stored value or a refusal message, and
 * styles the fields that show it. check_parameter trims the text, picks the whole-number or the
 * decimal parser by the range's kind and then tests the bounds. commit_parameter runs that check,
 * looks for an identical indicator in the pane's list, and only then writes the error, the text
 * and the list in one batch. The style functions build a new record from the theme at each call.
 */
#include "app/logic/pages/chart/inspector/parameter_fields.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/unicode.h"

namespace vek::app::inspector {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = theme::ThemeToken;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string shortest(double v) {
  // The shortest text that reads back as the same double takes at most 24 characters, so 32 are
  // enough and the error code needs no test.
  std::array<char, 32> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), r.ptr);
}

std::string range_message(const IndicatorParamSpec& spec) {
  const bool whole = spec.range.kind == ParamRange::Kind::Whole;
  // Whole bounds go through an integer because shortest would print 1000000 as "1e+06". The cast
  // needs bounds that are not negative.
  const std::string low =
      whole ? std::to_string(static_cast<uint64_t>(spec.range.min)) : shortest(spec.range.min);
  const std::string high =
      whole ? std::to_string(static_cast<uint64_t>(spec.range.max)) : shortest(spec.range.max);
  return std::string(spec.label) + " must be between " + low + " and " + high;
}

// One optional "+", then digits only, at most 4294967295.
std::optional<uint32_t> parse_whole(std::string_view t) {
  // Only one sign is dropped: "++7" leaves "+7", which fails the digit test, as "-7" does.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (!is_digit(c)) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so v is at most 4294967295 before the next multiplication and no
    // length of input can wrap the 64 bits.
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

// Only the text is lowered, so the word must be given in lower case.
bool equals_lower(std::string_view t, std::string_view word) { return core::unicode::ascii_lower(t) == word; }

// A sign, digits with an optional fraction, an optional exponent; or inf, infinity, nan.
std::optional<double> parse_decimal(std::string_view t) {
  bool negative = false;
  // The sign is taken off here and put back at the end because from_chars refuses a leading "+".
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // An infinity counts as a number here, so the user is told the allowed range and not "must be a
  // number".
  if (equals_lower(t, "inf") || equals_lower(t, "infinity")) return negative ? -HUGE_VAL : HUGE_VAL;
  if (equals_lower(t, "nan")) return std::nan("");
  // The scan checks the whole text first, since from_chars stops quietly at the first character it
  // cannot use and would read "12abc" as 12.
  size_t i = 0;
  size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together: "5." and ".5" pass, "." and an empty
  // text do not.
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // Out of range reads as an infinity (refused below as outside the range).
  if (r.ec == std::errc::result_out_of_range)
    v = HUGE_VAL;
  else if (r.ec != std::errc())
    return std::nullopt;
  return negative ? -v : v;
}
}  // namespace

ParamCheck check_parameter(const IndicatorParamSpec& spec, std::string_view text) {
  const std::string_view t = core::unicode::trim(text);
  if (spec.range.kind == ParamRange::Kind::Whole) {
    const std::optional<uint32_t> v = parse_whole(t);
    if (!v) return ParamError{std::string(spec.label) + " must be a whole number"};
    // A double holds each 32-bit whole number exactly, so these comparisons lose nothing.
    if (static_cast<double>(*v) < spec.range.min || static_cast<double>(*v) > spec.range.max)
      return ParamError{range_message(spec)};
    return std::to_string(*v);
  }
  const std::optional<double> v = parse_decimal(t);
  if (!v) return ParamError{std::string(spec.label) + " must be a number"};
  // The finite test is needed for nan, which compares false with both bounds and would otherwise
  // be accepted.
  if (!std::isfinite(*v) || *v < spec.range.min || *v > spec.range.max)
    return ParamError{range_message(spec)};
  return std::string(t);
}

std::string initial_field_text(const IndicatorParamSpec& spec, const Params& params) {
  // A stored text is returned as it is, without check_parameter, which runs only at the next
  // commit.
  if (auto it = params.find(std::string(spec.key)); it != params.end()) return it->second;
  return std::string(spec.default_text);
}

void commit_parameter(const CommitContext& c) {
  // A commit can arrive when the field or its pane is already gone; with any of the three signals
  // dead, nothing is read or written.
  if (!c.text.is_alive() || !c.pane_indicators.is_alive() || !c.error.is_alive()) return;
  const ParamCheck checked = check_parameter(c.spec, c.text.get_untracked());
  std::optional<std::string> message;
  if (const auto* e = std::get_if<ParamError>(&checked)) message = e->message;
  const std::string key(c.spec.key);
  if (!message) {
    const Indicators& list = c.pane_indicators.get_untracked();
    if (c.position >= list.size()) {
      message = "indicator no longer exists";
    } else {
      // The new value is tried on a copy, so a refusal leaves the pane's list as it was.
      core::IndicatorInstance edited = list[c.position];
      edited.params[key] = std::get<std::string>(checked);
      // The edited position is skipped, since an unchanged value would otherwise clash with its
      // own old entry.
      for (size_t i = 0; i < list.size(); ++i)
        if (i != c.position && same_indicator(list[i], edited))
          message = "an identical indicator already exists";
    }
  }
  if (message) {
    // Only the error changes; the refused text stays in the field to be corrected.
    c.error.set(std::move(message));
    return;
  }
  // No message means that the check did not give a ParamError, so the variant holds the string.
  const std::string value = std::get<std::string>(checked);
  reactive::batch([&] {
    c.error.set(std::nullopt);
    c.text.set(value);
    // An unchanged value is not written again: the write rebuilds the list, and the
    // rebuild takes the focus from the field, which commits once more.
    const Indicators& now = c.pane_indicators.get_untracked();
    if (c.position >= now.size()) return;
    const auto it = now[c.position].params.find(key);
    // A key missing from the map counts as a change: accepting a default of "20" stores it the
    // first time, and the next commit finds it and stops here.
    if (it != now[c.position].params.end() && it->second == value) return;
    c.pane_indicators.update([&](Indicators& l) { l[c.position].params[key] = value; });
  });
}

theme::StyleRecord field_label_style() {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(T::TextSecondary);
  // Width, least and greatest width agree and shrinking is off, so the inputs of all rows start at
  // the same place.
  s.width = Length::px(64);
  s.min_width = Length::px(64);
  s.max_width = Length::px(64);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord field_input_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.padding = {4.0, 8.0, 4.0, 8.0};
  s.font_size = theme::caption_size();
  s.background = theme::color(T::BgSurface);
  s.color = theme::color(T::TextPrimary);
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 4;
  StyleRecord hover;
  hover.background = theme::color(T::BgSurface);
  s.hover = std::move(hover);
  StyleRecord focus;
  // The focus border keeps the resting width of 1, so only its colour changes and the text does
  // not move.
  focus.set_border(1, theme::color(T::BorderFocus));
  focus.outline_width = 0;
  s.focus = std::move(focus);
  return s;
}

theme::StyleRecord field_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.padding = {std::nullopt, 8.0, std::nullopt, 18.0};
  return s;
}

theme::StyleRecord field_rows_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

theme::StyleRecord field_error_style(bool shown) {
  StyleRecord s;
  if (!shown) {
    s.display = theme::Display::None;
    s.height = Length::px(0);
    return s;
  }
  s.font_size = theme::scaled_size(theme::current(), theme::current().fonts.size_small);
  s.color = theme::color(T::TextNegative);
  // The same padding as field_row_style, so the message lines up with the row.
  s.padding = {std::nullopt, 8.0, std::nullopt, 18.0};
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord fields_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding.bottom = 4.0;
  return s;
}

}  // namespace vek::app::inspector
