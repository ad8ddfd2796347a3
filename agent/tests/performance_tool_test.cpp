// get_performance against small stored histories: the parameters and their refusals, the
// views and their own failures, the reconstruction checked against a hand-computed
// two-year history, and the paging of the valuation series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/readonly/fx.h"
#include "agent/readonly/market.h"
#include "agent/tests/fake_router.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/holdings.h"
#include "agent/tools/performance.h"
#include "agent/tools/schema.h"
#include "core/cost_basis.h"
#include "core/decimal.h"
#include "core/tests/time_helpers.h"
#include "data/repo/read_cache.h"
#include "data/repo/transactions.h"

namespace vek::agent::testing {
namespace {

using tools::GetPerformanceParams;

const vek::core::Instant kPerformanceNow = vek::core::parse_rfc3339("2026-01-05T12:00:00Z").value();

tools::PortfolioSource performance_source(const ReadOnlyDb& db) {
  return {db.pool(), db.folder(), [] { return kPerformanceNow; }, {}};
}

std::string stock_row(const std::string& id) {
  return "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES (" + q(id) +
         ", " + q(id) + ", " + q(id) + ", 'stock', 'USD', 'manual')";
}
std::string holding_row(const std::string& account, const std::string& security,
                        const std::string& quantity) {
  return "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source) VALUES (" +
         q(account + "-" + security) + ", " + q(account) + ", " + q(security) + ", " + q(quantity) + ", " +
         money_json("0") + ", '2026-01-01T21:00:00Z', 'manual')";
}
std::string price_row(const std::string& security, const std::string& day, const std::string& close,
                      const std::string& adjclose = "NULL") {
  return "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) VALUES (" +
         q(security) + ", " + q(day + "T21:00:00Z") + ", " + q(close) + ", " + q(close) + ", " + q(close) +
         ", " + q(close) + ", " + adjclose + ", 100, 'yahoo')";
}
std::string trade_row(const std::string& id, const std::string& account, const std::string& security,
                      const std::string& kind, const std::string& quantity, const std::string& amount,
                      const std::string& day) {
  return "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
         "settle_date, source, fees, subtype, iso_currency_code) VALUES (" +
         q(id) + ", " + q(account) + ", " + q(security) + ", " + q(kind) + ", " + q(quantity) + ", " +
         money_json("0") + ", " + money_json(amount) + ", " + q(day) + ", NULL, 'manual', NULL, NULL, 'USD')";
}

// Two years of one stock, S, in a1: 10 bought at 100, 10 more at 90, 5 sold at 110, then
// split two for one; the bars after the split are in the new shares. a2 holds T, never
// traded. Values: 1000, 1200, 1800, 1650, 1950.
std::vector<std::string> two_years() {
  return {account_row("a1"),
          account_row("a2"),
          stock_row("S"),
          stock_row("T"),
          holding_row("a1", "S", "30"),
          holding_row("a2", "T", "1"),
          price_row("S", "2024-01-02", "100"),
          price_row("S", "2024-07-01", "999", "120"),  // the adjusted close counts
          price_row("S", "2025-01-02", "90"),
          price_row("S", "2025-07-01", "110"),
          price_row("S", "2025-12-31", "65"),
          price_row("T", "2025-12-31", "7"),
          trade_row("t1", "a1", "S", "buy", "10", "1000", "2024-01-02"),
          trade_row("t2", "a1", "S", "buy", "10", "900", "2025-01-02"),
          trade_row("t3", "a1", "S", "sell", "5", "-550", "2025-07-01"),
          trade_row("t4", "a1", "S", "split", "2", "0", "2025-10-01")};
}

AgentResult<dto::PerformanceDto> performance_of(const ReadOnlyDb& db, const GetPerformanceParams& p) {
  return tools::get_performance_body(performance_source(db), "SPY", p);
}

template <class Set>
GetPerformanceParams performance_params(Set set) {
  GetPerformanceParams p;
  set(p);
  return p;
}

tools::RangeParam label(const std::string& text) { return {text, {}, {}}; }
tools::RangeParam window(const char* from, const char* to) {
  return {std::nullopt, vek::core::parse_date(from).value(), vek::core::parse_date(to).value()};
}

std::vector<std::string> performance_sections(const dto::PerformanceDto& p) {
  std::vector<std::string> out;
  for (const auto& s : p.include)
    out.push_back(s.section + "=" + std::string(selectors::as_str(s.status)) +
                  (s.message ? ":" + *s.message : ""));
  return out;
}

double number(const std::string& text) { return std::stod(text); }

TEST(PerformanceParams, RangesScopesAndViewsAreCheckedInThatOrder) {
  ReadOnlyDb db;
  db.exec_all(two_years());
  const std::string expected = "', expected one of 1d,5d,1m,3m,6m,ytd,1y,3y,5y,all or {from,to}";
  struct Case {
    const char* name;
    GetPerformanceParams params;
    std::string range = {};    // the label answered
    std::string message = {};  // the refusal
  };
  const Case cases[] = {
      {"default", {}, "1Y"},
      {"upper", performance_params([](auto& p) { p.range = label("1Y"); }), "1Y"},
      {"blanks", performance_params([](auto& p) { p.range = label(" 1y "); }), "1Y"},
      {"max", performance_params([](auto& p) { p.range = label("max"); }), "MAX"},
      {"all", performance_params([](auto& p) { p.range = label("ALL"); }), "MAX"},
      {"one month the long way", performance_params([](auto& p) { p.range = label("1mo"); }), "1M"},
      {"three months", performance_params([](auto& p) { p.range = label("3MO"); }), "3M"},
      {"six months", performance_params([](auto& p) { p.range = label(" 6mo "); }), "6M"},
      {"custom, either order",
       performance_params([](auto& p) { p.range = window("2025-02-03", "2024-01-01"); }), "Custom"},
      {"two years", performance_params([](auto& p) { p.range = label("2y"); }), "",
       "invalid range '2y" + expected},
      {"empty", performance_params([](auto& p) { p.range = label(""); }), "", "invalid range '" + expected},
      {"twelve months", performance_params([](auto& p) { p.range = label("12mo"); }), "",
       "invalid range '12mo" + expected},
      {"capitalised scope", performance_params([](auto& p) { p.scope = "Portfolio"; }), "",
       "unknown scope 'Portfolio', expected 'portfolio', 'account', or 'security'"},
      {"account without id", performance_params([](auto& p) { p.scope = "account"; }), "",
       "scope 'account' requires 'id'"},
      {"stored account id", performance_params([](auto& p) {
         p.scope = "account";
         p.id = "a1";
       }),
       "", "no account with id 'a1'"},
      {"unknown ticker", performance_params([](auto& p) {
         p.scope = "security";
         p.id = "nope";
       }),
       "", "no security with ticker 'nope'"},
      {"scope before range", performance_params([](auto& p) {
         p.scope = "";
         p.range = label("2y");
         p.include = std::vector<std::string>{"risk"};
       }),
       "", "unknown scope '', expected 'portfolio', 'account', or 'security'"},
      {"range before include", performance_params([](auto& p) {
         p.range = label("2y");
         p.include = std::vector<std::string>{"risk"};
       }),
       "", "invalid range '2y" + expected},
      {"include", performance_params([](auto& p) { p.include = std::vector<std::string>{"Returns"}; }), "",
       "unknown include value 'Returns'; accepted: returns, metrics, valuation_series, benchmark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = performance_of(db, c.params);
    if (c.message.empty()) {
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(got->range, c.range);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, c.message);
    }
  }

  // What does not fit a record fails to decode, before the body.
  const std::string untagged = "data did not match any variant of untagged enum RangeParam";
  for (const char* args : {R"({"range":5})", R"({"range":true})", R"({"range":{"from":"2024-01-02"}})",
                           R"({"range":{"from":"2024-13-01","to":"2025-01-01"}})"}) {
    auto decoded = record::decode_params<GetPerformanceParams>(*parse_json(args));
    ASSERT_FALSE(decoded) << args;
    EXPECT_EQ(decoded.error().message, untagged) << args;
  }
  auto custom = record::decode_params<GetPerformanceParams>(
      *parse_json(R"({"range":{"to":"2024-01-01","from":"2025-02-03","x":1},"series":["weekly",0,null]})"));
  ASSERT_TRUE(custom) << custom.error().message;
  EXPECT_FALSE(custom->range->label);
  EXPECT_EQ(custom->series->granularity, "weekly");
  EXPECT_EQ(custom->series->limit, 0u);
  for (const char* args : {R"({"series":{"limit":-1}})", R"({"series":["daily"]})"})
    EXPECT_FALSE(record::decode_params<GetPerformanceParams>(*parse_json(args))) << args;
}

TEST(PerformanceViews, ServeWhatIsAskedInTheirOrderAndFailAlone) {
  ReadOnlyDb db;
  db.exec_all(two_years());
  auto plain = performance_of(db, {});
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(performance_sections(*plain), (std::vector<std::string>{"returns=ok", "metrics=ok"}));
  EXPECT_TRUE(plain->returns && plain->metrics);
  EXPECT_FALSE(plain->valuation_series || plain->benchmark);
  EXPECT_EQ(plain->scope.text, "portfolio");
  EXPECT_FALSE(plain->id);
  EXPECT_EQ(plain->as_of, kPerformanceNow);

  auto ordered = performance_of(db, performance_params([](auto& p) {
                                  p.include = std::vector<std::string>{"benchmark", "returns", "returns"};
                                  p.range = label("1d");
                                  p.scope = "security";
                                  p.id = "s";
                                }));
  ASSERT_TRUE(ordered) << ordered.error().message;
  EXPECT_EQ(ordered->id, "s");  // as sent
  EXPECT_EQ(
      performance_sections(*ordered),
      (std::vector<std::string>{"returns=error:not enough data in the selected range to compute returns",
                                "benchmark=error:no portfolio valuation data in the selected range"}));
}

TEST(PerformanceViews, TheBenchmarkIsReadUnderItsSeriesIdAndFailsAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> bars;
    std::optional<std::string> symbol;
    std::string outcome;
    std::vector<std::string> values = {};
  };
  const Case cases[] = {
      {"default symbol, a bar without adjusted close uses its close",
       {price_row("__benchmark_SPY__", "2024-12-31", "1"), price_row("__benchmark_SPY__", "2025-01-02", "50"),
        price_row("__benchmark_SPY__", "2025-06-30", "999", "55"),
        price_row("__benchmark_SPY__", "2025-12-31", "60")},
       std::nullopt,
       "benchmark=ok",
       // From the close standing on the window's first day, 31 December's, as the portfolio's.
       {"1", "50", "55", "60"}},
      {"symbol trimmed and upper-cased",
       {price_row("__benchmark_QQQ__", "2025-12-31", "60")},
       " qqq ",
       "benchmark=ok",
       {"1"}},
      {"no bars at all", {}, std::nullopt, "benchmark=error:no price history for benchmark 'SPY'"},
      {"bars only before the window",
       {price_row("__benchmark_SPY__", "2024-12-30", "50")},
       std::nullopt,
       "benchmark=error:no price history for benchmark 'SPY' in the selected range"},
      {"empty text",
       {price_row("__benchmark_SPY__", "2025-12-31", "60")},
       "",
       "benchmark=error:no price history for benchmark ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOnlyDb db;
    db.exec_all(two_years());
    db.exec_all(c.bars);
    auto got = performance_of(db, performance_params([&](auto& p) {
                                p.include = std::vector<std::string>{"benchmark", "metrics"};
                                p.benchmark = c.symbol;
                                p.range = window("2025-01-01", "2025-12-31");
                              }));
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(performance_sections(*got), (std::vector<std::string>{"metrics=ok", c.outcome}));
    if (c.values.empty()) continue;
    ASSERT_TRUE(got->benchmark);
    std::vector<std::string> values;
    for (const auto& point : got->benchmark->benchmark_series) {
      values.push_back(vek::core::Decimal::parse(point.value)->normalize().to_string());
      EXPECT_FALSE(point.basis);
    }
    EXPECT_EQ(values, c.values);
    // The portfolio's year: from the value standing on 1 January (2024-07-01's), then
    // 2025-01-02 (after its buy), 2025-07-01 and 2025-12-31.
    ASSERT_EQ(got->benchmark->portfolio_series.size(), 4u);
    EXPECT_EQ(got->benchmark->portfolio_series[0].date, "2024-07-01");
    EXPECT_EQ(vek::core::Decimal::parse(got->benchmark->portfolio_series[0].value)->normalize().to_string(),
              "1");
    EXPECT_EQ(got->benchmark->benchmark_symbol, c.symbol.value_or("SPY"));
  }
}

TEST(PerformanceReconstruction, MatchesTheHandComputedHistory) {
  ReadOnlyDb db;
  db.exec_all(two_years());
  auto got = performance_of(db, performance_params([](auto& p) {
                              p.scope = "account";
                              p.id = alias::account_alias("a1");
                              p.range = label("all");
                              p.include = std::vector<std::string>{"metrics", "returns", "valuation_series"};
                            }));
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->returns && got->metrics && got->valuation_series);

