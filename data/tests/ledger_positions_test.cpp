// Positions that follow the ledger: the replay of one position, and the writes that keep a
// ledger account's holdings with its transactions (import commit, a new version of a
// transaction, a tracking change), all in one database transaction with the write.
#include <gtest/gtest.h>

#include "core/lots.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/repo/ledger_positions.h"
#include "import_commit_fixture.h"

namespace vek::data::repo {
namespace {

using namespace import_testing;
using core::Currency;
using core::TransactionKind;

core::Transaction txn(const std::string& id, TransactionKind kind, const char* quantity, const char* amount,
                      core::Date trade, const std::string& account = "L",
                      const std::string& security = "XABS") {
  core::Transaction t;
  t.id = core::TransactionId(id);
  t.account_id = core::AccountId(account);
  t.security_id = core::SecurityId(security);
  t.kind = kind;
  t.quantity = dec(quantity);
  t.amount = {dec(amount), Currency::USD};
  t.price = {dec("0"), Currency::USD};
  t.trade_date = trade;
  t.source = "manual";
  return t;
}

TEST(LedgerPosition, ReplaysSharesAndKeepsTheLotsCost) {
  using K = TransactionKind;
  struct Case {
    const char* name;
    std::vector<core::Transaction> rows;
    const char* quantity;
    const char* cost;
    bool complete = true;
  };
  const std::vector<Case> cases = {
      {"buys add",
       {txn("1", K::Buy, "10", "100", day(2024, 1, 2)), txn("2", K::Buy, "5", "75", day(2024, 1, 3))},
       "15",
       "175"},
      // First in, first out: the 10 bought at 10 leave first.
      {"a sell takes the oldest lot",
       {txn("1", K::Buy, "10", "100", day(2024, 1, 2)), txn("2", K::Buy, "10", "200", day(2024, 1, 3)),
        txn("3", K::Sell, "12", "-300", day(2024, 1, 4))},
       "8",
       "160"},
      // Sells are read by their size whatever their stored sign.
      {"a sell's sign does not matter",
       {txn("1", K::Buy, "10", "100", day(2024, 1, 2)), txn("2", K::Sell, "-4", "-60", day(2024, 1, 4))},
       "6",
       "60"},
      {"a same-day sell follows the buy",
       {txn("2", K::Sell, "10", "-150", day(2024, 1, 2)), txn("1", K::Buy, "10", "100", day(2024, 1, 2))},
       "0",
       "0"},
      {"a split multiplies the shares, not the cost",
       {txn("1", K::Buy, "10", "100", day(2024, 1, 2)), txn("2", K::Split, "4", "0", day(2024, 2, 1))},
       "40",
       "100"},
      {"transfers in and out",
       {txn("1", K::Transfer, "20", "400", day(2024, 1, 2)),
        txn("2", K::Transfer, "-5", "0", day(2024, 1, 3))},
       "15",
       "300"},
      // Shares moved in are there for the day's sell and the day's move on, whatever the rows' order.
      {"moved in, then sold and moved on that day",
       {txn("3", K::Transfer, "-4", "0", day(2024, 1, 2)), txn("2", K::Sell, "5", "-90", day(2024, 1, 2)),
        txn("1", K::Transfer, "10", "150", day(2024, 1, 2))},
       "1",
       "15"},
      // Shares moved in without a cost are held, though they open no lot.
      {"a transfer in without a cost", {txn("1", K::Transfer, "7", "0", day(2024, 1, 2))}, "7", "0"},
      {"selling beyond the shares leaves none",
       {txn("1", K::Buy, "3", "30", day(2024, 1, 2)), txn("2", K::Sell, "5", "-60", day(2024, 1, 3))},
       "0",
       "0",
       false},
      {"dividends move nothing", {txn("1", K::Dividend, "0", "-12", day(2024, 1, 2))}, "0", "0"},
  };
  for (const Case& c : cases) {
    const core::lots::LedgerPosition p = core::lots::ledger_position(c.rows);
    EXPECT_EQ(p.quantity, dec(c.quantity)) << c.name;
    EXPECT_EQ(p.cost_basis, dec(c.cost)) << c.name;
    EXPECT_EQ(p.complete, c.complete) << c.name;
    // The holding and its lots add up wherever every share came with its cost.
    if (std::string(c.name) != "a transfer in without a cost") {
      const auto book = core::lots::build_lots(c.rows, core::LotMethod::Fifo, {});
      core::Decimal lot_shares;
      for (const core::Lot& l : book.lots) lot_shares = *lot_shares.checked_add(l.quantity);
      EXPECT_EQ(lot_shares, p.quantity) << c.name;
    }
  }
}

struct LedgerFollowTest : ImportFixture {
  void SetUp() override {
    ImportFixture::SetUp();
    seed_account("L");
    seed_account("S", [](core::Account& a) { a.tracking = core::Tracking::Snapshot; });
    seed_security("XABS");
    seed_security("IBM");
    seed_security("MSFT");
    // A ledger account as a seeded portfolio leaves it: the holding agrees with the
    // ledger's shares, its cost was written by hand.
    seed_transaction(txn("b1", TransactionKind::Buy, "500", "50000", day(2024, 1, 2)), "b1");
    seed_transaction(txn("b2", TransactionKind::Buy, "50", "6000", day(2024, 2, 2)), "b2");
    seed_transaction(txn("s1", TransactionKind::Sell, "12", "-1500", day(2024, 3, 2)), "s1");
    seed_holding("L", "XABS", "manual");
    exec("UPDATE holdings SET quantity = '538' WHERE id = 'L-XABS'");
    // Positions the ledger does not own: one never traded here, one the broker reports.
    seed_holding("L", "IBM", "upload");
    seed_holding("L", "MSFT", "snaptrade");
    seed_transaction(txn("m1", TransactionKind::Buy, "9", "900", day(2024, 1, 2), "L", "MSFT"), "m1");
    seed_holding("S", "XABS", "snapshot");
  }
  std::vector<std::string> holdings() {
    return lines(
        "SELECT id, quantity, json_extract(cost_basis, '$.amount'), source FROM holdings ORDER BY id");
  }
  repo::RepoResult<import_commit::CommitSummary> import_one_buy() {
    auto st = statement({row("L", "XABS", "10", "1099.60", day(2026, 12, 28))});
    auto plan = import_commit::prepare_plan(st, *repo, nullptr, false);
    EXPECT_TRUE(plan.ok()) << (plan.ok() ? "" : plan.error().fmt());
    if (!plan.ok()) return Err(std::move(plan).error());
    return import_commit::commit_import(*repo, *plan, {}, nullptr);
  }
};

TEST_F(LedgerFollowTest, AnImportedBuyReachesTheHolding) {
  auto done = import_one_buy();
  ASSERT_TRUE(done.ok()) << done.error().fmt();
  // 538 + 10; the cost is the open lots': 488 of the first at 100, 50 at 120, 10 at 109.96 (55,899.60).
  EXPECT_EQ(holdings(), (std::vector<std::string>{"L-IBM|1|10|upload", "L-MSFT|1|10|snaptrade",
                                                  "L-XABS|548|55899.60|ledger", "S-XABS|1|10|snapshot"}));
  std::vector<core::Transaction> ledger =
      *list_transactions_for_position(*repo, core::AccountId("L"), core::SecurityId("XABS"));
  const auto book = core::lots::build_lots(ledger, core::LotMethod::Fifo, {});
  core::Decimal shares, cost;
  for (const core::Lot& l : book.lots)
    shares = *shares.checked_add(l.quantity), cost = *cost.checked_add(l.cost_basis);
  EXPECT_EQ(shares, dec("548"));
  EXPECT_EQ(cost, dec("55899.6"));
}

// A position the import wrote nothing to changes only when what was stored did not match its
// transactions: the summary counts it apart, so the toast can say why it moved.
TEST_F(LedgerFollowTest, AnImportCountsThePositionsItDidNotTouchButCorrected) {
  seed_security("XNEW");
  // Another file than the second import's, so its row is not taken for that one's.
  auto st = std::make_shared<core::ParsedStatement>(
      *statement({row("L", "XNEW", "10", "1000", day(2026, 12, 28))}));
  st->file_sha256 = "def456";
  auto plan = import_commit::prepare_plan(st, *repo, nullptr, false);
  ASSERT_TRUE(plan.ok());
  auto other = import_commit::commit_import(*repo, *plan, {}, nullptr);
  ASSERT_TRUE(other.ok()) << other.error().fmt();
  // The new position, and XABS's hand-written cost of 10 taken to its lots' 54,800.
  EXPECT_EQ(other->holdings, 2u);
  EXPECT_EQ(other->holdings_corrected, 1u);
  EXPECT_EQ(lines("SELECT json_extract(cost_basis, '$.amount') FROM holdings WHERE id = 'L-XABS'"),
            std::vector<std::string>{"54800"});

  // Now XABS matches its ledger; a buy of its own moves it, and that is the import's doing.
  auto own = import_one_buy();
  ASSERT_TRUE(own.ok()) << own.error().fmt();
  EXPECT_EQ(own->holdings, 1u);
  EXPECT_EQ(own->holdings_corrected, 0u);
}

// What the ledger cannot tell stays as it was told: a statement's own position (as of its
// date, its rows included), and a position whose ledger sells shares it never bought.
TEST_F(LedgerFollowTest, APartialLedgerLeavesThePositionAsReported) {
  auto st = statement({row("L", "IBM", "10", "100", day(2026, 12, 1))}, {holding("L", "IBM", "25")});
  auto plan = import_commit::prepare_plan(st, *repo, nullptr, false);
  ASSERT_TRUE(plan.ok());
  ASSERT_TRUE(import_commit::commit_import(*repo, *plan, {}, nullptr).ok());
  EXPECT_EQ(lines("SELECT quantity, source FROM holdings WHERE id = 'L-IBM'"),
            std::vector<std::string>{"25|upload"});

  // Only the last months of a position that was older: a sell of 30 without the buys.
  seed_security("OLD");
  seed_holding("L", "OLD", "upload");
  exec("UPDATE holdings SET quantity = '20' WHERE id = 'L-OLD'");
  ASSERT_TRUE(
      upsert_transaction(*repo, txn("o1", TransactionKind::Sell, "30", "-300", day(2026, 11, 2), "L", "OLD"))
          .ok());
  EXPECT_EQ(lines("SELECT quantity FROM holdings WHERE id = 'L-OLD'"), std::vector<std::string>{"20"});
}

TEST_F(LedgerFollowTest, AFailedPositionWriteStoresNeitherTheRowNorThePosition) {
  exec(
      "CREATE TRIGGER fail_position BEFORE INSERT ON holdings WHEN NEW.source = 'ledger' "
      "BEGIN SELECT RAISE(ABORT, 'injected'); END");
  const auto before = holdings();
  auto done = import_one_buy();
  ASSERT_FALSE(done.ok());
  EXPECT_NE(done.error().fmt().find("injected"), std::string::npos) << done.error().fmt();
  EXPECT_EQ(lines("SELECT COUNT(*) FROM transactions WHERE account_id = 'L'"), std::vector<std::string>{"4"});
  EXPECT_EQ(holdings(), before);
}

TEST_F(LedgerFollowTest, ANewVersionOfATransactionMovesBothPositions) {
  // The second buy was IBM's, not XABS's: XABS loses 50 shares, IBM becomes a traded
  // position of 50.
  auto edited = txn("b2", TransactionKind::Buy, "50", "6000", day(2024, 2, 2), "L", "IBM");
  ASSERT_TRUE(upsert_transaction(*repo, edited).ok());
  EXPECT_EQ(holdings(), (std::vector<std::string>{"L-IBM|50|6000|ledger", "L-MSFT|1|10|snaptrade",
                                                  "L-XABS|488|48800|ledger", "S-XABS|1|10|snapshot"}));
  // Moved to the snapshot account, IBM's only trade leaves the ledger account: its row
  // goes, and the snapshot account keeps its dated position.
  edited.account_id = core::AccountId("S");
  ASSERT_TRUE(upsert_transaction(*repo, edited).ok());
  EXPECT_EQ(holdings(), (std::vector<std::string>{"L-MSFT|1|10|snaptrade", "L-XABS|488|48800|ledger",
                                                  "S-XABS|1|10|snapshot"}));
}

TEST_F(LedgerFollowTest, AnUnchangedPositionIsNotRewrittenAndASoldOutOneGoes) {
  auto holding_audit = [&] {
    return lines(
        "SELECT detail FROM audit_log WHERE detail LIKE 'upserted holding%' OR detail LIKE "
        "'removed holding%' ORDER BY id");
  };
  // The first write takes the hand-written cost over; a dividend after it changes nothing.
  ASSERT_TRUE(
      upsert_transaction(*repo, txn("d1", TransactionKind::Dividend, "0", "-20", day(2024, 5, 2))).ok());
  const auto after_first = holding_audit();
  EXPECT_EQ(after_first.back(), "upserted holding L-XABS");
  ASSERT_TRUE(
      upsert_transaction(*repo, txn("d2", TransactionKind::Dividend, "0", "-21", day(2024, 6, 3))).ok());
  EXPECT_EQ(holding_audit(), after_first);

  ASSERT_TRUE(
      upsert_transaction(*repo, txn("s2", TransactionKind::Sell, "538", "-60000", day(2024, 7, 2))).ok());
  EXPECT_EQ(lines("SELECT id FROM holdings WHERE account_id = 'L' ORDER BY id"),
            (std::vector<std::string>{"L-IBM", "L-MSFT"}));
  EXPECT_EQ(holding_audit().back(), "removed holding L-XABS: closed in the ledger");
}

TEST_F(LedgerFollowTest, ATrackingChangeTakesTheLedgerOrTheDatedPositions) {
  // S has a dated position; as a ledger account without trades it holds nothing.
  exec(
      "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
      "source, "
      "created_at) VALUES ('S', 'XABS', '2024-03-31', '1', '10', 'USD', 'csv', '2024-03-31T00:00:00Z')");
  ASSERT_TRUE(set_account_tracking(*repo, core::AccountId("S"), "snapshot", core::Tracking::Ledger).ok());
  EXPECT_EQ(lines("SELECT id FROM holdings WHERE account_id = 'S'"), std::vector<std::string>{});
  ASSERT_TRUE(set_account_tracking(*repo, core::AccountId("S"), "ledger", core::Tracking::Snapshot).ok());
  EXPECT_EQ(lines("SELECT id, quantity, source FROM holdings WHERE account_id = 'S'"),
            std::vector<std::string>{"S-XABS|1|snapshot"});
}

// A database as an older import left it: shares moved in with a cost stored at none, and a
// gain counted on shares of no known cost. The mend brings what differs to the lots once,
// and leaves what the ledger does not own or does not tell.
TEST_F(LedgerFollowTest, AnOlderImportsHoldingsAreMendedOnce) {
  using K = TransactionKind;
  seed_account("O");
  seed_account("B", [](core::Account& a) { a.linked_via = core::LinkSource::SnapTrade; });
  for (const char* s : {"VTI", "AAPL", "XOM", "KO"}) seed_security(s);
  auto moved = [](const char* id, const char* quantity, const char* amount, const char* price,
                  const std::string& account, const std::string& security) {
    core::Transaction t = txn(id, K::Transfer, quantity, amount, day(2024, 1, 10), account, security);
    t.price = {dec(price), Currency::USD};
    return t;
  };
  for (const core::Transaction& t : {
           moved("t1", "20", "-3600", "180", "O", "VTI"),
           txn("s9", K::Sell, "2", "-410", day(2024, 1, 15), "O", "VTI"),
           moved("t2", "10", "-1500", "150", "O", "AAPL"),
           txn("b9", K::Buy, "5", "2000", day(2024, 1, 5), "O", "MSFT"),
           moved("t3", "5", "0", "0", "O", "MSFT"),
           txn("x1", K::Buy, "10", "500", day(2024, 1, 5), "O", "XOM"),
           txn("k1", K::Buy, "4", "800", day(2024, 1, 5), "O", "KO"),
           moved("t4", "20", "-3600", "180", "B", "VTI"),
       })
    seed_transaction(t, t.id.str());
  // The rows as that import wrote them, with no count of shares without a cost.
  auto stored = [&](const char* id, const char* source, const char* quantity, const char* cost) {
    const std::string account(id, 1), security(id + 2);
    seed_holding(account, security, source);
    exec("UPDATE holdings SET quantity = ?, cost_basis = json_set(cost_basis, '$.amount', ?) WHERE id = ?",
         {std::string(quantity), std::string(cost), std::string(id)});
  };
  stored("O-VTI", "upload", "18", "0");
  stored("O-AAPL", "upload", "10", "0");
  stored("O-MSFT", "upload", "10", "2000");
  stored("O-XOM", "upload", "100", "500");  // the statement's position beside a partial history
  stored("O-KO", "manual", "4", "800");     // already its lots'
  stored("B-VTI", "upload", "20", "0");     // the broker's account: its positions prevail

  auto rows = [&] {
    return lines(
        "SELECT id || '|' || quantity || '|' || json_extract(cost_basis, '$.amount') || '|' || "
        "ifnull(shares_without_basis, '-') || '|' || source || '|' || as_of FROM holdings ORDER BY id");
  };
  auto audit = [&] {
    return lines("SELECT detail FROM audit_log WHERE detail LIKE '%holding%' ORDER BY id");
  };
  const auto audit_before = audit();
  auto mended = mend_ledger_positions_once(*repo);
  ASSERT_TRUE(mended.ok()) << mended.error().fmt();
  ASSERT_TRUE(mended->has_value());
  // VTI, AAPL and MSFT as the new import stores them, and XABS's hand-written cost of 10.
  EXPECT_EQ((*mended)->corrected, 4u);
  const auto after = rows();
  std::vector<std::string> figures;
  for (const std::string& r : after) figures.push_back(r.substr(0, r.rfind('|')));
  EXPECT_EQ(figures, (std::vector<std::string>{"B-VTI|20|0|-|upload", "L-IBM|1|10|-|upload",
                                               "L-MSFT|1|10|-|snaptrade", "L-XABS|538|54800|-|ledger",
                                               "O-AAPL|10|1500|-|ledger", "O-KO|4|800|-|manual",
                                               "O-MSFT|10|2000|5|ledger", "O-VTI|18|3240|-|ledger",
                                               "O-XOM|100|500|-|upload", "S-XABS|1|10|-|snapshot"}));
  EXPECT_EQ(after[5], "O-KO|4|800|-|manual|2024-01-02T00:00:00+00:00") << "left as it was, date and writer";
  auto added = audit();
  added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(audit_before.size()));
  EXPECT_EQ(added, (std::vector<std::string>{"upserted holding L-XABS", "upserted holding O-AAPL",
                                             "upserted holding O-MSFT", "upserted holding O-VTI"}));
  EXPECT_EQ(lines("SELECT value FROM settings WHERE key = ?", {std::string(kLedgerMendMarker)}),
            std::vector<std::string>{"mended 4 holdings"});

