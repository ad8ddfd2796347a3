/*
 * Chooses where axis ticks go, writes their labels and fades them between frames. The linear,
 * logarithmic and data-based pickers are pure functions of the range, with nice_ticks also serving
 * as the last resort of log_ticks. Dates pass through civil_of, which turns UTC seconds into a
 * calendar day or nothing, and the text functions answer nothing with an empty string, which
 * place_axis_labels then leaves out. The only state is the caller's TickSet, which update_tick_set
 * changes in place on each call.
 */
#include "app/logic/kit/charts/ticks.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/datetime.h"

namespace vek::app::charts {

namespace {
// The spacing of doubles just above 1. It serves as a relative threshold for equal ticks and as
// the smallest matching tolerance in update_tick_set.
constexpr double kEpsilon = 2.220446049250313e-16;
// About the range of dates a calendar library can represent (±262,000 years).
constexpr double kLastRepresentableSecond = 8.2e12;

std::optional<std::chrono::year_month_day> civil_of(double seconds) {
  // This test must come before the cast, since converting a NaN or an out-of-range double to an
  // integer is undefined. Flooring keeps times before 1970 on the right day: -0.5 becomes second
  // -1, which is December 31, 1969.
  if (!std::isfinite(seconds) || std::abs(seconds) > kLastRepresentableSecond) return std::nullopt;
  const auto secs = std::chrono::seconds(static_cast<long long>(std::floor(seconds)));
  const auto days = std::chrono::floor<std::chrono::days>(secs);
  return std::chrono::year_month_day{std::chrono::sys_days(days)};
}
}  // namespace

NiceTicks nice_ticks(unsigned count, std::optional<double> previous_step, double min, double max,
                     std::optional<double> min_step) {
  const double span = max - min;
  // Written as a negated comparison so that a NaN span also ends here.
  if (!(std::abs(span) >= 1e-12)) return {{min}, std::nullopt};
  const double n = static_cast<double>(std::max(count, 1u));
  const double raw = span / n;
  double step = std::pow(10.0, std::floor(std::log10(std::abs(raw))));
  // The raw step is rounded up to 1, 2, 5 or 10 times its power of ten. For 5 intervals over [0,
  // 37] it is 7.4, so the step becomes 10 and the ticks are 0, 10, 20 and 30.
  const double r = raw / step;
  if (r <= 1) {
  } else if (r <= 2) {
    step *= 2;
  } else if (r <= 5) {
    step *= 5;
  } else {
    step *= 10;
  }
  if (previous_step && std::isfinite(*previous_step) && *previous_step > 0 &&
      std::abs(*previous_step - step) > step * 1e-9) {
    // The old step survives while it gives between half and twice the wanted intervals, and at
    // least 1.5. With 5 wanted over a span of 37, an old step of 5 gives 7.4 intervals and is kept
    // although a fresh choice would be 10.
    const double intervals = span / *previous_step;
    if (intervals >= std::max(n * 0.5, 1.5) && intervals <= 2 * n) step = *previous_step;
  }
  // Applied after the previous step is restored, so a remembered step cannot slip below the
  // minimum.
  if (min_step && step < *min_step) step = *min_step;
  if (!(std::abs(step) >= 1e-15)) return {{min}, std::nullopt};
  NiceTicks out{{}, step};
  // Bounds the loop even when the step is too small beside t for the addition to change it. The
  // slack in the loop condition keeps a last tick that repeated addition has pushed slightly past
  // max.
  const size_t limit = 3 * static_cast<size_t>(n) + 10;
  for (double t = step * std::ceil(min / step); t <= max + step * 1e-9 && out.ticks.size() < limit;
       t += step) {
    out.ticks.push_back(t);
  }
  return out;
}

std::optional<double> round_step(double min, double max, unsigned max_intervals,
                                 std::optional<double> min_step) {
  const double span = max - min;
  if (!std::isfinite(span) || !(span > 0) || max_intervals == 0) return std::nullopt;
  const double raw = span / max_intervals;
  // A step of whole smallest units: 2.5 yen is no step of a yen axis, 25 yen is.
  auto whole_units = [&](double step) {
    if (!min_step || !(*min_step > 0)) return true;
    const double units = step / *min_step;
    return units >= 1 - 1e-9 && std::abs(units - std::round(units)) < 1e-9;
  };
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // Candidates rise from the power of ten at or below the raw step, so the first that passes is
  // the smallest. Four intervals over 100 need 25, which is 2.5 × 10; four over 10 need 2.5, but
  // with a minimum step of 1 that is not a whole number of units and 5 is taken.
  for (int decade = 0; decade < 40; ++decade, magnitude *= 10) {
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
      if (m * magnitude >= raw * (1 - 1e-9) && whole_units(m * magnitude)) return m * magnitude;
    }
  }
  return magnitude;
}

