#pragma once
// The compiled-in description of what the user can arrange: the nine overview card kinds
// with their sizes and option defaults, and the five customisable surfaces with their
// items, titles, preference keys and default lists. Also the rule that turns any saved
// overview layout into one the grid can show.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "data/config/pref_lists.h"

namespace vek::app::catalog {

struct CardSpec {
  std::string_view id;  // the `kind` of a widget
  std::string_view title;
  std::string_view description;
  std::string_view group;                       // "Portfolio" or "Market & context"
  std::vector<data::config::WidgetSize> sizes;  // smallest first; the first is the fallback
  std::vector<std::string_view> metric_ids;
  std::string_view tag;   // may be empty
  bool multiple = false;  // several cards of this kind may share a layout
};

// The nine cards in gallery order.
const std::vector<CardSpec>& cards();
// Exact, case-sensitive match; null otherwise.
const CardSpec* card_by_id(std::string_view id);
// A fresh option object for the kind; empty for an unknown kind.
std::map<std::string, core::json::Value> default_card_options(std::string_view id);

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
// header stats, tag detail modules.
std::vector<CatalogSurface> build_catalog();
// The default list of one of the five surface keys; none for any other key.
std::optional<std::vector<data::config::MetricPref>> default_items(std::string_view key);

// Every kind known, single-instance kinds once, every size allowed, every option key of
// the kind present, every id unique and non-empty; never empty (the "Default" preset).
std::vector<data::config::WidgetPref> resolve_layout(std::vector<data::config::WidgetPref> saved);

// One more than the largest number in `used` ("w7", "a250", "w+5"), at least 100.
uint64_t next_widget_number(const std::vector<std::string>& used);

}  // namespace vek::app::catalog
