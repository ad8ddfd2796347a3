#include "app/logic/services/jobs/research_jobs.h"

#include <algorithm>

#include "app/logic/services/background/benchmark.h"
#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/jobs/security_reads.h"
#include "app/logic/services/jobs/shown_by_window.h"
#include "core/split_adjust.h"
#include "core/unicode.h"
#include "data/repo/overviews.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

bool fresh(const LoaderEnv& env, const core::CompanyOverview& o) {
  return env.now_utc() - o.fetched_at < kOverviewFresh;
}

std::optional<core::CompanyOverview> stored_overview(const LoaderEnv& env, std::string_view symbol) {
  auto stored = data::repo::get_overview(*env.repo, symbol);
  if (!stored) return std::nullopt;
  return std::move(*stored);
}

std::optional<core::Decimal> decimal_of(const data::sql::Value& v) {
  if (const auto* t = v.text()) {
    auto d = core::Decimal::parse(core::unicode::trim(*t));
    if (d) return *d;
    return std::nullopt;
  }
  if (const auto* i = v.integer()) return core::Decimal(*i);
  if (const auto* r = v.real()) return core::Decimal::from_double_shortest(*r);
  return std::nullopt;
}

std::optional<uint64_t> count_of(const data::sql::Value& v) {
  if (const auto* i = v.integer())
    return *i < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(*i));
  const auto* t = v.text();
  if (!t) return std::nullopt;
  std::string_view s = *t;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  uint64_t n = 0;
  for (char c : s) {
    if (n > (UINT64_MAX - (c - '0')) / 10) return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

std::optional<core::Date> date_of(const data::sql::Value& v) {
  const auto* t = v.text();
  if (!t) return std::nullopt;
  auto d = core::parse_date(*t);
  if (!d) return std::nullopt;
  return *d;
}

state::SharedSeries series_of(const std::vector<core::PriceBar>& bars) {
  auto points = std::make_shared<std::vector<state::SeriesPoint>>();
  points->reserve(bars.size());
  for (const core::PriceBar& b : bars) points->emplace_back(unix_seconds(b.ts), b.price().to_double());
  return points;
}

void publish_research(const LoaderEnv& env, state::SecurityResearch research) {
  auto shared = std::make_shared<const state::SecurityResearch>(std::move(research));
  env.mailbox.write([&](window::UiMailbox& m) {
    if (!m.research_asked.empty() && m.research_asked != shared->symbol) return;
    m.security_research.put(std::move(shared));
  });
}

std::vector<core::PriceBar> benchmark_history(const LoaderEnv& env, const std::string& symbol) {
  if (!env.market) return {};
  return background::fetch_benchmark_bars(*env.repo, *env.market, env.clock_ref(), symbol,
                                          background::kBenchmarkYears)
      .bars;
}

std::optional<core::CompanyOverview> fetch_and_store(const LoaderEnv& env, const std::string& symbol,
                                                     std::string_view failure) {
  auto fetched = data::yahoo_overview::fetch_overview(*env.overview, symbol);
  if (!fetched) {
    log::debug(kLogTarget, std::string(failure) + fetched.error().fmt(), {{"symbol", symbol}});
    return std::nullopt;
  }
  (void)data::repo::store_overview(*env.repo, *fetched, {});
  return std::move(*fetched);
}

// Each member's newest `limit` rows, as a series per member with two rows or more.
std::vector<std::pair<std::string, state::SharedSeries>> read_member_series(
    const LoaderEnv& env, const std::vector<std::pair<std::string, std::string>>& members, uint32_t limit,
    const core::split_day::SplitDays& splits) {
  if (members.empty()) return {};
  std::vector<core::SecurityId> ids;
  for (const auto& m : members) ids.emplace_back(m.first);
  core::valuation::SeriesMap rows;
  if (auto read = data::repo::load_price_series(*env.repo, ids, limit)) rows = std::move(*read);
  return member_price_series(members, rows, splits);
}

void tag_price_series(const LoaderEnv& env, const std::vector<std::pair<std::string, std::string>>& members) {
  // The chart's members read their year; the others only what their trend line shows.
  const size_t charted = std::min(members.size(), state::kChartedTagMembers);
  const std::vector<std::pair<std::string, std::string>> first(members.begin(), members.begin() + charted);
  const std::vector<std::pair<std::string, std::string>> rest(members.begin() + charted, members.end());
  state::TagInsights insights;
  // Unread, the members' prices read as stored.
  const core::split_day::SplitDays splits =
      data::repo::list_split_days(*env.repo).value_or(core::split_day::SplitDays{});
  insights.members = read_member_series(env, first, kTagMemberRows, splits);
  insights.sparklines = read_member_series(env, rest, kTagSparklineRows, splits);
  const std::string symbol = env.benchmark();
  auto bench = benchmark_history(env, symbol);
  if (bench.size() >= 2) insights.benchmark = std::pair{symbol, series_of(bench)};
  env.mailbox.write([&](window::UiMailbox& m) { m.tag_insights.put(std::move(insights)); });
}

// Hands `found` to the window after any batch it has not taken yet, so a later batch of the
// same job does not replace an earlier one; the later of two for one symbol wins.
void hand_over_overviews(const LoaderEnv& env, std::vector<core::CompanyOverview> found) {
  if (found.empty()) return;
  env.mailbox.write([&](window::UiMailbox& m) {
    std::vector<core::CompanyOverview> batch =
        m.tag_overview_batch.take().value_or(std::vector<core::CompanyOverview>{});
    batch.insert(batch.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    m.tag_overview_batch.put(std::move(batch));
  });
}

void tag_overviews(const LoaderEnv& env, FetchThrottle& attempts, const std::vector<std::string>& tickers) {
  // Every visit to Tags asks for every tagged ticker again: a stored overview the window
  // already holds as it is stays out, so the window does not compare and free them all.
  const state::OverviewCache shown = shown_by_window(env.mailbox).overviews;
  // What the store holds goes first, fresh or not: offline, each fetch below takes its time,
  // and the cards and tables read the stored figures meanwhile.
  std::vector<core::CompanyOverview> found;
  std::vector<std::string> stale;
  for (const std::string& ticker : tickers) {
    if (env.stopped()) return;
    auto stored = stored_overview(env, ticker);
    if (!stored || !fresh(env, *stored)) stale.push_back(ticker);
    if (stored) found.push_back(std::move(*stored));
  }
  // With the multiples the security page shows, as the tables and cards read them.
  services::fill_current_multiples(*env.repo, found);
  std::erase_if(found, [&](const core::CompanyOverview& o) { return already_shown(shown, o.symbol, o); });
  hand_over_overviews(env, std::move(found));
  if (!env.overview) return;
  std::vector<core::CompanyOverview> fetched;
  for (const std::string& ticker : stale) {
    if (env.stopped()) return;
    // Looking and marking are two steps: two jobs may both fetch one ticker.
    if (attempts.throttled(ticker, env.clock_ref().now())) continue;
    attempts.mark(ticker, env.clock_ref().now());
    if (auto overview = fetch_and_store(env, ticker, "tag insights overview fetch failed: "))
      fetched.push_back(std::move(*overview));
  }
  services::fill_current_multiples(*env.repo, fetched);
  hand_over_overviews(env, std::move(fetched));
}

}  // namespace

data::stored::Result<Ownership> try_read_ownership(const data::SqliteRepository& repo,
                                                   std::string_view symbol) {
  const std::string upper = core::unicode::ascii_upper(symbol);
  auto conn = repo.connection();
  if (!conn) return Err(conn.error());
  auto holders = (*conn)->query(
      "SELECT kind, holder, report_date, pct_held FROM holder_snapshots WHERE symbol = ? "
      "ORDER BY kind, holder, report_date",
      {upper});
  if (!holders) return Err(data::stored::Error(holders.error()));
  auto shorts = (*conn)->query(
      "SELECT as_of, shares_short FROM short_interest_snapshots WHERE symbol = ? ORDER BY as_of", {upper});
  if (!shorts) return Err(data::stored::Error(shorts.error()));
  Ownership out;
  for (const auto& row : *holders) {
    const auto* kind = row.at(0).text();
    const auto* holder = row.at(1).text();
    auto date = date_of(row.at(2));
    auto pct = decimal_of(row.at(3));
    if (!kind || !holder || !date || !pct) continue;
    out.holders[state::HolderKey{*kind, *holder}].emplace_back(*date, *pct);
  }
  for (const auto& row : *shorts) {
    auto date = date_of(row.at(0));
    auto shares = count_of(row.at(1));
    if (date && shares) out.short_interest.emplace_back(*date, *shares);
  }
  return out;
}

Ownership read_ownership(const data::SqliteRepository& repo, std::string_view symbol) {
  auto read = try_read_ownership(repo, symbol);
  return read ? std::move(*read) : Ownership{};
}

void holders_job(const LoaderEnv& env, const state::HoldersRequest& request) {
  auto read = try_read_ownership(*env.repo, request.symbol);
  if (!read) {
    log::warn(kLogTarget, "holders load failed: " + read.error().fmt(), {{"symbol", request.symbol}});
    return;
  }
  // A symbol without rows is published too, so the window drops the previous symbol's.
  state::HolderSnapshots snapshots{request.symbol, std::move(read->holders)};
  env.mailbox.write([&](window::UiMailbox& m) { m.holders.put(std::move(snapshots)); });
}

void ask_research(const window::MailboxHandle& mailbox, std::string_view symbol) {
  if (!mailbox.ui) return;
  std::lock_guard lock(mailbox.ui->mu);
  mailbox.ui->value.research_asked = core::unicode::ascii_upper(symbol);
}

void security_research_job(const LoaderEnv& env, const std::string& symbol,
                           std::optional<data::Clock::TimePoint> asked_at) {
  const data::Clock& clock = env.clock_ref();
  const auto start = asked_at.value_or(clock.now());
  const std::string upper = core::unicode::ascii_upper(symbol);
  auto stored = stored_overview(env, symbol);
  const bool stored_fresh = stored && fresh(env, *stored);
  const std::string bench_symbol = env.benchmark();
  Ownership ownership = read_ownership(*env.repo, symbol);

  // What the store holds goes first, also when it holds no overview: the page waits for this
  // security's research, and a fetch that finds nothing must not keep it waiting.
  std::vector<core::PriceBar> stored_prices = services::read_price_history(*env.repo, symbol);
  state::SecurityResearch first;
  first.symbol = upper;
  first.overview = stored;
  first.prices = stored_prices;
  first.splits = services::read_splits(*env.repo, symbol);
  first.quote = services::read_live_quote(*env.repo, symbol);
  first.benchmark_prices = services::read_price_history(*env.repo, bench_symbol);
  first.benchmark_symbol = bench_symbol;
  first.short_interest = ownership.short_interest;
  first.holders = ownership.holders;
  // Prices to come only with a record to come: the stored overview's, or a fetched one's.
  first.prices_pending = first.prices.empty() && (stored || env.overview);
  publish_research(env, first);
  record_since(perf::stage(perf::PerfStage::SecurityOpenFirstData), clock, start);

  std::optional<core::CompanyOverview> overview = stored;
  if (!stored_fresh && env.overview) {
    if (auto fetched = perf::count_round_trip(perf::RoundTrip::CompanyOverview, [&] {
          return fetch_and_store(env, symbol, "overview fetch failed: ");
        }))
      overview = std::move(fetched);
  }
  if (!overview) {
    // The fetch found nothing: no prices are on their way any more.
    if (first.prices_pending) {
      first.prices_pending = false;
      publish_research(env, std::move(first));
    }
    record_since(perf::stage(perf::PerfStage::SecurityOpenComplete), clock, start);
    return;
  }

  state::SecurityResearch complete;
  complete.symbol = upper;
  complete.overview = std::move(overview);
  complete.splits = first.splits;
  if (env.market) {
    const core::Instant now = env.now_utc();
    auto bars = perf::count_round_trip(perf::RoundTrip::PriceHistory, [&] {
      return env.market->fetch_bars(symbol, "1d", unix_seconds(now - kResearchPriceWindow),
                                    unix_seconds(now));
    });
    if (bars) complete.prices = std::move(*bars);
  }
  // Offline the fetch fails: the stored prices the first record showed stay on the chart
  // instead of an empty history replacing them.
  if (complete.prices.empty()) complete.prices = std::move(stored_prices);
  // Read again: a refresh may have stored a newer quote while the bars were fetched.
  complete.quote = services::read_live_quote(*env.repo, symbol);
  complete.benchmark_prices = benchmark_history(env, bench_symbol);
  complete.benchmark_symbol = bench_symbol;
  complete.short_interest = std::move(ownership.short_interest);
  complete.holders = std::move(ownership.holders);
  // Offline with the store fresh, the fetches bring back what the first record held: the
  // window is not handed the same research twice.
  if (!(complete == first)) publish_research(env, std::move(complete));
  record_since(perf::stage(perf::PerfStage::SecurityOpenComplete), clock, start);
}

std::vector<std::pair<std::string, state::SharedSeries>> member_price_series(
    const std::vector<std::pair<std::string, std::string>>& members, const core::valuation::SeriesMap& rows,
    const core::split_day::SplitDays& splits) {
  std::vector<std::pair<std::string, state::SharedSeries>> out;
  for (const auto& [security_id, ticker] : members) {
    auto it = rows.find(core::SecurityId(security_id));
    if (it == rows.end() || it->second.size() < 2) continue;
    const core::valuation::PriceSeries& series = it->second;
    auto points = std::make_shared<std::vector<state::SeriesPoint>>();
    points->reserve(series.size());
    const auto days = splits.find(it->first);
    if (days == splits.end()) {
      for (size_t i = 0; i < series.size(); ++i)
        points->emplace_back(unix_seconds(series.ts[i]), series.price[i].to_double());
    } else {
      const core::split_adjust::Prices prices =
          core::split_adjust::adjust(core::split_adjust::series_bars(it->first, series), days->second);
      for (size_t i = 0; i < series.size(); ++i)
        points->emplace_back(unix_seconds(series.ts[i]), prices.price[i].to_double());
    }
    out.emplace_back(ticker, std::move(points));
  }
  return out;
}

void tag_insights_job(const LoaderEnv& env, FetchThrottle& attempts,
                      const state::TagInsightsRequest& request) {
  if (const auto* tickers = std::get_if<std::vector<std::string>>(&request))
    tag_overviews(env, attempts, *tickers);
  else
    tag_price_series(env, std::get<1>(request));
}

}  // namespace vek::app::jobs
