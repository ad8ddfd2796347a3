/*
 * Answers quote, price history and symbol search requests, first from what is stored or indexed
 * locally and then from the live source in the scope. Each body checks its parameters, gathers the
 * local part and replies straight away when that is enough. Otherwise it takes a token through
 * take_research_token and passes the source a callback that completes the answer. That callback
 * may run after the body has returned, so it works on captured copies or shared state and not on
 * the scope or params references. Errors travel through the same reply as results.
 */
#include "agent/tools/research.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/log_text.h"
#include "agent/mask/mask.h"
#include "agent/readonly/access.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/tools/record.h"
#include "core/currency.h"
#include "core/split_adjust.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {
namespace research_detail {

constexpr std::array<std::string_view, 3> kIntervals = {"1d", "1wk", "1mo"};
constexpr cursor::PageSizes kBarPages{500, 1000};
constexpr cursor::PageSizes kSymbolHits{10, 50};

AgentError no_live_source() {
  return AgentError{"live market data is not available", false, ErrorCode::UpstreamError};
}

// ---- get_quote ------------------------------------------------------------------------

struct QuotePlan {
  // Kept beyond the planning step because the fetch callback needs the list again to turn live
  // quotes into DTOs.
  std::vector<core::Security> securities;
  std::vector<dto::QuoteDto> results;  // the stored quotes, in request order
  std::vector<std::string> live;       // upper-cased, in request order
};

// Splits the request into tickers answered from storage and tickers to fetch. For example, with a
// stored quote for AAA only, a request for AAA and bbb gives one result and live = BBB. With
// refresh set, the stored lookup is skipped and every ticker goes to live.
AgentResult<QuotePlan> plan_quotes(const readonly::ReadOnlyPool& pool, const GetQuoteParams& params) {
  QuotePlan plan;
  VEK_TRY(plan.securities, readonly::list_securities(pool));
  VEK_TRY(auto quotes, readonly::list_live_quotes(pool));
  std::unordered_map<std::string, core::Quote> stored;
  stored.reserve(quotes.size());
  // Keyed by security id; should a security have several quotes, the last one listed wins.
  for (auto& q : quotes) stored.insert_or_assign(q.security_id.str(), std::move(q));
  const bool refresh = params.refresh.value_or(false);
  plan.results.reserve(params.tickers.size());
  for (const std::string& ticker : params.tickers) {
    if (!refresh) {
      if (auto security = readonly::find_security_by_ticker(plan.securities, ticker)) {
        // A known security without a stored quote falls through to the live list, just as an
        // unknown ticker does. A ticker named twice is answered or fetched twice, since nothing
        // here removes duplicates.
        if (auto q = stored.find(security->id.str()); q != stored.end()) {
          plan.results.push_back(dto::QuoteDto::from_quote(q->second, plan.securities));
          continue;
        }
      }
    }
    plan.live.push_back(core::unicode::to_upper(ticker));
  }
  return plan;
}

// ---- get_price_history ----------------------------------------------------------------

struct HistoryWindow {
  core::Instant start{};  // 00:00:00 of the start date
  core::Instant end{};    // 23:59:59 of the end date
  std::string interval;
};

AgentResult<core::Instant> day_start(const std::string& text) {
  auto date = core::parse_date(text);
  // A year the clock cannot hold has no instant to start the window at.
  if (!date || !core::in_time_range(*date))
    return Err(AgentError::invalid_params("invalid date '" + log_text(text) + "', expected YYYY-MM-DD"));
  // sys_days counts in UTC, so 2024-03-05 becomes midnight UTC of that day, whatever the user's
  // time zone.
  return core::Instant(std::chrono::sys_days(*date));
}

// Checks the interval before the dates, so a request with both wrong is told about the interval.
// Both ends are inclusive: start and end on 2024-03-05 give a window from 00:00:00 to 23:59:59 of
// that one day.
AgentResult<HistoryWindow> history_window(const GetPriceHistoryParams& params) {
  HistoryWindow w;
  w.interval = params.interval.value_or("1d");
  if (std::find(kIntervals.begin(), kIntervals.end(), w.interval) == kIntervals.end())
    return Err(AgentError::invalid_params("invalid interval '" + log_text(w.interval) +
                                          "', expected one of 1d,1wk,1mo"));
  VEK_TRY(w.start, day_start(params.start));
  VEK_TRY(core::Instant end_day, day_start(params.end));
  // Both values are still midnights here, so equal dates pass; the end is stretched to its last
  // second only afterwards.
  if (end_day < w.start) return Err(AgentError::invalid_params("start must be on or before end"));
  w.end = end_day + std::chrono::hours(23) + std::chrono::minutes(59) + std::chrono::seconds(59);
  return w;
}

struct StoredHistory {
  // Filled in as soon as the ticker is known, even when the bars do not serve the window, so that
  // a live answer carries the currency too.
  std::optional<std::string> currency;
  std::optional<core::split_adjust::AdjustedBars> bars;  // set only when they cover the window
};

// Stored daily bars serve the call only when they reach from the window's start to its
// end (or to now, for a window that reaches into the future), day by day: a day's bar is
// stamped at its close, so an instant would never reach the end of its own day.
AgentResult<StoredHistory> stored_history(const ResearchScope& scope, const GetPriceHistoryParams& params,
                                          const HistoryWindow& window) {
  StoredHistory out;
  VEK_TRY(auto securities, readonly::list_securities(scope.pool));
  auto security = readonly::find_security_by_ticker(securities, params.ticker);
  // An unknown ticker is no error: both fields stay empty and the caller goes on to the live
  // source.
  if (!security) return out;
  out.currency = std::string(core::code(security->currency));
  // The stored bars are daily and are not combined into weeks or months, so 1wk and 1mo go live.
  if (window.interval != "1d") return out;
  // The row limit can cut off the oldest bars. A window starting before the oldest row read then
  // fails the coverage test below and is fetched live.
  VEK_TRY(auto bars, readonly::price_bars(scope.pool, security->id.str(), kStoredBarRows));
  if (bars.empty()) return out;
  // The coverage test takes front() as the oldest bar and back() as the newest, which holds only
  // in ascending order.
  std::stable_sort(bars.begin(), bars.end(),
                   [](const core::PriceBar& a, const core::PriceBar& b) { return a.ts < b.ts; });
  const core::Instant now = scope.now ? scope.now() : core::now_utc();
  // With a window of 2024-03-01 to 2024-03-31 and now on 2024-03-20, the first bar must be dated
  // 2024-03-01 or earlier and the last 2024-03-20 or later. A last bar of 2024-03-19 leaves bars
  // unset.
  if (core::utc_date(bars.front().ts) > core::utc_date(window.start) ||
      core::utc_date(bars.back().ts) < core::utc_date(std::min(window.end, now)))
    return out;
  // Stored bars carry no adjustment of their own: the whole stored series is read across
  // the ledger's splits, as the window's charts and the price returns read it.
  VEK_TRY(const auto splits, readonly::security_splits(scope.pool, security->id.str()));
  out.bars = core::split_adjust::adjust_bars(bars, splits);
  return out;
}

// `bars.divided` may be empty: nothing was divided (fetched bars come adjusted).
AgentResult<dto::PriceHistoryDto> history_page(core::split_adjust::AdjustedBars bars,
                                               const HistoryWindow& window,
                                               const GetPriceHistoryParams& params,
                                               std::optional<std::string> currency) {
  // Positions are sorted instead of the bars themselves, because bars.divided runs parallel to
  // bars.bars and would lose its match if only the bars moved.
  std::vector<size_t> order;
  order.reserve(bars.bars.size());
  for (size_t i = 0; i < bars.bars.size(); ++i)
    if (bars.bars[i].ts >= window.start && bars.bars[i].ts <= window.end) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return bars.bars[a].ts < bars.bars[b].ts; });
  std::optional<std::string> key;
  if (params.cursor) {
    VEK_TRY(key, cursor::decode_key(*params.cursor));
  }
  // One key per entry of order, in the same sequence. The page is a view into this vector, so it
  // has to stay alive and unchanged until the bars are copied out.
  std::vector<std::string> keys;
  keys.reserve(order.size());
  for (size_t i : order) keys.push_back(record::instant_text(bars.bars[i].ts));
  VEK_TRY(auto page,
          cursor::paginate(
              std::span<const std::string>(keys),
              [](const std::string& k) -> const std::string& { return k; }, key, params.limit, kBarPages));
  dto::PriceHistoryDto out;
  out.currency = std::move(currency);
  out.page = std::move(page.meta);
  // The distance between the two pointers is the page's position in keys, and so in order. With
  // order = 4, 2, 7 and a page beginning at the second key, offset is 1 and the first bar answered
  // is bars.bars[2].
  const size_t offset = static_cast<size_t>(page.items.data() - keys.data());
  out.bars.reserve(page.items.size());
  for (size_t k = offset; k < offset + page.items.size(); ++k) {
    const size_t i = order[k];
    out.bars.push_back(dto::PriceBarDto::from_bar(bars.bars[i]));
    // Said of the bars answered, as the chart's note speaks of the range it draws.
    if (i < bars.divided.size() && bars.divided[i]) out.split_adjusted = true;
  }
  return out;
}

