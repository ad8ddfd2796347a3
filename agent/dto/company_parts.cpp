/*
 * Turns the core's related securities and analyst estimates into text records. Decimals go through
 * one helper, which leaves a missing figure missing. The estimates conversion runs the row
 * conversion once for each trend entry, while a hand-written JSON writer serves the related
 * security alone.
 */
#include "agent/dto/company_parts.h"

#include <utility>

#include "core/currency.h"
#include "core/datetime.h"

namespace vek::agent::dto {

namespace {

// An empty optional stays empty, so an unknown figure is never confused with a real zero, which
// becomes text.
std::optional<std::string> company_decimal_text(const std::optional<vek::core::Decimal>& d) {
  if (!d) return std::nullopt;
  return d->to_string();
}

EstimateRowDto estimate_row(const vek::core::EstimateRow& row) {
  EstimateRowDto out;
  out.period = row.period;
  if (row.end_date) out.end_date = vek::core::format_date(*row.end_date);
  out.eps_avg = company_decimal_text(row.eps_avg);
  out.eps_low = company_decimal_text(row.eps_low);
  out.eps_high = company_decimal_text(row.eps_high);
  out.revenue_avg = company_decimal_text(row.revenue_avg);
  out.growth = company_decimal_text(row.growth);
  return out;
}

}  // namespace

RelatedSecurityDto RelatedSecurityDto::from_related(const vek::core::RelatedSecurity& related) {
  // Positional initialization follows the member order. `last` and `change_pct` share a type, so
  // swapping them would still compile.
  return {related.symbol, related.name, company_decimal_text(related.last),
          std::string(vek::core::code(related.currency)), company_decimal_text(related.change_pct)};
}

void write_json(vek::core::json::Writer& w, const RelatedSecurityDto& related) {
  auto text = [](vek::core::json::Writer& out, const std::string& s) { out.string(s); };
  // The keys are spelled out by hand, apart from `RelatedSecurityDto::fields`; a field added there
  // has to be added here too, in the same place.
  w.begin_object();
  w.key("symbol").string(related.symbol);
  w.key("name").string(related.name);
  w.key("last").optional(related.last, text);
  w.key("currency").string(related.currency);
  w.key("change_pct").optional(related.change_pct, text);
  w.end_object();
}

CompanyEstimatesDto CompanyEstimatesDto::from_estimates(const vek::core::AnalystEstimates& estimates,
                                                        std::optional<std::string> current_price) {
  CompanyEstimatesDto out;
  out.target_low = company_decimal_text(estimates.target_low);
  out.target_mean = company_decimal_text(estimates.target_mean);
  out.target_high = company_decimal_text(estimates.target_high);
  // The price does not come from `estimates`: the caller supplies it already as text, and an
  // absent one stays absent.
  out.current_price = std::move(current_price);
  out.analyst_count = estimates.analyst_count;
  out.recommendation_mean = company_decimal_text(estimates.recommendation_mean);
  out.recommendation_key = estimates.recommendation_key;
  out.trend.reserve(estimates.trend.size());
  for (const auto& row : estimates.trend) out.trend.push_back(estimate_row(row));
  return out;
}

}  // namespace vek::agent::dto