std::vector<double> round_ticks(double min, double max, unsigned max_intervals,
                                std::optional<double> min_step) {
  const auto step = round_step(min, max, max_intervals, min_step);
  if (!step) return {};
  std::vector<double> out;
  // Whole multiples of the step, so zero is exactly 0 and no tick drifts off its round value.
  const auto first = static_cast<long long>(std::ceil(min / *step - 1e-9));
  // The small slack on both ends keeps a bound that is itself a multiple despite division error.
  // For [-3, 12] and a step of 5, k runs from 0 to 2 and gives 0, 5 and 10.
  const auto last = static_cast<long long>(std::floor(max / *step + 1e-9));
  for (long long k = first; k <= last; ++k) out.push_back(static_cast<double>(k) * *step);
  return out;
}

unsigned value_tick_count(double plot_height) {
  const double n = std::floor(std::max(plot_height, 1.0) / 60);
  return static_cast<unsigned>(std::clamp(n, 2.0, 6.0));
}

std::vector<double> log_ticks(double y_min, double y_max) {
  if (!std::isfinite(y_min) || !std::isfinite(y_max) || y_max <= y_min || y_min <= 0) return {};
  const int lo = static_cast<int>(std::floor(std::log10(y_min)));
  const int hi = static_cast<int>(std::ceil(std::log10(y_max)));
  auto pass = [&](std::initializer_list<double> multipliers) {
    std::vector<double> out;
    for (int e = lo; e <= hi; ++e) {
      const double decade = std::pow(10.0, e);
      for (double m : multipliers) {
        const double v = m * decade;
        if (v >= y_min && v <= y_max) out.push_back(v);
      }
    }
    return out;
  };
  std::vector<double> ticks = pass({1, 2, 5});
  if (ticks.size() >= 3) return ticks;
  // A narrow range needs these: [30, 80] holds only 50 from the first pass, but 30, 40, 50, 60 and
  // 80 from this one. [41, 44] holds none of either, so the linear ticks 41 to 44 are used.
  std::vector<double> finer = pass({1, 1.5, 2, 2.5, 3, 4, 5, 6, 8});
  std::sort(finer.begin(), finer.end());
  ticks.clear();
  for (double v : finer) {
    if (!ticks.empty() && std::abs(v - ticks.back()) < kEpsilon * std::max(std::abs(v), 1.0)) {
      continue;
    }
    ticks.push_back(v);
  }
  if (ticks.size() >= 3) return ticks;
  ticks.clear();
  for (double v : nice_ticks(5, std::nullopt, y_min, y_max).ticks) {
    if (v >= y_min && v <= y_max) ticks.push_back(v);
  }
  return ticks;
}

std::vector<double> data_ticks(std::span<const double> xs, double x_min, double x_max) {
  std::vector<double> sorted(xs.begin(), xs.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<double> picked;
  const size_t n = sorted.size();
  if (n >= 7) {
    // Evenly spaced positions by integer division, not evenly spaced dates: 8 distinct dates give
    // positions 0, 1, 2, 4, 5 and 7.
    for (size_t k = 0; k < 5; ++k) picked.push_back(sorted[k * (n - 1) / 5]);
    picked.push_back(sorted[n - 1]);
  } else {
    picked = sorted;
  }
  // Filtering comes after picking, so narrowing the domain hides ticks without moving the others
  // to new dates.
  std::erase_if(picked, [&](double v) { return v < x_min || v > x_max; });
  return picked;
}

TimeLabel time_label_kind(double x_min, double x_max, bool at_data) {
  if (at_data || x_max - x_min > 3.456e7) return TimeLabel::MonthYear;
  // A domain ending at a midnight holds none of the day that starts there.
  const auto first = civil_of(x_min);
  // A domain ending at midnight on January 1 thus counts as ending in December and its labels need
  // no year. The max keeps a domain shorter than one second from ending before it starts.
  const auto last = civil_of(std::max(x_min, x_max - 1));
  return first && last && first->year() != last->year() ? TimeLabel::MonthDayYear : TimeLabel::MonthDay;
}

std::string timestamp_text(double seconds, TimeLabel kind) {
  const auto civil = civil_of(seconds);
  if (!civil) return {};
  // A day is written as everywhere else: "Mar 5", never "Mar 05".
  if (kind == TimeLabel::MonthDay) return core::calendar_day_text(*civil);
  if (kind == TimeLabel::MonthDayYear) return core::calendar_date_text(*civil);
  return std::string(core::month_abbreviation(civil->month())) + " " +
         std::to_string(static_cast<int>(civil->year()));
}

std::vector<PlacedLabel> place_axis_labels(std::span<const AxisLabelSpot> spots, double left, double right) {
  constexpr double kGap = 8;
  std::vector<PlacedLabel> out;
  std::string_view previous;
  double previous_right = -std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < spots.size(); ++i) {
    const AxisLabelSpot& spot = spots[i];
    if (spot.text.empty() || spot.text == previous) continue;
    // The inner max keeps the upper limit from falling below left when a label is wider than the
    // axis, which std::clamp requires. With right at 300, a 40 px label centred on 290 moves from
    // 270 to 260.
    const double at = std::clamp(spot.centre - spot.width / 2, left, std::max(left, right - spot.width));
    if (at < previous_right + kGap) continue;
    // Only a written label is remembered, so one dropped for lack of room does not suppress a
    // later label with the same text.
    previous = spot.text;
    previous_right = at + spot.width;
    out.push_back({i, at});
  }
  return out;
}

