// The agent's get_performance against the Performance page's own figures on generated
// portfolios written to a database: for every range the tool takes and for the portfolio,
// one account and two accounts together, in dollars and in euros, the agent's time-weighted,
// annualised and money-weighted returns, net contributions, total gain and the days they
// cover are what the page computes from the window's snapshot of the same file.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/bridge/supervisor.h"
#include "agent/dto/portfolio.h"
#include "agent/server/handler.h"
#include "agent/tests/fake_router.h"
#include "agent/tools/catalogue.h"
#include "agent/tools/performance.h"
#include "agent/tools/schema.h"
#include "app/logic/services/jobs/snapshot_jobs.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/performance/metrics_panel.h"
#include "app/logic/window/performance/series.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "data/clock.h"
#include "data/repo/accounts.h"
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

Book written(const bench::Portfolio& p) {
  Book b;
  auto db = bench::TempDatabase::open();
  EXPECT_TRUE(db.ok());
  if (!db.ok()) return b;
  EXPECT_TRUE(bench::write_portfolio((*db)->repo(), p).ok());
  auto pool = agent::bridge::open_read_only_pool((*db)->folder() / "vek.db");
  EXPECT_TRUE(pool.ok());
  if (pool.ok()) b.read_only = *pool;
  b.accounts = p.accounts;
  b.db = std::move(*db);
  return b;
}
Book written(const bench::Shape& shape) { return written(bench::generate(shape)); }

// Two accounts by hand, funded in dollars and in Canadian dollars, each buying a stock of its
// currency and keeping the rest as cash, with a dividend, a withdrawal, a sale and a deposit
// dated after the last price day. The rates stay put (a dollar €0.80, a Canadian dollar
// €0.60), so each flow in euros is a plain product.
bench::Portfolio two_accounts_with_cash() {
  using namespace std::chrono;
  using C = core::Currency;
  bench::Portfolio p;
  const sys_days last{bench::last_price_day()};
  std::vector<sys_days> days;
  for (sys_days d = last - std::chrono::days(800); d <= last; d += std::chrono::days(1))
    if (weekday(d) != Saturday && weekday(d) != Sunday) days.push_back(d);
  for (const auto& [id, cash] : {std::pair{"acct1", C::USD}, std::pair{"acct2", C::CAD}}) {
    core::Account a;
    a.id = core::AccountId(id);
    a.institution = "Broker";
    a.cash_currency = cash;
    a.created_at = core::Instant(days.front());
    a.source = "manual";
    p.accounts.push_back(a);
  }
  auto close = [](size_t day) {
    return Decimal(static_cast<int64_t>(5000 + day % 37 * 40 + day * 3)) / Decimal(100);
  };
  for (const auto& [id, currency] :
       {std::pair{"CASH", C::USD}, std::pair{"XUSA", C::USD}, std::pair{"XCAN", C::CAD}}) {
    core::Security s;
    s.id = core::SecurityId(id);
    s.ticker = id;
    s.name = id;
    s.currency = currency;
    s.security_type = std::string_view(id) == "CASH" ? core::SecurityType::Cash : core::SecurityType::Stock;
    s.source = "manual";
    p.securities.push_back(s);
    if (s.security_type == core::SecurityType::Cash) continue;
    for (size_t i = 0; i < days.size(); ++i) {
      core::PriceBar b;
      b.security_id = s.id;
      b.ts = core::Instant(days[i]) + hours(21);
      b.open = b.high = b.low = b.close = close(i);
      b.volume = 1000;
      b.source = "yahoo";
      p.bars[s.id].push_back(b);
    }
  }
  for (const auto& [currency, usd] : {std::pair{C::EUR, "1.25"}, std::pair{C::CAD, "0.75"}})
    for (sys_days d : days)
      p.fx.push_back({currency, year_month_day(d), *Decimal::parse(usd), core::Instant(d)});
  auto row = [&](const char* id, size_t account, core::TransactionKind kind, const char* security,
                 sys_days day, int64_t quantity, Decimal amount) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = p.accounts[account].id;
    t.security_id = core::SecurityId(security);
    t.kind = kind;
    t.quantity = Decimal(quantity);
    t.amount = {amount, p.accounts[account].cash_currency};
    t.price = {quantity ? (amount / Decimal(quantity)).abs() : Decimal(), t.amount.currency};
    t.trade_date = year_month_day(day);
    t.source = "manual";
    p.transactions.push_back(t);
  };
  using K = core::TransactionKind;
  row("d1", 0, K::Transfer, "CASH", days[0], 0, Decimal(-10000));  // money in: stored negative
  row("b1", 0, K::Buy, "XUSA", days[5], 40, close(5) * Decimal(40));
  row("d2", 1, K::Transfer, "CASH", days[20], 0, Decimal(-5000));
  row("b2", 1, K::Buy, "XCAN", days[25], 30, close(25) * Decimal(30));
  row("v1", 0, K::Dividend, "XUSA", days[300], 0, Decimal(-25));
  row("w1", 0, K::Transfer, "CASH", days[500], 0, Decimal(1000));
  row("s1", 1, K::Sell, "XCAN", days[520], 10, -close(520) * Decimal(10));
  row("d3", 1, K::Transfer, "CASH", last + std::chrono::days(1), 0, Decimal(-2000));
  for (const auto& [account, security, quantity, day] :
       {std::tuple{0, "XUSA", 40, 5}, std::tuple{1, "XCAN", 20, 25}}) {
    core::Holding h;
    h.account_id = p.accounts[account].id;
    h.security_id = core::SecurityId(security);
    h.id = core::holding_id(h.account_id, h.security_id);
    h.quantity = Decimal(quantity);
    h.cost_basis = {close(day) * Decimal(quantity), p.accounts[account].cash_currency};
    h.as_of = core::Instant(days.back()) + hours(21);
    h.source = "manual";
    p.holdings.push_back(h);
  }
  p.first_day = year_month_day(days.front());
  p.last_day = year_month_day(days.back());
  return p;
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
// An agent's percent as the page writes the same figure: signed, "%", "—" when unknown.
std::string as_shown(const std::optional<std::string>& pct) {
  if (!pct) return "\u2014";
  const bool zero = pct->find_first_of("123456789") == std::string::npos;
  return (zero || pct->front() == '-' ? "" : "+") + *pct + "%";
}

