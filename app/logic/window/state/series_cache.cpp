/*
 * Packs price series into 32-bit fields: times as offsets from the first element, prices as whole
 * counts of one power-of-ten unit shared by the series. Packing must give back the same bits; if
 * one element cannot, the whole series is kept unpacked in `wide_`. A non-empty series therefore
 * fills either `rows_` or `wide_`, and readers test `wide_` first. Appending tries the current
 * base and scale, then rebuilds from the unpacked elements. The last functions look up, list and
 * build the shared maps of such series.
 */
#include "app/logic/window/state/series_cache.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace vek::app::state {

namespace {
constexpr std::array<double, 9> kPow10 = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr uint8_t kMaxScale = kPow10.size() - 1;

// `v` as whole units of 10^-scale, when they fit 32 bits and divide back to `v` exactly.
std::optional<int32_t> ticks_of(double v, uint8_t scale) {
  const double scaled = v * kPow10[scale];
  // Written as a negation so that NaN fails as well as infinities and large values, before the
  // rounding below. At scale 8 the largest value that fits is 21.47483647.
  if (!(std::abs(scaled) <= std::numeric_limits<int32_t>::max())) return std::nullopt;
  // Rounding absorbs the error of the product: 0.29 * 100 comes out just under 29, and truncation
  // would give 28.
  const auto ticks = static_cast<int32_t>(std::llround(scaled));
  // Comparing bits instead of values tells -0.0 from 0.0; a negative zero packs at no scale,
  // because its ticks read back as positive zero.
  if (std::bit_cast<uint64_t>(ticks / kPow10[scale]) != std::bit_cast<uint64_t>(v)) return std::nullopt;
  return ticks;
}

// The smallest scale from `from` up at which every price of `bar` packs; none past the last.
std::optional<uint8_t> scale_for(const SeriesBar& bar, uint8_t from) {
  // The scale only rises: prices 10.5 and 10.75 take it from 0 to 1 and then to 2. Earlier prices
  // are not tried again at the higher scale, so `row_of` can still refuse the bar.
  uint8_t scale = from;
  for (double v : {bar.open, bar.high, bar.low, bar.close}) {
    while (!ticks_of(v, scale))
      if (++scale > kMaxScale) return std::nullopt;
  }
  return scale;
}

std::optional<PackedBars::Row> row_of(const SeriesBar& bar, int64_t base, uint8_t scale) {
  const int64_t offset = bar.time - base;
  if (offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  if (bar.volume < 0 || bar.volume > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  const auto open = ticks_of(bar.open, scale), high = ticks_of(bar.high, scale);
  const auto low = ticks_of(bar.low, scale), close = ticks_of(bar.close, scale);
  if (!open || !high || !low || !close) return std::nullopt;
  return PackedBars::Row{static_cast<int32_t>(offset),     *open, *high, *low, *close,
                         static_cast<uint32_t>(bar.volume)};
}

// The smallest scale at which every value of `points` packs, and every time fits 32 bits
// after the first; none when some does not.
std::optional<uint8_t> points_scale(const DatedSeries& points) {
  // Needs a non-empty series; the constructor returns before calling this for an empty one.
  const int64_t base = points.front().time;
  uint8_t scale = 0;
  for (const DatedPoint& p : points) {
    const int64_t offset = p.time - base;
    if (offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max())
      return std::nullopt;
    while (!ticks_of(p.value, scale))
      if (++scale > kMaxScale) return std::nullopt;
  }
  return scale;
}
}  // namespace

PackedPoints::PackedPoints(const DatedSeries& points) {
  if (points.empty()) return;
  const std::optional<uint8_t> scale = points_scale(points);
  if (!scale) {
    wide_ = points;
    return;
  }
  base_ = points.front().time;
  scale_ = *scale;
  rows_.reserve(points.size());
  for (const DatedPoint& p : points) {
    // A value that packed at a smaller scale need not at the series' one.
    const std::optional<int32_t> ticks = ticks_of(p.value, scale_);
    // For example, 30 packs at scale 0, but a following 0.00000001 raises the series to scale 8,
    // where 30 would need 3000000000 ticks and no longer fits.
    if (!ticks) {
      rows_ = {};
      wide_ = points;
      return;
    }
    rows_.push_back({static_cast<int32_t>(p.time - base_), *ticks});
  }
}

DatedPoint PackedPoints::operator[](size_t i) const {
  if (!wide_.empty()) return wide_[i];
  const Row& r = rows_[i];
  // The same division `ticks_of` checked, so the value comes back bit for bit.
  return {base_ + r.offset, r.value / kPow10[scale_]};
}

void PackedPoints::push_back(const DatedPoint& point) {
  if (!wide_.empty()) {
    wide_.push_back(point);
    return;
  }
  // An empty series has no base time yet, so its first point goes through the constructor below.
  if (!rows_.empty()) {
    const int64_t offset = point.time - base_;
    const std::optional<int32_t> ticks = ticks_of(point.value, scale_);
    if (ticks && offset >= std::numeric_limits<int32_t>::min() &&
        offset <= std::numeric_limits<int32_t>::max()) {
      rows_.push_back({static_cast<int32_t>(offset), *ticks});
      return;
    }
  }
  // The rebuild can pick a finer scale: a series at scale 2 given 1.125 is packed again at scale
  // 3. It costs a pass over the whole series, and one that ends up wide stays wide for later
  // appends.
  DatedSeries all = unpack();
  all.push_back(point);
  *this = PackedPoints(all);
}

DatedSeries PackedPoints::unpack() const {
  if (!wide_.empty()) return wide_;
  DatedSeries out;
  out.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) out.push_back((*this)[i]);
  return out;
}

bool operator==(const PackedPoints& a, const PackedPoints& b) {
  if (a.size() != b.size()) return false;
  // The same rows at the same base and scale read back as the same points; the stored
  // history published again is compared this way, without unpacking it.
  if (a.base_ == b.base_ && a.scale_ == b.scale_ && a.rows_ == b.rows_ && a.wide_ == b.wide_) return true;
  // A different base, scale or layout does not settle the answer, so the points are compared as
  // they read back.
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

PackedBars::PackedBars(std::span<const SeriesBar> bars) {
  if (bars.empty()) return;
  base_ = bars.front().time;
  std::optional<uint8_t> scale = 0;
  // Each bar starts from the scale reached so far, and the loop stops with no scale once a price
  // packs at none.
  for (const SeriesBar& b : bars)
    if (!(scale = scale_for(b, *scale))) break;
  if (scale) {
    scale_ = *scale;
    rows_.reserve(bars.size());
    for (const SeriesBar& b : bars) {
      if (!append_packed(b)) break;
    }
    // A shortfall means some bar was refused, for its time, its volume or a price too large at the
    // final scale; the rows packed so far are then dropped for the wide copy.
    if (rows_.size() == bars.size()) return;
  }
  rows_ = {};
  wide_.assign(bars.begin(), bars.end());
}

// Relies on `base_` and `scale_` being set already, and leaves the rows untouched on failure, so
// the caller can still rebuild from them.
bool PackedBars::append_packed(const SeriesBar& bar) {
  auto row = row_of(bar, base_, scale_);
  if (!row) return false;
  rows_.push_back(*row);
  return true;
}

SeriesBar PackedBars::operator[](size_t i) const {
  if (!wide_.empty()) return wide_[i];
  const Row& r = rows_[i];
  const double unit = kPow10[scale_];
  return {base_ + r.offset, r.open / unit, r.high / unit, r.low / unit, r.close / unit, r.volume};
}

void PackedBars::push_back(const SeriesBar& bar) {
  if (!wide_.empty()) {
    wide_.push_back(bar);
    return;
  }
  if (!rows_.empty() && append_packed(bar)) return;
  std::vector<SeriesBar> all = unpack();
  all.push_back(bar);
  *this = PackedBars(std::span<const SeriesBar>(all));
}

std::vector<SeriesBar> PackedBars::unpack() const {
  if (!wide_.empty()) return wide_;
  std::vector<SeriesBar> out;
  out.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) out.push_back((*this)[i]);
  return out;
}

// Strict: two bars at the same time answer false, while an empty series or a single bar answers
// true.
bool PackedBars::ascending() const {
  for (size_t i = 1; i < size(); ++i)
    if ((*this)[i].time <= (*this)[i - 1].time) return false;
  return true;
}

bool operator==(const PackedBars& a, const PackedBars& b) {
  if (a.size() != b.size()) return false;
  if (a.base_ == b.base_ && a.scale_ == b.scale_ && a.rows_ == b.rows_ && a.wide_ == b.wide_) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// No cache, no such key and a null entry all answer null. The pointer is borrowed from the entry,
// so the caller must keep the cache alive while using it.
const CachedSeries* find_series(const SeriesCache& cache, const SeriesKey& key) {
  if (!cache) return nullptr;
  const auto it = cache->find(key);
  return it == cache->end() || !it->second ? nullptr : it->second.get();
}

PortfolioEntries portfolio_entries(const SeriesCache& cache) {
  PortfolioEntries out;
  if (!cache) return out;
  // Unlike `find_series`, this does not pass over null entries.
  for (const auto& [key, entry] : *cache)
    if (key.kind != SeriesKind::Security) out.emplace_back(key, entry);
  return out;
}

SeriesCache series_cache_of(std::map<SeriesKey, CachedSeries> entries) {
  SeriesMap map;
  // The series is moved out of the by-value argument, while the key, const inside a map, is
  // copied. Empty input gives an empty map, not a null cache.
  for (auto& [key, series] : entries)
    map.emplace(key, std::make_shared<const CachedSeries>(std::move(series)));
  return std::make_shared<const SeriesMap>(std::move(map));
}

}  // namespace vek::app::state
