/*
 * Turns a chart's time range into calendar days and second windows, and runs the two date fields
 * that edit it. Typed text goes through trim and a chain of Reader-based forms to a date;
 * with_bound then puts that date into the range's effective bounds and yields an ordered Custom
 * range. While a field is edited, that range reaches only the preview signal; Enter or loss of
 * focus commits it through on_change. The text sync effect writes a changed range back into both
 * fields. Apart from what the two effects follow, signals are read untracked.
 */
#include "app/logic/window/charts/date_range_inputs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/month_grid.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/state/chart_state.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/chart/range.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::date_range_inputs {

namespace {
// The Unicode white space a pasted date may carry around it, as UTF-8.
constexpr std::array<std::string_view, 20> kWideSpaces = {
    "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff"};

// Strips blanks from both ends in passes until one finds nothing to remove, because ASCII and
// multi-byte blanks may be mixed in any order. The result is a view into the caller's text and
// must not outlive it.
std::string_view trim(std::string_view t) {
  for (bool moved = true; moved && !t.empty();) {
    moved = false;
    // The cast keeps std::isspace defined: a UTF-8 byte above 127 is negative where char is
    // signed. One such byte goes per pass, the front before the back.
    if (std::isspace(static_cast<unsigned char>(t.front()))) {
      t.remove_prefix(1);
      moved = true;
    } else if (std::isspace(static_cast<unsigned char>(t.back()))) {
      t.remove_suffix(1);
      moved = true;
    }
    for (std::string_view w : kWideSpaces) {
      if (t.starts_with(w)) {
        t.remove_prefix(w.size());
        moved = true;
      }
      if (t.ends_with(w)) {
        t.remove_suffix(w.size());
        moved = true;
      }
    }
  }
  return t;
}

// A cursor over the text for the forms below; every step fails once one failed.
struct Reader {
  // What is left to read. A successful step cuts its part off the front; a failed one leaves the
  // text alone.
  std::string_view t;
  bool ok = true;

  // `min` to `max` digits.
  int number(size_t min, size_t max) {
    // Digits are counted first and removed only when there are enough. No more than `max` are
    // taken, so a third digit after number(1, 2) stays and makes the next literal, or the final
    // check for leftovers, fail. After a failure the returned value means nothing; make_date looks
    // at `ok` before using it.
    size_t n = 0;
    int v = 0;
    while (ok && n < max && n < t.size() && std::isdigit(static_cast<unsigned char>(t[n]))) {
      v = v * 10 + (t[n] - '0');
      ++n;
    }
    if (n < min) ok = false;
    if (ok) t.remove_prefix(n);
    return v;
  }
  void literal(std::string_view lit) {
    if (ok && t.starts_with(lit)) {
      t.remove_prefix(lit.size());
    } else {
      ok = false;
    }
  }
  // An English month name, ASCII case ignored: the three letters, or the whole name.
  int month_name(bool full) {
    static constexpr std::array<std::string_view, 12> kNames = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    if (!ok) return 0;
    // Compares just the length of the name and leaves the rest. With `full` false, "March 05,
    // 2024" loses "Mar", the next literal fails on "ch", and parse_date_text goes on to the
    // full-name form.
    for (size_t m = 0; m < kNames.size(); ++m) {
      const std::string_view name = full ? kNames[m] : kNames[m].substr(0, 3);
      if (t.size() < name.size()) continue;
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i)
        same = std::tolower(static_cast<unsigned char>(t[i])) == name[i];
      if (same) {
        t.remove_prefix(name.size());
        return static_cast<int>(m) + 1;
      }
    }
    ok = false;
    return 0;
  }
};

std::optional<core::Date> make_date(const Reader& r, int y, int m, int d) {
  // Text left over after the last step refuses the form, which is what makes each form match the
  // whole text and not a prefix.
  if (!r.ok || !r.t.empty()) return std::nullopt;
  const core::Date date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                        std::chrono::day(static_cast<unsigned>(d))};
  // The digits alone do not make a date: 2024-02-30 and a month 13 get this far and are refused
  // here.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<core::Date> iso(std::string_view t) {
  Reader r{t};
  const int y = r.number(4, 4);
  r.literal("-");
  const int m = r.number(1, 2);
  r.literal("-");
  const int d = r.number(1, 2);
  return make_date(r, y, m, d);
}