  // Values 1000, 1200, 1800, 1650, 1950 with 900 in on the third day and 550 out on the
  // fourth: growth 1, 1.2, 1.2 × 1800 / 2100, × 1650 / 1250, × 1950 / 1650.
  const std::vector<double> growth = {1, 1.2, 1.2 * 1800 / 2100, 1.2 * 1800 / 2100 * 1650 / 1250,
                                      1.2 * 1800 / 2100 * 1950 / 1250};
  const double total = growth.back() - 1;
  // Each percent at the page's one place, rounded once from the exact figure: 60.457…
  EXPECT_EQ(got->returns->twr_pct, "60.5");
  EXPECT_EQ(got->metrics->total_return_pct, "60.5");
  EXPECT_NEAR(number(*got->returns->twr_pct), total * 100, 0.05);
  EXPECT_EQ(record::instant_text(got->returns->as_of), "2025-12-31T21:00:00+00:00");

  // 729 days from the first value to the last.
  EXPECT_NEAR(number(*got->metrics->annualized_return_pct), (std::pow(1 + total, 365.25 / 729) - 1) * 100,
              0.05);
  EXPECT_EQ(got->metrics->annualized_return_pct, "26.7");
  std::vector<double> r;
  for (size_t i = 1; i < growth.size(); ++i) r.push_back(growth[i] / growth[i - 1] - 1);
  double mean = 0;
  for (double x : r) mean += x / static_cast<double>(r.size());
  double squares = 0;
  for (double x : r) squares += (x - mean) * (x - mean);
  EXPECT_NEAR(number(*got->metrics->annualized_volatility_pct),
              std::sqrt(squares / static_cast<double>(r.size() - 1)) * std::sqrt(252.0) * 100, 0.05);
  EXPECT_EQ(got->metrics->annualized_volatility_pct, "314.5");
  EXPECT_NEAR(number(*got->metrics->max_drawdown_pct), (growth[2] - 1.2) / 1.2 * 100, 0.05);
  EXPECT_EQ(got->metrics->max_drawdown_pct, "-14.3");

