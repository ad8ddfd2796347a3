// Shares moved into an account by a statement keep the cost the statement gives them, and a
// holding says which of its shares have none: the reader, the commit and the ledger's
// positions together, as a new user's import stores them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lots.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/import_csv/reader.h"
#include "data/import_ofx/reader.h"
#include "data/repo/holdings.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/transactions.h"
#include "import_commit_fixture.h"

namespace vek::data::import_commit {
namespace {

using namespace import_testing;

// One OFX statement of account 9001: a reinvested dividend bought 0.105 VTI for 25.00, and
// 20 VTI moved in with `transfer` as the TRANSFER's own fields.
std::string ofx_statement(const std::string& transfer) {
  return "<OFX><INVSTMTRS><CURDEF>USD<INVACCTFROM><ACCTID>9001</INVACCTFROM><INVTRANLIST>"
         "<REINVEST><INVTRAN><FITID>R1<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>VTI</SECID>"
         "<INCOMETYPE>DIV<TOTAL>-25.00<UNITS>0.105<UNITPRICE>238.10</REINVEST>"
         "<TRANSFER><INVTRAN><FITID>T1<DTTRADE>20240110</INVTRAN><SECID><UNIQUEID>VTI</SECID>"
         "<SUBACCTSEC>CASH<UNITS>20<TFERACTION>IN<POSTYPE>LONG" +
         transfer + "</TRANSFER></INVTRANLIST></INVSTMTRS></OFX>";
}

// The same in a CSV export whose transfer row says `cells` for Price, Amount and Cost Basis.
std::string csv_statement(const std::string& cells) {
  return "Date,Action,Symbol,Quantity,Price,Amount,Cost Basis\n"
         "2024-01-05,Buy,VTI,0.105,238.10,25.00,\n"
         "2024-01-10,Transfer In,VTI,20," +
         cells + "\n";
}

struct BasisTest : ImportFixture {
  void import(const core::ParsedStatement& parsed) {
    auto st = std::make_shared<const core::ParsedStatement>(parsed);
    auto plan = prepare_plan(st, *repo, nullptr, false);
    ASSERT_TRUE(plan.ok()) << plan.error().fmt();
    ASSERT_TRUE(plan->ready);
    auto done = commit_import(*repo, *plan, {}, {});
    ASSERT_TRUE(done.ok()) << done.error().fmt();
  }
  // "quantity|cost|shares without basis" of the one VTI holding.
  std::string vti() {
    auto holdings = repo::list_holdings(*repo);
    EXPECT_TRUE(holdings.ok());
    for (const core::Holding& h : holdings.ok() ? *holdings : std::vector<core::Holding>{})
      if (h.security_id.str() == "VTI")
        return h.quantity.to_string() + "|" + h.cost_basis.amount.to_string() + "|" +
               h.shares_without_basis.to_string();
    return "none";
  }
};

TEST_F(BasisTest, SharesMovedInCarryTheCostTheStatementGives) {
  struct Case {
    const char* what;
    bool ofx;
    std::string fields;
    std::string holding;   // quantity|cost|shares without basis
    std::string transfer;  // the stored transfer's price|amount
  };
  const std::vector<Case> cases = {
      {"OFX average cost", true, "<AVGCOSTBASIS>180<UNITPRICE>201.50", "20.105|3625.00|0", "201.50|-3600"},
      {"OFX price only", true, "<UNITPRICE>90.08", "20.105|1826.60|0", "90.08|-1801.60"},
      {"OFX neither", true, "", "20.105|25.00|20", "0|0"},
      {"CSV cost basis", false, "201.50,,3600.00", "20.105|3625.00|0", "201.50|-3600.00"},
      {"CSV price only", false, "90.08,,", "20.105|1826.60|0", "90.08|-1801.60"},
      {"CSV neither", false, ",,", "20.105|25.00|20", "0|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"holdings", "transactions", "securities", "accounts"})
      exec(std::string("DELETE FROM ") + table);
    core::ParsedStatement st;
    if (c.ofx) {
      auto read = import_ofx::parse_document(ofx_statement(c.fields), "moved.ofx",
                                             *core::start_of_day(day(2024, 2, 1)));
      ASSERT_TRUE(read.ok()) << read.error().fmt();
      st = std::move(*read);
    } else {
      st = import_csv::parse_statement({}, csv_statement(c.fields), "moved.csv", std::string(64, 'a'));
    }
    import(st);
    EXPECT_EQ(vti(), c.holding);
    EXPECT_EQ(lines("SELECT json_extract(price, '$.amount') || '|' || json_extract(amount, '$.amount') FROM "
                    "transactions WHERE kind = 'transfer'"),
              std::vector<std::string>{c.transfer});
  }
}

// Shares sold first come out of the lots, then out of those of no known cost.
TEST_F(BasisTest, TheHoldingFollowsItsSharesWithoutCostThroughASale) {
  const std::string text =
      "Date,Action,Symbol,Quantity,Price,Amount\n"
      "2024-01-05,Buy,VTI,5,100,500\n"
      "2024-01-10,Transfer In,VTI,20,,\n"
      "2024-03-01,Sell,VTI,12,120,1440\n";
  import(import_csv::parse_statement({}, text, "moved.csv", std::string(64, 'b')));
  EXPECT_EQ(vti(), "13|0|13");
}

// A statement whose positions carry no cost beside the rows that built them: each stored
// holding takes the cost and the shares without one that the account's lots give, and
// keeps them when a later write follows the account's ledger again.
TEST_F(BasisTest, ReportedPositionsTakeTheirLotsCost) {
  const std::string rows =
      "<TRANSFER><INVTRAN><FITID>T1<DTTRADE>20240110</INVTRAN><SECID><UNIQUEID>VTI</SECID>"
      "<SUBACCTSEC>CASH<UNITS>20<TFERACTION>IN<POSTYPE>LONG<AVGCOSTBASIS>180<UNITPRICE>201.50</TRANSFER>"
      "<SELLSTOCK><INVSELL><INVTRAN><FITID>S1<DTTRADE>20240115</INVTRAN><SECID><UNIQUEID>VTI</SECID>"
      "<UNITS>-2<UNITPRICE>205<TOTAL>410</INVSELL><SELLTYPE>SELL</SELLSTOCK>"
      "<TRANSFER><INVTRAN><FITID>T2<DTTRADE>20240110</INVTRAN><SECID><UNIQUEID>AAPL</SECID>"
      "<SUBACCTSEC>CASH<UNITS>10<TFERACTION>IN<POSTYPE>LONG<UNITPRICE>150</TRANSFER>"
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>B1<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>MSFT</SECID>"
      "<UNITS>5<UNITPRICE>400<TOTAL>-2000</INVBUY><BUYTYPE>BUY</BUYSTOCK>"
      "<TRANSFER><INVTRAN><FITID>T3<DTTRADE>20240110</INVTRAN><SECID><UNIQUEID>MSFT</SECID>"
      "<SUBACCTSEC>CASH<UNITS>5<TFERACTION>IN<POSTYPE>LONG</TRANSFER>"
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>B2<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>XOM</SECID>"
      "<UNITS>10<UNITPRICE>50<TOTAL>-500</INVBUY><BUYTYPE>BUY</BUYSTOCK>";
  auto position = [](const char* symbol, const char* units, const char* price) {
    return std::string("<POSSTOCK><INVPOS><SECID><UNIQUEID>") + symbol +
           "</SECID><HELDINACCT>CASH<POSTYPE>LONG<UNITS>" + units + "<UNITPRICE>" + price +
           "<DTPRICEASOF>20240131</INVPOS></POSSTOCK>";
  };
  const std::string text =
      "<OFX><INVSTMTRS><DTASOF>20240131<CURDEF>USD<INVACCTFROM><ACCTID>9001</INVACCTFROM><INVTRANLIST>" +
      rows + "</INVTRANLIST><INVPOSLIST>" + position("VTI", "18", "210") + position("AAPL", "10", "160") +
      position("MSFT", "10", "420") + position("XOM", "100", "55") + position("NVDA", "3", "600") +
      "</INVPOSLIST></INVSTMTRS></OFX>";
  auto read = import_ofx::parse_document(text, "moved.ofx", *core::start_of_day(day(2024, 2, 1)));
  ASSERT_TRUE(read.ok()) << read.error().fmt();
  import(*read);
  EXPECT_EQ(
      lines("SELECT security_id || '|' || quantity || '|' || json_extract(cost_basis, '$.amount') || '|' || "
            "ifnull(shares_without_basis, 0) FROM holdings ORDER BY security_id"),
      (std::vector<std::string>{"AAPL|10|1500|0", "MSFT|10|2000|5", "NVDA|3|0|3", "VTI|18|3240|0",
                                "XOM|100|500|90"}));
  // The lots of the stored rows say the same of the positions they explain.
  auto stored = repo::whole_ledger(*repo);
  ASSERT_TRUE(stored.ok());
  for (const char* symbol : {"AAPL", "MSFT", "VTI"}) {
    SCOPED_TRACE(symbol);
    std::vector<core::Transaction> own;
    for (const core::Transaction& t : **stored)
      if (t.security_id.str() == symbol) own.push_back(t);
    const core::LotBook book = core::lots::build_lots(own, core::LotMethod::Fifo, {});
    core::Decimal cost;
    for (const core::Lot& lot : book.lots) cost = cost + lot.cost_basis;
    EXPECT_EQ(lines("SELECT json_extract(cost_basis, '$.amount') || '|' || ifnull(shares_without_basis, 0) "
                    "FROM holdings WHERE security_id = ?",
                    {std::string(symbol)}),
              std::vector<std::string>{cost.to_string() + "|" + book.held_without_basis.to_string()});
  }
  // A later write that follows the account's ledger finds nothing to change in them.
  const auto accounts = lines("SELECT id FROM accounts");
  ASSERT_EQ(accounts.size(), 1u);
  const core::AccountId account(accounts[0]);
  write([&](sql::Connection& c) -> repo::RepoResult<vek::Unit> {
    VEK_TRY(repo::follow_ledger_positions_on(c, {&account, 1}));
    return vek::Unit{};
  });
  EXPECT_EQ(
      lines("SELECT security_id || '|' || quantity || '|' || json_extract(cost_basis, '$.amount') || '|' || "
            "ifnull(shares_without_basis, 0) FROM holdings WHERE security_id IN ('AAPL', 'MSFT', 'VTI') "
            "ORDER BY security_id"),
      (std::vector<std::string>{"AAPL|10|1500|0", "MSFT|10|2000|5", "VTI|18|3240|0"}));
}

}  // namespace
}  // namespace vek::data::import_commit