// Month first: "3/5/2024", "03-05-2024".
std::optional<core::Date> month_first(std::string_view t, std::string_view sep) {
  // One separator serves both places, so "3/5-2024" fails at the second literal. "3/5/2024" is 5
  // March, and "25/3/2024" is refused as month 25.
  Reader r{t};
  const int m = r.number(1, 2);
  r.literal(sep);
  const int d = r.number(1, 2);
  r.literal(sep);
  const int y = r.number(4, 4);
  return make_date(r, y, m, d);
}

// "Mar 5, 2024", "March 05, 2024".
std::optional<core::Date> named(std::string_view t, bool full) {
  Reader r{t};
  const int m = r.month_name(full);
  r.literal(" ");
  const int d = r.number(1, 2);
  r.literal(", ");
  const int y = r.number(4, 4);
  return make_date(r, y, m, d);
}
}  // namespace

std::pair<std::optional<core::Date>, core::Date> range_start_date(const core::TimeRange& range,
                                                                  core::Date today) {
  // Custom dates are handed back as stored, neither ordered nor compared with today.
  if (range.kind == core::TimeRange::Kind::Custom) return {range.from, range.to};
  return {core::time_range::first_day(range, today), today};
}

std::pair<std::optional<core::Date>, core::Date> range_start_date(const core::TimeRange& range) {
  return range_start_date(range, data::local_today());
}

SecondsWindow range_bounds(const core::TimeRange& range, const state::DatedSeries& bars,
                           const std::optional<SecondsWindow>& explicit_window, core::Date today) {
  // 24 × 3600 − 1: added to a day's midnight it gives 23:59:59 of that day.
  constexpr int64_t kLastSecond = 86399;
  const auto [first, last] = range_start_date(range, today);
  // Only a range without a first day gets past this line, so a preset or Custom range ignores both
  // the explicit window and the bars.
  if (first) return {charts::utc_midnight(*first), charts::utc_midnight(last) + kLastSecond};
  if (explicit_window) return *explicit_window;
  if (bars.empty()) return {0, 0};
  // The ends are read, not searched for, so the bars have to be oldest first.
  return {bars.front().time, bars.back().time};
}

SecondsWindow range_bounds(const core::TimeRange& range, const state::DatedSeries& bars,
                           const std::optional<SecondsWindow>& explicit_window) {
  return range_bounds(range, bars, explicit_window, data::local_today());
}

Bounds effective_bounds(const core::TimeRange& range, core::Date today, std::optional<core::Date> all_from) {
  const auto [first, last] = range_start_date(range, today);
  if (first) return {*first, last};
  // A first plotted day after the range's last day would reverse the bounds, so it is passed over
  // for the fallback below.
  if (all_from && *all_from <= last) return {*all_from, last};
  // The 5Y window's first day, which forms a date for any today the calendar holds.
  return {core::time_range::first_day(core::TimeRange{core::TimeRange::Kind::Year5}, today).value_or(today),
          last};
}

std::optional<core::Date> first_plotted_day(const charts::ChartSpec& spec) {
  // Only the front of each series and of the bars is looked at, which relies on ascending times. A
  // series whose first x is not finite contributes nothing.
  std::optional<double> first;
  const auto take = [&](double x) {
    if (std::isfinite(x) && (!first || x < *first)) first = x;
  };
  for (const charts::ChartSeries& series : spec.series)
    if (series.points && !series.points->empty()) take(series.points->front().x);
  if (!spec.bars.empty()) take(static_cast<double>(spec.bars.front().time));
  if (!first) return std::nullopt;
  // Floor rather than a plain cast keeps times before 1970 on their own day: −0.5 becomes −1, on
  // 31 December 1969, where truncation would give 0, on 1 January 1970.
  return charts::utc_date_of(static_cast<int64_t>(std::floor(*first)));
}

std::optional<core::Date> parse_date_text(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  // The nine forms in their order; one- and two-digit months and days are taken alike, so
  // the forms with and without leading zeros meet in one reader each.
  if (auto date = iso(t)) return date;
  if (auto date = month_first(t, "/")) return date;
  if (auto date = month_first(t, "-")) return date;
  // "May 5, 2024" already matches here, since the short and the full name are the same.
  if (auto date = named(t, false)) return date;
  return named(t, true);
}

std::optional<core::Date> typed_date(std::string_view text, core::Date today) {
  const std::string_view t = trim(text);
  // The length is in bytes after trimming; checking it first keeps both indexes below in range.
  if (t.size() == 5) {
    bool same = true;
    for (size_t i = 0; i < 5 && same; ++i)
      same = std::tolower(static_cast<unsigned char>(t[i])) == "today"[i];
    if (same) return today;
  }
  return parse_date_text(t);
}

