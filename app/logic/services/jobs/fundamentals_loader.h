#pragma once
// Company fundamentals for the pages: what the database holds is published at once, less
// what the window already shows as it is, then what is missing or stale is fetched, at most
// eight fetches a request, each symbol published as it is done. Symbols past the cap are
// asked for again 3 s after the job ends; a fetch tried for a symbol within 30 minutes, by
// any request, is not repeated.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/services/jobs/loader_env.h"
#include "app/logic/window/state/records.h"
#include "data/runtime.h"

namespace vek::app::jobs {

inline constexpr size_t kFundamentalsFetchCap = 8;
inline constexpr std::chrono::seconds kPeriodsFresh{604800};
inline constexpr std::chrono::seconds kPeriodsFreshWithoutCoverage{259200};
inline constexpr std::chrono::seconds kFundamentalsFollowUp{3};

using FundamentalsService = std::function<void(const state::FundamentalsRequest&)>;

struct FundamentalsLoader {
  LoaderEnv env;
  data::RuntimeHandle runtime;
  std::shared_ptr<FetchThrottle> throttle = std::make_shared<FetchThrottle>();
  // The service itself, set when it is built; unset or gone: no follow-ups.
  std::weak_ptr<const FundamentalsService> self{};
};

// The service: one job per call on the loader's runtime; its jobs reach it for follow-ups
// while the returned function lives.
FundamentalsService fundamentals_service(FundamentalsLoader loader);

// The symbols trimmed and upper-cased, blank ones dropped, order and repeats kept.
std::vector<std::string> normalise_symbols(const state::FundamentalsRequest& request);

void fundamentals_load_job(const FundamentalsLoader& loader, const state::FundamentalsRequest& request);
// Asks the service for the deferred symbols (as the request that deferred them asked) once 3 s
// have passed on the loader's clock.
void fundamentals_followup_job(const FundamentalsLoader& loader, state::FundamentalsRequest deferred);

}  // namespace vek::app::jobs
