/*
 * Builds the texts and the dot position of multiple rows from their optional fields;
 * history_places runs first over the whole list, and its result goes to both text functions so
 * every figure has the same decimals.
 */
#include "app/logic/pages/security/research/valuation_row.h"

#include <vector>

#include "core/money_fmt.h"
#include "core/money_fmt_column.h"

namespace vek::app::security::research {

uint32_t history_places(std::span<const valuation::MultipleHistoryRow> rows) {
  std::vector<std::optional<core::Decimal>> shown;
  // Absent figures go in as empty optionals; medians count as well as current values.
  for (const valuation::MultipleHistoryRow& row : rows)
    shown.insert(shown.end(), {row.current, row.related_median});
  return core::money_fmt::multiple_places(shown);
}

std::string history_value_text(const valuation::MultipleHistoryRow& row, std::string_view window_label,
                               uint32_t places) {
  if (!row.current) return "\u2014";
  std::string text = core::money_fmt::multiple_text(*row.current, places);
  // The value is tested before the rank, so a rank without a value still gives the dash.
  if (!row.percentile_rank) return text;
  const uint32_t rank = *row.percentile_rank;
  return text + " \u00b7 " + std::to_string(rank) + std::string(valuation::ordinal_suffix(rank)) +
         " pct of " + std::string(window_label);
}

std::optional<std::string> related_median_text(const valuation::MultipleHistoryRow& row, uint32_t places) {
  if (!row.related_median) return std::nullopt;
  return "Peer median " + core::money_fmt::multiple_text(*row.related_median, places);
}

std::optional<double> dot_percent(const valuation::MultipleHistoryRow& row) {
  if (!row.percentile_rank) return std::nullopt;
  // The rank is used as the percent unchanged: 62 gives 62.0.
  return static_cast<double>(*row.percentile_rank);
}

}  // namespace vek::app::security::research
