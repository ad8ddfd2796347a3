#pragma once
// Daily prices read across the splits the ledger holds. A bar with an adjusted close carries
// its source's own adjustment; one without (seeded, or a statement's price) is in the shares
// of its day, so a 3:1 split would read as a fall of two thirds. Returns and price charts
// read the bars through here; values (quantity × close) read them as stored.

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "core/records.h"
#include "core/returns.h"
#include "core/valuation.h"

namespace vek::core::split_adjust {

// One security's splits: the day each takes effect and its ratio (3 for 3:1), as
// `split_day::split_days` gives them.
using Splits = std::map<Date, Decimal>;

// The splits the bars show, in day order: each with a bar on either side of its day, the last
// before it without an adjusted close, and the closes on either side nearer the ratio apart
// than level. Bars already in later shares show none.
std::vector<std::pair<Date, Decimal>> shown_splits(std::span<const PriceBar> bars, const Splits& splits);

struct Prices {
  std::vector<Decimal> close;  // each bar's close in the shares of the newest bar's day
  std::vector<Decimal> price;  // what a return reads: the adjusted close, else `close`
  std::vector<bool> divided;   // by bar: a split divided its close
  bool adjusted = false;       // some bar's close was divided by a split
};

// A bar without an adjusted close dated before a split the bars show is divided by its ratio.
Prices adjust(std::span<const PriceBar> bars, const Splits& splits);

// The bars as `adjust` reads them, whole: where it divides a close, the open, high and low
// are divided too and the volume multiplied, so candles and volumes are in the newest
// bar's shares. The bars are in time order.
struct AdjustedBars {
  std::vector<PriceBar> bars;
  std::vector<bool> divided;  // by bar: a split divided it
};
AdjustedBars adjust_bars(std::span<const PriceBar> bars, const Splits& splits);

// A valuation series' bars (core/valuation.h) from the `from`-th on, as `adjust` reads them:
// each its time and close, and its price as the adjusted close where the two differ.
std::vector<PriceBar> series_bars(const SecurityId& id, const valuation::PriceSeries& series,
                                  size_t from = 0);

// (date, price) of every bar, the prices of `adjust`.
std::vector<returns::PricePoint> return_points(std::span<const PriceBar> bars, const Splits& splits);

// A security's trailing price returns over the windows that end today
// (returns::period_returns); `to` is the day of the close they end on, the last on or
// before today.
struct PriceReturns {
  Date to{};
  PeriodReturns returns;
  bool split_adjusted = false;  // a price some figure starts from was divided by a split
  friend bool operator==(const PriceReturns&, const PriceReturns&) = default;
};
// None without bars.
std::optional<PriceReturns> price_returns(std::span<const PriceBar> bars, const Splits& splits, Date today);

}  // namespace vek::core::split_adjust