state::CalendarTarget target_of(RangeBound bound) {
  return bound == RangeBound::Start ? state::CalendarTarget::Start : state::CalendarTarget::End;
}

core::Date bound_date(const Bounds& bounds, RangeBound bound) {
  return bound == RangeBound::Start ? bounds.start : bounds.end;
}

core::TimeRange with_bound(const core::TimeRange& range, RangeBound bound, core::Date date, core::Date today,
                           std::optional<core::Date> all_from) {
  // The end that is not edited comes from the effective bounds, so it has a date even under All.
  // With bounds 2024-01-01 to 2024-03-31, setting Start to 2024-06-01 gives 2024-03-31 to
  // 2024-06-01.
  const Bounds b = effective_bounds(range, today, all_from);
  core::Date first = bound == RangeBound::Start ? date : b.start;
  core::Date last = bound == RangeBound::Start ? b.end : date;
  if (last < first) std::swap(first, last);
  return core::TimeRange{core::TimeRange::Kind::Custom, first, last};
}

std::pair<double, double> preview_window(core::Date first, core::Date last) {
  if (last < first) std::swap(first, last);
  constexpr int64_t kLastSecond = 86399;
  return {static_cast<double>(charts::utc_midnight(first)),
          static_cast<double>(charts::utc_midnight(last) + kLastSecond)};
}

DateInput make_date_input(RangeBound bound, reactive::Signal<core::TimeRange> range,
                          reactive::Signal<std::optional<std::pair<double, double>>>& preview,
                          std::function<void(const core::TimeRange&)> on_change, Today today,
                          FirstDay first_day) {
  // Text, editing flag and refusal are new signals of this field, while range and preview are the
  // caller's. An empty `today` is replaced by the local date here.
  return DateInput{reactive::create_signal(std::string()),
                   reactive::create_signal(false),
                   bound,
                   range,
                   preview,
                   std::move(on_change),
                   today ? std::move(today) : Today(data::local_today),
                   std::move(first_day),
                   reactive::create_signal(std::optional<std::string>())};
}

namespace {
// Asked at each use and not stored, so with the default clock a field left open past midnight
// works with the new day.
core::Date today_of(const DateInput& input) { return input.today ? input.today() : data::local_today(); }

std::optional<core::Date> first_day_of(const DateInput& input) {
  // Untracked because the preview effect comes through here too: it would otherwise run again
  // whenever the plotted first day changed, and not just on a change of text.
  return input.first_day ? reactive::untrack([&] { return input.first_day(); }) : std::nullopt;
}

void clear_preview(const DateInput& input) {
  if (input.preview.get_untracked()) input.preview.set(std::nullopt);
}
}  // namespace

void preview_typed_text(const DateInput& input) {
  // The tracked read has to come before the early returns. A run that left without it would not
  // follow the text, and later typing would not wake the effect.
  const std::string text = input.text.get();
  if (!input.editing.get_untracked()) return;
  const core::Date today = today_of(input);
  const auto typed = typed_date(text, today);
  if (!typed) return;
  const core::TimeRange next =
      with_bound(input.range.get_untracked(), input.bound, *typed, today, first_day_of(input));
  const std::optional<std::pair<double, double>> window = preview_window(next.from, next.to);
  // Two spellings of one date, such as 3/5/2024 and 03/05/2024, give the same window and cause no
  // second write.
  if (input.preview.get_untracked() != window) input.preview.set(window);
}

void install_preview_effect(const DateInput& input) {
  // The effect captures its own copy of the input, so it does not depend on the caller's struct
  // staying around.
  reactive::create_effect([input] { preview_typed_text(input); });
}

void commit_date_text(const DateInput& input) {
  const core::Date today = today_of(input);
  // Range and bounds are taken before anything is written: setting the text can already wake
  // effects, and the comparison at the end has to be with the range as it was.
  const core::TimeRange current = input.range.get_untracked();
  const std::optional<core::Date> all_from = first_day_of(input);
  const Bounds bounds = effective_bounds(current, today, all_from);
  const auto typed = typed_date(input.text.get_untracked(), today);
  // Blank text is no refusal: it falls through with `typed` empty and gets this end's date back.
  if (!typed && !core::unicode::trim(input.text.get_untracked()).empty()) {
    // Typed work stays: the person mends it where it is.
    if (input.refusal.is_alive() && !input.refusal.get_untracked())
      input.refusal.set(std::string(kNoSuchDate));
    return;
  }
  // A commit that gets this far ends an earlier refusal. The is_alive check allows for an input
  // without a live refusal signal.
  if (input.refusal.is_alive() && input.refusal.get_untracked()) input.refusal.set(std::nullopt);
  // The text first: the range's change then writes both fields with the ordered result, so
  // a swapped entry shows where each date went.
  const std::string shown = components::format_date(typed ? *typed : bound_date(bounds, input.bound));
  if (input.text.get_untracked() != shown) input.text.set(shown);
  // The end as it already is changes nothing: leaving an untouched field of a preset keeps
  // the preset rather than turning it into the same days as Custom.
  if (typed && *typed != bound_date(bounds, input.bound) && input.on_change)
    input.on_change(with_bound(current, input.bound, *typed, today, all_from));
}