  // Once: a second start finds the marker and writes nothing, though a row differs again.
  exec("UPDATE holdings SET cost_basis = json_set(cost_basis, '$.amount', '0') WHERE id = 'O-AAPL'");
  const auto again_before = rows();
  auto again = mend_ledger_positions_once(*repo);
  ASSERT_TRUE(again.ok()) << again.error().fmt();
  EXPECT_FALSE(again->has_value());
  EXPECT_EQ(rows(), again_before);
  EXPECT_EQ(audit().size(), audit_before.size() + 4);
}

// A failing account stops the mend without its marker: the next start tries it all again.
TEST_F(LedgerFollowTest, AMendThatFailsIsTriedAgain) {
  exec(
      "CREATE TRIGGER fail_position BEFORE UPDATE ON holdings WHEN NEW.source = 'ledger' "
      "BEGIN SELECT RAISE(ABORT, 'injected'); END");
  const auto before = holdings();
  auto failed = mend_ledger_positions_once(*repo);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(holdings(), before);
  EXPECT_TRUE(lines("SELECT value FROM settings WHERE key = ?", {std::string(kLedgerMendMarker)}).empty());
  exec("DROP TRIGGER fail_position");
  auto mended = mend_ledger_positions_once(*repo);
  ASSERT_TRUE(mended.ok()) << mended.error().fmt();
  ASSERT_TRUE(mended->has_value());
  EXPECT_EQ((*mended)->corrected, 1u);
}

}  // namespace
}  // namespace vek::data::repo