// ---- search_symbols -------------------------------------------------------------------

// The kinds that tell what the user holds, tags or banks with.
bool reveals_portfolio(core::HitKind kind) {
  return kind == core::HitKind::Held || kind == core::HitKind::Tagged || kind == core::HitKind::Portfolio ||
         kind == core::HitKind::Account;
}

struct LocalHits {
  std::vector<dto::SymbolHitDto> results;
  std::unordered_set<std::string> symbols;  // as the index gave them, before masking
};

// The local index is reached through the source, so without one the result is an empty list and
// not an error.
LocalHits local_hits(const ResearchScope& scope, const std::string& query, size_t limit) {
  LocalHits out;
  if (!scope.source) return out;
  for (const core::SearchHit& hit : scope.source->search_local(query, limit)) {
    // Skipped before its symbol is recorded, so a remote hit for the same symbol is still listed;
    // leaving that one out would give away the holding. The limit was applied by the search
    // already, so the list may come out shorter than the limit.
    if (!scope.read_portfolio && reveals_portfolio(hit.kind)) continue;
    // The unmasked text is recorded because remote symbols are compared with it later; a masked
    // one would not match.
    out.symbols.insert(hit.ticker);
    dto::SymbolHitDto dto;
    if (hit.kind == core::HitKind::Account) {
      // Account hits can carry account numbers in both texts, so both are masked. The display text
      // is copied from the masked symbol below and needs no masking of its own.
      dto.symbol = mask::mask_digit_runs(hit.ticker);
      dto.subtext = mask::mask_digit_runs(hit.name);
    } else {
      dto.symbol = hit.ticker;
      dto.subtext = hit.name;
    }
    dto.display = dto.symbol;
    dto.kind = std::string(core::key(hit.kind));
    out.results.push_back(std::move(dto));
  }
  return out;
}

