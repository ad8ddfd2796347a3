#pragma once
// The compiled-in description of what the user can arrange: the nine overview card kinds
// with their sizes and option defaults, and the five customisable surfaces with their
// items, titles, preference keys and default lists. Also the rule that turns any saved
// overview layout into one the grid can show.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "data/config/pref_lists.h"

namespace vek::app::catalog {

// How a card option is edited, and where its value lives. The numbers are fixed.
enum class CardOptionKind : uint8_t {
  Select = 0,        // widget option: the chosen value as a string
  Toggle = 1,        // widget option: a bool; anything else reads as off
  MultiSelect = 2,   // widget option: an array of choice values, in the order they were ticked
  Symbols = 3,       // widget option: an array of upper-cased symbols, in the user's order
  Heading = 4,       // a caption between rows; nothing is stored
  Number = 5,        // configuration: a float at `config_key` in user.toml
  ConfigSelect = 6,  // configuration: one choice at `config_key` (a float when `numeric`)
  Accounts = 7,      // widget option: an array of account ids; an empty array means all
};

struct CardOptionChoice {
  std::string_view value;
  std::string_view label;
  friend bool operator==(const CardOptionChoice&, const CardOptionChoice&) = default;
};

// One option of a card kind, in the order its options panel shows them.
struct CardOptionSpec {
  CardOptionKind kind = CardOptionKind::Select;
  std::string_view key;  // in the widget's options; a Heading's starts with "_" and stores nothing
  std::string_view label;
  // Select, MultiSelect and ConfigSelect. A Select without choices under the key "metric"
  // is the metric chooser over the overview metrics.
  std::vector<CardOptionChoice> choices{};
  std::string_view config_key{};   // Number and ConfigSelect: the dotted key in user.toml
  std::string_view placeholder{};  // Number: shown while the field is empty
  uint16_t decimals = 0;           // Number: places shown
  bool clearable = false;          // Number: an empty field removes the setting
  bool numeric = false;            // ConfigSelect: the value is stored as a float
  std::string_view in_effect{};    // ConfigSelect: the choice in effect while the setting is unset
};

struct CardSpec {
  std::string_view id;  // the `kind` of a widget
  std::string_view title;
  std::string_view description;
  std::string_view group;                       // "Portfolio" or "Market & context"
  std::string_view icon;                        // an SVG document, 24 × 24, drawn in currentColor
  std::vector<data::config::WidgetSize> sizes;  // smallest first; the first is the fallback
  std::vector<std::string_view> metric_ids;     // header metrics a card of this kind shows
  std::string_view tag;                         // appended to those metrics' names; may be empty
  bool multiple = false;                        // several cards of this kind may share a layout
  std::vector<CardOptionSpec> options;          // never empty
};

// The nine cards in gallery order.
const std::vector<CardSpec>& cards();
// Exact, case-sensitive match; null otherwise.
const CardSpec* card_by_id(std::string_view id);
// A fresh option object for the kind; empty for an unknown kind. It holds a value for
// every option of the kind that is stored in the widget.
std::map<std::string, core::json::Value> default_card_options(std::string_view id);
// The option of that key of the kind; null for an unknown kind or key.
const CardOptionSpec* card_option(std::string_view kind, std::string_view key);

struct CatalogOption {
  std::string id;
  std::string label;
};

struct CatalogSurface {
  std::vector<CatalogOption> items;
  std::string key;  // the surface id
  std::string title;
  std::string pref_key;  // where the user's list is saved
};

// The five surfaces: overview metrics, performance metrics, security modules, security
// header stats, tag detail modules. Each call builds new lists.
std::vector<CatalogSurface> build_catalog();
// Four of them on their own, for the pages that show one: "overview.metrics" (the overview
// grid's metric menu and options), "performance.metrics", "security.modules" and
// "security.header".
CatalogSurface holdings_metric_options();
CatalogSurface performance_metric_options();
CatalogSurface security_module_options();
CatalogSurface key_stat_options();
// The default list of one of the five surface keys; none for any other key.
std::optional<std::vector<data::config::MetricPref>> default_items(std::string_view key);

// Every kind known, single-instance kinds once, every size allowed, every option key of
// the kind present, every id unique and non-empty; never empty (the "Default" preset).
std::vector<data::config::WidgetPref> resolve_layout(std::vector<data::config::WidgetPref> saved);

// One more than the largest number in `used` ("w7", "a250", "w+5"), at least 100.
uint64_t next_widget_number(const std::vector<std::string>& used);

}  // namespace vek::app::catalog