// The page's figures and the agent's answer for one range and scope.
void expect_the_pages_figures(const PerformanceMetrics& m, const agent::dto::PerformanceDto& got,
                              core::Currency base) {
  ASSERT_EQ(got.include.size(), 2u);
  if (!m.start_time) {
    // No point in the window: the page shows nothing for it, and the agent says why.
    EXPECT_FALSE(got.returns);
    EXPECT_FALSE(got.metrics);
    return;
  }
  // Over one point the page still shows its money and its ends, its returns "—".
  ASSERT_TRUE(got.returns) << got.include[0].message.value_or("");
  ASSERT_TRUE(got.metrics) << got.include[1].message.value_or("");
  ASSERT_TRUE(m.end_time);
  const auto& r = *got.returns;
  const auto& a = *got.metrics;
  // Each percent the page's text, to its digit.
  EXPECT_EQ(as_shown(r.twr_pct), signed_percent_text(m.total_return));
  EXPECT_EQ(a.total_return_pct, r.twr_pct);
  EXPECT_EQ(as_shown(a.annualized_return_pct), signed_percent_text(m.annualized));
  EXPECT_EQ(as_shown(r.mwr_pct),
            signed_percent_text(m.xirr ? std::optional(m.xirr->to_double()) : std::nullopt));
  EXPECT_EQ(a.mwr_pct, r.mwr_pct);
  EXPECT_EQ(as_shown(a.max_drawdown_pct), drawdown_percent_text(m.max_drawdown));
  EXPECT_EQ(a.annualized_volatility_pct ? *a.annualized_volatility_pct + "%" : "\u2014",
            percent_text(m.volatility));
  ASSERT_TRUE(m.net_contributions);
  EXPECT_EQ(decimal(a.net_contributions), *m.net_contributions);
  EXPECT_EQ(decimal(a.market_gain),
            m.market_gain ? std::optional(m.market_gain->round_dp(core::decimals(base))) : std::nullopt);
  EXPECT_EQ(r.first_date, day_of(*m.start_time));
  EXPECT_EQ(r.last_date, day_of(*m.end_time));
  EXPECT_EQ(a.first_date, r.first_date);
  EXPECT_EQ(a.last_date, r.last_date);
}

// The page's side of a book in one base currency: the window's snapshot and the page's
// inputs as the window builds them; and the agent's, reading the same file with that base.
struct BothSides {
  std::optional<state::PortfolioSnapshot> snapshot;
  DerivationInputs in;
  data::testing::TempDir config;
  std::optional<agent::tools::PortfolioSource> source;
  core::Instant now;

  BothSides(const Book& book, core::Currency base, core::Instant at = kNow) : now(at) {
    data::history::SparklineCache cache;
    services::snapshot::BuildEnvironment env{
        data::local_calendar_date(std::chrono::time_point_cast<std::chrono::system_clock::duration>(now)),
        data::Env::process()};
    auto built = services::snapshot::build_portfolio_snapshot(book.db->repo(), cache, "SPY", base, env);
    EXPECT_TRUE(built.ok());
    if (!built.ok()) return;
    snapshot = std::move(*built);
    in = derivation_inputs(*snapshot, snapshot->transaction_rows.rows());
    data::testing::write_bytes(config / "user.toml",
                               "[general]\nbase_currency = \"" + std::string(core::code(base)) + "\"\n");
    source.emplace(agent::tools::PortfolioSource{book.read_only, config.path(), [at] { return at; }, {}});
  }

  PerformanceMetrics page(const AccountScope& scope, const core::TimeRange& range,
                          core::Currency base) const {
    ReportOptions options;
    options.range = range;
    options.scope = scope;
    EXPECT_EQ(in.series.base_currency, base);
    return compute_report(in.series, {}, options, in.first, core::theme::Theme{}, now, &in.flow_rows).metrics;
  }
  agent::AgentResult<agent::dto::PerformanceDto> agent(const Scope& scope,
                                                       const agent::tools::RangeParam& range) const {
    agent::tools::GetPerformanceParams p;
    p.scope = scope.word;
    p.id = scope.id;
    p.range = range;
    p.include = std::vector<std::string>{"returns", "metrics"};
    return agent::tools::get_performance_body(*source, "SPY", p);
  }
};

void expect_the_agent_answers_as_the_page(const Book& book, core::Currency base) {
  ASSERT_TRUE(book.db && book.read_only);
  const BothSides both(book, base);
  ASSERT_TRUE(both.source);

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
      const auto got = both.agent(scope, range.param);
      ASSERT_TRUE(got.ok()) << got.error().message;
      expect_the_pages_figures(both.page(scope.window, range.range, base), *got, base);
    }
  }
}

