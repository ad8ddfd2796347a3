// A database as an older import left it, started through the real start-up on the seeded S
// portfolio: shares moved in by a statement kept at no cost beside the transactions that
// carry it. The first start brings the holdings to their lots and says so once; the next
// start changes nothing and says nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/startup/tasks/ledger_mend.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "core/records.h"
#include "data/repo/accounts.h"
#include "data/repo/repository.h"
#include "data/repo/transactions.h"

namespace vek::app::testing {
namespace {
namespace ledger_mend {

using core::dec;
using core::TransactionKind;

core::Transaction txn(const char* id, TransactionKind kind, const char* security, const char* quantity,
                      const char* amount, const char* price, core::Date trade) {
  core::Transaction t;
  t.id = core::TransactionId(id);
  t.account_id = core::AccountId("moved");
  t.security_id = core::SecurityId(security);
  t.kind = kind;
  t.quantity = dec(quantity);
  t.amount = {dec(amount), core::Currency::USD};
  t.price = {dec(price), core::Currency::USD};
  t.trade_date = trade;
  t.source = "ofx";
  return t;
}

core::Date jan(unsigned d) {
  return core::Date(std::chrono::year(2024), std::chrono::January, std::chrono::day(d));
}

// A ledger account of the statement's and a brokerage-linked one, each holding shares moved in
// with a cost, their holdings as the older import wrote them.
void seed_old_import(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  ASSERT_TRUE(conn.ok());
  auto run = [&](const std::string& sql) { ASSERT_TRUE((*conn)->execute(sql, {}).ok()) << sql; };
  for (const auto& [id, via] :
       {std::pair{"moved", core::LinkSource::Manual}, {"linked", core::LinkSource::SnapTrade}}) {
    core::Account a;
    a.id = core::AccountId(id);
    a.institution = id == std::string("moved") ? "Old Broker" : "Linked Broker";
    a.source = "upload";
    a.linked_via = via;
    a.created_at = std::chrono::sys_days(jan(2));
    ASSERT_TRUE(data::repo::insert_account(repo, **conn, a).ok());
  }
  std::vector<core::Transaction> rows = {
      txn("t1", TransactionKind::Transfer, "XAAA", "20", "-3600", "180", jan(10)),
      txn("s1", TransactionKind::Sell, "XAAA", "2", "-410", "205", jan(15)),
      txn("t2", TransactionKind::Transfer, "XAAB", "10", "-1500", "150", jan(10)),
      txn("b1", TransactionKind::Buy, "XAAC", "5", "2000", "400", jan(5)),
      txn("t3", TransactionKind::Transfer, "XAAC", "5", "0", "0", jan(10)),
  };
  core::Transaction linked = rows.front();
  linked.id = core::TransactionId("t9");
  linked.account_id = core::AccountId("linked");
  rows.push_back(linked);
  for (const core::Transaction& t : rows)
    ASSERT_TRUE(data::repo::upsert_transaction_on(**conn, t, t.id.str()).ok());
  run("DELETE FROM holdings WHERE account_id IN ('moved', 'linked')");
  for (const char* values :
       {"('moved-XAAA', 'moved', 'XAAA', '18', '0')", "('moved-XAAB', 'moved', 'XAAB', '10', '0')",
        "('moved-XAAC', 'moved', 'XAAC', '10', '2000')", "('linked-XAAA', 'linked', 'XAAA', '20', '0')"})
    run(std::string("INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source) "
                    "SELECT id, account, security, quantity, json_object('amount', cost, 'currency', 'USD'), "
                    "'2024-01-31T21:00:00+00:00', 'upload' FROM (SELECT column1 AS id, column2 AS account, "
                    "column3 AS security, column4 AS quantity, column5 AS cost FROM (VALUES ") +
        values + "))");
}

// "quantity|cost|shares without a cost|writer" of each of the two accounts' holdings.
std::vector<std::string> stored(data::SqliteRepository& repo) {
  std::vector<std::string> out;
  auto conn = repo.connection();
  EXPECT_TRUE(conn.ok());
  if (!conn.ok()) return out;
  auto rows = (*conn)->query(
      "SELECT id || '|' || quantity || '|' || json_extract(cost_basis, '$.amount') || '|' || "
      "ifnull(shares_without_basis, '-') || '|' || source || '|' || as_of AS line FROM holdings "
      "WHERE account_id IN ('moved', 'linked') ORDER BY id",
      {});
  EXPECT_TRUE(rows.ok());
  if (rows.ok())
    for (const auto& r : *rows) out.push_back(*r.get<std::string>("line"));
  return out;
}

const state::HoldingRow* row_of(const std::vector<state::HoldingRow>& rows, const char* security) {
  for (const state::HoldingRow& r : rows)
    if (r.account_id == "moved" && r.security_id == security) return &r;
  return nullptr;
}

// The start-up runs that ended and recorded themselves.
int64_t recorded_starts(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn.ok()) return -1;
  auto row =
      (*conn)->query_row("SELECT COUNT(*) AS n FROM audit_log WHERE action = 'custom:app.startup'", {});
  return row.ok() && *row ? (*row)->get<int64_t>("n").value_or(-1) : -1;
}

bool notice_shown(Running& app, const std::string& text) {
  return app.find_text(QString::fromStdString(text)) != nullptr;
}

TEST(LedgerMendEndToEnd, TheFirstStartBringsTheHoldingsToTheirLotsOnceAndSaysHowMany) {
  Harness harness(Seed::S);
  ASSERT_TRUE(harness.with_repository(seed_old_import));
  const std::string text = startup::ledger_mend_text(3);
  EXPECT_EQ(text, "3 holdings did not match their transactions and were recalculated from them");

  std::vector<std::string> after_first;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    // The window's rows, rebuilt after the mend: each share moved in keeps its cost.
    std::vector<state::HoldingRow> rows;
    ASSERT_TRUE(app.wait_until([&] {
      rows = s.portfolio.holding_rows.get_untracked();
      const state::HoldingRow* vti = row_of(rows, "XAAA");
      return vti && vti->figures.cost_basis == dec("3240");
    })) << "the shares moved in at 180 keep their cost";
    const state::HoldingRow* aapl = row_of(rows, "XAAB");
    const state::HoldingRow* msft = row_of(rows, "XAAC");
    ASSERT_TRUE(aapl && msft);
    EXPECT_EQ(aapl->figures.cost_basis, dec("1500"));
    EXPECT_TRUE(aapl->basis_note.empty()) << aapl->basis_note;
    // Five of the ten shares have no known cost: the gain is the other five's.
    EXPECT_EQ(msft->figures.cost_basis, dec("2000"));
    EXPECT_FALSE(msft->basis_note.empty());
    ASSERT_TRUE(msft->figures.price && msft->figures.gain_loss);
    EXPECT_EQ(*msft->figures.gain_loss, *msft->figures.price * dec("5") - dec("2000"));

    EXPECT_TRUE(app.wait_until([&] { return notice_shown(app, text); })) << "the notice says how many";
    bool logged = false;
    for (const activity::ActivityEntry& e : s.status.activity.get_untracked())
      logged = logged || e.message == std::string(startup::kLedgerMendTitle) + ": " + text;
    EXPECT_TRUE(logged) << "and the Activity Log keeps it";
    EXPECT_TRUE(app.save_png("ledger-mend.png"));
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) { after_first = stored(repo); }));
  ASSERT_EQ(after_first.size(), 4u);
  std::vector<std::string> figures;
  for (const std::string& line : after_first) figures.push_back(line.substr(0, line.rfind('|')));
  EXPECT_EQ(figures,
            (std::vector<std::string>{"linked-XAAA|20|0|-|upload", "moved-XAAA|18|3240|-|ledger",
                                      "moved-XAAB|10|1500|-|ledger", "moved-XAAC|10|2000|5|ledger"}));

  // The next start finds the database mended: it writes nothing and says nothing.
  int64_t starts = 0;
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) { starts = recorded_starts(repo); }));
  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Holdings);
    // The start-up's run ends by recording itself; a notice is raised before that.
    ASSERT_TRUE(app.wait_until([&] { return recorded_starts(app.repository()) > starts; }));
    app.wait_until([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_FALSE(notice_shown(app, text));
  });
  ASSERT_TRUE(second.clean()) << second.error << " status " << second.status;
  ASSERT_TRUE(
      harness.with_repository([&](data::SqliteRepository& repo) { EXPECT_EQ(stored(repo), after_first); }));
}

}  // namespace ledger_mend
}  // namespace
}  // namespace vek::app::testing