  // a1 takes its cash from its rows, as the window counts it: no deposit, so both buys were
  // money put in from elsewhere, and the sale's 550 stays in the account as cash. The rate
  // solves −1000 − 900 v^t2 + 2500 v^t5 = 0, t in years of 365.25 days; the window starts
  // with the history, so every buy is a contribution and the gain is 2500 − 1900.
  ASSERT_TRUE(got->returns->mwr_pct);
  // At one place: within half of it is a rate that solves it to 0.5.
  const double rate = number(*got->returns->mwr_pct) / 100;
  const auto npv = [](double r) {
    return -1000 - 900 / std::pow(1 + r, 366 / 365.25) + 2500 / std::pow(1 + r, 729 / 365.25);
  };
  EXPECT_LE(std::min(npv(rate - 0.0005), npv(rate + 0.0005)), 0.5) << rate;
  EXPECT_GE(std::max(npv(rate - 0.0005), npv(rate + 0.0005)), -0.5) << rate;
  EXPECT_EQ(got->metrics->mwr_pct, got->returns->mwr_pct);
  EXPECT_EQ(got->metrics->net_contributions, "1900.00");
  EXPECT_EQ(got->metrics->market_gain, "600.00");
  EXPECT_EQ(got->returns->first_date, "2024-01-02");
  EXPECT_EQ(got->returns->last_date, "2025-12-31");

