#pragma once
// The agent's only road to live market data, and how the server gets one at each start.
// Every live operation is refused while the application reports the machine offline and
// is bounded by its own deadline; the local symbol search never goes to the network.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/cancel.h"
#include "agent/reply.h"
#include "core/datetime.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/search_hit.h"
#include "core/sector_profile.h"

namespace vek::agent {

struct RemoteSymbolHit {
  std::string symbol;
  std::string name;      // the long company name
  std::string exchange;  // the provider's exchange code
  friend bool operator==(const RemoteSymbolHit&, const RemoteSymbolHit&) = default;
};

class ResearchSource {
 public:
  virtual ~ResearchSource() = default;
  // The quotes obtained, in the provider's order; a ticker that failed is left out.
  virtual void fetch_quotes(std::vector<std::string> tickers, bool refresh, CancelToken cancel,
                            AgentReply<std::vector<core::Quote>> reply) = 0;
  // Bars of `interval` ("1d", …) from start to end, oldest first.
  virtual void fetch_bars(std::string symbol, core::Instant start, core::Instant end, std::string interval,
                          CancelToken cancel, AgentReply<std::vector<core::PriceBar>> reply) = 0;
  virtual void fetch_overview(std::string symbol, CancelToken cancel,
                              AgentReply<core::CompanyOverview> reply) = 0;
  virtual void fetch_profile(std::string symbol, CancelToken cancel,
                             AgentReply<core::SectorProfile> reply) = 0;
  virtual void search_symbols(std::string query, size_t limit, CancelToken cancel,
                              AgentReply<std::vector<RemoteSymbolHit>> reply) = 0;
  // The local symbol index's hits, unchanged; answers at once and never fails (no index:
  // nothing).
  virtual std::vector<core::SearchHit> search_local(const std::string& query, size_t limit) const = 0;
};

// Which research client could not be built.
enum class ResearchClient { Overview, Profile };

struct ResearchBuildError {
  ResearchClient client = ResearchClient::Overview;
  std::string message;
};

// Builds the research source of one server start (its clients first: overview, then
// profile); a failure names the client.
using ResearchFactory = std::function<vek::Result<std::shared_ptr<ResearchSource>, ResearchBuildError>()>;

}  // namespace vek::agent