// The amounts the agent reports beside the page's tiles carry the tile's id as their key, and
// their description names the tile as the page labels it: one figure, one name.
TEST(PerformanceAgent, ItsAmountsAreNamedAsThePagesTiles) {
  const agent::JsonValue value = agent::record::value_of(agent::dto::PerfMetricsDto{});
  const std::string schema = agent::to_json_text(*agent::schema::output_schema<agent::dto::PerformanceDto>());
  for (const catalog::CatalogOption& e : catalog::performance_metric_options().items) {
    if (e.id != "net_contributions" && e.id != "market_gain") continue;
    const std::string& key = e.id;
    ASSERT_TRUE(value.find(key)) << key;
    const std::string described = "\"" + key + "\":{";
    const size_t at = schema.find(described);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_NE(schema.find(e.label, at), std::string::npos) << key << " is not called " << e.label;
    EXPECT_LT(schema.find(e.label, at), schema.find("},", at)) << key;
  }
  EXPECT_FALSE(value.find("total_gain")) << "the overview's Total G/L is another figure";
}

// The portfolio's totals name the Overview's tiles they are, each as the Overview labels it.
TEST(PerformanceAgent, ThePortfolioTotalsNameTheOverviewsTiles) {
  const std::string schema = agent::to_json_text(*agent::schema::output_schema<agent::dto::PortfolioDto>());
  std::map<std::string, std::string> labels;
  for (const catalog::CatalogSurface& surface : catalog::build_catalog())
    if (surface.key == "overview.metrics")
      for (const catalog::CatalogOption& o : surface.items) labels[o.id] = o.label;
  const std::pair<const char*, const char*> fields[] = {{"cash", "cash"},
                                                        {"cost_basis", "cost_basis"},
                                                        {"unrealized_gain", "unrealized"},
                                                        {"day_change", "day_change"}};
  for (const auto& [field, id] : fields) {
    ASSERT_TRUE(labels.contains(id)) << id;
    const size_t at = schema.find("\"" + std::string(field) + "\":{");
    ASSERT_NE(at, std::string::npos) << field;
    const size_t named = schema.find("Overview's " + labels[id], at);
    EXPECT_LT(named, schema.find("},", at)) << field << " does not name " << labels[id];
  }
}

