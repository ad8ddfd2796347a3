#pragma once
// The built-in fund look-through: country weights of widely held funds, compiled into the
// program as a TOML text, and the lookup of a security in it. Users extend or override it
// with `region_weights` rules in classifications.toml (data/classifications).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/records.h"
#include "core/region_profile.h"

namespace vek::data::regions {

struct RegionDataset {
  std::string data_version;
  // Keys are upper-cased (ASCII letters only); a fund with both a ticker and a CUSIP is
  // in both maps.
  std::unordered_map<std::string, core::RegionProfile> by_ticker;
  std::unordered_map<std::string, core::RegionProfile> by_cusip;
};

// The compiled-in text.
std::string_view builtin_text();

// Parses the built-in text afresh on every call; never fails (see parse_dataset).
RegionDataset dataset();

// Any syntax, type or shape error gives the empty dataset and one warning; funds without
// weights, or without a ticker and a CUSIP, are left out silently. Weights are scaled to
// sum to one; texts stay as written; a later fund under the same key replaces an earlier.
RegionDataset parse_dataset(std::string_view text);

// By ticker first, then by CUSIP, each upper-cased but not trimmed: a copy of the entry.
std::optional<core::RegionProfile> lookup_by_ticker_or_cusip(const RegionDataset& dataset,
                                                             const core::Security& security);

}  // namespace vek::data::regions