// Remote hits after the local ones; a symbol already listed (compared exactly) is skipped.
void merge_remote(LocalHits& hits, std::vector<RemoteSymbolHit> remote) {
  for (auto& r : remote) {
    // The insert both tests and records, so repeats among the remote hits are dropped too. With
    // ABC listed locally, remote hits ABC, abc, XYZ, XYZ add abc and XYZ.
    if (!hits.symbols.insert(r.symbol).second) continue;
    dto::SymbolHitDto dto;
    dto.symbol = r.symbol;
    dto.display = r.symbol;
    // The name is moved only in the branch that does not read it again.
    dto.subtext = r.exchange.empty() ? std::move(r.name) : r.name + " \u00b7 " + r.exchange;
    dto.kind = "remote";
    hits.results.push_back(std::move(dto));
  }
}

}  // namespace research_detail
}  // namespace

// The source is checked first, so no token is spent when there is nobody to ask. try_take yields a
// wait only when it refuses. Nothing here gives a token back, so callers take one only once a live
// request is certain.
AgentResult<vek::Unit> take_research_token(const ResearchScope& scope) {
  if (!scope.source) return Err(research_detail::no_live_source());
  if (scope.budget)
    if (auto wait = scope.budget->try_take()) return Err(rate_limited(*wait));
  return vek::Unit{};
}

