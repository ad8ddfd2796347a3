#include "data/yahoo_profile/sector_builder.h"

#include <algorithm>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "data/yahoo_overview/readers.h"
#include "log/log.h"

namespace vek::data::yahoo_profile {

namespace {
namespace sector_builder_detail {

constexpr std::string_view kLogTarget = "vek_data::yahoo_profile";

using core::Decimal;
using core::json::Fields;
using core::json::JResult;
using core::json::Value;

// The members this builder reads; each may be missing or null, none may be given twice,
// and each must have its type.
struct Block {
  std::optional<std::string> sector;
  std::optional<std::string> industry;
  std::optional<std::string> country;
  const Value* weightings = nullptr;  // an array when present
};

JResult<const Value*> read_array(const Value& v) {
  if (v.kind != Value::Kind::Array) return Err(core::json::invalid_type(v, "a sequence"));
  return &v;
}

JResult<Block> read_asset_profile(const Value& v, Block block) {
  static constexpr std::string_view kNames[] = {"sector", "industry", "country"};
  VEK_TRY(Fields f, Fields::bind(v, "AssetProfile", kNames));
  VEK_TRY(block.sector, f.optional(0, core::json::read_string));
  VEK_TRY(block.industry, f.optional(1, core::json::read_string));
  VEK_TRY(block.country, f.optional(2, core::json::read_string));
  return block;
}

JResult<const Value*> read_top_holdings(const Value& v) {
  static constexpr std::string_view kNames[] = {"sectorWeightings"};
  VEK_TRY(Fields f, Fields::bind(v, "TopHoldings", kNames));
  VEK_TRY(std::optional<const Value*> list, f.optional(0, read_array));
  return list.value_or(nullptr);
}

JResult<Block> read_block(const Value& v) {
  static constexpr std::string_view kNames[] = {"assetProfile", "topHoldings"};
  VEK_TRY(Fields f, Fields::bind(v, "ResultBlock", kNames));
  Block block;
  if (const Value* asset = f.get(0); asset && !asset->is_null()) {
    VEK_TRY(block, read_asset_profile(*asset, std::move(block)));
  }
  if (const Value* top = f.get(1); top && !top->is_null()) {
    VEK_TRY(block.weightings, read_top_holdings(*top));
  }
  return block;
}

// The last block of "quoteSummary"."result"; none when there is no result. The block
// points into `doc`.
JResult<std::optional<Block>> read_answer(const Value& doc) {
  static constexpr std::string_view kTop[] = {"quoteSummary"};
  static constexpr std::string_view kSummary[] = {"result"};
  VEK_TRY(Fields top, Fields::bind(doc, "QuoteSummaryResponse", kTop));
  const Value* summary = top.get(0);
  if (!summary || summary->is_null()) return std::optional<Block>();
  VEK_TRY(Fields fields, Fields::bind(*summary, "QuoteSummary", kSummary));
  const Value* result = fields.get(0);
  if (!result || result->is_null()) return std::optional<Block>();
  VEK_TRY(const Value* list, read_array(*result));
  // Every block must decode, though only the last is used.
  std::optional<Block> last;
  for (const Value& item : list->items) {
    VEK_TRY(Block block, read_block(item));
    last = std::move(block);
  }
  return last;
}

// The weight of one sectorWeightings element: its smallest key in byte order, with that
// key's last value, which must hold a number under "raw".
std::optional<core::SectorEntry> weighting_entry(const Value& element) {
  if (element.kind != Value::Kind::Object || element.members.empty()) return std::nullopt;
  const std::string* key = &element.members.front().key;
  for (const auto& m : element.members) {
    if (m.key < *key) key = &m.key;
  }
  const Value* raw = yahoo_overview::member(yahoo_overview::member(&element, *key), "raw");
  if (!raw) return std::nullopt;
  auto weight = yahoo_overview::decimal_value(raw);
  if (!weight || weight->is_zero()) return std::nullopt;
  return core::SectorEntry{core::Sector::parse(*key), std::nullopt, *weight};
}

// Sorted by sector, one entry per sector, scaled to sum to 1. None when a sum leaves the
// decimal range: no real answer carries such weights, so the weighting counts as unusable.
std::optional<std::vector<core::SectorEntry>> look_through(const Value& weightings) {
  std::vector<core::SectorEntry> entries;
  for (const Value& element : weightings.items) {
    if (auto entry = weighting_entry(element)) entries.push_back(std::move(*entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.sector < b.sector; });
  std::vector<core::SectorEntry> merged;
  for (core::SectorEntry& e : entries) {
    if (!merged.empty() && merged.back().sector == e.sector) {
      auto sum = merged.back().weight.checked_add(e.weight);
      if (!sum) return std::nullopt;
      merged.back().weight = *sum;
    } else {
      merged.push_back(std::move(e));
    }
  }
  Decimal total;
  for (const core::SectorEntry& e : merged) {
    auto sum = total.checked_add(e.weight);
    if (!sum) return std::nullopt;
    total = *sum;
  }
  if (total.is_positive() && total != Decimal(1)) {
    for (core::SectorEntry& e : merged) {
      auto scaled = e.weight.checked_div(total);
      if (!scaled) return std::nullopt;
      e.weight = *scaled;
    }
  }
  return merged;
}

}  // namespace sector_builder_detail
}  // namespace

FetchedSectorProfile parse_sector_profile(std::string_view body) {
  using namespace sector_builder_detail;  // NOLINT: function scope
  FetchedSectorProfile out;
  out.profile.coverage = core::Coverage::Unknown;
  auto doc = core::json::parse(body);
  if (!doc) {
    log::debug(kLogTarget, "yahoo profile parse: " + doc.error().message);
    return out;
  }
  auto answer = read_answer(*doc);
  if (!answer) {
    log::debug(kLogTarget, "yahoo profile parse: " + answer.error().message);
    return out;
  }
  if (!answer->has_value()) return out;
  const Block& block = **answer;

  if (block.country && !core::unicode::trim(*block.country).empty()) out.country = block.country;

  if (block.weightings) {
    auto entries = look_through(*block.weightings);
    if (entries && !entries->empty()) {
      out.profile.entries = std::move(*entries);
      out.profile.coverage = core::Coverage::Full;
      return out;
    }
  }

  if (block.sector && !block.sector->empty()) {
    const core::Sector sector = core::Sector::parse(*block.sector);
    if (sector == core::Sector::Unclassified) return out;
    core::SectorEntry entry{sector, std::nullopt, Decimal(1)};
    if (block.industry && !block.industry->empty()) entry.industry = block.industry;
    out.profile.entries.push_back(std::move(entry));
    out.profile.coverage = core::Coverage::Full;
  }
  return out;
}

}  // namespace vek::data::yahoo_profile
