#pragma once
// The company view's related securities and analyst estimates, made from the cached
// company overview. Decimals travel as their own text at their stored scale.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/overview.h"

namespace vek::agent::dto {

struct RelatedSecurityDto {
  std::string symbol;
  std::string name;
  std::optional<std::string> last;
  std::string currency;  // three-letter code
  std::optional<std::string> change_pct;

  static RelatedSecurityDto from_related(const vek::core::RelatedSecurity& related);
  friend bool operator==(const RelatedSecurityDto&, const RelatedSecurityDto&) = default;
};

// Compact, in field order, absent prices as null.
void write_json(vek::core::json::Writer& w, const RelatedSecurityDto& related);

struct EstimateRowDto {
  std::string period;
  std::optional<std::string> end_date;  // YYYY-MM-DD
  std::optional<std::string> eps_avg;
  std::optional<std::string> eps_low;
  std::optional<std::string> eps_high;
  std::optional<std::string> revenue_avg;
  std::optional<std::string> growth;
  friend bool operator==(const EstimateRowDto&, const EstimateRowDto&) = default;
};

struct CompanyEstimatesDto {
  std::optional<std::string> target_low;
  std::optional<std::string> target_mean;
  std::optional<std::string> target_high;
  std::optional<std::string> current_price;  // as the caller gives it
  std::optional<uint32_t> analyst_count;
  std::optional<std::string> recommendation_mean;
  std::optional<std::string> recommendation_key;
  std::vector<EstimateRowDto> trend;

  static CompanyEstimatesDto from_estimates(const vek::core::AnalystEstimates& estimates,
                                            std::optional<std::string> current_price);
  friend bool operator==(const CompanyEstimatesDto&, const CompanyEstimatesDto&) = default;
};

}  // namespace vek::agent::dto
