#include "data/regions/dataset.h"

#include <utility>
#include <vector>

#include "core/config/config.h"
#include "core/unicode.h"
#include "data/regions/weight.h"
#include "log/log.h"

namespace vek::data::regions_embedded {
extern const char kRegionData[];
extern const std::size_t kRegionDataSize;
}  // namespace vek::data::regions_embedded

namespace vek::data::regions {

namespace dataset_detail {
namespace {

constexpr std::string_view kLogTarget = "vek_data::regions";

using core::config::ConfigArray;
using core::config::ConfigTable;
using core::config::ConfigValue;

struct RawFund {
  std::optional<std::string> ticker;
  std::optional<std::string> cusip;
  core::RegionProfile profile;
};

template <class T>
using Read = Result<T, std::string>;

const ConfigValue* find(const ConfigTable& t, std::string_view key) {
  auto it = t.find(key);
  return it == t.end() ? nullptr : &it->second;
}

Read<std::optional<std::string>> optional_string(const ConfigTable& t, std::string_view key,
                                                 const std::string& where) {
  const ConfigValue* v = find(t, key);
  if (!v) return std::optional<std::string>();
  if (const auto* s = v->as_string()) return std::optional<std::string>(*s);
  return Err(where + "." + std::string(key) + " must be a string");
}

Read<core::RegionWeight> read_weight(const ConfigValue& v, const std::string& where) {
  const ConfigTable* t = v.as_table();
  if (!t) return Err(where + " must be a table");
  VEK_TRY(auto country, optional_string(*t, "country", where));
  if (!country) return Err(where + " has no country");
  const ConfigValue* w = find(*t, "weight");
  if (!w) return Err(where + " has no weight");
  auto weight = weight_value(*w);
  if (!weight) return Err(where + ".weight: " + weight.error().message);
  return core::RegionWeight{std::move(*country), *weight};
}

core::Coverage coverage_of(const std::optional<std::string>& text) {
  if (!text || *text == "full") return core::Coverage::Full;
  if (*text == "partial") return core::Coverage::Partial;
  return core::Coverage::Unknown;
}

Read<RawFund> read_fund(const ConfigValue& v, const std::string& where) {
  const ConfigTable* t = v.as_table();
  if (!t) return Err(where + " must be a table");
  const ConfigValue* m = find(*t, "match");
  if (!m) return Err(where + " has no match");
  const ConfigTable* matcher = m->as_table();
  if (!matcher) return Err(where + ".match must be a table");
  RawFund fund;
  VEK_TRY(fund.ticker, optional_string(*matcher, "ticker", where + ".match"));
  VEK_TRY(fund.cusip, optional_string(*matcher, "cusip", where + ".match"));
  VEK_TRY(auto coverage, optional_string(*t, "coverage", where));
  fund.profile.coverage = coverage_of(coverage);
  if (const ConfigValue* ws = find(*t, "weights")) {
    const ConfigArray* items = ws->as_array();
    if (!items) return Err(where + ".weights must be an array");
    for (size_t i = 0; i < items->size(); ++i) {
      VEK_TRY(auto w, read_weight((*items)[i], where + ".weights[" + std::to_string(i) + "]"));
      fund.profile.weights.push_back(std::move(w));
    }
  }
  return fund;
}

Read<RegionDataset> read_dataset(std::string_view text) {
  auto parsed = core::config::parse_toml(text);
  if (!parsed) return Err(std::move(parsed).error().message);
  const ConfigTable root = std::move(parsed).value();
  RegionDataset out;
  VEK_TRY(auto version, optional_string(root, "data_version", "region data"));
  out.data_version = version.value_or("");
  std::vector<RawFund> funds;
  if (const ConfigValue* etf = find(root, "etf")) {
    const ConfigArray* items = etf->as_array();
    if (!items) return Err(std::string("etf must be an array of tables"));
    for (size_t i = 0; i < items->size(); ++i) {
      VEK_TRY(auto fund, read_fund((*items)[i], "etf[" + std::to_string(i) + "]"));
      funds.push_back(std::move(fund));
    }
  }
  for (RawFund& fund : funds) {
    if (fund.profile.weights.empty()) continue;
    core::RegionProfile profile = core::region::normalize_weights(std::move(fund.profile));
    if (fund.ticker) out.by_ticker.insert_or_assign(core::unicode::ascii_upper(*fund.ticker), profile);
    if (fund.cusip) out.by_cusip.insert_or_assign(core::unicode::ascii_upper(*fund.cusip), profile);
  }
  return out;
}

}  // namespace
}  // namespace dataset_detail

std::string_view builtin_text() { return {regions_embedded::kRegionData, regions_embedded::kRegionDataSize}; }

RegionDataset dataset() { return parse_dataset(builtin_text()); }

RegionDataset parse_dataset(std::string_view text) {
  auto read = dataset_detail::read_dataset(text);
  if (!read) {
    log::warn(dataset_detail::kLogTarget, "region_data.toml parse failed, ignoring: " + read.error());
    return {};
  }
  return std::move(*read);
}

std::optional<core::RegionProfile> lookup_by_ticker_or_cusip(const RegionDataset& dataset,
                                                             const core::Security& security) {
  if (security.ticker) {
    auto it = dataset.by_ticker.find(core::unicode::ascii_upper(*security.ticker));
    if (it != dataset.by_ticker.end()) return it->second;
  }
  if (security.cusip) {
    auto it = dataset.by_cusip.find(core::unicode::ascii_upper(*security.cusip));
    if (it != dataset.by_cusip.end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace vek::data::regions
