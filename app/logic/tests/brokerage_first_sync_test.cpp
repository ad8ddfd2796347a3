// A person with the generated M portfolio, who once imported a real OFX statement, links
// their brokerage: the first sync runs with the real client against the loopback service,
// and a resync follows. What they would check: the imported account is taken over with its
// history, the rows the broker repeats are the broker's now, holdings and bases are the
// broker's, the other account is new, the rest of the portfolio is untouched, and the lines
// and rows the window shows read sensibly.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/flows/brokerage/texts.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/import_ofx/reader.h"
#include "data/repo/holdings.h"
#include "data/repo/transactions.h"
#include "data/snaptrade/sync/sync.h"
#include "data/tests/snaptrade_service_rig.h"
#include "test_data_dir.h"

namespace vek::app::snaptrade_flow {
namespace {

using data::snaptrade::SyncProgress;
using data::snaptrade::sync::SyncReport;
namespace rig = data::snaptrade::service_rig;

struct BrokerageFirstSync : ::testing::Test {
  void SetUp() override {
    auto opened = bench::TempDatabase::built(bench::Size::M);
    ASSERT_TRUE(opened.ok()) << opened.error().fmt();
    db = std::move(*opened);
  }
  data::SqliteRepository& repo() { return db->repo(); }

  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    auto conn = repo().connection();
    EXPECT_TRUE(conn.ok());
    auto rows = (*conn)->query(sql);
    EXPECT_TRUE(rows.ok()) << sql;
    for (const auto& r : *rows) out.emplace_back(r.get<std::string>(std::string(r.name(0))).value());
    return out;
  }
  int64_t count(const std::string& sql) { return std::stoll(column(sql).at(0)); }
  static std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out(1);
    for (const char c : line) {
      if (c == '|') {
        out.emplace_back();
      } else {
        out.back() += c;
      }
    }
    return out;
  }

  vek::Result<SyncReport, data::DataError> sync(bool follows_link) {
    lines.clear();
    const core::Instant until = core::now_utc();
    const data::snaptrade::sync::SyncInputs in{"user-1", "secret-1", until - std::chrono::hours(24 * 730),
                                               until, follows_link};
    return data::snaptrade::sync::sync_connections(*service.client, repo(), in,
                                                   [this](const SyncProgress& p) {
                                                     if (auto line = p.text()) lines.push_back(*line);
                                                   });
  }

  std::unique_ptr<bench::TempDatabase> db;
  rig::Service service;
  std::vector<std::string> lines;
};

