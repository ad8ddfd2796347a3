#pragma once
// The research tools get_quote, get_price_history and search_symbols. Each answers from
// stored data where it can and goes to the research source for the rest, taking one token
// of the shared research budget per live request; the stored reads block the calling
// worker, the live request answers on any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "agent/cancel.h"
#include "agent/dto/quote.h"
#include "agent/rate.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/research.h"
#include "agent/tools/params.h"
#include "core/datetime.h"

namespace vek::agent::tools {

inline constexpr size_t kMaxQuoteTickers = 20;
// Stored bars read for one history call, newest first.
inline constexpr uint32_t kStoredBarRows = 5000;

// What the research bodies work with besides their parameters.
struct ResearchScope {
  readonly::ReadOnlyPool pool;
  std::shared_ptr<ResearchSource> source;  // null: nothing can be fetched live
  std::shared_ptr<RateBucket> budget;      // null: live requests are not counted
  std::function<vek::core::Instant()> now;
  // Whether the session may see the portfolio: without it, local hits that reveal
  // holdings, tags or accounts are left out of a symbol search.
  bool read_portfolio = false;
  // Where the base currency is set; none: the process's configuration folder.
  std::optional<std::filesystem::path> config_folder;
};

// One token of the shared budget for a live request: rate_limited with the wait when the
// budget refuses, upstream_error when there is no source to ask.
AgentResult<vek::Unit> take_research_token(const ResearchScope& scope);

void get_quote_body(const ResearchScope& scope, const GetQuoteParams& params, CancelToken cancel,
                    AgentReply<dto::QuoteListDto> reply);
void get_price_history_body(const ResearchScope& scope, const GetPriceHistoryParams& params,
                            CancelToken cancel, AgentReply<dto::PriceHistoryDto> reply);
void search_symbols_body(const ResearchScope& scope, const SearchSymbolsParams& params, CancelToken cancel,
                         AgentReply<dto::SymbolSearchResultDto> reply);

}  // namespace vek::agent::tools
