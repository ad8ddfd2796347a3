#pragma once
// What the classification rules and the built-in region dataset give one security: its
// custom group, its region label and its region weights. The portfolio snapshot rebuild
// calls this for every position whose security is known, so the order of the sources
// lives here once.

#include <optional>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/region_profile.h"
#include "data/classifications/rules.h"
#include "data/regions/dataset.h"

namespace vek::data::classifications {

struct CustomGroup {
  std::string key;    // see group_key
  std::string label;  // the rule's text as written
  friend bool operator==(const CustomGroup&, const CustomGroup&) = default;
};

struct Assignment {
  std::optional<CustomGroup> custom_group;
  std::optional<std::string> region_label;
  std::optional<core::RegionProfile> region_weights;  // none: counted as unknown
  friend bool operator==(const Assignment&, const Assignment&) = default;
};

// Trimmed, lower-cased, and every character but ASCII letters and digits replaced by "_":
// "Core Holdings" and " core-holdings" both give "core_holdings".
std::string group_key(std::string_view custom);

// Each result comes from its own scan of the rules in file order, so one rule may give
// the group and a later one the region:
//  - custom group: the first matching rule that sets `custom`;
//  - region label: the first matching rule that sets `region`, else the security's own;
//  - region weights: the first matching rule with `region_weights`, its non-zero entries
//    scaled to sum to one (none of them: go on); else the first matching rule's `region`
//    at weight 1; else the dataset's entry; else a stock's own non-blank region at
//    weight 1; else none. Rule and stock weights have full coverage.
Assignment assign(const Classifications& rules, const regions::RegionDataset& dataset,
                  const core::Security& security);

}  // namespace vek::data::classifications