// In euros, over MAX and 1Y, for the portfolio, each account and both together: the agent's
// figures are the page's, and the net contributions are the ledger's deposits less its
// withdrawal at the day's rate, the deposit past the last price day with them.
TEST(PerformanceAgent, TwoAccountsWithCashReadAsThePageAndTheLedger) {
  const Book book = written(two_accounts_with_cash());
  ASSERT_TRUE(book.db && book.read_only);
  const BothSides both(book, core::Currency::EUR);
  ASSERT_TRUE(both.source);
  const std::string a1 = agent::alias::account_alias("acct1"), a2 = agent::alias::account_alias("acct2");
  const Scope portfolio{"portfolio", {}, std::nullopt, std::nullopt};
  const Scope first{"acct1", {Kind::One, {"acct1"}}, "account", a1};
  const Scope second{"acct2", {Kind::One, {"acct2"}}, "account", a2};
  const Scope together{"both", {Kind::Aggregate, {"acct1", "acct2"}}, "account", a1 + "," + a2};
  using R = core::TimeRange::Kind;
  const Range max{"max", {"max", {}, {}}, {R::All}}, year{"1y", {"1y", {}, {}}, {R::Year1}};
  struct Case {
    const Scope& scope;
    const Range& range;
    const char* net;  // in euros
  };
  const std::vector<Case> cases = {
      {portfolio, max, "11400"},  // 8,000 + 3,000 - 800 + 1,200
      {portfolio, year, "400"},   // the withdrawal and the late deposit
      {first, max, "7200"},      {first, year, "-800"},    {second, max, "4200"},
      {second, year, "1200"},    {together, max, "11400"}, {together, year, "400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scope.name) + " " + c.range.name);
    const auto got = both.agent(c.scope, c.range.param);
    ASSERT_TRUE(got.ok()) << got.error().message;
    const PerformanceMetrics m = both.page(c.scope.window, c.range.range, core::Currency::EUR);
    expect_the_pages_figures(m, *got, core::Currency::EUR);
    ASSERT_TRUE(got->returns && got->metrics && got->metrics->net_contributions);
    EXPECT_EQ(decimal(got->metrics->net_contributions), Decimal::parse(c.net).value());
    EXPECT_EQ(got->metrics->base_currency, "EUR");
    EXPECT_EQ(got->returns->last_date, core::format_date(bench::last_price_day()));
    EXPECT_TRUE(got->metrics->annualized_return_pct && got->returns->mwr_pct);
  }
}

// An account kept by snapshots as the window's form makes it, with `row` (its account, day
// and source set here) saved in its positions drawer.
void add_snapshot_account(const Book& book, const std::string& id, core::Date day, const char* name,
                          data::repo::HoldingSnapshot row) {
  const auto& repo = book.db->repo();
  core::Account a;
  a.id = core::AccountId(id);
  a.institution = "Manual";
  a.tracking = core::Tracking::Snapshot;
  a.linked_via = core::LinkSource::Manual;
  a.created_at = core::Instant(std::chrono::sys_days(day));
  a.source = "manual";
  a.display_name = name;
  auto conn = repo.connection();
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(data::repo::insert_account(repo, **conn, a).ok());
  row.account_id = a.id;
  row.as_of = day;
  row.source = "manual";
  ASSERT_TRUE(jobs::store_snapshot_rows(repo, {row}, {}).ok());
}

// Only a total value saved in its positions drawer: money put in on that day, which its own
// index counts as its base.
void add_cash_only_account(const Book& book, const std::string& id, core::Date day, const Decimal& usd) {
  data::repo::HoldingSnapshot row;
  row.security_id = core::SecurityId(id + std::string(data::repo::kValueSuffix));
  row.quantity = Decimal(1);
  row.cost_basis = usd;
  row.value = usd;
  add_snapshot_account(book, id, day, "Rainy Day", std::move(row));
}

// `quantity` shares of `security` from `day` on, valued at the security's closes.
void add_dated_account(const Book& book, const std::string& id, core::Date day, const char* security,
                       int64_t quantity) {
  data::repo::HoldingSnapshot row;
  row.security_id = core::SecurityId(security);
  row.quantity = Decimal(quantity);
  row.cost_basis = Decimal(1000);
  row.currency = core::Currency::USD;
  add_snapshot_account(book, id, day, "Old Pension", std::move(row));
}

// The portfolio's total gain is what it was without the cash-only account, its net
// contributions hold the account's money on its day (in euros at the day's rate), and the
// account alone gained nothing: the page's figures and the agent's alike.
TEST(PerformanceAgent, ACashOnlyAccountIsMoneyPutInNotAGain) {
  const Book plain = written(two_accounts_with_cash());
  const Book book = written(two_accounts_with_cash());
  ASSERT_TRUE(plain.db && book.db);
  const auto day = core::Date(std::chrono::sys_days(bench::last_price_day()) - std::chrono::days(100));
  add_cash_only_account(book, "manual-rainy", day, Decimal(5000));
  const BothSides without(plain, core::Currency::EUR), with(book, core::Currency::EUR);
  ASSERT_TRUE(without.source && with.source);
  using R = core::TimeRange::Kind;
  const Range max{"max", {"max", {}, {}}, {R::All}}, year{"1y", {"1y", {}, {}}, {R::Year1}};
  const Scope portfolio{"portfolio", {}, std::nullopt, std::nullopt};
  for (const Range* range : {&max, &year}) {
    SCOPED_TRACE(range->name);
    const PerformanceMetrics was = without.page(portfolio.window, range->range, core::Currency::EUR);
    const PerformanceMetrics m = with.page(portfolio.window, range->range, core::Currency::EUR);
    ASSERT_TRUE(was.net_contributions && was.market_gain && m.net_contributions && m.market_gain);
    EXPECT_EQ(*m.net_contributions, *was.net_contributions + Decimal(4000));
    EXPECT_EQ(m.market_gain->round_dp(2), was.market_gain->round_dp(2));
    const auto got = with.agent(portfolio, range->param);
    ASSERT_TRUE(got.ok()) << got.error().message;
    expect_the_pages_figures(m, *got, core::Currency::EUR);
  }
  const Scope alone{
      "rainy", {Kind::One, {"manual-rainy"}}, "account", agent::alias::account_alias("manual-rainy")};
  const PerformanceMetrics m = with.page(alone.window, max.range, core::Currency::EUR);
  ASSERT_TRUE(m.net_contributions && m.market_gain);
  EXPECT_EQ(*m.net_contributions, Decimal(4000));
  EXPECT_TRUE(m.market_gain->round_dp(2).is_zero()) << m.market_gain->to_string();
  const auto got = with.agent(alone, max.param);
  ASSERT_TRUE(got.ok()) << got.error().message;
  ASSERT_TRUE(got->metrics);
  EXPECT_EQ(decimal(got->metrics->net_contributions), *m.net_contributions);
  EXPECT_EQ(decimal(got->metrics->market_gain), m.market_gain->round_dp(2));
}

// Prices that stopped half a year before today: every range still has figures, the page's
// and the agent's alike, carried to today and saying since when; 6M priced nothing, so its
// returns are unknown to both, never 0 %, and 1Y is the year's return, not half a year's as
// a yearly rate.
TEST(PerformanceAgent, PricesThatStoppedLongAgoReadAsThePageAndSaySince) {
  const Book book = written(bench::shape_of(bench::Size::S));
  const core::Instant later = kNow + std::chrono::days(187);
  const BothSides both(book, core::Currency::USD, later);
  ASSERT_TRUE(both.source);
  const std::string last_day = core::format_date(bench::last_price_day());
  const Scope portfolio{"portfolio", {}, std::nullopt, std::nullopt};
  using R = core::TimeRange::Kind;
  const Range ranges[] = {{"6m", {"6m", {}, {}}, {R::Month6}},
                          {"1y", {"1y", {}, {}}, {R::Year1}},
                          {"max", {"max", {}, {}}, {R::All}}};
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.name);
    const auto got = both.agent(portfolio, range.param);
    ASSERT_TRUE(got.ok()) << got.error().message;
    const PerformanceMetrics m = both.page(portfolio.window, range.range, core::Currency::USD);
    expect_the_pages_figures(m, *got, core::Currency::USD);
    ASSERT_TRUE(got->returns && got->metrics);
    const bool max = range.range.kind == R::All;
    const std::optional<std::string> since = max ? std::nullopt : std::optional(last_day);
    EXPECT_EQ(got->returns->prices_as_of, since);
    EXPECT_EQ(got->metrics->prices_as_of, since);
    EXPECT_EQ(m.stale_from.has_value(), !max);
    if (max) continue;
    EXPECT_EQ(got->returns->last_date, core::format_date(core::calendar_date(later)));
    EXPECT_EQ(got->metrics->as_of, got->returns->as_of) << "as of the last stored value";
  }
  const PerformanceMetrics half = both.page(portfolio.window, {R::Month6}, core::Currency::USD);
  EXPECT_EQ(signed_percent_text(half.total_return), "\u2014");
  EXPECT_EQ(signed_percent_text(half.annualized), "\u2014");
  EXPECT_EQ(signed_percent_text(half.xirr ? std::optional(half.xirr->to_double()) : std::nullopt), "\u2014");
  const auto half_agent = both.agent(portfolio, {"6m", {}, {}});
  ASSERT_TRUE(half_agent.ok() && half_agent->returns && half_agent->metrics);
  EXPECT_FALSE(half_agent->returns->twr_pct);
  EXPECT_FALSE(half_agent->returns->mwr_pct);
  EXPECT_FALSE(half_agent->returns->period.ytd) << "the year began after the prices stopped";
  EXPECT_FALSE(half_agent->metrics->total_return_pct);
  EXPECT_FALSE(half.market_gain) << "no part of a change without prices is the market's";
  EXPECT_FALSE(half.period_change) << "nor is any change known";
  EXPECT_FALSE(half_agent->metrics->market_gain);
  EXPECT_TRUE(half.net_contributions);
  const PerformanceMetrics year = both.page(portfolio.window, {R::Year1}, core::Currency::USD);
  ASSERT_TRUE(year.total_return && year.annualized);
  EXPECT_NEAR(*year.annualized, *year.total_return, 0.01);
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

