#pragma once
// The Holdings section without a display: its 23 fields (key, kind, label, options, the
// default its badge quotes) in the order they are bound, the groups they are shown in, each
// field's initial value from the configuration (normalised where stored texts may differ in
// case or padding), and the column catalog of the two chip rows.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "core/config/config.h"
#include "core/config/sections.h"

namespace vek::app::settings {

enum class HoldingsFieldKind : uint8_t { Text, Bool, Texts, Integer, FreeText, AccountFilter };
enum class HoldingsGroup : uint8_t { Main, Drawer, Sparkline, Filters };

struct HoldingsField {
  std::string_view key;
  HoldingsFieldKind kind = HoldingsFieldKind::Text;
  HoldingsGroup group = HoldingsGroup::Main;
  std::string_view label;
  std::string_view default_text;
  std::vector<components::SelectOption> options;  // selects only
};

// The 23 fields in the order the section binds them.
const std::vector<HoldingsField>& holdings_fields();
// The keys in the order the rows are shown (the drawer's "Show Lots" before "Show Dividends").
std::span<const std::string_view> holdings_display_order();
const HoldingsField& holdings_field(std::string_view key);
// "Drill-down Drawer", "Sparkline Column", "Filters & Saved Views"; none for the first group.
std::string_view holdings_group_heading(HoldingsGroup group);

// A field's first value: a text (integers as decimal text), a switch or a list of ids.
using HoldingsValue = std::variant<std::string, bool, std::vector<std::string>>;
// The stored record, or the defaults when the [holdings] table is missing or unreadable.
core::config::HoldingsConfig holdings_record(const core::config::LayeredConfig& layers);
HoldingsValue holdings_initial_value(const core::config::HoldingsConfig& record, std::string_view key);

// Decimal texts as both value and label.
std::vector<components::SelectOption> number_options(std::initializer_list<uint32_t> numbers);
// Trimmed (Unicode white space); "all" when nothing is left.
std::string filter_value_or_all(std::string_view text);

// The 23 columns the chips offer, in chip order.
const std::vector<components::SelectOption>& holdings_column_catalog();

inline constexpr std::string_view kFreeTextPlaceholder = "e.g. ETF";

}  // namespace vek::app::settings
