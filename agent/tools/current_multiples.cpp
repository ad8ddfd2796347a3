/*
 * Joins one company's overview with its newest stored bar and its stored periods, and leaves the
 * choice of multiples to core.
 */
#include "agent/tools/current_multiples.h"

#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "core/fundamentals/fundamentals.h"

namespace vek::agent::tools {

AgentResult<vek::core::CompanyOverview> with_current_multiples(const readonly::ReadOnlyPool& pool,
                                                               std::string_view ticker,
                                                               vek::core::CompanyOverview overview) {
  VEK_TRY(const auto securities, readonly::list_securities(pool));
  const auto security = readonly::find_security_by_ticker(securities, std::string(ticker));
  // Bars are keyed by security id, so without a security there is nothing to look up and the
  // overview goes back as it came.
  if (!security) return overview;
  // The multiples are taken at the newest bar alone.
  VEK_TRY(const auto bars, readonly::price_bars(pool, security->id.str(), 1));
  VEK_TRY(const auto periods, readonly::all_fundamental_periods(pool, ticker));
  return vek::core::fundamentals::with_current_multiples(std::move(overview), bars, periods);
}

}  // namespace vek::agent::tools