  // The series with its cash and the running basis: 1000, still 1000, 1900, 1900 less the
  // 500 of the first lot's half that was sold first, the same after the split.
  std::vector<std::string> points;
  for (const auto& p : got->valuation_series->points)
    points.push_back(p.date + " " + vek::core::Decimal::parse(p.value)->normalize().to_string() + " " +
                     vek::core::Decimal::parse(*p.basis)->normalize().to_string());
  EXPECT_EQ(points,
            (std::vector<std::string>{"2024-01-02 1000 1000", "2024-07-01 1200 1000", "2025-01-02 1800 1900",
                                      "2025-07-01 2200 1400", "2025-12-31 2500 1400"}));
}

// The running basis of the valuation series is the measured scope's own: one account's
// positions, or one security's, never the whole ledger's.
TEST(PerformanceReconstruction, TheRunningBasisIsTheScopesOwn) {
  ReadOnlyDb db;
  std::vector<std::string> rows = two_years();
  rows.push_back(trade_row("t5", "a2", "T", "buy", "1", "5", "2025-12-31"));
  db.exec_all(rows);
  auto last_point = [&](const char* scope, std::optional<std::string> id) {
    auto got = performance_of(db, performance_params([&](auto& p) {
                                p.scope = scope;
                                p.id = id;
                                p.range = label("all");
                                p.include = std::vector<std::string>{"valuation_series"};
                              }));
    EXPECT_TRUE(got && got->valuation_series && !got->valuation_series->points.empty()) << scope;
    if (!got || !got->valuation_series || got->valuation_series->points.empty()) return std::string();
    const auto& p = got->valuation_series->points.back();
    return p.date + " " + vek::core::Decimal::parse(p.value)->normalize().to_string() + " " +
           vek::core::Decimal::parse(*p.basis)->normalize().to_string();
  };
  EXPECT_EQ(last_point("portfolio", std::nullopt), "2025-12-31 2507 1405");
  EXPECT_EQ(last_point("security", "S"), "2025-12-31 1950 1400");
  EXPECT_EQ(last_point("account", alias::account_alias("a2")), "2025-12-31 7 5");
}

// An account's running basis comes from the derivation kept for the portfolio, summed over
// that account's positions: at every point of its series it is what a replay of its own rows
// gives (406.666… as 406.67), for one account and for several, and a trade written since moves it at the next
// call.
TEST(PerformanceReconstruction, AnAccountsBasisIsThatOfItsOwnRowsAtEveryPoint) {
  ReadOnlyDb db;
  std::vector<std::string> rows = two_years();
  rows.push_back(holding_row("a2", "S", "4"));
  rows.push_back(trade_row("u1", "a2", "S", "buy", "6", "610", "2024-07-01"));
  rows.push_back(trade_row("u2", "a2", "S", "sell", "2", "-190", "2025-01-02"));
  rows.push_back(trade_row("u3", "a2", "T", "buy", "1", "5", "2025-07-01"));
  db.exec_all(rows);
  auto series = [&](const std::vector<std::string>& accounts) {
    std::string id;
    for (const auto& a : accounts) id += (id.empty() ? "" : ",") + alias::account_alias(a);
    auto got = performance_of(db, performance_params([&](auto& p) {
                                p.scope = "account";
                                p.id = id;
                                p.range = label("all");
                                p.include = std::vector<std::string>{"valuation_series"};
                              }));
    std::vector<std::string> out;
    EXPECT_TRUE(got && got->valuation_series) << id;
    if (!got || !got->valuation_series) return out;
    for (const auto& p : got->valuation_series->points)
      out.push_back(p.date + " " + vek::core::Decimal::parse(*p.basis)->normalize().to_string());
    return out;
  };
  // The accounts' rows replayed alone, read straight from the file, at each of those days.
  auto replay = [&](const std::vector<std::string>& accounts, const std::vector<std::string>& points) {
    const auto repo = readonly::repository_over(db.pool());
    const auto ledger = vek::data::repo::whole_ledger(repo);
    const auto rates = readonly::load_fx_rates(db.pool());
    EXPECT_TRUE(ledger && rates);
    std::vector<vek::core::Transaction> own;
    for (const auto& t : **ledger)
      if (std::find(accounts.begin(), accounts.end(), t.account_id.str()) != accounts.end()) own.push_back(t);
    const auto history = vek::core::cost_basis::position_lots(own, **rates, vek::core::Currency::USD);
    std::vector<std::string> out;
    for (const std::string& point : points) {
      const vek::core::Date day = vek::core::parse_date(point.substr(0, 10)).value();
      vek::core::Decimal sum;
      for (const auto& [security, entries] : history) {
        const vek::core::BasisPoint* last = nullptr;
        for (const auto& e : entries)
          if (e.trade_date <= day) last = &e;
        if (last) sum = sum + last->cost_basis;
      }
      // To the cent, as an amount is answered.
      out.push_back(point.substr(0, 10) + " " + sum.round_dp(2).normalize().to_string());
    }
    return out;
  };
  for (const std::vector<std::string>& accounts : {std::vector<std::string>{"a1"}, {"a2"}, {"a2", "a1"}}) {
    const auto got = series(accounts);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got, replay(accounts, got)) << accounts.size() << " from " << accounts.front();
  }
  const auto before = series({"a2"});
  db.exec(trade_row("u4", "a2", "S", "buy", "1", "100", "2025-12-31"));
  const auto after = series({"a2"});
  EXPECT_NE(after.back(), before.back()) << "the trade written since";
  EXPECT_EQ(after, replay({"a2"}, after));
}