components::EventFlow date_input_key(const DateInput& input, bool enter) {
  if (!enter) return components::EventFlow::Continue;
  // The commit may set the text while the editing flag is still up, which can make the preview
  // effect write again. Clearing comes after it so that no preview outlives the commit.
  commit_date_text(input);
  clear_preview(input);
  return components::EventFlow::Stop;
}

void date_input_focus(const DateInput& input, bool focused) {
  if (focused) {
    if (!input.editing.get_untracked()) input.editing.set(true);
    return;
  }
  commit_date_text(input);
  // With the flag down, preview_typed_text ignores later text changes, such as those of the text
  // sync, so the preview cleared next stays cleared.
  if (input.editing.get_untracked()) input.editing.set(false);
  clear_preview(input);
}

void install_text_sync(reactive::Signal<core::TimeRange> range, reactive::Signal<std::string> start_text,
                       reactive::Signal<std::string> end_text, Today today, FirstDay first_day) {
  reactive::create_effect([range, start_text, end_text, today, first_day] {
    // The range and whatever signals first_day tracks are followed; the fields are compared
    // untracked below, so typing does not wake this effect and get overwritten by it.
    const Bounds b = effective_bounds(range.get(), today ? today() : data::local_today(),
                                      first_day ? first_day() : std::nullopt);
    const std::string start = components::format_date(b.start);
    const std::string end = components::format_date(b.end);
    if (start_text.get_untracked() != start) start_text.set(start);
    if (end_text.get_untracked() != end) end_text.set(end);
  });
}

std::string span_text(const core::TimeRange& range, core::Date today, std::optional<core::Date> all_from) {
  const Bounds b = effective_bounds(range, today, all_from);
  // The distance between the two days, not the number of days covered: 2024-01-01 to 2024-03-31 is
  // 90, passed on as 7,776,000 seconds, and a single day is 0.
  const int64_t days = (std::chrono::sys_days(b.end) - std::chrono::sys_days(b.start)).count();
  return "(" + core::range::span_label(days * 86400) + ")";
}

components::EventFlow calendar_button_click(reactive::Signal<state::CalendarTarget> target, RangeBound bound,
                                            const CalendarFirstDay& first) {
  const state::CalendarTarget mine = target_of(bound);
  const bool opening = target.get_untracked() != mine;
  if (opening && first.shown.is_alive()) {
    const std::optional<core::Date> day =
        first.first_day ? reactive::untrack([&] { return first.first_day(); }) : std::nullopt;
    // Stored before the target changes, so whatever reacts to the opening already finds the right
    // first day. Closing leaves it as it is.
    if (first.shown.get_untracked() != day) first.shown.set(day);
  }
  target.set(opening ? mine : state::CalendarTarget::None);
  return components::EventFlow::Stop;
}

theme::StyleRecord date_input_style(bool refused) {
  using T = theme::ThemeToken;
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.width = theme::Length::px(120);
  s.set_padding(8, 4);
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, T::TextPrimary);
  s.background = theme::color(t, T::BgSurface);
  s.set_border(1, theme::color(t, refused ? T::TextNegative : T::BorderDefault));
  s.radius = 4;
  // A refused field gets no focus border, which would cover the negative colour just while the
  // person corrects the text.
  if (!refused) s.focus.edit().set_border(1, theme::color(t, T::BorderFocus));
  // Hover repeats the resting background, so the field does not change under the pointer.
  s.hover.edit().background = s.background;
  return s;
}

theme::StyleRecord calendar_button_icon_style() {
  theme::StyleRecord s = components::calendar_icon_style(theme::color(theme::ThemeToken::TextPrimary));
  s.width = theme::Length::px(14);
  s.height = theme::Length::px(14);
  return s;
}

theme::StyleRecord date_range_row_style() {
  theme::StyleRecord s;
  s.row_gap = 4;
  s.column_gap = 4;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  return s;
}

}  // namespace vek::app::date_range_inputs
