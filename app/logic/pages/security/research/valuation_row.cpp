#include "app/logic/pages/security/research/valuation_row.h"

#include "core/money_fmt.h"

namespace vek::app::security::research {

std::string history_value_text(const valuation::MultipleHistoryRow& row, std::string_view window_label) {
  if (!row.current) return "\u2014";
  std::string text = core::money_fmt::multiple_text(*row.current);
  if (!row.percentile_rank) return text;
  const uint32_t rank = *row.percentile_rank;
  return text + " \u00b7 " + std::to_string(rank) + std::string(valuation::ordinal_suffix(rank)) +
         " pct of " + std::string(window_label);
}

std::optional<std::string> related_median_text(const valuation::MultipleHistoryRow& row) {
  if (!row.related_median) return std::nullopt;
  return core::money_fmt::multiple_text(*row.related_median) + " vs related median";
}

std::optional<double> dot_percent(const valuation::MultipleHistoryRow& row) {
  if (!row.percentile_rank) return std::nullopt;
  return static_cast<double>(*row.percentile_rank);
}

}  // namespace vek::app::security::research
