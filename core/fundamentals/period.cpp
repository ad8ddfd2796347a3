/*
 * Converts the period enums to their stored texts and back; parsing is exact and case-sensitive,
 * and an unknown text gives none.
 */
#include "core/fundamentals/period.h"

namespace vek::core {

std::string_view key(PeriodFreq f) { return f == PeriodFreq::Annual ? "annual" : "quarterly"; }

std::optional<PeriodFreq> period_freq_from_key(std::string_view text) {
  if (text == "annual") return PeriodFreq::Annual;
  if (text == "quarterly") return PeriodFreq::Quarterly;
  return std::nullopt;
}

// The two texts must match those parsed below, or stored rows would no longer read back.
std::string_view key(PeriodSource s) { return s == PeriodSource::Yahoo ? "yahoo" : "edgar"; }

std::optional<PeriodSource> period_source_from_key(std::string_view text) {
  if (text == "yahoo") return PeriodSource::Yahoo;
  if (text == "edgar") return PeriodSource::Edgar;
  return std::nullopt;
}

std::string_view key(FundamentalsCoverage c) {
  switch (c) {
    case FundamentalsCoverage::Full: return "full";
    case FundamentalsCoverage::Partial: return "partial";
    case FundamentalsCoverage::None: return "none";
  }
  // Reached only by a value outside the enumerators.
  return "none";
}

}  // namespace vek::core