// A small book by hand: weekday closes over `days` days to the generator's last price day,
// USD only.
struct Tiny {
  bench::Portfolio p;
  std::vector<std::chrono::sys_days> days;
};
Tiny tiny(size_t count) {
  using namespace std::chrono;
  Tiny t;
  const sys_days last{bench::last_price_day()};
  for (sys_days d = last; t.days.size() < count; d -= std::chrono::days(1))
    if (weekday(d) != Saturday && weekday(d) != Sunday) t.days.insert(t.days.begin(), d);
  core::Security cash;
  cash.id = core::SecurityId("CASH");
  cash.ticker = cash.name = "CASH";
  cash.currency = core::Currency::USD;
  cash.security_type = core::SecurityType::Cash;
  cash.source = "manual";
  t.p.securities.push_back(cash);
  t.p.first_day = year_month_day(t.days.front());
  t.p.last_day = year_month_day(t.days.back());
  return t;
}
void add_account(Tiny& t, const char* id) {
  core::Account a;
  a.id = core::AccountId(id);
  a.institution = "Broker";
  a.cash_currency = core::Currency::USD;
  a.created_at = core::Instant(t.days.front());
  a.source = "manual";
  t.p.accounts.push_back(a);
}
// A stock with closes from the day at `from` on: 50, 51, 52, ...
void add_stock(Tiny& t, const char* id, size_t from) {
  using namespace std::chrono;
  core::Security s;
  s.id = core::SecurityId(id);
  s.ticker = s.name = id;
  s.currency = core::Currency::USD;
  s.security_type = core::SecurityType::Stock;
  s.source = "manual";
  t.p.securities.push_back(s);
  for (size_t i = from; i < t.days.size(); ++i) {
    core::PriceBar b;
    b.security_id = s.id;
    b.ts = core::Instant(t.days[i]) + hours(21);
    b.open = b.high = b.low = b.close = Decimal(static_cast<int64_t>(50 + i - from));
    b.volume = 1000;
    b.source = "yahoo";
    t.p.bars[s.id].push_back(b);
  }
}
void add_row(Tiny& t, const char* id, const char* account, core::TransactionKind kind, const char* security,
             std::chrono::sys_days day, int64_t quantity, int64_t amount) {
  core::Transaction r;
  r.id = core::TransactionId(id);
  r.account_id = core::AccountId(account);
  r.security_id = core::SecurityId(security);
  r.kind = kind;
  r.quantity = Decimal(quantity);
  r.amount = {Decimal(amount), core::Currency::USD};
  r.price = {quantity ? (Decimal(amount) / Decimal(quantity)).abs() : Decimal(), core::Currency::USD};
  r.trade_date = std::chrono::year_month_day(day);
  r.source = "manual";
  t.p.transactions.push_back(r);
}
void add_holding(Tiny& t, const char* account, const char* security, int64_t quantity, int64_t cost) {
  core::Holding h;
  h.account_id = core::AccountId(account);
  h.security_id = core::SecurityId(security);
  h.id = core::holding_id(h.account_id, h.security_id);
  h.quantity = Decimal(quantity);
  h.cost_basis = {Decimal(cost), core::Currency::USD};
  h.as_of = core::Instant(t.days.back()) + std::chrono::hours(21);
  h.source = "manual";
  t.p.holdings.push_back(h);
}
// acct1: 10,000 put in, 100 shares of S bought at 50 on the first day, held to the end.
Tiny one_invested_account(size_t count) {
  using K = core::TransactionKind;
  Tiny t = tiny(count);
  add_account(t, "acct1");
  add_stock(t, "S", 0);
  add_row(t, "d1", "acct1", K::Transfer, "CASH", t.days[0], 0, -10000);
  add_row(t, "b1", "acct1", K::Buy, "S", t.days[0], 100, 5000);
  add_holding(t, "acct1", "S", 100, 5000);
  return t;
}

