#pragma once
// Events marked on a chart's lines: trades, dividends, splits, cash movements, earnings,
// filings and the user's notes. Their colours, the series each one sits on and its spot
// there, the rows describing one event or a group of them, and the fingerprint a page adds
// to its chart's content hash so a change of events restarts the chart's transitions.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/scale.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/charts/tooltip.h"
#include "core/currency.h"
#include "core/datetime.h"

namespace vek::app::charts {

struct ChartSeries;

// Stored as one byte, 0 to 7 in this order.
enum class EventKind : uint8_t { Buy, Sell, Dividend, Split, Cash, Earnings, Filing, Note };

struct EarningsFigures {
  std::optional<double> eps_actual;
  std::optional<double> eps_estimate;
  std::optional<double> revenue;
  std::string period;  // e.g. "Q3 2024"
  friend bool operator==(const EarningsFigures&, const EarningsFigures&) = default;
};

struct PinGroup;

struct EventPin {
  EventKind kind = EventKind::Note;
  int64_t time = 0;                 // seconds; places the pin on the time axis
  std::optional<int64_t> end_time;  // a note's span
  core::Date date{};
  std::optional<core::Date> end_date;
  std::optional<double> quantity;
  std::optional<double> amount;
  std::optional<double> price;
  core::Currency currency = core::Currency::USD;  // of the amount, the price and the EPS
  std::optional<EarningsFigures> earnings;
  std::optional<std::string> subject;
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<std::string> footer;
  std::optional<std::string> color;  // a tag colour key or "#rrggbb"
  std::optional<std::string> form;
  std::optional<core::Date> period_end;
  std::optional<std::string> account_link;  // the account whose series the pin sits on
  std::optional<std::string> series_link;   // the label of that series
  std::string source_id;
  std::optional<std::string> extra;
  uint8_t flag = 0;
  // A pin of a thinned list standing for every event of its column (see `PinGroup`); none:
  // the pin is its one event.
  std::shared_ptr<const PinGroup> group;
  friend bool operator==(const EventPin&, const EventPin&) = default;
};

// The events a thinned pin stands for, where more fall in one column of the plot than its
// pixels can tell apart: how many in all and of each kind, their first and last day, and
// the first few of them in time order, which its box lists. The pin itself is drawn as the
// kind most of them are.
struct PinGroup {
  static constexpr size_t kListed = 6;
  uint32_t count = 0;
  std::array<uint32_t, 8> kinds{};  // by EventKind
  core::Date first_date{};
  core::Date last_date{};
  std::vector<EventPin> listed;  // at most kListed, in time order
  friend bool operator==(const PinGroup&, const PinGroup&) = default;
};

namespace event_pins {

// "Buy", "Sell", "Dividend", "Split", "Cash", "Earnings", "SEC filing", "Note".
std::string_view kind_label(EventKind kind);

// A note's colour: a tag colour key as given, else "#rrggbb" after trimming (any number of
// leading "#"), else EventNote.
Color resolve_pin_color(const ChartLook& look, const std::optional<std::string>& color);
// The kind's theme colour; a note its own colour.
Color kind_color(const ChartLook& look, const EventPin& pin);

// "Mar 5, 2024"; with an end date "Mar 5 – Apr 2, 2024" (the year on both sides when they
// differ).
std::string date_span_label(core::Date date, std::optional<core::Date> end_date);

// The series matched by account, else by label, else the first; none without series.
const ChartSeries* find_series(std::span<const ChartSeries> series, const EventPin& pin);

// The pin on its series, interpolated between neighbouring points; none outside the
// series' time span or on a series of fewer than two points.
std::optional<Point> pin_position(const ChartScale& scale, std::span<const ChartSeries> series,
                                  const EventPin& pin);

// The rows of one pin's details box. Money and share counts follow the hide-amounts switch.
std::vector<TooltipRow> pin_details(const EventPin& pin, const ChartLook& look);
// The rows of a group of pins at one spot: the date, the first six pins, "+N more". With a
// thinned pin among them, the first and last day, how many events of each kind, and the
// first six events: a thinned pin counts as every event it stands for.
std::vector<TooltipRow> cluster_rows(std::span<const EventPin> group, const ChartLook& look);
// The rows of the event ribbon's card: one pin's details, or a count header, the first five
// pins and "+N more".
std::vector<TooltipRow> ribbon_rows(std::span<const EventPin> group, const ChartLook& look);

// The index of the pin nearest to the pointer within 8 px (earlier wins ties), over the
// pins' positions (none for a pin without one).
std::optional<size_t> pick_pin(std::span<const std::optional<Point>> positions, Point pointer);
// The pins within 6 px of the anchor, in list order; `fallback` alone when none is.
std::vector<size_t> group_near(std::span<const std::optional<Point>> positions, Point anchor,
                               size_t fallback);

}  // namespace event_pins

// A hash of the pin list, order included, that pages add to their chart's content hash.
uint64_t pins_fingerprint(std::span<const EventPin> pins);

}  // namespace vek::app::charts
