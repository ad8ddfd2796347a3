#pragma once
// The daily refresh of the cached company overviews of the portfolio's tickers: right
// after start-up, then 24 hours after each sweep ends. A new client (and so a new Yahoo
// session) per sweep; one ticker at a time.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/overview.h"
#include "core/result.h"
#include "data/error.h"
#include "data/net/environment.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::app::startup {

inline constexpr std::chrono::hours kOverviewMaxAge{24};
inline constexpr std::chrono::hours kOverviewSweepPeriod{24};

// One client's fetch of an upper-case symbol's overview.
using OverviewFetch =
    std::function<vek::Result<core::CompanyOverview, data::DataError>(std::string_view symbol)>;
// Builds the client of one sweep; none when it cannot be built.
using OverviewClients = std::function<std::optional<OverviewFetch>()>;

// Yahoo's overview client over the network environment.
OverviewClients yahoo_overview_clients(data::net::NetEnvironment net);

// The entries of `tickers` whose upper-cased text has no stored overview, or one at least
// 24 hours older than `now`; order and duplicates kept, text unchanged.
std::vector<std::string> stale_tickers(const std::vector<std::string>& tickers,
                                       const std::map<std::string, core::Instant>& fetched_at,
                                       core::Instant now);

struct SweepCounts {
  size_t stale = 0;
  size_t refreshed = 0;
  friend bool operator==(const SweepCounts&, const SweepCounts&) = default;
};

// One sweep; none when it was skipped (no client, or the ages could not be read). Once
// `stopping` holds, the tickers not fetched yet are left.
std::optional<SweepCounts> overview_sweep_once(const std::vector<std::string>& tickers,
                                               const data::SqliteRepository& repo,
                                               const OverviewClients& clients, core::Instant now,
                                               const std::function<bool()>& stopping = {});

// Sweeps now on a worker, then again a period after each sweep ends, for as long as the
// runtime runs; holds no thread between sweeps.
void overview_sweep(std::vector<std::string> tickers, std::shared_ptr<const data::SqliteRepository> repo,
                    data::RuntimeHandle runtime, OverviewClients clients);

}  // namespace vek::app::startup
