/*
 * Settles what one security is given by the rules, the region dataset and its own fields. assign
 * makes a separate first-match scan for each result and keeps the rule found for the region label,
 * so that the weights can fall back on it. The dataset is asked only when no rule gave weights or
 * a region.
 */
#include "data/classifications/assign.h"

#include "core/unicode.h"

namespace vek::data::classifications {

namespace assign_detail {
namespace {

bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

core::RegionProfile single_region(std::string name) {
  return core::RegionProfile{{core::RegionWeight{std::move(name), core::Decimal(1)}}, core::Coverage::Full};
}

// The first matching rule with region_weights decides alone: if its entries are all zero the
// result is none and later rules are not tried. Weights 3, 0 and 1 keep the 3 and the 1, which
// scale to 0.75 and 0.25.
std::optional<core::RegionProfile> rule_weights(const Classifications& rules,
                                                const core::Security& security) {
  for (const Rule& rule : rules.map) {
    if (!rule.region_weights || !matches(rule.match, security)) continue;
    core::RegionProfile profile{{}, core::Coverage::Full};
    for (const RegionWeight& w : *rule.region_weights)
      if (!w.weight.is_zero()) profile.weights.push_back(core::RegionWeight{w.region, w.weight});
    if (profile.weights.empty()) return std::nullopt;
    return core::region::normalize_weights(std::move(profile));
  }
  return std::nullopt;
}

// The pointer leads into rules.map and holds only while that vector is unchanged.
const Rule* first_with_region(const Classifications& rules, const core::Security& security) {
  for (const Rule& rule : rules.map)
    if (rule.region && matches(rule.match, security)) return &rule;
  return nullptr;
}

}  // namespace
}  // namespace assign_detail

// Replaced characters are not merged, so "a - b" gives "a___b".
std::string group_key(std::string_view custom) {
  std::string key = core::unicode::to_lower(core::unicode::trim(custom));
  std::string out;
  // Each UTF-8 sequence of a non-ASCII character becomes one "_".
  for (size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (assign_detail::is_ascii_alnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('_');
      // A byte from 0xC0 up leads a sequence, and its continuation bytes (10xxxxxx) are skipped
      // with it; the bound on i stops at a sequence cut short.
      if (c >= 0xC0)
        while (i + 1 < key.size() && (static_cast<unsigned char>(key[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

Assignment assign(const Classifications& rules, const regions::RegionDataset& dataset,
                  const core::Security& security) {
  using namespace assign_detail;
  Assignment out;
  for (const Rule& rule : rules.map) {
    // Only presence counts, so a rule with an empty `custom` still ends the scan.
    if (rule.custom && matches(rule.match, security)) {
      out.custom_group = CustomGroup{group_key(*rule.custom), *rule.custom};
      break;
    }
  }
  const Rule* region_rule = first_with_region(rules, security);
  if (region_rule)
    out.region_label = *region_rule->region;
  else
    out.region_label = security.region;

  if (auto weights = rule_weights(rules, security))
    out.region_weights = std::move(*weights);
  else if (region_rule)
    out.region_weights = single_region(*region_rule->region);
  else if (auto fund = regions::lookup_by_ticker_or_cusip(dataset, security))
    out.region_weights = std::move(*fund);
  else if (security.security_type == core::SecurityType::Stock && security.region &&
           !core::unicode::trim(*security.region).empty())
    out.region_weights = single_region(*security.region);
  return out;
}

}  // namespace vek::data::classifications