std::string date_text(double seconds) {
  const auto civil = civil_of(seconds);
  if (!civil) return {};
  return core::calendar_date_text(*civil);
}

std::string log_label(double value) {
  if (!std::isfinite(value)) return "-";
  const double magnitude = std::abs(value);
  // Five decimals cannot show a nonzero magnitude below 1e-5 properly, hence the switch. Zero is
  // excluded because it would otherwise count as very small.
  if (value != 0 && (magnitude < 1e-5 || magnitude >= 1e15)) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, res.ptr);
    // The shortest form reads 1e-06 or 1.5e+15; the label writes 1e-6 and 1.5e15.
    const size_t e = text.find('e');
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      if (exponent[0] == '-') sign = "-";
      exponent.erase(0, 1);
    }
    // Drops leading zeros but keeps at least one digit: "06" becomes "6".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e + 1) + sign + exponent;
  }
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.5f", value);
  std::string text(buf);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

bool update_tick_set(TickSet& set, std::chrono::nanoseconds now, std::span<const double> ticks,
                     bool no_motion) {
  double tolerance = std::numeric_limits<double>::infinity();
  if (!ticks.empty()) {
    const auto [lo, hi] = std::minmax_element(ticks.begin(), ticks.end());
    tolerance = std::max(std::abs(*hi - *lo) * 1e-6, kEpsilon);
  }
  // Read before new entries are added, because afterwards the set would no longer look empty on a
  // first call.
  const bool instant = set.entries.empty() || no_motion;
  for (TickEntry& e : set.entries) e.target = 0;
  const size_t existing = set.entries.size();
  for (double v : ticks) {
    // Only entries from earlier calls can match, so ticks added in this call do not absorb each
    // other. The iterators are taken afresh for each tick because push_back may have moved the
    // storage.
    auto match = std::find_if(set.entries.begin(), set.entries.begin() + static_cast<ptrdiff_t>(existing),
                              [&](const TickEntry& e) { return std::abs(e.value - v) <= tolerance; });
    if (match != set.entries.begin() + static_cast<ptrdiff_t>(existing)) {
      match->value = v;
      match->target = 1;
    } else {
      set.entries.push_back({v, instant ? 1.0 : 0.0, 1.0});
    }
  }
  double f = 1;
  if (set.last_update) {
    const double dt = std::max(std::chrono::duration<double>(now - *set.last_update).count(), 0.0);
    // The share of the remaining distance covered depends on elapsed time, so the fade looks alike
    // at any frame rate: 16 ms covers about 15 percent, 100 ms about 63. A time that has not
    // advanced finishes the change at once.
    f = instant || dt <= 0 ? 1.0 : 1 - std::exp(-dt / 0.1);
  }
  set.last_update = now;
  bool animating = false;
  for (TickEntry& e : set.entries) {
    e.opacity += f * (e.target - e.opacity);
    if (std::abs(e.opacity - e.target) > 0.001) animating = true;
  }
  // A tick fading from full opacity falls under 0.01 after about 0.46 s. Entries with target 1
  // stay however faint, since they are fading in.
  std::erase_if(set.entries, [](const TickEntry& e) { return e.target == 0 && e.opacity < 0.01; });
  return !set.entries.empty() && animating;
}

}  // namespace vek::app::charts
