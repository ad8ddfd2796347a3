#pragma once
// The research source over the application's Yahoo clients. Every live operation is
// refused at once while the application reports the machine offline, runs its blocking
// client call on a runtime worker, and gives up after its deadline; the data layer's
// failures reach the agent through one conversion. The local symbol search reads the
// search index directly.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agent/error.h"
#include "agent/reply.h"
#include "agent/research.h"
#include "core/error.h"
#include "core/records.h"
#include "data/error.h"
#include "data/runtime.h"
#include "data/yahoo/quotes.h"

namespace vek::data::yahoo {
class YahooClient;
}
namespace vek::data::yahoo_overview {
class YahooOverviewClient;
}
namespace vek::data::yahoo_profile {
class YahooProfileClient;
}
namespace vek::data::search {
class Index;
}

namespace vek::agent::research {

inline constexpr std::chrono::seconds kResearchTimeout{30};

struct ResearchOptions {
  // The application's offline flag, read once as each live operation starts; null reads
  // as online.
  std::shared_ptr<const std::atomic<bool>> offline;
  // How long one live operation may take. The agent is always told the application's
  // limit, so a shorter test deadline does not change what it reads.
  std::chrono::steady_clock::duration deadline = kResearchTimeout;
};

struct YahooClients {
  std::shared_ptr<const vek::data::yahoo::YahooClient> market;
  std::shared_ptr<const vek::data::yahoo_overview::YahooOverviewClient> overview;
  std::shared_ptr<const vek::data::yahoo_profile::YahooProfileClient> profile;
  std::shared_ptr<const vek::data::search::Index> index;  // null: no local index
};

// network_offline, not retryable: "Vek reports the machine is offline".
AgentError offline_error();
// timeout, retryable: "research request timed out after 30s".
AgentError research_timed_out();
// upstream_error, not retryable: "no overview client is configured for research" (the
// client's name: market, overview or profile).
AgentError client_missing(std::string_view client);
// A core error of the clients: network errors are upstream_error (retryable), an unknown
// security not_found, everything else invalid_params with the error's text.
AgentError from_client_error(const vek::core::CoreError& error);
// A data error of the clients: a wrapped core error is taken as it is, a transport failure
// counts as a network error, anything else as invalid input with the display text.
AgentError from_client_error(const vek::data::DataError& error);
// The quotes of a batch in its order; none but failures gives upstream_error "quote fetch
// failed for all tickers: T: message; …" in the batch's order.
AgentResult<std::vector<vek::core::Quote>> quotes_outcome(vek::data::yahoo::QuoteBatch batch);

std::shared_ptr<ResearchSource> yahoo_research_source(YahooClients clients, vek::data::RuntimeHandle runtime,
                                                      ResearchOptions options = {});

}  // namespace vek::agent::research
