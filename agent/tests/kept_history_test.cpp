// The portfolio's value history, the whole ledger's cost basis and the accounts' walked
// cash kept in the database across starts: a start after any change to what they are
// built from answers get_performance, list_holdings and get_portfolio as a fresh
// computation does, and a start after none takes what was kept without reading the ledger
// or a bar.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agent/readonly/fx.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/holdings.h"
#include "agent/tools/kept_codec.h"
#include "agent/tools/performance.h"
#include "agent/tools/portfolio.h"
#include "agent/tools/reconstruction.h"
#include "agent/tools/record.h"
#include "data/clock.h"
#include "data/repo/kept_answers.h"
#include "data/repo/read_cache.h"
#include "data/repo/repository.h"
#include "data/tests/temp_dir.h"

namespace vek::agent::testing::kept_history {
namespace {

const vek::core::Instant kNow = vek::core::parse_rfc3339("2026-01-05T12:00:00Z").value();

std::string security_row(const std::string& id, const std::string& currency) {
  return "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES (" + q(id) +
         ", " + q(id) + ", " + q(id) + ", 'stock', " + q(currency) + ", 'manual')";
}
std::string holding_row(const std::string& account, const std::string& security,
                        const std::string& quantity) {
  return "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source) VALUES (" +
         q(account + "-" + security) + ", " + q(account) + ", " + q(security) + ", " + q(quantity) + ", " +
         money_json("0") + ", '2026-01-01T21:00:00Z', 'manual')";
}
std::string bar_row(const std::string& security, const std::string& day, const std::string& close) {
  return "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES (" +
         q(security) + ", " + q(day + "T21:00:00Z") + ", " + q(close) + ", " + q(close) + ", " + q(close) +
         ", " + q(close) + ", 100, 'yahoo')";
}
std::string row_of(const std::string& id, const std::string& security, const std::string& kind,
                   const std::string& quantity, const std::string& amount, const std::string& currency,
                   const std::string& day) {
  return "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
         "settle_date, source, fees, subtype, iso_currency_code) VALUES (" +
         q(id) + ", 'a1', " + q(security) + ", " + q(kind) + ", " + q(quantity) + ", " + money_json("0") +
         ", '{\"amount\":\"" + amount + "\",\"currency\":\"" + currency + "\"}', " + q(day) +
         ", NULL, 'manual', NULL, NULL, " + q(currency) + ")";
}
std::string rate_row(const std::string& currency, const std::string& day, const std::string& usd_per_unit) {
  return "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (" + q(currency) + ", " +
         q(day) + ", " + q(usd_per_unit) + ", '2025-12-31T18:00:00Z')";
}

// A dollar stock and a euro stock in one account over two years, with shares transferred
// in, buys, a sell and the euro's rates.
std::vector<std::string> two_years() {
  return {account_row("a1"),
          security_row("S", "USD"),
          security_row("E", "EUR"),
          holding_row("a1", "S", "15"),
          holding_row("a1", "E", "4"),
          bar_row("S", "2024-01-02", "100"),
          bar_row("S", "2024-07-01", "120"),
          bar_row("S", "2025-01-02", "90"),
          bar_row("S", "2025-07-01", "110"),
          bar_row("S", "2025-12-31", "130"),
          bar_row("E", "2024-01-02", "50"),
          bar_row("E", "2025-01-02", "55"),
          bar_row("E", "2025-12-31", "61"),
          rate_row("EUR", "2024-01-02", "1.10"),
          rate_row("EUR", "2025-01-02", "1.05"),
          row_of("t0", "S", "transfer", "5", "-500", "USD", "2024-01-02"),
          row_of("t1", "S", "buy", "10", "1000", "USD", "2024-01-02"),
          row_of("t2", "E", "buy", "4", "200", "EUR", "2024-01-02"),
          row_of("t3", "S", "buy", "10", "900", "USD", "2025-01-02"),
          row_of("t4", "S", "sell", "5", "-550", "USD", "2025-07-01")};
}

template <class Dto>
std::string text_of(const Dto& dto) {
  std::string out;
  EXPECT_TRUE(record::record_write(dto, out));
  return out;
}

struct KeptValueHistory : ::testing::Test {
  ReadOnlyDb db;
  std::shared_ptr<vek::data::SqliteRepository> writer;  // as the window's repository writes
  vek::data::testing::TempDir config;
  std::map<std::string, int> kept;              // how many times each key was kept
  std::map<std::string, std::string> stamp_of;  // each key's last

