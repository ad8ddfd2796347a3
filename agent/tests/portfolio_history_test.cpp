// The portfolio's figures from the part of the value history they read against those from
// the whole history the window builds, on the generated medium portfolio with an account
// that only deposited and an account known through dated positions, in dollars and in
// euros, at several days and ranges: the same answer, character for character.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "agent/bridge/supervisor.h"
#include "agent/tools/performance.h"
#include "agent/tools/reconstruction.h"
#include "agent/tools/record.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "data/clock.h"
#include "data/repo/read_cache.h"

namespace vek::agent {
namespace {

void exec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

template <class Dto>
std::string text_of(const Dto& dto) {
  std::string out;
  EXPECT_TRUE(record::record_write(dto, out));
  return out;
}

std::vector<tools::GetPerformanceParams> every_range() {
  std::vector<tools::GetPerformanceParams> out;
  for (const char* range : {"1M", "3M", "YTD", "1Y", "3Y", "5Y", "MAX"}) {
    tools::GetPerformanceParams p;
    p.range = tools::RangeParam{range, {}, {}};
    p.include = std::vector<std::string>{"returns", "metrics", "valuation_series", "benchmark"};
    out.push_back(p);
  }
  tools::GetPerformanceParams custom = out.front();
  custom.range = tools::RangeParam{std::nullopt, vek::core::parse_date("2019-03-04").value(),
                                   vek::core::parse_date("2021-06-30").value()};
  out.push_back(custom);
  return out;
}

struct PortfolioHistory : ::testing::Test {
  static void SetUpTestSuite() {
    auto built = vek::bench::TempDatabase::built(vek::bench::Size::M);
    ASSERT_TRUE(built) << built.error().fmt();
    db = std::move(*built).release();
    const auto file = db->folder() / "vek.db";
    // One account that only ever put money in, whose series is its cash, and one known only
    // through its dated positions, which the total adds.
    exec(file,
         "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
         "('only-cash', 'Bank', 'brokerage', 'manual', '2010-01-04T10:00:00Z');"
         "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, "
         "trade_date, settle_date, source, fees, subtype, iso_currency_code) VALUES ('deposit-1', "
         "'only-cash', '', 'transfer', '0', '{\"amount\":\"0\",\"currency\":\"USD\"}', "
         "'{\"amount\":\"-5000\",\"currency\":\"USD\"}', '2012-02-01', NULL, 'manual', NULL, NULL, 'USD');"
         "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking) VALUES "
         "('pension', 'Fund', 'brokerage', 'manual', '2015-01-02T10:00:00Z', 'snapshot');"
         "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
         "source, created_at) SELECT 'pension', id, '2019-06-28', '12', '900', currency, 'statement', "
         "'2019-06-28T10:00:00Z' FROM securities ORDER BY id LIMIT 2;");
  }
  static void TearDownTestSuite() {
    delete db;
    db = nullptr;
  }
  static inline vek::bench::TempDatabase* db = nullptr;

