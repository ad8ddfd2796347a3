#pragma once
// Tick values of chart axes: "nice" steps for linear values and times, 1-2-5 decades for a
// logarithmic axis, ticks taken from the data's own dates, and the fade that lets ticks
// come and go smoothly between frames.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek::app::charts {

struct NiceTicks {
  std::vector<double> ticks;  // ascending
  std::optional<double> step;
};

// Ticks at a 1, 2 or 5 × 10^k step giving about `count` intervals over [min, max]. A
// previous step is kept while it still gives a sensible number of intervals, so the axis
// does not jump while the range drifts. A degenerate span gives the single tick min. The step
// never goes below `min_step` (a currency's smallest unit where it has no fraction).
NiceTicks nice_ticks(unsigned count, std::optional<double> previous_step, double min, double max,
                     std::optional<double> min_step = std::nullopt);

// A step of 1, 2, 2.5 or 5 × 10^n: the smallest that cuts [min, max] into at most
// `max_intervals` intervals, and not below `min_step`. None for a span that is empty,
// negative or not finite.
std::optional<double> round_step(double min, double max, unsigned max_intervals,
                                 std::optional<double> min_step = std::nullopt);
// The multiples of that step within [min, max], ascending; 0 is one when the range holds it.
std::vector<double> round_ticks(double min, double max, unsigned max_intervals,
                                std::optional<double> min_step = std::nullopt);

// Value intervals a linear axis of this plot height asks for: 2 below 180 px up to 6.
unsigned value_tick_count(double plot_height);

// 1, 2 and 5 per decade within [y_min, y_max]; finer multipliers when that gives fewer than
// three; plain nice ticks when even those do. None for non-finite or empty bounds.
std::vector<double> log_ticks(double y_min, double y_max);

// Six of the series' distinct dates spread from the first to the last (all when fewer than
// seven), kept within [x_min, x_max].
std::vector<double> data_ticks(std::span<const double> xs, double x_min, double x_max);

// "Mar 5", "Mar 5, 2024" and "Feb 2019": a month's label always has its whole year, so it
// never reads as a day, and a day has no leading zero.
enum class TimeLabel : uint8_t { MonthDay, MonthDayYear, MonthYear };
// Month and year once the domain spans more than 400 days or ticks sit at the data; else
// the day, with its year on every label when the domain crosses into another year.
TimeLabel time_label_kind(double x_min, double x_max, bool at_data);
// A UTC time written by the pattern; empty when it lies outside the representable dates.
std::string timestamp_text(double seconds, TimeLabel kind);
// "Mar 5, 2024" of a UTC time; empty outside the representable dates.
std::string date_text(double seconds);

// A label an axis may write: its text, the place it stands under, its painted width.
struct AxisLabelSpot {
  std::string_view text;
  double centre = 0;
  double width = 0;
};
struct PlacedLabel {
  size_t index = 0;  // into the spots
  double left = 0;
};
// The labels an axis writes, left to right: each centred under its place yet kept inside
// [left, right], so one at the data's edge reads whole. A label that is empty, repeats the
// one written before it, or would come within 8 px of it is left out, so no two labels
// touch or read alike. `spots` ascend by place.
std::vector<PlacedLabel> place_axis_labels(std::span<const AxisLabelSpot> spots, double left, double right);

// The text of a logarithmic axis label: "-" when not finite, scientific for very small or
// very large magnitudes, else up to five decimals with trailing zeros dropped.
std::string log_label(double value);

struct TickEntry {
  double value = 0;
  double opacity = 0;
  double target = 0;  // 0 while fading out, 1 while shown
  friend bool operator==(const TickEntry&, const TickEntry&) = default;
};

// One axis's ticks between frames.
struct TickSet {
  std::optional<double> step;  // remembered value-axis step
  std::vector<TickEntry> entries;
  bool flat = false;  // the value axis marks a flat series' one value alone
  std::optional<std::chrono::nanoseconds> last_update;
};

// Merges the new tick values, moves every opacity toward its target with a 0.1 s time
// constant and drops ticks that have faded out. Without motion (or on the first call) the
// change is immediate. Returns whether any tick is still fading.
bool update_tick_set(TickSet& set, std::chrono::nanoseconds now, std::span<const double> ticks,
                     bool no_motion);

}  // namespace vek::app::charts
