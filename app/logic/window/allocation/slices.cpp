/*
 * Turns holdings into finished slices along one path in each builder: filter the rows, add their
 * amounts into buckets, sum the buckets into a grand total, then format each bucket against it.
 * The grand total must be complete before the first slice is made, since each share divides by it.
 * A step that leaves the decimal range ends the builder with an empty list, not a partial one. The
 * asset-class builder keeps enum order and adds drifts, while the others sort by size. The total
 * drift is then computed from finished slices, and the filter functions work from a slice's label.
 */
#include "app/logic/window/allocation/slices.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <unordered_map>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "core/allocation.h"
#include "core/config/sections.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/region.h"
#include "log/log.h"

namespace vek::app::allocation {

namespace {
using core::Decimal;
using core::theme::Color;
using core::theme::ThemeToken;

constexpr std::string_view kLogTarget = "vek::allocation";

// One symbol's summed amount within one bucket. The name and the cash flag are those of the first
// row that brought the symbol in; later rows only add to the amount.
struct Contribution {
  std::string name;
  std::string symbol;
  Decimal amount;
  bool cash = false;
};

// A running total and the contributions by holding key, in first-seen order.
struct Bucket {
  Decimal total;
  std::vector<Contribution> holdings;
  // Maps a symbol to its position in `holdings`, so it stays valid when the vector grows but not
  // if the vector is reordered.
  std::unordered_map<std::string, size_t> index;
};

// False when a sum leaves the decimal range.
bool add(Bucket& bucket, const AllocationHolding& row, const Decimal& amount) {
  // The bucket total is raised before the holding is, so a false return further down leaves a
  // total that its holdings do not add up to. Callers must drop the bucket on false, as the
  // builders do by returning no slices.
  auto total = bucket.total.checked_add(amount);
  if (!total) return false;
  bucket.total = *total;
  // Lookup and insertion in one step: a new symbol is given the index that the push_back below
  // fills, a known one leads to its existing entry. Two rows of one symbol, 100 in one account and
  // 50 in another, end as one holding of 150.
  auto [it, fresh] = bucket.index.try_emplace(row.symbol, bucket.holdings.size());
  if (fresh) {
    bucket.holdings.push_back(
        {row.name, row.symbol, amount, asset_class_of(row.asset_class_code) == AssetClass::Cash});
    return true;
  }
  auto sum = bucket.holdings[it->second].amount.checked_add(amount);
  if (!sum) return false;
  bucket.holdings[it->second].amount = *sum;
  return true;
}

bool selected(const AllocationHolding& row, const AccountFilter& accounts, bool exclude_cash) {
  // No rate converts it: its share is unknown, not nothing, and no slice takes it.
  if (!row.converted) return false;
  if (!accounts.empty() && !accounts.contains(row.account_id)) return false;
  // Cash is judged by the row's own class, before any split into sectors or regions.
  return !(exclude_cash && asset_class_of(row.asset_class_code) == AssetClass::Cash);
}

core::allocation::AssetClass core_class(const AllocationHolding& row) {
  // The cast carries the number over unchanged, so this enum and core's must give the classes the
  // same values. Codes above the last class have already become Other by then.
  return static_cast<core::allocation::AssetClass>(asset_class_of(row.asset_class_code));
}

// The rows every builder but the asset-class one takes: selected, and counted as the
// agent's breakdowns count them.
bool counted(const AllocationHolding& row, const AccountFilter& accounts, bool exclude_cash) {
  return selected(row, accounts, exclude_cash) &&
         core::allocation::counted({core_class(row), row.currency, row.value, row.converted});
}

// part / grand × 100, or 0 when the grand total is not positive.
std::optional<Decimal> percent_of(const Decimal& part, const Decimal& grand) {
  // The test is for positive, not for non-zero: a grand total below zero would otherwise turn the
  // sign of each share around. For a part of 25 in a grand total of 200 the steps below give
  // 0.125, then 12.5.
  if (!grand.is_positive()) return Decimal();
  auto fraction = part.checked_div(grand);
  if (!fraction) return std::nullopt;
  return fraction->checked_mul(Decimal(100));
}

// No buckets give a sum of zero, which percent_of handles; none is returned just for a sum beyond
// the range.
std::optional<Decimal> grand_total(const std::vector<const Bucket*>& buckets) {
  Decimal sum;
  for (const Bucket* b : buckets) {
    auto next = sum.checked_add(b->total);
    if (!next) return std::nullopt;
    sum = *next;
  }
  return sum;
}

// The holdings of a bucket, largest contribution first; equal ones keep first-seen order so
// reruns give equal lists.
std::optional<std::vector<AllocationSliceHolding>> holdings_of(const Bucket& bucket, const Decimal& grand) {
  // Sorting pointers leaves the bucket as it is, so its index still matches its holdings.
  std::vector<const Contribution*> order;
  order.reserve(bucket.holdings.size());
  for (const Contribution& c : bucket.holdings) order.push_back(&c);
  // The operands are swapped to put larger amounts first.
  std::stable_sort(order.begin(), order.end(),
                   [](const Contribution* a, const Contribution* b) { return b->amount < a->amount; });
  std::vector<AllocationSliceHolding> out;
  out.reserve(order.size());
  for (const Contribution* c : order) {
    // The divisor is the grand total, not the bucket's own: a holding of 50 in a bucket of 100,
    // under a grand total of 400, reads 12.5%. A bucket's holdings thus add up to the bucket's
    // weight before rounding, not to 100%.
    auto pct = percent_of(c->amount, grand);
    if (!pct) return std::nullopt;
    auto text = weight_text(*pct);
    if (!text) return std::nullopt;
    out.push_back({c->name, c->symbol, std::move(*text), c->amount, c->cash});
  }
  return out;
}

// A slice without a target: the shape every scheme but the asset-class one makes.
std::optional<AllocationSlice> plain_slice(std::string label, const Bucket& bucket, const Decimal& grand,
                                           Color color, core::Currency base) {
  auto pct = percent_of(bucket.total, grand);
  if (!pct) return std::nullopt;
  auto weight = weight_text(*pct);
  auto holdings = holdings_of(bucket, grand);
  if (!weight || !holdings) return std::nullopt;
  // The values go in by position and must follow the field order of AllocationSlice. The last
  // field, `drift`, is left out and stays empty; the asset-class builder overwrites the no-figure
  // text and the sign flag when the class has a target.
  return AllocationSlice{std::move(label),
                         std::move(*weight),
                         core::Money{bucket.total, base}.fmt(),
                         std::string(core::num_fmt::kNoFigure),
                         std::move(*holdings),
                         color,
                         true,
                         bucket.total,
                         *pct};
}

// Sorts by the exact total carried beside each slice, so two slices that read the same weight
// still stand in their true order. Equal totals keep the order they were made in, which is sector
// order or the map's key order.
void sort_largest_first(std::vector<std::pair<Decimal, AllocationSlice>>& made) {
  std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
}

// The slices in order.
std::vector<AllocationSlice> unwrap(std::vector<std::pair<Decimal, AllocationSlice>> made) {
  std::vector<AllocationSlice> out;
  out.reserve(made.size());
  for (auto& [total, slice] : made) out.push_back(std::move(slice));
  return out;
}

// The shared exit for amounts out of range. The list it returns looks the same as that of a
// portfolio without holdings; the log line alone tells them apart.
std::vector<AllocationSlice> out_of_range(std::string_view builder) {
  log::warn(kLogTarget, std::string(builder) + ": an amount is beyond the decimal range; no slices");
  return {};
}

Color asset_class_color(AssetClass c) {
  // Without a default label, a compiler that checks switches can report a class added later.
  // Other, and a value outside the enum, reach the return below.
  switch (c) {
    case AssetClass::Cash: return theme::color(ThemeToken::ChartCategoryCash);
    case AssetClass::Equity: return theme::color(ThemeToken::ChartCategoryEquity);
    case AssetClass::Etf: return theme::color(ThemeToken::ChartCategoryEtf);
    case AssetClass::FixedIncome: return theme::color(ThemeToken::ChartCategoryFixedIncome);
    case AssetClass::Other: break;
  }
  return theme::color(ThemeToken::ChartCategoryOther);
}

Color sector_color(core::Sector s) {
  using S = core::Sector;
  // The literal colours are the same in every theme. Cash, fixed income and unclassified take
  // theme colours instead, the same tokens their asset classes use, so they match between the two
  // breakdowns.
  switch (s.kind) {
    case S::Technology: return {80, 145, 215, 255};
    case S::FinancialServices: return {74, 165, 167, 255};
    case S::Healthcare: return {232, 134, 161, 255};
    case S::ConsumerCyclical: return {98, 200, 220, 255};
    case S::ConsumerDefensive: return {180, 168, 220, 255};
    case S::Industrials: return {120, 188, 120, 255};
    case S::Energy: return {232, 175, 92, 255};
    case S::Utilities: return {155, 200, 110, 255};
    case S::RealEstate: return {220, 145, 145, 255};
    case S::BasicMaterials: return {225, 200, 110, 255};
    case S::CommunicationServices: return {150, 130, 215, 255};
    case S::Cash: return theme::color(ThemeToken::ChartCategoryCash);
    case S::FixedIncome: return theme::color(ThemeToken::ChartCategoryFixedIncome);
    case S::Unclassified: break;
  }
  return theme::color(ThemeToken::ChartCategoryOther);
}

// The colour is chosen by the bucket's label, so these texts must equal the labels the region
// buckets are keyed by; a label spelt otherwise falls to the Other colour.
Color region_color(std::string_view label) {
  if (label == "Cash") return theme::color(ThemeToken::ChartCategoryCash);
  if (label == core::region::kUnitedStates) return theme::color(ThemeToken::ChartCategoryEquity);
  if (label == core::region::kDevelopedExUs) return theme::color(ThemeToken::ChartCategoryEtf);
  if (label == core::region::kEmergingMarkets) return theme::color(ThemeToken::ChartCategoryFixedIncome);
  return theme::color(ThemeToken::ChartCategoryOther);
}

// The grouped schemes colour by the bucket's place in key order.
Color palette_color(size_t index) {
  static constexpr std::array<ThemeToken, 5> kPalette{
      ThemeToken::ChartCategoryEquity, ThemeToken::ChartCategoryEtf, ThemeToken::ChartCategoryFixedIncome,
      ThemeToken::ChartCategoryCash, ThemeToken::ChartCategoryOther};
  // The index wraps, so a sixth group (index 5) has the same colour as the first.
  return theme::color(kPalette[index % kPalette.size()]);
}

// Gives the key first, which decides the rows that share a bucket, and then the text shown for it.
std::pair<std::string, std::string> group_of(const AllocationHolding& row, AllocationScheme scheme) {
  switch (scheme) {
    case kSchemeAccountType: return {row.account_type_key, row.account_type_label};
    case kSchemeCustom:
      // A row without a custom group leaves the switch and joins the "unknown" bucket, so it still
      // counts towards the grand total.
      if (row.custom_group) return {row.custom_group->id, row.custom_group->label};
      break;
    case kSchemeCurrency: {
      std::string code(core::code(row.currency));
      return {code, code};
    }
    default: break;
  }
  return {"unknown", "Unknown"};
}

// One fraction digit, rounded once as every percent is shown (half to even, a zero unsigned;
// a share there but under the last place said so: core::money_fmt::written_weight_text).
std::optional<std::string> rounded_text(const Decimal& percent) {
  // shown_percent serves here just as the test that a one-digit figure exists; the text itself
  // comes from the call below.
  if (!core::money_fmt::shown_percent(percent, 1)) return std::nullopt;
  return core::money_fmt::written_weight_text(percent, percent);
}
}  // namespace

// These texts also identify slices: total_drift finds a class's slice by comparing labels, so no
// two classes may share one.
std::string_view asset_class_label(AssetClass c) {
  switch (c) {
    case AssetClass::Cash: return "Cash";
    case AssetClass::Equity: return "Equity";
    case AssetClass::Etf: return "ETF";
    case AssetClass::FixedIncome: return "Fixed Income";
    case AssetClass::Other: break;
  }
  return "Other";
}

// The names under which targets are looked up in the configuration. A target saved under a key
// that is renamed here would no longer be found, and its class would show no drift.
std::string_view asset_class_target_key(AssetClass c) {
  switch (c) {
    case AssetClass::Cash: return "cash";
    case AssetClass::Equity: return "equity";
    case AssetClass::Etf: return "etf";
    case AssetClass::FixedIncome: return "fixed_income";
    case AssetClass::Other: break;
  }
  return "other";
}

AssetClass asset_class_of(uint8_t code) {
  // The bound is checked before the cast, so the result can index an array of kAssetClassCount
  // entries. Code 4 is Other by its value, 5 and above by the fallback.
  return code < kAssetClassCount ? static_cast<AssetClass>(code) : AssetClass::Other;
}

std::optional<std::string> weight_text(const core::Decimal& percent) { return rounded_text(percent); }

std::optional<std::string> drift_text(const core::Decimal& percent) {
  // Rounded once from the exact drift, as every percent a person reads.
  const core::money_fmt::SignedPercent text = core::money_fmt::signed_percent(percent, 1);
  // The dash is taken to mean that the figure cannot be written. Passed on as a text, it would
  // read like a class that has no target.
  if (text.text == "\u2014") return std::nullopt;
  return text.text;
}

std::vector<AllocationSlice> asset_class_slices(const std::vector<AllocationHolding>& holdings,
                                                const AccountFilter& accounts, bool exclude_cash,
                                                const AssetClassTargets& targets, core::Currency base) {
  constexpr std::string_view kName = "asset class slices";
  // An empty optional separates a class without rows, which gets no slice, from one whose rows sum
  // to zero, which gets a slice of zero weight.
  std::array<std::optional<Bucket>, kAssetClassCount> buckets;
  for (const AllocationHolding& row : holdings) {
    if (!selected(row, accounts, exclude_cash)) continue;
    auto& bucket = buckets[static_cast<size_t>(asset_class_of(row.asset_class_code))];
    if (!bucket) bucket.emplace();
    if (!add(*bucket, row, row.value)) return out_of_range(kName);
  }
  std::vector<const Bucket*> present;
  for (const auto& b : buckets)
    if (b) present.push_back(&*b);
  auto grand = grand_total(present);
  if (!grand) return out_of_range(kName);

  std::vector<AllocationSlice> out;
  for (size_t i = 0; i < kAssetClassCount; ++i) {
    if (!buckets[i]) continue;
    const auto cls = static_cast<AssetClass>(i);
    auto slice =
        plain_slice(std::string(asset_class_label(cls)), *buckets[i], *grand, asset_class_color(cls), base);
    if (!slice) return out_of_range(kName);
    if (auto target = targets.find(cls); target != targets.end()) {
      // Share and target are both fractions, so the drift is formed first and scaled to points
      // last. With 300 of 500 in the class and a target of 0.55, that is 0.6 - 0.55 = 0.05, then 5
      // points, shown as "+5.0%". A grand total that is not positive counts as a share of 0. A
      // failed step passes none down the chain to the single test after it.
      std::optional<Decimal> fraction =
          grand->is_positive() ? buckets[i]->total.checked_div(*grand) : Decimal();
      std::optional<Decimal> drift = fraction ? fraction->checked_sub(target->second) : std::nullopt;
      std::optional<Decimal> points = drift ? drift->checked_mul(Decimal(100)) : std::nullopt;
      std::optional<std::string> text = points ? drift_text(*points) : std::nullopt;
      if (!text) return out_of_range(kName);
      slice->drift_text = std::move(*text);
      // The sign is read from the exact points, not from the rounded text: -0.04 clears the flag,
      // exactly zero keeps it set.
      slice->drift_non_negative = !points->is_negative();
      slice->drift = *points;
    }
    out.push_back(std::move(*slice));
  }
  return out;
}

std::vector<AllocationSlice> sector_slices(const std::vector<AllocationHolding>& holdings,
                                           const SectorProfiles& profiles, const AccountFilter& accounts,
                                           bool exclude_cash, core::Currency base) {
  constexpr std::string_view kName = "sector slices";
  std::array<std::optional<Bucket>, core::Sector::kCount> buckets;
  auto add_to = [&](core::Sector sector, const AllocationHolding& row, const Decimal& amount) {
    // The sector's kind is the array index, and the slice loop below casts the index back to a
    // kind, so the kinds must run from 0 without gaps up to kCount.
    auto& bucket = buckets[sector.kind];
    if (!bucket) bucket.emplace();
    return add(*bucket, row, amount);
  };
  for (const AllocationHolding& row : holdings) {
    if (!counted(row, accounts, exclude_cash)) continue;
    auto profile = profiles.find(row.id);
    // A security without a profile is passed as null and still goes through the split, so its
    // value is not dropped at this point.
    const auto parts = core::allocation::sector_parts(core_class(row), row.value,
                                                      profile == profiles.end() ? nullptr : &profile->second);
    if (!parts) return out_of_range(kName);
    // A row appears as a holding in each sector it has a part in, with just that part as its
    // amount. A fund of 1000 split into 700 and 300 adds 700 to one bucket and 300 to the other,
    // each under the fund's own symbol.
    for (const auto& [sector, part] : *parts)
      if (!add_to(sector, row, part)) return out_of_range(kName);
  }
  std::vector<const Bucket*> present;
  for (const auto& b : buckets)
    if (b) present.push_back(&*b);
  auto grand = grand_total(present);
  if (!grand) return out_of_range(kName);

  std::vector<std::pair<Decimal, AllocationSlice>> made;
  for (size_t i = 0; i < core::Sector::kCount; ++i) {
    if (!buckets[i]) continue;
    const core::Sector sector(static_cast<core::Sector::Kind>(i));
    auto slice = plain_slice(std::string(sector.label()), *buckets[i], *grand, sector_color(sector), base);
    if (!slice) return out_of_range(kName);
    made.emplace_back(buckets[i]->total, std::move(*slice));
  }
  sort_largest_first(made);
  return unwrap(std::move(made));
}

std::vector<AllocationSlice> region_slices(const std::vector<AllocationHolding>& holdings,
                                           const AccountFilter& accounts, bool exclude_cash,
                                           core::Currency base) {
  constexpr std::string_view kName = "region slices";
  // Iterating in label order also settles ties: regions with equal totals come out in that order
  // on every run.
  std::map<std::string, Bucket, std::less<>> buckets;  // byte order of the labels
  for (const AllocationHolding& row : holdings) {
    if (!counted(row, accounts, exclude_cash)) continue;
    // Absent weights become an empty span, so a holding with no region data and one with an empty
    // list are split alike.
    const auto parts = core::allocation::region_parts(
        core_class(row), row.value,
        row.region_weights ? std::span<const core::RegionWeight>(*row.region_weights)
                           : std::span<const core::RegionWeight>());
    if (!parts) return out_of_range(kName);
    // A label seen for the first time gets an empty bucket from operator[], to which the part is
    // then added.
    for (const auto& [label, part] : *parts)
      if (!add(buckets[std::string(label)], row, part)) return out_of_range(kName);
  }
  std::vector<const Bucket*> present;
  for (const auto& [label, b] : buckets) present.push_back(&b);
  auto grand = grand_total(present);
  if (!grand) return out_of_range(kName);

  std::vector<std::pair<Decimal, AllocationSlice>> made;
  for (const auto& [label, bucket] : buckets) {
    auto slice = plain_slice(label, bucket, *grand, region_color(label), base);
    if (!slice) return out_of_range(kName);
    made.emplace_back(bucket.total, std::move(*slice));
  }
  sort_largest_first(made);
  return unwrap(std::move(made));
}

std::vector<AllocationSlice> grouped_slices(const std::vector<AllocationHolding>& holdings,
                                            const AccountFilter& accounts, bool exclude_cash,
                                            AllocationScheme scheme, core::Currency base) {
  constexpr std::string_view kName = "grouped slices";
  struct Group {
    std::string label;  // of the first row that made the bucket
    Bucket bucket;
  };
  std::map<std::string, Group, std::less<>> groups;  // byte order of the keys
  for (const AllocationHolding& row : holdings) {
    if (!counted(row, accounts, exclude_cash)) continue;
    auto [key, label] = group_of(row, scheme);
    // The lookup comes before the moves below, because key and label are given away just when the
    // group is new. A later row with the same key but another label joins the group, and its label
    // is ignored.
    auto it = groups.find(key);
    if (it == groups.end()) it = groups.emplace(std::move(key), Group{std::move(label), {}}).first;
    if (!add(it->second.bucket, row, row.value)) return out_of_range(kName);
  }
  std::vector<const Bucket*> present;
  for (const auto& [key, g] : groups) present.push_back(&g.bucket);
  auto grand = grand_total(present);
  if (!grand) return out_of_range(kName);

  std::vector<std::pair<Decimal, AllocationSlice>> made;
  size_t position = 0;
  for (const auto& [key, g] : groups) {
    // Positions are handed out in key order, before the sort by size. A group therefore keeps its
    // colour when amounts change, but a new group whose key sorts earlier moves the colours of
    // those after it by one.
    auto slice = plain_slice(g.label, g.bucket, *grand, palette_color(position++), base);
    if (!slice) return out_of_range(kName);
    made.emplace_back(g.bucket.total, std::move(*slice));
  }
  sort_largest_first(made);
  return unwrap(std::move(made));
}

AssetClassTargets asset_class_targets(const core::config::LayeredConfig& config) {
  const auto targets = core::config::get_allocation(config).value_or({}).targets;
  AssetClassTargets out;
  // Walks the known classes rather than the configured entries, so a configured key that names no
  // class is ignored.
  for (size_t i = 0; i < kAssetClassCount; ++i) {
    const auto cls = static_cast<AssetClass>(i);
    auto it = targets.find(std::string(asset_class_target_key(cls)));
    if (it == targets.end() || !std::isfinite(it->second)) continue;
    // As typed: 0.55 is 55 %, not its binary neighbour, so a whole portfolio in a class with a
    // 55 % target drifts +45.0, not +44.9 once the drift is cut.
    if (auto typed = core::Decimal::from_double_shortest(it->second)) out.emplace(cls, *typed);
  }
  return out;
}

// Expects the slices of asset_class_slices, built with targets from the same configuration. Slices
// of another scheme carry no drift and hardly a label that matches a class, so nearly every target
// would count as missed in full.
TotalDrift total_drift(const core::config::LayeredConfig& config,
                       const std::vector<AllocationSlice>& slices) {
  const double threshold = core::config::get_allocation(config).value_or({}).target_drift_threshold;
  // Each drift as its row shows it, so the total is what the rows read.
  const auto shown = [](const Decimal& points) { return points.round_dp(1).abs(); };
  Decimal sum;
  // Keeps apart having no targets, which gives the state None, and meeting them exactly, which
  // gives Within with a total of 0.
  bool any = false;
  for (const AllocationSlice& s : slices) {
    if (!s.drift) continue;
    any = true;
    // If the sum would leave the range, this drift is left out and the sum so far is kept.
    sum = sum.checked_add(shown(*s.drift)).value_or(sum);
  }
  // A class with a target and nothing in it misses its whole target: without it a portfolio
  // all in equity against 55 % would read half its drift. Nothing held drifts from nothing.
  if (slices.empty()) return {};
  for (const auto& [cls, target] : asset_class_targets(config)) {
    const std::string_view label = asset_class_label(cls);
    // A class with a slice already had its drift added in the loop above; adding its target too
    // would count it twice.
    if (std::any_of(slices.begin(), slices.end(), [&](const AllocationSlice& s) { return s.label == label; }))
      continue;
    any = true;
    if (const auto points = target.checked_mul(Decimal(100)))
      sum = sum.checked_add(shown(*points)).value_or(sum);
  }
  if (!any) return {};
  // Half the sum, at the one digit the header writes; the threshold is read against that.
  const Decimal half = sum.checked_div(Decimal(2)).value_or(Decimal()).round_dp(1);
  const double total = half.to_double();
  // The total is in points and the threshold a fraction, hence the division. The comparison is
  // strict: 5.0 points against a threshold of 0.05 is still Within.
  return {total / 100 > threshold ? TotalDrift::State::Over : TotalDrift::State::Within, total};
}

TotalDrift shown_drift(AllocationScheme shown, const TotalDrift& asset_classes) {
  return shown == kSchemeAssetClass ? asset_classes : TotalDrift{};
}

std::string_view sector_filter_key(core::Sector sector) {
  using S = core::Sector;
  // The keys are spelt out here rather than derived from the sector's label, so a change in the
  // displayed wording leaves them as they are.
  switch (sector.kind) {
    case S::Technology: return "technology";
    case S::FinancialServices: return "financial_services";
    case S::Healthcare: return "healthcare";
    case S::ConsumerCyclical: return "consumer_cyclical";
    case S::ConsumerDefensive: return "consumer_defensive";
    case S::Industrials: return "industrials";
    case S::Energy: return "energy";
    case S::Utilities: return "utilities";
    case S::RealEstate: return "real_estate";
    case S::BasicMaterials: return "basic_materials";
    case S::CommunicationServices: return "communication_services";
    case S::Cash: return "cash";
    case S::FixedIncome: return "fixed_income";
    case S::Unclassified: break;
  }
  return "unclassified";
}

std::optional<state::SessionFilter> session_filter_for(AllocationScheme scheme, std::string_view label) {
  // This bound must come before the cast below, which relies on SessionDimension numbering its
  // values as the schemes 0 to 5 are numbered.
  if (scheme > kSchemeCurrency) return std::nullopt;
  const auto dimension = static_cast<state::SessionDimension>(scheme);
  // Outside the sector scheme the label is used for both the filter's key and its text, so for
  // grouped slices the filter carries the label shown, not the key from group_of.
  if (scheme != kSchemeSector) return state::SessionFilter{dimension, std::string(label), std::string(label)};
  // A slice keeps its sector's label but not its kind, so the kind is found again by comparing the
  // labels of all sectors.
  for (size_t i = 0; i < core::Sector::kCount; ++i) {
    const core::Sector sector(static_cast<core::Sector::Kind>(i));
    if (sector.label() == label)
      return state::SessionFilter{dimension, std::string(sector_filter_key(sector)),
                                  std::string(sector.label())};
  }
  return std::nullopt;
}

DrillStep drill_step_for(AllocationScheme scheme, std::string_view label) {
  // The label fills both key and text. Unlike session_filter_for, this checks neither scheme nor
  // label, so it gives a step for any input.
  return {std::string(label), std::string(label), scheme};
}

}  // namespace vek::app::allocation