  void set_base(vek::core::Currency base) const {
    std::filesystem::create_directories(db->folder() / "config");
    std::ofstream(db->folder() / "config" / "user.toml")
        << "[general]\nbase_currency = \"" << vek::core::code(base) << "\"\n";
  }
  // A start of its own: nothing of another's in memory (the file's read cache is one in the
  // process).
  static readonly::ReadOnlyPool start() {
    auto pool = bridge::open_read_only_pool(db->folder() / "vek.db");
    EXPECT_TRUE(pool);
    readonly::repository_over(*pool).read_cache().clear();
    return *pool;
  }
  static std::vector<std::string> answers(const tools::PortfolioSource& source) {
    std::vector<std::string> out;
    for (const auto& params : every_range()) {
      const auto got = tools::get_performance_body(source, "SPY", params);
      EXPECT_TRUE(got) << got.error().message;
      out.push_back(got ? text_of(*got) : std::string());
    }
    return out;
  }
};

TEST_F(PortfolioHistory, ThePortfoliosFiguresAreThoseOfTheWholeHistory) {
  const vek::core::Instant last_close =
      vek::core::Instant(std::chrono::sys_days(vek::bench::last_price_day())) + std::chrono::hours(36);
  for (const vek::core::Currency base : {vek::core::Currency::USD, vek::core::Currency::EUR}) {
    set_base(base);
    for (const vek::core::Instant now : {last_close, last_close - std::chrono::days(200)}) {
      SCOPED_TRACE(std::string(vek::core::code(base)) + " at " + vek::core::format_rfc3339_z(now));
      const vek::core::Date today = vek::data::local_calendar_date(
          std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
      auto clock = [now] { return now; };

      const auto fast_pool = start();
      const auto part = tools::kept_portfolio_history(fast_pool, base, today);
      ASSERT_TRUE(part) << part.error().message;
      const tools::PortfolioSource fast{fast_pool, db->folder() / "config", clock, {}};
      const auto from_part = answers(fast);

      const auto whole_pool = start();
      const auto whole = tools::kept_performance_history(whole_pool, base, today);
      ASSERT_TRUE(whole) << whole.error().message;
      const tools::PortfolioSource slow{whole_pool, db->folder() / "config", clock, {}};
      const auto from_whole = answers(slow);
      // The whole history stood behind those answers, not a part of its own.
      const auto taken = tools::kept_portfolio_history(whole_pool, base, today);
      ASSERT_TRUE(taken);
      EXPECT_EQ(taken->get(), whole->get());

      ASSERT_EQ(from_part.size(), from_whole.size());
      for (size_t i = 0; i < from_part.size(); ++i) EXPECT_EQ(from_part[i], from_whole[i]) << "range " << i;

      // What the figures read, exactly: the portfolio's series, every account that has one
      // (the one that only deposited has its cash, the dated positions' its values), their
      // first activity and the flows' rows.
      const tools::PerformanceHistory& p = **part;
      const tools::PerformanceHistory& w = **whole;
      for (const char* key : {"total", "__investment__"}) {
        ASSERT_TRUE(p.series.count(key) && w.series.count(key)) << key;
        EXPECT_TRUE(p.series.at(key) == w.series.at(key)) << key;
      }
      EXPECT_EQ(p.accounts, w.accounts);
      EXPECT_EQ(p.first, w.first);
      EXPECT_EQ(p.flow_rows, w.flow_rows);
      EXPECT_EQ(w.accounts.size(), 12u) << "ten generated accounts, the cash one and the dated positions'";
      EXPECT_TRUE(w.first.count("only-cash"));
      EXPECT_FALSE(p.series.count("__val__" + w.accounts.front().first)) << "no account's series valued";
    }
  }
}

// The whole history built after the portfolio's part, on the same start, takes the part's
// walk of the total: it is the whole history a start of its own builds, and after a write
// between the two it is that of the ledger written.
TEST_F(PortfolioHistory, TheWholeHistoryAfterThePartIsTheWholeHistory) {
  const vek::core::Instant now =
      vek::core::Instant(std::chrono::sys_days(vek::bench::last_price_day())) + std::chrono::hours(36);
  const vek::core::Date today =
      vek::data::local_calendar_date(std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
  const auto file = db->folder() / "vek.db";
  for (const vek::core::Currency base : {vek::core::Currency::USD, vek::core::Currency::EUR}) {
    set_base(base);
    for (const bool written : {false, true}) {
      SCOPED_TRACE(std::string(vek::core::code(base)) + (written ? " written between" : ""));
      const auto pool = start();
      ASSERT_TRUE(tools::kept_portfolio_history(pool, base, today));
      if (written)
        exec(file,
             "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, "
             "trade_date, settle_date, source, fees, subtype, iso_currency_code) SELECT 'between-1', "
             "account_id, security_id, 'buy', '3', '{\"amount\":\"10\",\"currency\":\"USD\"}', "
             "'{\"amount\":\"30\",\"currency\":\"USD\"}', '2020-03-02', NULL, 'manual', NULL, NULL, "
             "'USD' FROM transactions WHERE kind = 'buy' ORDER BY trade_date, id LIMIT 1;");
      const auto after_part = tools::kept_performance_history(pool, base, today);
      ASSERT_TRUE(after_part) << after_part.error().message;
      const auto own_start = tools::kept_performance_history(start(), base, today);
      ASSERT_TRUE(own_start) << own_start.error().message;
      EXPECT_TRUE(**after_part == **own_start);
      if (written) exec(file, "DELETE FROM transactions WHERE id = 'between-1';");
    }
  }
}

}  // namespace
}  // namespace vek::agent
