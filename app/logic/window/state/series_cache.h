#pragma once
// The chart series the window keeps, packed, by key: a portfolio total, a named or benchmark
// series, a security's prices and bars.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/by_index.h"
#include "core/currency.h"
#include "core/datetime.h"

namespace vek::app::state {

enum class SeriesKind : uint8_t { Total, Investment, Named, Benchmark, Security };

// `name` is the series name (Named), "__benchmark_{symbol}__" (Benchmark) or the security
// id (Security); empty otherwise.
struct SeriesKey {
  SeriesKind kind = SeriesKind::Total;
  std::string name;
  friend auto operator<=>(const SeriesKey&, const SeriesKey&) = default;
};

struct SeriesBar {
  int64_t time = 0;  // unix seconds
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  int64_t volume = 0;
  friend bool operator==(const SeriesBar&, const SeriesBar&) = default;
};

// A security's bars as the window keeps them for its whole history: 24 bytes a bar instead
// of 48. Prices are whole numbers of 10^-scale in 32 bits, at the one scale the series needs,
// and times are seconds from the first bar; a series where any number would not come back
// bit for bit keeps its bars as they were given. Read back, every bar is the one stored.
class PackedBars {
 public:
  struct Row {
    int32_t offset = 0;  // seconds after `base_`
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    uint32_t volume = 0;
    friend bool operator==(const Row&, const Row&) = default;
  };

  using Iterator = core::by_index::Iterator<PackedBars, SeriesBar>;

  PackedBars() = default;
  PackedBars(std::initializer_list<SeriesBar> bars) : PackedBars(std::span<const SeriesBar>(bars)) {}
  explicit PackedBars(std::span<const SeriesBar> bars);

  size_t size() const { return rows_.size() + wide_.size(); }
  bool empty() const { return rows_.empty() && wide_.empty(); }
  SeriesBar operator[](size_t i) const;
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  // Keeps the bars packed while the new one fits the series' scale, else packs them again.
  void push_back(const SeriesBar& bar);
  std::vector<SeriesBar> unpack() const;
  // Each bar's time is later than the one before.
  bool ascending() const;
  // False when some number did not fit, and the bars are kept as given.
  bool packed() const { return wide_.empty(); }
  size_t heap_bytes() const { return rows_.capacity() * sizeof(Row) + wide_.capacity() * sizeof(SeriesBar); }

  friend bool operator==(const PackedBars& a, const PackedBars& b);

 private:
  bool append_packed(const SeriesBar& bar);

  std::vector<Row> rows_;
  std::vector<SeriesBar> wide_;  // only when the bars do not pack
  int64_t base_ = 0;             // the first bar's time
  uint8_t scale_ = 0;
};

// A series' points as the window keeps them: 8 bytes a point instead of 16, by the rule
// of PackedBars (values in 32 bits at the series' one scale, times from the first point;
// a series that would not come back bit for bit keeps its points as given). A security's
// prices pack; a value or return series mostly does not. Read back, every point is the
// one stored.
class PackedPoints {
 public:
  struct Row {
    int32_t offset = 0;  // seconds after `base_`
    int32_t value = 0;
    friend bool operator==(const Row&, const Row&) = default;
  };

  using Iterator = core::by_index::Iterator<PackedPoints, DatedPoint>;

  PackedPoints() = default;
  PackedPoints(std::initializer_list<DatedPoint> points) : PackedPoints(DatedSeries(points)) {}
  // Implicit, so a series handed over whole reads as the points it holds.
  PackedPoints(const DatedSeries& points);  // NOLINT(google-explicit-constructor)

  size_t size() const { return rows_.size() + wide_.size(); }
  bool empty() const { return rows_.empty() && wide_.empty(); }
  DatedPoint operator[](size_t i) const;
  DatedPoint front() const { return (*this)[0]; }
  DatedPoint back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  // Keeps the points packed while the new one fits the series' scale, else packs them again.
  void push_back(const DatedPoint& point);
  DatedSeries unpack() const;
  // False when some value did not fit, and the points are kept as given.
  bool packed() const { return wide_.empty(); }
  size_t heap_bytes() const { return rows_.capacity() * sizeof(Row) + wide_.capacity() * sizeof(DatedPoint); }

  friend bool operator==(const PackedPoints& a, const PackedPoints& b);

 private:
  std::vector<Row> rows_;
  DatedSeries wide_;  // only when the points do not pack
  int64_t base_ = 0;  // the first point's time
  uint8_t scale_ = 0;
};

struct CachedSeries {
  PackedPoints points;  // ascending time
  PackedBars bars;      // ascending time, one per time
  // The prices' currency as the market-data answer named it, for a chart-only security the
  // snapshot does not list yet; none when not told.
  std::optional<core::Currency> currency = std::nullopt;
  friend bool operator==(const CachedSeries&, const CachedSeries&) = default;
};

// Replaced whole on every change, so a reader may keep the map it got. Entries are shared
// and never changed once published: a new map copies pointers, never a series' bars.
using SeriesEntry = std::shared_ptr<const CachedSeries>;
using SeriesMap = std::map<SeriesKey, SeriesEntry>;
using SeriesCache = std::shared_ptr<const SeriesMap>;

// The cached series under `key`, or null when there is none (or no cache).
const CachedSeries* find_series(const SeriesCache& cache, const SeriesKey& key);

// A cache holding `entries`, each in its own shared entry.
SeriesCache series_cache_of(std::map<SeriesKey, CachedSeries> entries);

// The portfolio's own entries (every kind but a security's), shared, in key order. Equal
// lists hold the same series: a security's history arriving leaves the list as it was, so
// what reads only the portfolio's series need not run again for it.
using PortfolioEntries = std::vector<std::pair<SeriesKey, SeriesEntry>>;
PortfolioEntries portfolio_entries(const SeriesCache& cache);

// Security id to the first time the price source has history for it.
using FirstHistoryDates = std::shared_ptr<const std::map<std::string, core::Instant>>;

}  // namespace vek::app::state
