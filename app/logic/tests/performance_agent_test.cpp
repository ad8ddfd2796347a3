// The agent's get_performance against the Performance page's own figures on generated
// portfolios written to a database: for every range the tool takes and for the portfolio,
// one account and two accounts together, in dollars and in euros, the agent's time-weighted,
// annualised and money-weighted returns, net contributions, total gain and the days they
// cover are what the page computes from the window's snapshot of the same file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/bridge/supervisor.h"
#include "agent/tools/performance.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/performance/series.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "data/tests/temp_dir.h"

namespace vek::app::performance {
namespace {

using Kind = AccountScope::Kind;
using core::Decimal;

// The day after the generator's last bar, at noon.
const core::Instant kNow =
    core::Instant(std::chrono::sys_days(bench::last_price_day())) + std::chrono::hours(36);

struct Book {
  std::unique_ptr<bench::TempDatabase> db;
  std::shared_ptr<data::sql::Pool> read_only;
  std::vector<core::Account> accounts;
};

Book written(const bench::Shape& shape) {
  Book b;
  auto db = bench::TempDatabase::open();
  EXPECT_TRUE(db.ok());
  if (!db.ok()) return b;
  const bench::Portfolio p = bench::generate(shape);
  EXPECT_TRUE(bench::write_portfolio((*db)->repo(), p).ok());
  auto pool = agent::bridge::open_read_only_pool((*db)->folder() / "vek.db");
  EXPECT_TRUE(pool.ok());
  if (pool.ok()) b.read_only = *pool;
  b.accounts = p.accounts;
  b.db = std::move(*db);
  return b;
}

struct Range {
  const char* name;
  agent::tools::RangeParam param;
  core::TimeRange range;
};

std::vector<Range> every_range() {
  using K = core::TimeRange::Kind;
  auto label = [](const char* text, K kind) { return Range{text, {text, {}, {}}, {kind}}; };
  auto custom = [](const char* from, const char* to) {
    const core::Date f = core::parse_date(from).value(), t = core::parse_date(to).value();
    return Range{"custom", {std::nullopt, f, t}, {K::Custom, f, t}};
  };
  return {label("1d", K::Day1),
          label("5d", K::Day5),
          label("1m", K::Month1),
          label("3mo", K::Month3),
          label("6m", K::Month6),
          label("ytd", K::Ytd),
          label("1y", K::Year1),
          label("3y", K::Year3),
          label("5y", K::Year5),
          label("max", K::All),
          custom("2006-01-02", "2026-06-30"),
          custom("2019-03-15", "2022-09-30")};
}

struct Scope {
  const char* name;
  AccountScope window;
  std::optional<std::string> word;  // the agent's scope; none for the portfolio
  std::optional<std::string> id;
};

std::string day_of(double seconds) {
  return core::format_date(core::Date(std::chrono::floor<std::chrono::days>(
      std::chrono::sys_seconds(std::chrono::seconds(static_cast<int64_t>(seconds))))));
}
std::optional<Decimal> decimal(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto d = Decimal::parse(*text);
  EXPECT_TRUE(d.ok()) << *text;
  return d.ok() ? std::optional(*d) : std::nullopt;
}
std::optional<double> number(const std::optional<std::string>& text) {
  return text ? std::optional(std::stod(*text)) : std::nullopt;
}
std::optional<double> percent(std::optional<double> fraction) {
  return fraction ? std::optional(*fraction * 100) : std::nullopt;
}

// The page's figures and the agent's answer for one range and scope.
void expect_the_pages_figures(const PerformanceMetrics& m, const agent::dto::PerformanceDto& got,
                              core::Currency base) {
  ASSERT_EQ(got.include.size(), 2u);
  if (!got.returns) {
    // Fewer than two points in the window: the page has no return either.
    EXPECT_FALSE(m.total_return);
    EXPECT_FALSE(got.metrics);
    return;
  }
  ASSERT_TRUE(got.metrics);
  ASSERT_TRUE(m.total_return && m.start_time && m.end_time);
  const auto& r = *got.returns;
  const auto& a = *got.metrics;
  EXPECT_EQ(std::stod(r.twr_pct), *m.total_return * 100);
  EXPECT_EQ(a.total_return_pct, r.twr_pct);
  EXPECT_EQ(number(a.annualized_return_pct), percent(m.annualized));
  EXPECT_EQ(decimal(r.mwr_pct), m.xirr ? std::optional(*m.xirr * Decimal(100)) : std::nullopt);
  EXPECT_EQ(a.mwr_pct, r.mwr_pct);
  ASSERT_TRUE(m.net_contributions && m.market_gain);
  EXPECT_EQ(decimal(a.net_contributions), *m.net_contributions);
  EXPECT_EQ(decimal(a.total_gain), m.market_gain->round_dp(core::decimals(base)));
  EXPECT_EQ(r.first_date, day_of(*m.start_time));
  EXPECT_EQ(r.last_date, day_of(*m.end_time));
  EXPECT_EQ(a.first_date, r.first_date);
  EXPECT_EQ(a.last_date, r.last_date);
}

void expect_the_agent_answers_as_the_page(const Book& book, core::Currency base) {
  ASSERT_TRUE(book.db && book.read_only);
  // The window's snapshot and the page's inputs, as the window builds them.
  data::history::SparklineCache cache;
  services::snapshot::BuildEnvironment env{
      data::local_calendar_date(std::chrono::time_point_cast<std::chrono::system_clock::duration>(kNow)),
      data::Env::process()};
  auto snapshot = services::snapshot::build_portfolio_snapshot(book.db->repo(), cache, "SPY", base, env);
  ASSERT_TRUE(snapshot.ok());
  const DerivationInputs in = derivation_inputs(*snapshot, snapshot->transaction_rows.rows());

  data::testing::TempDir config;
  data::testing::write_bytes(config / "user.toml",
                             "[general]\nbase_currency = \"" + std::string(core::code(base)) + "\"\n");
  const agent::tools::PortfolioSource source{book.read_only, config.path(), [] { return kNow; }, {}};

  std::vector<Scope> scopes = {{"portfolio", {}, std::nullopt, std::nullopt}};
  const std::string a = book.accounts.at(0).id.str();
  scopes.push_back({"one account", {Kind::One, {a}}, "account", agent::alias::account_alias(a)});
  if (book.accounts.size() > 1) {
    const std::string b = book.accounts.at(1).id.str();
    scopes.push_back({"two accounts",
                      {Kind::Aggregate, {a, b}},
                      "account",
                      agent::alias::account_alias(a) + "," + agent::alias::account_alias(b)});
  }
  for (const Scope& scope : scopes) {
    for (const Range& range : every_range()) {
      SCOPED_TRACE(std::string(core::code(base)) + " " + scope.name + " " + range.name);
      ReportOptions options;
      options.range = range.range;
      options.scope = scope.window;
      options.base = base;
      const PerformanceMetrics m =
          compute_report(in.series, {}, options, in.first, core::theme::Theme{}, kNow, &in.flow_rows).metrics;
      agent::tools::GetPerformanceParams p;
      p.scope = scope.word;
      p.id = scope.id;
      p.range = range.param;
      p.include = std::vector<std::string>{"returns", "metrics"};
      const auto got = agent::tools::get_performance_body(source, "SPY", p);
      ASSERT_TRUE(got.ok()) << got.error().message;
      expect_the_pages_figures(m, *got, base);
    }
  }
}

TEST(PerformanceAgent, TheSmallPortfolioReadsAsThePageInEveryRange) {
  const Book book = written(bench::shape_of(bench::Size::S));
  for (const core::Currency base : {core::Currency::USD, core::Currency::EUR})
    expect_the_agent_answers_as_the_page(book, base);
}

// The medium portfolio's ten years and currencies over fewer accounts and securities: more
// bars a security than a fixed count would read, transfers, dividends and shares moved.
TEST(PerformanceAgent, TenYearsOfTheMediumShapeReadAsThePageInEveryRange) {
  bench::Shape shape = bench::shape_of(bench::Size::M);
  shape.accounts = 3;
  shape.securities = 8;
  shape.transactions = 800;
  shape.years = 9;
  const Book book = written(shape);
  for (const core::Currency base : {core::Currency::USD, core::Currency::EUR})
    expect_the_agent_answers_as_the_page(book, base);

  // MAX covers the whole history, from the first activity on: the newest 2,000 bars a
  // security would have started it on 2018-10-31.
  const agent::tools::PortfolioSource source{book.read_only, "/nonexistent", [] { return kNow; }, {}};
  agent::tools::GetPerformanceParams p;
  p.range = agent::tools::RangeParam{"max", {}, {}};
  const auto got = agent::tools::get_performance_body(source, "SPY", p);
  ASSERT_TRUE(got.ok() && got->returns && got->returns->first_date);
  EXPECT_LT(*got->returns->first_date, "2018-10-31");
}

}  // namespace
}  // namespace vek::app::performance
