#pragma once
// A saved holdings view: the columns, sort, filters and mode of the holdings table, and
// its TOML table form (the store keeps that table as TOML text, written and read with the
// configuration's TOML text functions).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config/config.h"
#include "core/decimal.h"
#include "core/error.h"
#include "core/result.h"

namespace vek::core {

struct SortSpec {
  std::string col_id;  // a holdings-table column id such as "market_value"
  bool desc = false;
  friend bool operator==(const SortSpec&, const SortSpec&) = default;
};

struct HoldingsFilters {
  std::vector<std::string> accounts;     // empty: no account filter
  std::vector<std::string> asset_types;  // empty: no asset-type filter
  std::optional<Decimal> weight_min;     // as typed, scale kept
  std::optional<Decimal> weight_max;
  uint8_t direction = 0;  // the holdings page's direction code
  std::string search;
  friend bool operator==(const HoldingsFilters&, const HoldingsFilters&) = default;
};

struct SavedViewSpec {
  HoldingsFilters filters;
  std::optional<SortSpec> sort;
  std::vector<std::string> columns;
  std::string view_mode;  // "grouped" or "flat" as the holdings page writes it
  friend bool operator==(const SavedViewSpec&, const SavedViewSpec&) = default;
};

namespace saved_view {

// Every field is written except an absent sort and absent weight bounds; bounds are
// strings holding the decimal's text. Ill-formed UTF-8 in a text is written as U+FFFD.
config::ConfigTable serialize_spec(const SavedViewSpec& spec);

// Unknown keys are skipped and absent ones take their defaults, except inside `sort`,
// which needs both `col_id` and `desc`. The first error ends the reading
// ("failed to parse saved view spec: …").
Result<SavedViewSpec, CoreError> parse_spec(const config::ConfigTable& table);

}  // namespace saved_view
}  // namespace vek::core