TEST_F(BrokerageFirstSync, TheImportedAccountIsTakenOverAndTheBrokersRowsReplaceItsRepeats) {
  // The statement import, as the review page commits it with no decision changed.
  auto statement =
      data::import_ofx::read_statement(std::string(VEK_TEST_DATA_DIR) + "/ofx/fidelity-brokerage.ofx");
  ASSERT_TRUE(statement.ok()) << statement.error().fmt();
  auto plan = data::import_commit::prepare_plan(
      std::make_shared<const core::ParsedStatement>(std::move(*statement)), repo(), nullptr, false);
  ASSERT_TRUE(plan.ok()) << plan.error().fmt();
  auto committed = data::import_commit::commit_import(repo(), *plan, {}, nullptr);
  ASSERT_TRUE(committed.ok()) << committed.error().fmt();
  ASSERT_EQ(committed->accounts_created, 1u);
  const std::string imported = column("SELECT id FROM accounts WHERE account_number = 'SomeAccountId'").at(0);
  const int64_t other_holdings = count("SELECT COUNT(*) FROM holdings");
  const int64_t other_transactions = count("SELECT COUNT(*) FROM transactions");

  // The broker repeats three of the statement's four rows, as it reports them (cash in
  // the account positive), and adds a buy; the second account is one never imported.
  std::vector<rig::ServiceActivity> repeats;
  for (const auto& r : column("SELECT kind || '|' || security_id || '|' || quantity || '|' || "
                              "json_extract(amount, '$.amount') || '|' || trade_date FROM transactions "
                              "WHERE account_id = '" +
                              imported + "' ORDER BY trade_date, kind")) {
    const std::vector<std::string> f = split(r);
    ASSERT_EQ(f.size(), 5u) << r;
    const bool cash_out = !f[3].starts_with("-");
    if (f[0] == "transfer" && cash_out) continue;  // the payment out stays the statement's alone
    const std::string type = f[0] == "buy" ? "BUY" : f[0] == "sell" ? "SELL" : "CONTRIBUTION";
    const std::string amount = cash_out ? "-" + f[3] : f[3].substr(1);
    const auto symbol = f[1] == "CASH" ? std::nullopt : std::optional<std::string>(f[1]);
    repeats.push_back({"fid-" + std::to_string(repeats.size() + 1), type, f[4], symbol, f[2], "1", amount});
  }
  ASSERT_EQ(repeats.size(), 3u) << "buy, sell and deposit";
  repeats.push_back({"fid-new", "BUY", "2015-03-10", "VTI", "12", "200.5", "-2406"});

  service.authorizations = {{"auth-1", "Fidelity", false}};
  rig::ServiceAccount fid;
  fid.id = "acc-fid";
  fid.authorization = "auth-1";
  fid.name = "Individual";
  fid.number = "SomeAccountId";
  fid.institution = "Fidelity";
  fid.raw_type = "Individual";
  fid.cash = "125";
  fid.positions = {{"VTI", "12", "200.5"}};
  fid.activities = repeats;
  rig::ServiceAccount roth;
  roth.id = "acc-roth";
  roth.authorization = "auth-1";
  roth.name = "Roth";
  roth.number = "R-5521";
  roth.institution = "Fidelity";
  roth.raw_type = "ROTH IRA";
  roth.positions = {{"BND", "40", "71.10"}};
  roth.activities = {{"roth-1", "BUY", "2015-03-02", "BND", "40", "71.1", "-2844"}};
  service.accounts = {fid, roth};

  auto first = sync(true);
  ASSERT_TRUE(first.ok()) << first.error().fmt();
  EXPECT_EQ(*first, (SyncReport{{"BND", "VTI"}, {}, {}, 2, 2, 5, 2, 3, false}));
  EXPECT_EQ(lines, (std::vector<std::string>{"Connecting to Fidelity\u2026", "Found 2 accounts",
                                             "Synced Individual: 1 position", "Individual: 1 transaction",
                                             "Synced ROTH IRA: 1 position", "ROTH IRA: 1 transaction",
                                             "2 new holdings: BND, VTI"}));
  EXPECT_EQ(disabled_connections_notice(first->disabled_brokerages), std::nullopt);

  // Adopted with its history: the row the broker did not repeat moved over, the repeats
  // are the broker's own.
  EXPECT_EQ(count("SELECT COUNT(*) FROM accounts WHERE id = '" + imported + "'"), 0);
  EXPECT_EQ(column("SELECT detail FROM audit_log WHERE detail LIKE 'adopted%'"),
            std::vector<std::string>{"adopted imported account " + imported + " into acc-fid"});
  EXPECT_EQ(column("SELECT source FROM transactions WHERE account_id = 'acc-fid' ORDER BY source"),
            (std::vector<std::string>{"ofx", "snaptrade", "snaptrade", "snaptrade", "snaptrade"}));
  EXPECT_EQ(column("SELECT detail FROM audit_log WHERE detail LIKE 'merged%'").size(), 3u);
  // Holdings and bases are the broker's; the rest of the portfolio is as it was.
  EXPECT_EQ(
      column("SELECT account_id || ' ' || security_id || ' ' || quantity || ' ' || "
             "json_extract(cost_basis, '$.amount') FROM holdings WHERE source = 'snaptrade' ORDER BY id"),
      (std::vector<std::string>{"acc-fid VTI 12 2406.0", "acc-roth BND 40 2844.0"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM holdings WHERE source != 'snaptrade'"), other_holdings);
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions WHERE account_id NOT IN ('acc-fid', 'acc-roth')"),
            other_transactions - 4);
  EXPECT_EQ(column("SELECT detail FROM audit_log WHERE detail LIKE 'cost_basis_mismatch%'"),
            std::vector<std::string>{});

  // What the window shows of the link.
  for (const auto& row : load_connections_state(repo())) EXPECT_NE(row.last_synced, "Never") << row.id;
  const auto summaries = load_account_sync_summaries(repo(), core::Currency::USD);
  ASSERT_EQ(summaries.size(), 2u);
  for (const auto& s : summaries) {
    EXPECT_TRUE(s.missing_trades.empty()) << s.label;
    EXPECT_EQ(s.synced_through, "2026-03-04") << s.label;
  }
  // Named as the pickers name the accounts.
  EXPECT_EQ(summaries[0].label, "Individual - ****ntId");
  EXPECT_EQ(summaries[0].latest_activity, "2015-03-10");
  EXPECT_EQ(summaries[1].label, "Roth - ****5521");
  EXPECT_TRUE(find_position_mismatches(repo(), core::Currency::USD).empty());

  // The resync the scheduler starts later finds nothing new.
  auto again = sync(false);
  ASSERT_TRUE(again.ok()) << again.error().fmt();
  EXPECT_EQ(*again, (SyncReport{{}, {}, {}, 2, 2, 5, 0, 0, false}));
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Connecting to Fidelity\u2026", "Found 2 accounts",
                                      "Synced Individual: 1 position", "Synced ROTH IRA: 1 position"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions WHERE account_id = 'acc-fid'"), 5);
}

}  // namespace
}  // namespace vek::app::snaptrade_flow