// A security sold out by today is measured over the days it was held, as the window walks a
// position it no longer holds.
TEST(PerformanceReconstruction, ASecuritySoldOutIsMeasuredWhileItWasHeld) {
  ReadOnlyDb db;
  std::vector<std::string> rows = two_years();
  for (std::string row :
       {stock_row("U"), price_row("U", "2024-01-02", "50"), price_row("U", "2024-07-01", "55"),
        price_row("U", "2025-01-02", "60"), trade_row("u1", "a2", "U", "buy", "10", "500", "2024-01-02"),
        trade_row("u2", "a2", "U", "sell", "10", "-600", "2025-01-02")})
    rows.push_back(std::move(row));
  db.exec_all(rows);
  auto got = performance_of(db, performance_params([](auto& p) {
                              p.scope = "security";
                              p.id = "U";
                              p.range = label("all");
                              p.include = std::vector<std::string>{"returns"};
                            }));
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->returns) << performance_sections(*got).at(0);
  EXPECT_EQ(got->returns->twr_pct, "10.0");
  EXPECT_EQ(got->returns->first_date, "2024-01-02");
}

// A security's answer carries the price returns its page's tiles show, over the windows that
// end today (5 January 2026, five days after its newest bar) and across a split its bars were stored through
// as traded, beside the holding's own return; the schema names each for what it is.
TEST(PerformanceViews, ASecuritysPriceReturnsAreItsPagesBesideTheHoldingsReturn) {
  ReadOnlyDb db;
  db.exec_all({account_row("a1"), stock_row("X"), holding_row("a1", "X", "30"),
               price_row("X", "2024-12-31", "600"), price_row("X", "2025-06-30", "690"),
               price_row("X", "2025-10-31", "830.55"), price_row("X", "2025-11-03", "274.25"),
               price_row("X", "2025-12-31", "277.3"),
               trade_row("b1", "a1", "X", "buy", "10", "6900", "2025-06-30"),
               trade_row("s1", "a1", "X", "split", "3", "0", "2025-11-03")});
  auto got = performance_of(db, performance_params([](auto& p) {
                              p.scope = "security";
                              p.id = "X";
                              p.include = std::vector<std::string>{"returns"};
                            }));
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->price_returns);
  const dto::PriceReturnsDto& price = *got->price_returns;
  EXPECT_EQ(price.to_date, "2025-12-31");
  EXPECT_TRUE(price.split_adjusted);
  ASSERT_TRUE(price.one_year);
  EXPECT_EQ(*price.one_year, "38.65") << "277.3 against 600 / 3";
  EXPECT_FALSE(price.ytd) << "no close yet this year: no return, not 0";
  EXPECT_FALSE(price.three_year);
  // The holding's return runs from its buy at 690 in the old shares: 277.3 × 3 / 690 − 1.
  ASSERT_TRUE(got->returns) << performance_sections(*got).at(0);
  EXPECT_EQ(got->returns->twr_pct, "20.6") << (277.3 * 3 / 690 - 1) * 100;

  auto whole = performance_of(db, {});
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_FALSE(whole->price_returns) << "the portfolio has no price";

  const std::string schema = to_json_text(*schema::output_schema<dto::PerformanceDto>());
  for (const char* piece :
       {R"("price_returns":{"anyOf":[{"$ref":"#/$defs/PriceReturnsDto"})",
        R"(the figures its page's tiles show\n(\"1Y Price Return\"))",
        R"(For a security this is the holding's return)",
        R"("one_year":{"description":"Time-weighted return over the year to today (range \"1y\").")"})
    EXPECT_NE(schema.find(piece), std::string::npos) << piece << "\n" << schema;
}

// A year back is a day in the person's calendar: asked at any hour of one day, before or
// after the bars' 21:00 UTC, the year starts on the same bar and every figure is the same;
// the person's next day starts a day later.
TEST(PerformanceReconstruction, AYearStartsOnTheSameDayAtEveryHour) {
  ReadOnlyDb db;
  db.exec_all({account_row("a1"), stock_row("S"), holding_row("a1", "S", "10"),
               price_row("S", "2025-01-05", "100"), price_row("S", "2025-07-01", "130"),
               price_row("S", "2026-01-05", "120"),
               trade_row("t1", "a1", "S", "buy", "10", "1000", "2025-01-03")});
  struct Asked {
    const char* zone;
    const char* at;
  };
  auto figures = [&](const Asked& asked) {
    const vek::core::time_testing::ZoneForTest zone(asked.zone);
    const vek::core::Instant now = vek::core::parse_rfc3339(asked.at).value();
    tools::PortfolioSource source{db.pool(), db.folder(), [now] { return now; }, {}};
    GetPerformanceParams p;
    p.range = label("1y");
    p.include = std::vector<std::string>{"returns", "metrics"};
    auto got = tools::get_performance_body(source, "SPY", p);
    EXPECT_TRUE(got && got->returns && got->metrics) << asked.at;
    if (!got || !got->returns || !got->metrics) return std::string();
    return got->returns->first_date.value_or("-") + " " + got->returns->twr_pct.value_or("-") + " " +
           got->returns->mwr_pct.value_or("-") + " " + got->metrics->annualized_return_pct.value_or("-") +
           " " + got->metrics->net_contributions.value_or("-") + " " +
           got->metrics->market_gain.value_or("-");
  };
  const std::string noon = figures({"UTC", "2026-01-05T12:00:00Z"});
  EXPECT_TRUE(noon.starts_with("2025-01-05 ") && noon.ends_with(" 1000.00 200.00")) << noon;
  for (const Asked& asked : {Asked{"UTC", "2026-01-05T00:10:00Z"}, Asked{"UTC", "2026-01-05T20:59:00Z"},
                             Asked{"UTC", "2026-01-05T22:40:00Z"}, Asked{"UTC", "2026-01-05T23:59:00Z"},
                             Asked{"America/New_York", "2026-01-06T04:30:00Z"}})
    EXPECT_EQ(figures(asked), noon) << asked.zone << " " << asked.at;
  // Past the person's midnight the year starts a day later, on 6 January: it opens at the
  // close standing then, still 5 January's, which now holds the buy before it.
  const std::string tokyo = figures({"Asia/Tokyo", "2026-01-05T22:40:00Z"});
  EXPECT_TRUE(tokyo.starts_with("2025-01-05 ") && tokyo.ends_with(" 0.00 200.00")) << tokyo;
}

// What the history reads of the day is kept for that day alone: a server running past
// midnight with nothing written answers as a fresh start on the new day would, not with the
// history it built the day before.
TEST(PerformanceReconstruction, AnAnswerAfterMidnightIsTheNewDaysWithNothingWritten) {
  const vek::core::time_testing::ZoneForTest zone("UTC");
  ReadOnlyDb db;
  // Known only through a dated position: its line runs to the day asked on.
  db.exec_all(
      {"INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking) VALUES "
       "('p1', 'Fund', 'brokerage', 'manual', '2025-06-02T10:00:00Z', 'snapshot')",
       stock_row("S"), price_row("S", "2025-12-01", "100"), price_row("S", "2026-01-02", "110"),
       "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
       "source, created_at) VALUES ('p1', 'S', '2025-12-01', '10', '1000', 'USD', 'manual', "
       "'2025-12-01T10:00:00Z')"});
  auto answer = [&](const char* at) {
    const vek::core::Instant now = vek::core::parse_rfc3339(at).value();
    tools::PortfolioSource source{db.pool(), db.folder(), [now] { return now; }, {}};
    GetPerformanceParams p;
    p.range = label("3m");
    p.include = std::vector<std::string>{"valuation_series"};
    auto got = tools::get_performance_body(source, "SPY", p);
    EXPECT_TRUE(got && got->valuation_series) << at;
    if (!got || !got->valuation_series) return std::string();
    std::string text;
    for (const auto& point : got->valuation_series->points) text += " " + point.date + "=" + point.value;
    return text;
  };
  auto cold = [&](const char* at) {
    readonly::repository_over(db.pool()).read_cache().clear();
    return answer(at);
  };
  const std::string monday = answer("2026-01-05T12:00:00Z");
  EXPECT_TRUE(monday.ends_with(" 2026-01-05=1100.00")) << monday;
  const std::string tuesday = answer("2026-01-06T00:30:00Z");
  EXPECT_TRUE(tuesday.ends_with(" 2026-01-06=1100.00")) << tuesday;
  EXPECT_EQ(tuesday, cold("2026-01-06T00:30:00Z"));
  // A new day kept does not take the place of the day before's answer for a caller of that day.
  EXPECT_EQ(answer("2026-01-06T09:00:00Z"), tuesday);
}

// Near midnight away from UTC the tools take the local day for today, as the window and
// get_performance do: the lots list_holdings counts are those of the person's today.
TEST(PerformanceReconstruction, EveryToolTakesTheLocalDayForToday) {
  struct Case {
    const char* zone;
    const char* now;
    const char* basis;
  };
  const Case cases[] = {
      {"Pacific/Auckland", "2026-01-05T11:30:00Z", "1100"},
      {"America/Los_Angeles", "2026-01-06T04:30:00Z", "500"},
      {"UTC", "2026-01-05T11:30:00Z", "500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + c.now);
    const vek::core::time_testing::ZoneForTest zone(c.zone);
    ReadOnlyDb db;
    db.exec_all({account_row("a1"), stock_row("S"), holding_row("a1", "S", "10"),
                 price_row("S", "2025-12-31", "100"),
                 trade_row("t1", "a1", "S", "buy", "5", "500", "2025-12-31"),
                 trade_row("t2", "a1", "S", "buy", "5", "600", "2026-01-06")});
    const vek::core::Instant now = vek::core::parse_rfc3339(c.now).value();
    const tools::PortfolioSource source{db.pool(), db.folder(), [now] { return now; }, {}};

    tools::ListHoldingsParams lots;
    lots.include_lots = true;
    auto held = tools::list_holdings_body(source, lots);
    ASSERT_TRUE(held) << held.error().message;
    ASSERT_EQ(held->holdings.size(), 1u);
    ASSERT_TRUE(held->holdings[0].lots && held->holdings[0].lots->computed_basis_at);
    EXPECT_EQ(held->holdings[0].lots->computed_basis_at->normalize().to_string(), c.basis);
  }
}

// A statement's position with no buy behind it, in an account of its own: its shares come
// on the statement's day as shares moved in would, their value then money put in. Prices
// that never moved give no gain and no return, whether the bars reach back before the day or
// begin with the statement's own price.
TEST(PerformanceReconstruction, APositionWithNoBuyBehindItIsMoneyPutInOnItsDay) {
  for (const bool bars_before : {true, false}) {
    SCOPED_TRACE(bars_before ? "bars before the statement" : "the statement's price alone");
    ReadOnlyDb db;
    db.exec_all({account_row("a1"), account_row("a2"), stock_row("S"), stock_row("T"),
                 holding_row("a1", "S", "10"), holding_row("a2", "T", "10"),
                 price_row("S", "2024-01-02", "100"), price_row("S", "2025-06-02", "100"),
                 price_row("S", "2025-12-31", "100"), price_row("T", "2025-12-31", "50"),
                 trade_row("d1", "a1", "", "transfer", "0", "-1000", "2024-01-02"),
                 trade_row("t1", "a1", "S", "buy", "10", "1000", "2024-01-02")});
    if (bars_before) db.exec_all({price_row("T", "2024-01-02", "50"), price_row("T", "2025-06-02", "50")});
    for (const char* range : {"max", "1y"}) {
      SCOPED_TRACE(range);
      auto got = performance_of(db, performance_params([&](auto& p) {
                                  p.range = label(range);
                                  p.include = std::vector<std::string>{"returns", "metrics"};
                                }));
      ASSERT_TRUE(got && got->returns && got->metrics);
      EXPECT_EQ(got->returns->twr_pct, "0.0");
      EXPECT_EQ(got->returns->mwr_pct, "0.0");
      // The deposit where the range holds it, and the shares' 500 on their day.
      EXPECT_EQ(got->metrics->net_contributions, std::string(range) == "max" ? "1500.00" : "500.00");
      EXPECT_EQ(got->metrics->market_gain, "0.00");
    }
  }
}

// The same position asked of as a security returns what its account does: its shares arrive
// on the statement's day, their value then put in, and only the price's move since counts.
TEST(PerformanceReconstruction, ASecurityWithNoBuyBehindItArrivesAsItsAccountSays) {
  const vek::core::time_testing::ZoneForTest zone("UTC");
  ReadOnlyDb db;
  db.exec_all({account_row("a1"), account_row("a2"), stock_row("S"), stock_row("T"),
               holding_row("a1", "S", "10"), holding_row("a2", "T", "10"),
               "UPDATE holdings SET as_of = '2025-06-01T21:00:00Z' WHERE id = 'a2-T'",
               price_row("S", "2024-01-02", "100"), price_row("S", "2026-01-02", "100"),
               price_row("T", "2024-01-02", "40"), price_row("T", "2025-05-30", "50"),
               price_row("T", "2025-09-01", "55"), price_row("T", "2026-01-02", "60"),
               trade_row("t1", "a1", "S", "buy", "10", "1000", "2024-01-02")});
  auto figures = [&](const std::string& scope, const std::string& id, const char* range) {
    auto got = performance_of(db, performance_params([&](auto& p) {
                                p.scope = scope;
                                p.id = id;
                                p.range = label(range);
                                p.include = std::vector<std::string>{"returns", "metrics"};
                              }));
    EXPECT_TRUE(got && got->returns && got->metrics)
        << scope << " " << (got ? ::testing::PrintToString(performance_sections(*got)) : got.error().message);
    if (!got || !got->returns || !got->metrics) return std::string();
    return got->returns->twr_pct.value_or("-") + " " + got->returns->mwr_pct.value_or("-");
  };
  // From the first value after the shares came (550) to 600, never from the 40 of 2024.
  EXPECT_TRUE(figures("security", "T", "max").starts_with("9.1 ")) << figures("security", "T", "max");
  for (const char* range : {"max", "1y", "1m"}) {
    SCOPED_TRACE(range);
    EXPECT_EQ(figures("security", "T", range), figures("account", alias::account_alias("a2"), range));
  }
}

TEST(PerformanceReconstruction, TheSecuritysOwnTradesAreItsMoneyFlowsAfterTheFirstValue) {
  ReadOnlyDb db;
  db.exec_all(two_years());
  auto got = performance_of(db, performance_params([](auto& p) {
                              p.scope = "security";
                              p.id = "S";
                              p.range = label("max");
                            }));
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->returns && got->returns->mwr_pct);
  // The first buy is in the first value already; then 900 in and 550 out. The rate
  // solves −1000 − 900 v^t2 + 550 v^t3 + 1950 v^t4 = 0, t in years of 365.25 days; at one
  // place it is within half of it of that one.
  const double rate = number(*got->returns->mwr_pct) / 100;
  auto years = [](int days) { return days / 365.25; };
  const auto npv = [&](double r) {
    return -1000 - 900 / std::pow(1 + r, years(366)) + 550 / std::pow(1 + r, years(546)) +
           1950 / std::pow(1 + r, years(729));
  };
  EXPECT_LE(npv(rate - 0.0005) * npv(rate + 0.0005), 0) << rate;
}

// A window whose first value is nothing has no return: unknown, as the page shows "—", in
// both views that carry it, never "0".
TEST(PerformanceReconstruction, AZeroFirstGrowthValueGivesNoReturn) {
  ReadOnlyDb db;
  // Held, as far as the record says, from before the bars.
  db.exec_all({account_row("a1"), stock_row("Z"), holding_row("a1", "Z", "10"),
               "UPDATE holdings SET as_of = '2025-03-01T21:00:00Z'", price_row("Z", "2025-03-03", "5"),
               price_row("Z", "2025-03-04", "0"), price_row("Z", "2025-03-05", "4")});
  auto got = performance_of(db, performance_params([](auto& p) {
                              p.range = window("2025-03-04", "2025-03-05");
                              p.include = std::vector<std::string>{"returns", "metrics", "benchmark"};
                            }));
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->returns && got->metrics) << performance_sections(*got).at(0);
  EXPECT_EQ(got->returns->twr_pct, std::nullopt);
  EXPECT_EQ(got->metrics->total_return_pct, std::nullopt);
  EXPECT_EQ(got->metrics->annualized_return_pct, std::nullopt);
  // Null in the answer, not a figure of nothing.
  std::string text;
  ASSERT_TRUE(record::record_write(*got, text));
  EXPECT_NE(text.find(R"("twr_pct":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("total_return_pct":null)"), std::string::npos) << text;
  // Nor a growth line of zeros against it.
  EXPECT_FALSE(got->benchmark);
  EXPECT_EQ(performance_sections(*got).at(2),
            "benchmark=error:the portfolio's growth starts at zero in the selected range; nothing to "
            "compare against");
}