// The edges where a window holds one point or none: a snapshot account with one stored
// value, an account with only cash, one opened today, a portfolio whose only holding has one
// bar, and every range over them down to a single day. The agent's figures are the page's
// wherever the page shows one, null where it shows "—", and its error only where the page
// shows nothing.
TEST(PerformanceAgent, WindowsOfOnePointOrNoneReadAsThePage) {
  using K = core::TransactionKind;
  using namespace std::chrono;
  struct Case {
    const char* name;
    std::function<Tiny()> make;
    std::function<void(const Book&)> after;
    std::vector<Scope> scopes;
    core::Instant now = kNow;
    // A scope that chooses every account, so reads as the portfolio does.
    std::optional<Scope> every_account = std::nullopt;
    // A scope that holds only this much cash, from before every range but MAX starts: it
    // shows a value wherever the portfolio does.
    std::optional<std::pair<Scope, double>> only_cash = std::nullopt;
  };
  const std::string a1 = agent::alias::account_alias("acct1"), a2 = agent::alias::account_alias("acct2");
  const std::string rainy = agent::alias::account_alias("manual-rainy");
  const Scope portfolio{"portfolio", {}, std::nullopt, std::nullopt};
  const Scope first{"acct1", {Kind::One, {"acct1"}}, "account", a1};
  const Scope second{"acct2", {Kind::One, {"acct2"}}, "account", a2};
  const Scope both{"both", {Kind::Aggregate, {"acct1", "acct2"}}, "account", a1 + "," + a2};
  const Scope snap{"rainy", {Kind::One, {"manual-rainy"}}, "account", rainy};
  const Scope snap_and_first{
      "rainy+acct1", {Kind::Aggregate, {"manual-rainy", "acct1"}}, "account", rainy + "," + a1};
  const std::vector<Case> cases = {
      {"snapshot account with one point",
       [] { return one_invested_account(300); },
       [](const Book& b) {
         add_cash_only_account(b, "manual-rainy", bench::last_price_day(), Decimal(5000));
       },
       {portfolio, snap, snap_and_first}},
      {"account with only cash",
       [] {
         Tiny t = one_invested_account(300);
         add_account(t, "acct2");
         add_row(t, "d2", "acct2", K::Transfer, "CASH", t.days[100], 0, -3000);
         return t;
       },
       nullptr,
       {portfolio, second, both},
       kNow,
       both,
       std::pair{second, 3000.0}},
      {"account opened today",
       [] {
         Tiny t = one_invested_account(300);
         add_account(t, "acct2");
         add_row(t, "d2", "acct2", K::Transfer, "CASH", t.days.back(), 0, -3000);
         add_row(t, "b2", "acct2", K::Buy, "S", t.days.back(), 10, 3490);
         add_holding(t, "acct2", "S", 10, 3490);
         return t;
       },
       nullptr,
       {portfolio, second, both},
       core::Instant(sys_days(bench::last_price_day())) + hours(22)},
      {"only holding with one bar",
       [] {
         Tiny t = tiny(300);
         add_account(t, "acct1");
         add_stock(t, "S", 299);
         add_row(t, "d1", "acct1", K::Transfer, "CASH", t.days.back(), 0, -1000);
         add_row(t, "b1", "acct1", K::Buy, "S", t.days.back(), 10, 500);
         add_holding(t, "acct1", "S", 10, 500);
         return t;
       },
       nullptr,
       {portfolio, first}},
  };
  auto ranges = every_range();
  const core::Date last = bench::last_price_day();
  ranges.push_back({"one day", {std::nullopt, last, last}, {core::TimeRange::Kind::Custom, last, last}});
  for (const Case& c : cases) {
    const Book book = written(c.make().p);
    ASSERT_TRUE(book.db && book.read_only);
    if (c.after) c.after(book);
    const BothSides sides(book, core::Currency::USD, c.now);
    ASSERT_TRUE(sides.source);
    for (const Scope& scope : c.scopes)
      for (const Range& range : ranges) {
        SCOPED_TRACE(std::string(c.name) + " / " + scope.name + " / " + range.name);
        const auto got = sides.agent(scope, range.param);
        ASSERT_TRUE(got.ok()) << got.error().message;
        expect_the_pages_figures(sides.page(scope.window, range.range, core::Currency::USD), *got,
                                 core::Currency::USD);
      }
    if (c.only_cash)
      for (const Range& range : ranges) {
        SCOPED_TRACE(std::string(c.name) + " / only cash / " + range.name);
        const PerformanceMetrics m = sides.page(c.only_cash->first.window, range.range, core::Currency::USD);
        const PerformanceMetrics whole = sides.page(portfolio.window, range.range, core::Currency::USD);
        EXPECT_EQ(m.start_time.has_value(), whole.start_time.has_value());
        if (!m.start_time) continue;
        EXPECT_EQ(m.end_value, c.only_cash->second);
        if (m.market_gain) {
          EXPECT_EQ(*m.market_gain, Decimal());
        }
      }
    if (!c.every_account) continue;
    // Each account's value holds its cash: chosen all together, the accounts read the
    // portfolio's values and money, and the gain is the change in value less the money put in.
    for (const Range& range : ranges) {
      SCOPED_TRACE(std::string(c.name) + " / every account / " + range.name);
      const PerformanceMetrics whole = sides.page(portfolio.window, range.range, core::Currency::USD);
      const PerformanceMetrics all = sides.page(c.every_account->window, range.range, core::Currency::USD);
      EXPECT_EQ(all.start_time, whole.start_time);
      EXPECT_EQ(all.end_time, whole.end_time);
      EXPECT_EQ(all.start_value, whole.start_value);
      EXPECT_EQ(all.end_value, whole.end_value);
      EXPECT_EQ(all.net_contributions, whole.net_contributions);
      EXPECT_EQ(all.market_gain, whole.market_gain);
      if (all.market_gain && all.period_change && all.net_contributions) {
        EXPECT_EQ(*all.market_gain, *Decimal::from_double_exact(*all.period_change) - *all.net_contributions);
      }
    }
  }
}
// The agent's answer as a client reads it: get_performance called through the server's
// request handler with read access on, at `now`, over the book's file read only, with the
// configuration of `sides`.
agent::JsonValue served(const BothSides& sides, core::Instant now, const std::string& arguments) {
  testing::EnvGuard env;
  env.set("VEK_CONFIG_DIR", sides.config.path().string());
  auto [tx, rx] = agent::AgentCapabilities::make([] {
    agent::CapabilitySet on;
    on.set(agent::Capability::ReadPortfolio, true);
    return on;
  }());
  auto ctx = std::make_shared<agent::AgentContext>();
  ctx->benchmark_symbol = "SPY";
  ctx->read_only = sides.source->pool;
  ctx->settings = std::make_shared<agent::AgentSettings>(rx);
  ctx->activity = std::make_shared<agent::ActivityLog>();
  ctx->clock = std::make_shared<data::ManualClock>(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
  agent::AgentServer server{ctx, agent::tools::build_tool_router(ctx)};
  std::promise<agent::RpcAnswer> answer;
  auto future = answer.get_future();
  const std::string params = R"({"name":"get_performance","arguments":)" + arguments + "}";
  agent::server::handle_request(server, {"tools/call", *agent::testing::parse_json(params)},
                                agent::RequestContext{},
                                [&](agent::RpcAnswer a) { answer.set_value(std::move(a)); });
  const agent::RpcAnswer a = future.get();
  EXPECT_TRUE(a);
  if (!a) return {};
  const auto result = agent::testing::parse_json(a.value().text);
  const auto text =
      result ? agent::testing::parse_json(result->find("content")->items.at(0).find("text")->text) : nullptr;
  EXPECT_TRUE(text) << a.value().text;
  return text ? *text : agent::JsonValue{};
}

std::string field(const agent::JsonValue& v, std::string_view view, std::string_view key) {
  const agent::JsonValue* part = v.find(view);
  const agent::JsonValue* f = part ? part->find(key) : nullptr;
  if (!f) return "absent";
  return f->is_null() ? "null" : f->text;
}

// A snapshot account whose one stored value is $5,000 on the last day: the page, scoped to
// it, shows Net Contributions $5,000.00 and no return; the agent answers the same, the
// amount as a value and every unknown as null, for it alone, beside another account and in
// the portfolio. Over a range before the history the page shows nothing, and the agent says
// why.
TEST(PerformanceAgent, ASnapshotAccountWithOneValueIsAnsweredAsThePageShowsIt) {
  const Book book = written(one_invested_account(300).p);
  ASSERT_TRUE(book.db && book.read_only);
  const core::Date last = bench::last_price_day();
  add_cash_only_account(book, "manual-rainy", last, Decimal(5000));
  const BothSides sides(book, core::Currency::USD);
  ASSERT_TRUE(sides.source);
  const std::string rainy = agent::alias::account_alias("manual-rainy");

  const PerformanceMetrics m =
      sides.page({Kind::One, {"manual-rainy"}}, {core::TimeRange::Kind::All}, core::Currency::USD);
  ASSERT_TRUE(m.net_contributions);
  EXPECT_EQ(core::money_fmt::format_f64(core::Currency::USD, m.net_contributions->to_double()), "$5,000.00");
  EXPECT_EQ(signed_percent_text(m.total_return), "\u2014");
  EXPECT_FALSE(m.market_gain) << "one value holds no move of the market";

  const agent::JsonValue alone =
      served(sides, kNow, R"({"scope":"account","id":")" + rainy + R"(","range":"max"})");
  for (const char* view : {"returns", "metrics"}) EXPECT_NE(alone.find(view), nullptr) << view;
  for (const auto& status : alone.find("include")->items)
    EXPECT_EQ(status.find("status")->text, "ok") << status.find("section")->text;
  // It held nothing before the snapshot's day: the window opens there, not with the history.
  ASSERT_TRUE(m.start_time);
  const std::string from = day_of(*m.start_time), day = core::format_date(last);
  EXPECT_EQ(from, day);
  const std::pair<std::pair<const char*, const char*>, std::string> expected[] = {
      {{"metrics", "net_contributions"}, "5000.00"},
      {{"metrics", "market_gain"}, "null"},
      {{"metrics", "total_return_pct"}, "null"},
      {{"metrics", "annualized_return_pct"}, "null"},
      {{"metrics", "annualized_volatility_pct"}, "null"},
      {{"metrics", "max_drawdown_pct"}, "null"},
      {{"metrics", "mwr_pct"}, "null"},
      {{"metrics", "first_date"}, from},
      {{"metrics", "last_date"}, day},
      {{"returns", "twr_pct"}, "null"},
      {{"returns", "mwr_pct"}, "null"},
      {{"returns", "first_date"}, from},
      {{"returns", "last_date"}, day},
  };
  for (const auto& [at, text] : expected)
    EXPECT_EQ(field(alone, at.first, at.second), text) << at.first << "." << at.second;

  for (const std::string& scope :
       {R"("scope":"account","id":")" + rainy + "," + agent::alias::account_alias("acct1") + R"(")",
        std::string(R"("scope":"portfolio")")}) {
    const agent::JsonValue got = served(sides, kNow, "{" + scope + R"(,"range":"1m"})");
    SCOPED_TRACE(scope);
    for (const auto& status : got.find("include")->items)
      EXPECT_EQ(status.find("status")->text, "ok") << status.find("section")->text;
    EXPECT_NE(field(got, "metrics", "total_return_pct"), "null") << "acct1's prices move";
  }

  const agent::JsonValue earlier = served(
      sides, kNow,
      R"({"scope":"account","id":")" + rainy + R"(","range":{"from":"2000-01-03","to":"2001-01-05"}})");
  EXPECT_EQ(earlier.find("metrics"), nullptr);
  const auto& include = earlier.find("include")->items;
  ASSERT_EQ(include.size(), 2u);
  EXPECT_EQ(include[0].find("message")->text, "not enough data in the selected range to compute returns");
  EXPECT_EQ(include[1].find("message")->text,
            "not enough data in the selected range to compute performance metrics");
}

// A snapshot account whose positions begin a year before the last price held nothing
// before then: scoped to it, its line and every window start on that day, not at the
// portfolio's first day from a run of zeros, so its annualized return is the year's own
// return rather than that return spread over the years before it existed; the agent
// reads the same in every range.
TEST(PerformanceAgent, ASnapshotAccountStartsOnTheDayItsPositionsBegin) {
  const Book book = written(two_accounts_with_cash());
  ASSERT_TRUE(book.db && book.read_only);
  const core::Date last = bench::last_price_day();
  core::Date begins = std::chrono::sys_days(last) - std::chrono::days(364);
  while (std::chrono::weekday(std::chrono::sys_days(begins)).iso_encoding() > 5)
    begins = std::chrono::sys_days(begins) + std::chrono::days(1);
  add_dated_account(book, "dated-pension", begins, "XUSA", 50);
  const BothSides sides(book, core::Currency::USD);
  ASSERT_TRUE(sides.source);
  const AccountScope alone{Kind::One, {"dated-pension"}};

  ReportOptions options;
  options.scope = alone;
  const PerformanceReport report = compute_report(sides.in.series, {}, options, sides.in.first,
                                                  core::theme::Theme{}, sides.now, &sides.in.flow_rows);
  const PerformanceMetrics& m = report.metrics;
  ASSERT_TRUE(m.start_time && m.total_return && m.annualized);
  EXPECT_EQ(day_of(*m.start_time), core::format_date(begins));
  ASSERT_FALSE(report.series.empty());
  ASSERT_TRUE(report.series.front().points && !report.series.front().points->empty());
  EXPECT_EQ(day_of(report.series.front().points->front().x), core::format_date(begins));
  EXPECT_GT(report.series.front().points->front().y, 0) << "no line at 0 before it held anything";
  // One year held: the annualized return is about the year's return, not a fraction of it.
  EXPECT_NEAR(*m.annualized, *m.total_return, 0.01 * std::abs(*m.total_return) + 1e-4);
  EXPECT_TRUE(m.xirr) << "a year of its own values has a money-weighted return";

  const agent::JsonValue got =
      served(sides, kNow,
             R"({"scope":"account","id":")" + agent::alias::account_alias("dated-pension") +
                 R"(","range":"max","include":["metrics","valuation_series"]})");
  EXPECT_EQ(field(got, "metrics", "first_date"), core::format_date(begins));
  const agent::JsonValue* series = got.find("valuation_series");
  ASSERT_TRUE(series && series->find("points") && !series->find("points")->items.empty());
  EXPECT_EQ(series->find("points")->items.front().find("date")->text, core::format_date(begins));
  // Its cost is in no lot of the ledger: not known, never 0; the portfolio's is known until
  // the day its positions begin, and not from then on, where the lots' sum would leave it out.
  const auto basis_known = [](const agent::JsonValue& point) {
    const agent::JsonValue* b = point.find("basis");
    return b && !b->is_null();
  };
  for (const agent::JsonValue& point : series->find("points")->items)
    EXPECT_FALSE(basis_known(point)) << point.find("date")->text;
  const auto around = [&](int days) {
    return core::format_date(core::Date{std::chrono::sys_days(begins) + std::chrono::days(days)});
  };
  const agent::JsonValue whole = served(sides, kNow,
                                        R"({"range":{"from":")" + around(-30) + R"(","to":")" + around(30) +
                                            R"("},"include":["valuation_series"]})");
  const agent::JsonValue* points = whole.find("valuation_series");
  ASSERT_TRUE(points && points->find("points") && !points->find("points")->items.empty());
  size_t before = 0;
  for (const agent::JsonValue& point : points->find("points")->items) {
    const bool earlier = point.find("date")->text < core::format_date(begins);
    before += earlier;
    EXPECT_EQ(basis_known(point), earlier) << point.find("date")->text;
  }
  EXPECT_GT(before, 0u);

  for (const Range& range : every_range()) {
    SCOPED_TRACE(range.name);
    const auto answer = sides.agent(
        {"one account", alone, "account", agent::alias::account_alias("dated-pension")}, range.param);
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    expect_the_pages_figures(sides.page(alone, range.range, core::Currency::USD), *answer,
                             core::Currency::USD);
  }
}

}  // namespace
}  // namespace vek::app::performance