  void SetUp() override {
    db.exec_all(two_years());
    vek::data::sql::PoolOptions options;
    options.path = (db.folder() / "vek.db").string();
    options.mode = vek::data::sql::OpenMode::ReadWrite;
    auto pool = vek::data::sql::Pool::open(std::move(options));
    ASSERT_TRUE(pool.ok());
    writer = std::make_shared<vek::data::SqliteRepository>(*pool);
  }
  void set_base(const char* code) {
    vek::data::testing::write_bytes(config / "user.toml",
                                    std::string("[general]\nbase_currency = \"") + code + "\"\n");
  }
  tools::PortfolioSource source() {
    return {db.pool(), config.path(), [] { return kNow; },
            [this](std::string key, std::string stamp, std::vector<uint8_t> payload) {
              ++kept[key];
              stamp_of[key] = stamp;
              EXPECT_TRUE(vek::data::repo::store_kept_answer(*writer, key, stamp, payload).ok());
            }};
  }
  vek::data::repo::ReadCache& cache() const { return readonly::repository_over(db.pool()).read_cache(); }
  // The answers of a new start (nothing of the last one in memory): the performance and
  // the holdings with their cost-basis entries, then the whole value history the warm-up
  // builds after the portfolio's part.
  std::string after_a_start() {
    cache().clear();
    tools::GetPerformanceParams p;
    p.range = tools::RangeParam{"all", {}, {}};
    p.include = {"returns", "metrics", "valuation_series", "benchmark"};
    auto performance = tools::get_performance_body(source(), "SPY", p);
    EXPECT_TRUE(performance.ok()) << performance.error().message;
    const auto fx = readonly::load_fx(db.pool(), config.path());
    EXPECT_TRUE(fx.ok());
    const vek::core::Date today = vek::data::local_calendar_date(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(kNow));
    if (fx) {
      EXPECT_TRUE(tools::kept_performance_history(db.pool(), fx->base, today, source().keep).ok());
    }
    tools::ListHoldingsParams lots;
    lots.include_lots = true;
    auto holdings = tools::list_holdings_body(source(), lots);
    EXPECT_TRUE(holdings.ok()) << holdings.error().message;
    return performance && holdings ? text_of(*performance) + "\n" + text_of(*holdings) : std::string();
  }
  // The same with nothing kept in the file either.
  std::string fresh() {
    db.exec("DELETE FROM kept_answers");
    return after_a_start();
  }
};

TEST_F(KeptValueHistory, AStartAfterNoChangeTakesTheKeptHistoryWithoutReadingTheLedgerOrBars) {
  const std::string first = after_a_start();
  // The accounts' cash too: the performance asks whether what is held converts.
  const std::map<std::string, int> once = {
      {"agent_accounts_with_cash", 1}, {"agent_lots:USD", 1}, {"agent_value_history:USD", 1}};
  ASSERT_EQ(kept, once);
  // A setting changes nothing either is built from, but commits.
  db.exec("INSERT INTO settings (key, value) VALUES ('ui.theme', 'dark')");
  const auto before = cache().reads();
  EXPECT_EQ(after_a_start(), first);
  EXPECT_EQ(cache().reads().ledger, before.ledger);
  EXPECT_EQ(cache().reads().series, before.series);
  EXPECT_EQ(kept, once) << "taken, not worked out again";
}

// What the warm-up asks before it reads every bar for a history to build: kept at the stamp
// a start reads, in the file or in memory, until a table the history reads changes.
TEST_F(KeptValueHistory, TheHistoryIsKeptUntilWhatItIsBuiltFromChanges) {
  const vek::core::Date today =
      vek::data::local_calendar_date(std::chrono::time_point_cast<std::chrono::system_clock::duration>(kNow));
  auto kept = [&] {
    auto answer = tools::performance_history_kept(db.pool(), vek::core::Currency::USD, today);
    EXPECT_TRUE(answer.ok());
    return answer && *answer;
  };
  EXPECT_FALSE(kept());
  after_a_start();
  EXPECT_TRUE(kept()) << "in memory";
  cache().clear();
  EXPECT_TRUE(kept()) << "in the file";
  EXPECT_FALSE(tools::performance_history_kept(db.pool(), vek::core::Currency::EUR, today).value());
  db.exec(bar_row("S", "2025-12-30", "125"));
  EXPECT_FALSE(kept());
}

TEST_F(KeptValueHistory, AStartAfterEachChangeAnswersAsAFreshComputation) {
  struct Case {
    const char* what;
    std::vector<std::string> change;
    const char* base = "USD";
  };
  const Case cases[] = {
      {"a new transaction", {row_of("t5", "S", "buy", "1", "120", "USD", "2025-10-01")}},
      {"an edited transaction", {"UPDATE transactions SET trade_date = '2024-07-01' WHERE id = 't3'"}},
      {"a deleted transaction", {"DELETE FROM transactions WHERE id = 't4'"}},
      {"a new transfer", {row_of("t6", "E", "transfer", "2", "-110", "EUR", "2025-02-03")}},
      {"a new bar", {bar_row("S", "2025-10-01", "140")}},
      {"an edited bar", {"UPDATE prices SET close = '95' WHERE security_id = 'S' AND ts LIKE '2025-01-02%'"}},
      {"a split", {row_of("t7", "S", "split", "2", "0", "USD", "2025-09-01")}},
      {"a new rate", {rate_row("EUR", "2025-07-01", "1.20")}},
      {"a changed holding", {"UPDATE holdings SET quantity = '16' WHERE security_id = 'S'"}},
      {"a security's currency", {"UPDATE securities SET currency = 'GBP' WHERE id = 'E'"}},
      {"another base currency", {}, "EUR"},
      // The window's history counts the accounts' cash and their dated positions, whose
      // tables keep no change count.
      {"an account's stated cash", {"UPDATE accounts SET cash_balance = '250' WHERE id = 'a1'"}},
      {"a dated position",
       {"INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking) VALUES "
        "('a2', 'Bank', 'brokerage', 'manual', '2024-01-02T10:00:00Z', 'snapshot')",
        "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
        "source, "
        "created_at) VALUES ('a2', 'S', '2025-01-02', '3', '270', 'USD', 'manual', '2025-01-02T10:00:00Z')"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db.exec("DELETE FROM kept_answers");
    set_base("USD");
    const std::string before = after_a_start();
    for (const auto& sql : c.change) db.exec(sql);
    set_base(c.base);
    const std::string kept_start = after_a_start();
    EXPECT_NE(kept_start, before) << "the change shows in the answer";
    EXPECT_EQ(kept_start, fresh());
    // Each case starts from the same rows.
    db.exec(
        "DELETE FROM transactions; DELETE FROM prices; DELETE FROM fx_rates; DELETE FROM holdings; "
        "DELETE FROM holding_snapshots; DELETE FROM securities; DELETE FROM accounts;");
    db.exec_all(two_years());
  }
}

TEST_F(KeptValueHistory, AKeptAnswerThatDoesNotDecodeIsWorkedOutAgain) {
  const std::string first = after_a_start();
  for (const std::string key : {"agent_lots:USD", "agent_value_history:USD"}) {
    SCOPED_TRACE(key);
    // What is written reads back as it was, and a payload cut anywhere is refused.
    auto stored = vek::data::repo::load_kept_answer(*writer, key, stamp_of[key]);
    ASSERT_TRUE(stored.ok() && *stored);
    const auto& bytes = **stored;
    if (key == "agent_value_history:USD") {
      const auto history = tools::decode_history(bytes);
      ASSERT_TRUE(history);
      EXPECT_FALSE(history->series.empty());
      EXPECT_EQ(tools::encode_history(*history), bytes);
      for (size_t cut = 0; cut < bytes.size(); cut += 5)
        EXPECT_FALSE(tools::decode_history(std::span(bytes).first(cut))) << cut;
    } else {
      const auto lots = tools::decode_lots(bytes);
      ASSERT_TRUE(lots);
      const auto fresh = tools::kept_lots(db.pool(), vek::core::Currency::USD);
      ASSERT_TRUE(fresh.ok());
      EXPECT_EQ(lots->history, **fresh);
      const auto positions = tools::kept_position_costs(db.pool(), vek::core::Currency::USD);
      ASSERT_TRUE(positions.ok());
      EXPECT_FALSE(lots->positions.empty());
      EXPECT_EQ(lots->positions, **positions);
      for (size_t cut = 0; cut < bytes.size(); cut += 5)
        EXPECT_FALSE(tools::decode_lots(std::span(bytes).first(cut))) << cut;
    }
    db.exec("UPDATE kept_answers SET payload = substr(payload, 1, length(payload) - 3) WHERE key = '" + key +
            "'");
    const int before = kept[key];
    EXPECT_EQ(after_a_start(), first);
    EXPECT_EQ(kept[key], before + 1) << "worked out and kept again";
  }
}

// a1 takes its cash from its rows (no stated balance, no deposit): the buys came from
// elsewhere, the sale's $550 stays, the euro buy is no dollar cash.
struct KeptAccountCash : KeptValueHistory {
  static constexpr const char* kKey = "agent_accounts_with_cash";
  // The answer of a new start: the accounts, the summary and the split by account.
  std::string portfolio_after_a_start() {
    cache().clear();
    tools::GetPortfolioParams p;
    p.include = std::vector<std::string>{"summary", "accounts"};
    p.allocation = std::vector<std::string>{"account"};
    auto got = tools::get_portfolio_body(source(), p);
    EXPECT_TRUE(got.ok()) << got.error().message;
    return got ? text_of(*got) : std::string();
  }
  std::string fresh_portfolio() {
    db.exec("DELETE FROM kept_answers");
    return portfolio_after_a_start();
  }
  vek::core::Decimal cash_of_a1() {
    cache().clear();
    auto accounts = tools::kept_accounts_with_cash(db.pool());
    EXPECT_TRUE(accounts.ok());
    for (const auto& a : accounts ? *accounts : std::vector<vek::core::Account>{})
      if (a.id.str() == "a1") return a.cash_balance;
    ADD_FAILURE() << "no a1";
    return {};
  }
};

TEST_F(KeptAccountCash, AStartAfterNoChangeTakesTheKeptCashWithoutReadingTheLedger) {
  const std::string first = portfolio_after_a_start();
  ASSERT_EQ(kept[kKey], 1);
  EXPECT_EQ(cash_of_a1(), vek::core::dec("550"));
  db.exec("INSERT INTO settings (key, value) VALUES ('ui.theme', 'dark')");
  const auto before = cache().reads().ledger;
  EXPECT_EQ(portfolio_after_a_start(), first);
  EXPECT_EQ(cache().reads().ledger, before);
  EXPECT_EQ(kept[kKey], 1) << "taken, not walked again";
  // Each part of a call after a commit that changed nothing the walk reads takes it too.
  db.exec("INSERT INTO settings (key, value) VALUES ('ui.density', 'compact')");
  EXPECT_EQ(portfolio_after_a_start(), first);
  EXPECT_EQ(kept[kKey], 1);
}

TEST_F(KeptAccountCash, AStartAfterEachChangeAnswersAsAFreshWalk) {
  struct Case {
    const char* what;
    std::vector<std::string> change;
    bool moves_the_cash;
    std::vector<std::string> given = {};  // stored before the first start
  };
  const Case cases[] = {
      {"a new dividend", {row_of("t5", "S", "dividend", "0", "-12.34", "USD", "2025-08-01")}, true},
      {"an edited sale",
       {"UPDATE transactions SET amount = '{\"amount\":\"-600\",\"currency\":\"USD\"}' "
        "WHERE id = 't4'"},
       true},
      {"a deleted sale", {"DELETE FROM transactions WHERE id = 't4'"}, true},
      {"the account's cash currency", {"UPDATE accounts SET cash_currency = 'EUR' WHERE id = 'a1'"}, true},
      {"a stated balance", {"UPDATE accounts SET cash_balance = '40' WHERE id = 'a1'"}, true},
      {"a snapshot account", {"UPDATE accounts SET tracking = 'snapshot' WHERE id = 'a1'"}, true},
      {"the sale moved to a new account",
       {account_row("a2"), "UPDATE transactions SET account_id = 'a2' WHERE id = 't4'"},
       true},
      {"a cash-like holding",
       {"INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES "
        "('C', 'C', 'C', 'cash', 'USD', 'manual')",
        holding_row("a1", "C", "30"),
        "UPDATE holdings SET cost_basis = '{\"amount\":\"30\",\"currency\":\"USD\"}' WHERE security_id = "
        "'C'"},
       true},
      // The walk reads what a fund holds: the cash beside it is what the rows leave beyond it.
      {"what a cash-like fund holds",
       {"UPDATE holdings SET cost_basis = '{\"amount\":\"45\",\"currency\":\"USD\"}' WHERE security_id = "
        "'C'"},
       true,
       {"INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES "
        "('C', 'C', 'C', 'cash', 'USD', 'manual')",
        holding_row("a1", "C", "30"),
        "UPDATE holdings SET cost_basis = '{\"amount\":\"30\",\"currency\":\"USD\"}' WHERE security_id = "
        "'C'"}},
      {"a held security turned cash-like",
       {"UPDATE securities SET security_type = 'cash' WHERE id = 'E'"},
       true},
      // Held by none, so only its own count tells: its sale is cash changing form.
      {"a sold security turned cash-like",
       {"UPDATE securities SET security_type = 'cash' WHERE id = 'M'"},
       true,
       {security_row("M", "USD"), row_of("t8", "M", "sell", "-1", "-70", "USD", "2025-09-01")}},
      // The walk does not read the quantity: the kept cash stays right.
      {"a holding's quantity", {"UPDATE holdings SET quantity = '16' WHERE security_id = 'S'"}, false},
      {"an account's name", {"UPDATE accounts SET nickname = 'Taxable' WHERE id = 'a1'"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db.exec("DELETE FROM kept_answers");
    db.exec_all(c.given);
    const std::string before = portfolio_after_a_start();
    const int walks = kept[kKey];
    for (const auto& sql : c.change) db.exec(sql);
    const std::string kept_start = portfolio_after_a_start();
    if (c.moves_the_cash)
      EXPECT_NE(kept_start, before) << "the change shows in the answer";
    else
      EXPECT_EQ(kept[kKey], walks) << "taken, not walked again";
    EXPECT_EQ(kept_start, fresh_portfolio());
    db.exec(
        "DELETE FROM transactions; DELETE FROM prices; DELETE FROM fx_rates; DELETE FROM holdings; "
        "DELETE FROM holding_snapshots; DELETE FROM securities; DELETE FROM accounts;");
    db.exec_all(two_years());
  }
}

TEST_F(KeptAccountCash, KeptCashThatDoesNotDecodeOrNamesOtherAccountsIsWalkedAgain) {
  const std::string first = portfolio_after_a_start();
  auto stored = vek::data::repo::load_kept_answer(*writer, kKey, stamp_of[kKey]);
  ASSERT_TRUE(stored.ok() && *stored);
  const auto& bytes = **stored;
  const auto cash = tools::decode_account_cash(bytes);
  ASSERT_TRUE(cash);
  EXPECT_EQ(*cash, (std::map<std::string, vek::core::Decimal>{{"a1", vek::core::dec("550")}}));
  EXPECT_EQ(tools::encode_account_cash(*cash), bytes);
  for (size_t cut = 0; cut < bytes.size(); cut += 3)
    EXPECT_FALSE(tools::decode_account_cash(std::span(bytes).first(cut))) << cut;
  const std::vector<uint8_t> others =
      tools::encode_account_cash({{"a1", vek::core::dec("1")}, {"a9", vek::core::dec("2")}});
  for (const auto& payload : {std::vector<uint8_t>(bytes.begin(), bytes.end() - 3), others}) {
    ASSERT_TRUE(vek::data::repo::store_kept_answer(*writer, kKey, stamp_of[kKey], payload).ok());
    const int before = kept[kKey];
    EXPECT_EQ(portfolio_after_a_start(), first);
    EXPECT_EQ(kept[kKey], before + 1) << "walked and kept again";
  }
}

// The value history takes the money from elsewhere that the accounts' cash walk found only
// while that walk read the rows the history reads: after a change the walk never saw, the
// ledger alone unchanged, the history is a fresh computation's all the same.
TEST_F(KeptAccountCash, TheValueHistoryTakesTheCashWalkOnlyOverItsOwnRows) {
  const vek::core::Date today = vek::core::parse_date("2026-01-05").value();
  auto history = [&](bool walked_first) {
    cache().clear();
    if (walked_first) {
      EXPECT_TRUE(tools::kept_accounts_with_cash(db.pool()).ok());
    }
    auto built = tools::kept_performance_history(db.pool(), vek::core::Currency::USD, today);
    EXPECT_TRUE(built.ok()) << built.error().message;
    return built ? **built : tools::PerformanceHistory{};
  };
  const auto alone = history(false);
  ASSERT_FALSE(alone.series.empty());
  EXPECT_EQ(history(true), alone);

  struct Case {
    const char* what;
    const char* change;
  };
  const Case cases[] = {
      {"the account's cash currency", "UPDATE accounts SET cash_currency = 'EUR' WHERE id = 'a1'"},
      {"a holding", "UPDATE holdings SET quantity = '9' WHERE security_id = 'S'"},
      {"a security's currency", "UPDATE securities SET currency = 'USD' WHERE id = 'E'"},
  };
  // Each on top of the last.
  auto before = alone;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cache().clear();
    ASSERT_TRUE(tools::kept_accounts_with_cash(db.pool()).ok());
    db.exec(c.change);
    auto built = tools::kept_performance_history(db.pool(), vek::core::Currency::USD, today);
    ASSERT_TRUE(built.ok()) << built.error().message;
    const auto after = **built;
    const auto fresh = history(false);
    EXPECT_NE(fresh, before);
    EXPECT_EQ(after, fresh);
    before = fresh;
  }
}

}  // namespace
}  // namespace vek::agent::testing::kept_history