TEST(ValuationSeries, PagesOf500FollowTheCursorAndWeeksKeepTheirLastPoint) {
  ReadOnlyDb db;
  // 1,200 days of bars from Monday 2022-01-03.
  db.exec_all(
      {account_row("a1"), stock_row("D"), holding_row("a1", "D", "2"),
       "UPDATE holdings SET as_of = '2022-01-01T21:00:00Z'",  // held, as the record says, from before
       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1199) "
       "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
       "SELECT 'D', strftime('%Y-%m-%dT21:00:00Z', '2022-01-03', '+' || i || ' days'), '1', '1', '1', "
       "CAST(10 + i % 7 AS TEXT), NULL, 1, 'yahoo' FROM n"});
  auto page = [&](std::optional<std::string> cursor, std::optional<tools::RangeParam> range = label("all"),
                  std::string granularity = "daily") {
    return performance_of(db, performance_params([&](auto& p) {
                            p.include = std::vector<std::string>{"valuation_series"};
                            p.range = range;
                            p.series = tools::SeriesPageParams{granularity, std::nullopt, cursor};
                          }));
  };
  std::vector<size_t> sizes;
  std::optional<std::string> cursor;
  std::string first_cursor;
  do {
    auto got = page(cursor);
    ASSERT_TRUE(got && got->valuation_series)
        << (got ? performance_sections(*got).at(0) : got.error().message);
    const auto& s = *got->valuation_series;
    sizes.push_back(s.points.size());
    EXPECT_EQ(s.page.truncated, s.page.next_cursor.has_value());
    cursor = s.page.next_cursor;
    if (first_cursor.empty() && cursor) first_cursor = *cursor;
    ASSERT_LT(sizes.size(), 4u);
  } while (cursor);
  EXPECT_EQ(sizes, (std::vector<size_t>{500, 500, 200}));

  // The first page's cursor names a point outside another window.
  auto other = page(first_cursor, window("2024-01-01", "2024-12-31"));
  ASSERT_TRUE(other);
  EXPECT_EQ(performance_sections(*other),
            (std::vector<std::string>{"valuation_series=error:cursor does not match the current "
                                      "result set; retry without a cursor"}));

  auto weekly = page(std::nullopt, label("all"), "weekly");
  ASSERT_TRUE(weekly && weekly->valuation_series);
  const auto& weeks = weekly->valuation_series->points;
  ASSERT_EQ(weeks.size(), 172u);           // 171 whole weeks and three days
  EXPECT_EQ(weeks[0].date, "2022-01-09");  // the first Sunday
  EXPECT_EQ(weeks[0].basis, "0");          // no ledger
  EXPECT_EQ(weeks.back().date, "2025-04-16");

  auto bad = page(std::nullopt, label("all"), "monthly");
  ASSERT_TRUE(bad);
  EXPECT_EQ(performance_sections(*bad),
            (std::vector<std::string>{
                "valuation_series=error:invalid granularity 'monthly', expected 'daily' or 'weekly'"}));
}

}  // namespace
}  // namespace vek::agent::testing
