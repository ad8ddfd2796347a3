/*
 * Defines the records that carry a company's peers and its analyst estimates to the agent. The
 * static `from_` functions build them from core types, and after that they are plain values that
 * own their strings and need nothing from the source. Each record also describes itself through a
 * `kRecord` and a `fields` template, so a visitor can walk it without knowing the type. Estimate
 * rows exist only inside the estimates record, which holds them in the source's order.
 */
#pragma once
// The company view's related securities and analyst estimates, made from the cached
// company overview. Decimals travel as their own text at their stored scale.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/tools/record.h"
#include "core/json.h"
#include "core/overview.h"

namespace vek::agent::dto {

// One peer with its price texts. `last` is an amount in `currency`, so the two must be read
// together; peers in one list may differ in currency.
struct RelatedSecurityDto {
  std::string symbol;
  std::string name;
  std::optional<std::string> last;
  std::string currency;  // three-letter code
  std::optional<std::string> change_pct;

  // Copies what it needs, so the result may outlive `related`.
  static RelatedSecurityDto from_related(const vek::core::RelatedSecurity& related);
  // Compares member by member, and decimals as text: "1.5" and "1.50" count as different even
  // though the numbers are equal.
  friend bool operator==(const RelatedSecurityDto&, const RelatedSecurityDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "RelatedSecurityDto", "vek_agent::dto::RelatedSecurityDto",
      "A peer / recommended security, mirroring `vek_core::RelatedSecurity`."};
  // `Self` is deduced as const or non-const, so one field list serves a visitor that reads a
  // record and one that fills it. The calls run in order, which makes their sequence the field
  // order the visitor sees.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("symbol", s.symbol);
    v.field("name", s.name);
    v.field("last", s.last);
    v.field("currency", s.currency);
    v.field("change_pct", s.change_pct);
  }
};

// Compact, in field order, absent prices as null.
void write_json(vek::core::json::Writer& w, const RelatedSecurityDto& related);

// One period of the trend. `period` is the one member that is present in every row; the date and
// each estimate may be missing independently.
struct EstimateRowDto {
  std::string period;
  std::optional<std::string> end_date;  // YYYY-MM-DD
  std::optional<std::string> eps_avg;
  std::optional<std::string> eps_low;
  std::optional<std::string> eps_high;
  std::optional<std::string> revenue_avg;
  // A fraction as text, so "0.12" stands for 12 percent; multiplying by 100 belongs to whoever
  // displays it.
  std::optional<std::string> growth;
  friend bool operator==(const EstimateRowDto&, const EstimateRowDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "EstimateRowDto", "vek_agent::dto::company::EstimateRowDto",
      "One forward period's consensus estimate row; amounts in the company's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("period", s.period, "Yahoo's period key, e.g. `0q` (current quarter) or `+1y`.");
    v.field("end_date", s.end_date);
    v.field("eps_avg", s.eps_avg);
    v.field("eps_low", s.eps_low);
    v.field("eps_high", s.eps_high);
    v.field("revenue_avg", s.revenue_avg);
    v.field("growth", s.growth, "Expected growth for the period, as a fraction (0.12 == +12%).");
  }
};

// Targets, recommendation and trend in one record. Each scalar is optional on its own, so a low
// target can be present without a mean one.
struct CompanyEstimatesDto {
  std::optional<std::string> target_low;
  std::optional<std::string> target_mean;
  std::optional<std::string> target_high;
  std::optional<std::string> current_price;  // as the caller gives it
  // Absent means that the count is not known, which differs from a known count of 0.
  std::optional<uint32_t> analyst_count;
  std::optional<std::string> recommendation_mean;
  std::optional<std::string> recommendation_key;
  // An empty vector, not an absent value, stands for no forward rows.
  std::vector<EstimateRowDto> trend;

  // `current_price` is taken by value and moved in; pass nullopt when there is no price to read
  // the targets against.
  static CompanyEstimatesDto from_estimates(const vek::core::AnalystEstimates& estimates,
                                            std::optional<std::string> current_price);
  friend bool operator==(const CompanyEstimatesDto&, const CompanyEstimatesDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "CompanyEstimatesDto", "vek_agent::dto::company::CompanyEstimatesDto",
      "`estimates`: analyst targets, consensus recommendation, and the forward\nestimate trend; "
      "amounts in the company's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("target_low", s.target_low);
    v.field("target_mean", s.target_mean);
    v.field("target_high", s.target_high);
    v.field("current_price", s.current_price,
            "Current price the targets should be read against, the one the security\npage's estimates "
            "read them against: the newest stored daily close, in\n`currency`; null when no price history "
            "is stored.");
    v.field("analyst_count", s.analyst_count);
    v.field("recommendation_mean", s.recommendation_mean,
            "Consensus score, 1.0 = strong buy through 5.0 = sell.");
    v.field("recommendation_key", s.recommendation_key);
    v.field("trend", s.trend);
  }
};

}  // namespace vek::agent::dto
