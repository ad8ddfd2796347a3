#pragma once
// The price history charts of the security page and of the drawers: the range chips, the
// points of a range counted back from today, the trade pins, the empty texts,
// the note of the splits the closes are read across and the two effects that keep a chart
// specification in step with their signals. Also the 52-week range bar's fill.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/security/security_id.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/position_detail.h"
#include "app/logic/window/state/records.h"
#include "core/chart/time_range.h"
#include "core/currency.h"
#include "core/decimal.h"
#include "core/records.h"
#include "core/split_adjust.h"
#include "reactive/reactive.h"

namespace vek::app::security {

// One range type for the page and the drawers.
using PriceChartRange = state::DrawerRange;
using SpecSignal = reactive::Signal<std::shared_ptr<const charts::ChartSpec>>;
using NoteSignal = reactive::Signal<std::optional<std::string>>;

inline constexpr std::array<PriceChartRange, 6> kPriceChartRanges = {
    PriceChartRange::OneMonth, PriceChartRange::ThreeMonths, PriceChartRange::SixMonths,
    PriceChartRange::OneYear,  PriceChartRange::FiveYears,   PriceChartRange::Max};
inline constexpr std::array<std::string_view, 6> kPriceChartRangeLabels = {"1M", "3M", "6M",
                                                                           "1Y", "5Y", "MAX"};

inline constexpr std::string_view kNoPriceHistory = "No price history";
inline constexpr std::string_view kPriceHistoryOffline = "Price history unavailable offline";
inline constexpr std::string_view kLoadingPriceHistory = "Loading price history\u2026";
inline constexpr uint8_t kOffline = 2;

// "1M" … "MAX"; "MAX" for a code past the list.
std::string_view price_range_label(PriceChartRange range);
// The range every other view names alike; All for MAX and any code above it.
core::TimeRange time_range_of(PriceChartRange range);
// A bar's time in seconds since 1970 (read as UTC).
int64_t bar_seconds(const core::PriceBar& bar);
// 00:00 UTC of the range's first day as of `today` (core::time_range::first_day), as every
// view of that name starts, however old the newest bar; none for MAX.
std::optional<int64_t> range_cutoff(PriceChartRange range, core::Date today);
// (time, close) of every bar at or after the cutoff (every bar without one), each close in
// the shares of the newest bar across the splits (core/split_adjust.h).
charts::PointList range_points(std::span<const core::PriceBar> bars, const core::split_adjust::Splits& splits,
                               std::optional<int64_t> cutoff);
// The note under a chart whose drawn closes a split divided: "Split-adjusted: 3:1 on Mar 19,
// 2026", the two newest such splits of the range; none when no drawn close was divided.
std::optional<std::string> split_note(std::span<const core::PriceBar> bars,
                                      const core::split_adjust::Splits& splits,
                                      std::optional<int64_t> cutoff);

// "Price history unavailable offline" while offline, else "No price history".
std::string_view empty_history_text(uint8_t network_state);
// A new specification showing only the text.
charts::ChartSpec text_spec(std::string_view text);
charts::ChartSpec price_history_placeholder(uint8_t network_state);

// The page's pins: the buys, sells and dividends of exactly this security id at or after
// the cutoff, in time order (ties keep the list's order), less each buy on the day of a
// dividend of the security.
std::vector<charts::EventPin> page_trade_pins(std::span<const state::TransactionRow> rows,
                                              std::string_view security_id, std::optional<int64_t> cutoff);
// The drawer's pins: every holding's buys, sells and dividends at or after the cutoff, in
// trade-date order across holdings, neither reduced nor sorted again; each carries the
// record's symbol.
std::vector<charts::EventPin> drawer_trade_pins(const state::PositionDetail& data,
                                                std::optional<int64_t> cutoff);

struct PriceSeriesLabels {
  std::string name;
  std::optional<std::string> subtitle;
  std::optional<std::string> account;
};
// One filled series in the accent colour, prices in the currency, the pins, and their
// fingerprint in the content hash when there are any.
charts::ChartSpec price_spec(charts::PointList points, const PriceSeriesLabels& labels,
                             std::vector<charts::EventPin> pins, core::Currency currency,
                             core::theme::Color colour);

// What the page's chart reads.
struct PriceChartInputs {
  reactive::Signal<std::shared_ptr<const state::SecurityResearch>> detail;
  reactive::Signal<PriceChartRange> range;
  reactive::Signal<std::optional<state::RecentSecurity>> selected;
  reactive::Signal<state::TransactionRows> transactions;
  reactive::Signal<std::optional<std::string>> security_id;
  reactive::Signal<bool> trade_markers;
  reactive::Signal<uint8_t> network_state;
  // Without an overview the prices are in the security's own currency, else the base; unset
  // signals read as no record and USD.
  reactive::Signal<std::vector<core::Security>> securities;
  reactive::Signal<core::Currency> base_currency;
  std::function<core::Date()> today;  // the local today when empty
};

// Both charts: a range that holds fewer than two of the bars, when there are two, says the
// range is too short for them ("Not enough data for 1M") rather than that there is no history.
//
// The page's chart: each run builds the whole specification and reads only what that run
// needs (the network state only for a placeholder, the range only for loaded prices, the
// markers flag only with a chart to draw, the id and the transactions only while the flag
// is on). Research whose overview names another security than the selection counts as
// none, so the selection is read whenever the research has an overview. `note` takes the
// chart's split note (`split_note`), written when it changes.
reactive::Effect price_chart_refresh(const PriceChartInputs& in, SpecSignal spec, NoteSignal note = {});
// The drawer's chart over its record: no loading text, pins always on.
reactive::Effect drawer_price_history_refresh(reactive::Signal<uint8_t> network_state,
                                              reactive::Signal<std::optional<state::PositionDetail>> data,
                                              SpecSignal spec, reactive::Signal<PriceChartRange> range,
                                              NoteSignal note = {}, std::function<core::Date()> today = {});

// Where the last price lies between the 52-week low and high: 0 to 1, clamped.
double week52_fraction(const core::Decimal& low, const core::Decimal& high, const core::Decimal& last);

}  // namespace vek::app::security