void get_quote_body(const ResearchScope& scope, const GetQuoteParams& params, CancelToken cancel,
                    AgentReply<dto::QuoteListDto> reply) {
  using namespace research_detail;
  if (params.tickers.size() > kMaxQuoteTickers)
    return reply(
        Err(AgentError::invalid_params("at most " + std::to_string(kMaxQuoteTickers) +
                                       " tickers per call, got " + std::to_string(params.tickers.size()))));
  // Answered before any read, and without a token.
  if (params.tickers.empty()) return reply(dto::QuoteListDto{});
  auto planned = plan_quotes(scope.pool, params);
  if (!planned) return reply(Err(std::move(planned).error()));
  // Shared with the callback, which adds the live quotes to the stored results after this function
  // has returned.
  auto plan = std::make_shared<QuotePlan>(std::move(planned).value());
  if (plan->live.empty()) return reply(dto::QuoteListDto{std::move(plan->results)});
  // One token covers all live tickers of the call. A refusal fails the whole call, including
  // tickers that storage had already answered.
  if (auto token = take_research_token(scope); !token) return reply(Err(std::move(token).error()));
  std::vector<std::string> live = plan->live;
  scope.source->fetch_quotes(std::move(live), params.refresh.value_or(false), std::move(cancel),
                             [plan, reply = std::move(reply)](AgentResult<std::vector<core::Quote>> fetched) {
                               if (!fetched) return reply(Err(std::move(fetched).error()));
                               // Live quotes follow the stored ones, so a mixed answer does not
                               // keep request order: asking for a live A and then a stored B gives
                               // B, A.
                               for (const auto& q : *fetched)
                                 plan->results.push_back(dto::QuoteDto::from_quote(q, plan->securities));
                               reply(dto::QuoteListDto{std::move(plan->results)});
                             });
}

void get_price_history_body(const ResearchScope& scope, const GetPriceHistoryParams& params,
                            CancelToken cancel, AgentReply<dto::PriceHistoryDto> reply) {
  using namespace research_detail;
  auto window = history_window(params);
  if (!window) return reply(Err(std::move(window).error()));
  auto stored = stored_history(scope, params, *window);
  if (!stored) return reply(Err(std::move(stored).error()));
  // A window served from storage costs no token and works without a source.
  if (stored->bars) return reply(history_page(std::move(*stored->bars), *window, params, stored->currency));
  // Fetched bars are not kept here, so asking for the next page of a live window takes another
  // token.
  if (auto token = take_research_token(scope); !token) return reply(Err(std::move(token).error()));
  const HistoryWindow w = *window;
  scope.source->fetch_bars(params.ticker, w.start, w.end, w.interval, std::move(cancel),
                           [w, params, currency = stored->currency,
                            reply = std::move(reply)](AgentResult<std::vector<core::PriceBar>> fetched) {
                             if (!fetched) return reply(Err(std::move(fetched).error()));
                             // Fetched bars pass through the same trimming, sorting and paging as
                             // stored ones. The empty flag list keeps split_adjusted from being
                             // set.
                             reply(history_page({std::move(fetched).value(), {}}, w, params, currency));
                           });
}

void search_symbols_body(const ResearchScope& scope, const SearchSymbolsParams& params, CancelToken cancel,
                         AgentReply<dto::SymbolSearchResultDto> reply) {
  using namespace research_detail;
  const size_t limit = cursor::page_size(params.limit, kSymbolHits);
  // Searched before the remote question is settled, since the local hits lead the answer in both
  // cases.
  auto hits = std::make_shared<LocalHits>(local_hits(scope, params.query, limit));
  if (!params.remote.value_or(false)) return reply(dto::SymbolSearchResultDto{std::move(hits->results)});
  // Without a source a local search gives an empty list, while a remote one fails here.
  if (auto token = take_research_token(scope); !token) return reply(Err(std::move(token).error()));
  scope.source->search_symbols(
      params.query, limit, std::move(cancel),
      [hits, reply = std::move(reply)](AgentResult<std::vector<RemoteSymbolHit>> remote) {
        // A failed remote search fails the call; the local hits are not returned in its place.
        if (!remote) return reply(Err(std::move(remote).error()));
        // The limit applies to each search separately and the merged list is not cut: 10 local
        // hits and 10 different remote ones give 20.
        merge_remote(*hits, std::move(remote).value());
        reply(dto::SymbolSearchResultDto{std::move(hits->results)});
      });
}

}  // namespace vek::agent::tools
