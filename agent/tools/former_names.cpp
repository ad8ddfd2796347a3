/*
 * Maps tool names that no longer exist to the calls that replace them, and puts that mapping into
 * words for agents. One constant table feeds both the lookup of a single name and the note that
 * lists them all, so a changed row alters both. The message builder does not consult the table: it
 * quotes whatever name and replacement it is handed.
 */
#include "agent/tools/former_names.h"

namespace vek::agent::tools {

// The size is fixed here and in the header, so a new row needs both raised. A size larger than the
// rows would leave blank entries, which an empty name would match.
const std::array<FormerToolName, 21> kFormerToolNames = {{
    {"add_note", "save_note (upsert: omit id to create)"},
    {"add_tag_members", "save_tag (members are set in the same call)"},
    {"compare_to_benchmark", "get_performance with include=[\"benchmark\"]"},
    {"create_tag", "save_tag (upsert: omit id to create)"},
    {"get_allocation", "get_portfolio with allocation=[dimension]"},
    {"get_cost_basis", "list_holdings with include_lots=true"},
    {"get_earnings_calendar", "get_earnings with portfolio=true"},
    {"get_fundamentals", "get_company (the profile section), or get_financials for statement history"},
    {"get_performance_metrics", "get_performance with include=[\"metrics\"]"},
    {"get_portfolio_returns", "get_performance with include=[\"returns\"]"},
    {"get_portfolio_summary", "get_portfolio"},
    {"get_sector_profile", "get_company (sector weights ride in the profile section)"},
    {"get_security", "get_company with sections=[\"in_portfolio\"]"},
    {"get_ui_preferences", "get_app_state"},
    {"get_valuation_series", "get_performance with include=[\"valuation_series\"]"},
    {"list_accounts", "get_portfolio with include=[\"accounts\"]"},
    {"list_tags", "get_portfolio with include=[\"tags\"]"},
    {"list_ui_surfaces", "get_app_state"},
    {"remove_tag_members", "save_tag (members are set in the same call)"},
    {"update_note", "save_note (upsert: pass the note's id)"},
    {"update_tag", "save_tag (upsert: pass the tag's id)"},
}};

// The returned view points into a string literal, so it stays valid for the whole run.
std::optional<std::string_view> renamed_tool_message(std::string_view name) {
  for (const auto& row : kFormerToolNames)
    if (row.name == name) return row.replacement;
  return std::nullopt;
}

std::string removed_tool_message(std::string_view name, std::string_view replacement) {
  std::string out = "'";
  out.append(name)
      .append("' was removed in the v2 agent surface; call ")
      .append(replacement)
      .append(" instead");
  return out;
}

std::string former_names_note() {
  std::string joined;
  for (const auto& row : kFormerToolNames) {
    if (!joined.empty()) joined += "; ";
    // Without " (" find gives npos and substr keeps the whole text. The get_fundamentals row
    // shortens to "get_company", dropping its get_financials alternative from the note.
    std::string_view shortened = row.replacement.substr(0, row.replacement.find(" ("));
    joined.append(row.name).append(" -> ").append(shortened);
  }
  return "Renamed in v2 (calling an old name returns invalid_params naming its replacement): " + joined + ".";
}

}  // namespace vek::agent::tools
