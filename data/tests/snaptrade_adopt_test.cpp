// The linked account's adoption of the local account that kept it before, on a real
// database file.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/repo/accounts.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/holdings.h"
#include "data/repo/transactions.h"
#include "data/snaptrade/sync/adopt.h"
#include "data/snaptrade/sync/mapping.h"
#include "log/log.h"
#include "portfolio_fixture.h"

namespace vek::data::snaptrade {
namespace {

using namespace portfolio_testing;

// Holds the two sides of an adoption: rows of a local account, written through the repo functions,
// and the account acc-new as the service reports it. Each test stores the first, calls
// sync::adopt_predecessor with the second and then reads the tables back.
struct SnapTradeAdopt : PortfolioFixture {
  const core::Date day{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{4}};

  // The base has to run first, because adding the security needs its database. VTI is the one
  // security that put_tx and put_positions refer to.
  void SetUp() override {
    PortfolioFixture::SetUp();
    add_security("VTI");
  }

  // Only the number varies between calls; the id is fixed, so acc-new is the account that takes
  // over in every test.
  Account service(std::optional<std::string> number) {
    Account a;
    a.id = "acc-new";
    a.name = "Individual";
    a.institution_name = "Broker X";
    a.number = std::move(number);
    return a;
  }
  // Goes through the real mapping, so the account handed to the adoption has the form the mapping
  // gives it, number included.
  core::Account linked(const Account& a) {
    return sync::map_account(a, core::dec("0"), core::Currency::USD, at(day));
  }

  void put_account(core::Account a) {
    auto c = conn();
    ASSERT_TRUE(repo::upsert_account(*repo, *c, a).ok());
  }
  // The signature is given by the caller and not worked out from the transaction. All rows carry
  // the same trade, so id, account, source and signature are what tells them apart.
  void put_tx(const std::string& id, const std::string& account, const std::string& source,
              const std::string& signature) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId("VTI");
    t.kind = core::TransactionKind::Buy;
    t.quantity = core::dec("1");
    t.price = usd("10");
    t.amount = usd("10");
    t.trade_date = day;
    t.source = source;
    auto c = conn();
    ASSERT_TRUE(repo::upsert_transaction_on(*c, t, signature).ok()) << id;
  }
  // Writes one current holding and dated_rows snapshots on consecutive days from day on: 3 gives
  // March 4, 5 and 6. With 0 there is a holding but no history.
  void put_positions(const std::string& account, int dated_rows) {
    auto c = conn();
    core::Holding h;
    h.id = core::holding_id(core::AccountId(account), core::SecurityId("VTI"));
    h.account_id = core::AccountId(account);
    h.security_id = core::SecurityId("VTI");
    h.quantity = core::dec("3");
    h.cost_basis = usd("30");
    h.as_of = at(day);
    h.source = "upload";
    ASSERT_TRUE(repo::upsert_holding_on(*c, h).ok());
    std::vector<repo::HoldingSnapshot> rows;
    for (int i = 0; i < dated_rows; ++i)
      rows.push_back({core::AccountId(account), core::SecurityId("VTI"), plus_days(day, i), core::dec("3"),
                      core::dec("30"), core::Currency::USD, std::nullopt, "upload"});
    if (!rows.empty()) {
      ASSERT_TRUE(repo::upsert_holding_snapshots(*repo, *c, rows).ok());
    }
  }
  // An uploaded account kept under the service account's full number.
  core::Account upload(const std::string& id, const std::string& number) {
    core::Account a = make_account(id, "upload");
    a.linked_via = core::LinkSource::Ofx;
    a.account_number = number;
    return a;
  }
  // The statement must have exactly one placeholder, which takes the id.
  int64_t count(const std::string& sql, const std::string& id) { return scalar(sql, {id}); }
  bool exists(const std::string& id) { return count("SELECT COUNT(*) FROM accounts WHERE id = ?", id) == 1; }
  std::string last_audit() { return text("SELECT detail FROM audit_log ORDER BY id DESC LIMIT 1"); }
};

// Transactions and notes move to the new account; holdings and dated positions are deleted, not
// moved. The old account row goes last of all from the reader's view: nothing may still refer to
// up-1 afterwards.
TEST_F(SnapTradeAdopt, AnUploadUnderTheFullNumberHandsOverItsHistory) {
  core::Account old = upload("up-1", "12345678");
  old.display_name = "Old name";
  old.color = "teal";
  put_account(old);
  put_tx("t1", "up-1", "upload", "up-1|buy|a");
  put_tx("t2", "up-1", "upload", "up-1|buy|b");  // the linked account holds it already
  // Rows from a feed keep their signature. The next one, from plaid, keeps it even though it
  // begins with up-1, so the prefix alone does not lead to a rewrite.
  put_tx("t3", "up-1", "snaptrade", "snaptrade:t3");
  put_tx("t4", "up-1", "plaid", "up-1|plaid-kept");
  put_positions("up-1", 3);
  exec(
      "INSERT INTO user_events (id, scope, account_id, event_date, title, created_at, updated_at) "
      "VALUES ('n1', 'account', 'up-1', '2024-03-04', 'note', '2024-03-04T00:00:00Z', "
      "'2024-03-04T00:00:00Z')");

  // The blanks around the number must not prevent the match with 12345678.
  core::Account mine = linked(service(" 12345678 "));
  mine.color = "red";  // a colour of its own wins; the name is taken over
  put_account(mine);
  // Written straight to the row as well, so the stored colour is red whatever the upsert does with
  // it.
  exec("UPDATE accounts SET color = 'red' WHERE id = 'acc-new'");
  // The upload's t2 would become acc-new|buy|b, which this row already holds. So t2 is dropped and
  // p2 stays, while t1 moves over as acc-new|buy|a.
  put_tx("p2", "acc-new", "snaptrade", "acc-new|buy|b");

  sync::adopt_predecessor(*repo, mine, service(" 12345678 "), std::nullopt);

  EXPECT_FALSE(exists("up-1"));
  EXPECT_EQ(last_audit(),
            "adopted imported account up-1 into acc-new (3 dated position rows replaced by the broker feed)");
  auto sigs = rows("SELECT id, signature FROM transactions WHERE account_id = 'acc-new' ORDER BY id");
  std::vector<std::string> got;
  for (const auto& r : sigs)
    got.push_back(db_testing::text(r, "id") + "=" + db_testing::text(r, "signature"));
  EXPECT_EQ(got, (std::vector<std::string>{"p2=acc-new|buy|b", "t1=acc-new|buy|a", "t3=snaptrade:t3",
                                           "t4=up-1|plaid-kept"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions WHERE account_id = ?", "up-1"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM holdings WHERE account_id = ?", "up-1"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM holding_snapshots WHERE account_id = ?", "up-1"), 0);
  EXPECT_EQ(text("SELECT account_id FROM user_events WHERE id = 'n1'"), "acc-new");
  EXPECT_EQ(text("SELECT display_name FROM accounts WHERE id = 'acc-new'"), "Old name");
  EXPECT_EQ(text("SELECT color FROM accounts WHERE id = 'acc-new'"), "red");
}

// A full number must match and point to a single candidate. An earlier link needs more: a list of
// reported ids has to be given and must not contain it, since an account the service still reports
// is not superseded.
TEST_F(SnapTradeAdopt, OnlyAFirmIdentityOfOneCandidateAdopts) {
  struct Case {
    const char* what;
    std::vector<core::Account> locals;
    std::optional<std::vector<std::string>> reported;
    std::optional<std::string> adopted;  // the account that goes, when one does
    const char* detail = "";
  };
  core::Account manual_blank = make_account("man-1", "manual");
  core::Account manual_numbered = make_account("man-2", "manual");
  manual_numbered.account_number = "12345678";
  core::Account earlier = make_account("old-link", "snaptrade");
  earlier.linked_via = core::LinkSource::SnapTrade;
  earlier.institution = "Broker X";
  earlier.account_number = "12345678";
  // Shares just the last four digits, 5678, with the service's 12345678.
  core::Account last_four = upload("up-4", "99995678");
  const std::vector<std::string> others{"acc-new", "acc-other"};
  const std::vector<std::string> still{"acc-new", "old-link"};
  for (const Case& c : std::vector<Case>{
           {"a manual account without a number", {manual_blank}, std::nullopt, std::nullopt},
           {"a manual account with the number",
            {manual_numbered},
            std::nullopt,
            "man-2",
            "adopted manual account man-2 into acc-new"},
           {"an earlier link on a resync", {earlier}, std::nullopt, std::nullopt},
           {"an earlier link still reported", {earlier}, still, std::nullopt},
           {"an earlier link after a new link",
            {earlier},
            others,
            "old-link",
            "adopted superseded provider account old-link into acc-new"},
           {"the last four digits only", {last_four}, std::nullopt, std::nullopt},
           {"two uploads under the number",
            {upload("up-a", "12345678"), upload("up-b", "12345678")},
            std::nullopt,
            std::nullopt},
       }) {
    SCOPED_TRACE(c.what);
    // Also removes the acc-new an earlier case may have stored. The audit log is not cleared, so
    // the checks below compare its count with the one taken before the call.
    exec("DELETE FROM accounts");
    for (const core::Account& a : c.locals) put_account(a);
    const int64_t audits = audit_count();
    std::optional<std::span<const std::string>> reported;
    // The span only views the case's vector, which lives until the loop ends and so outlasts the
    // call.
    if (c.reported) reported = std::span<const std::string>(*c.reported);
    sync::adopt_predecessor(*repo, linked(service("12345678")), service("12345678"), reported);
    for (const core::Account& a : c.locals)
      EXPECT_EQ(exists(a.id.str()), a.id.str() != c.adopted) << a.id.str();
    EXPECT_EQ(audit_count(), audits + (c.adopted ? 1 : 0));
    if (c.adopted) {
      EXPECT_EQ(last_audit(), c.detail);
    }
  }
}

// Without a usable number, absent or blank, there is nothing to match by. A failure midway must
// undo the whole adoption, not just the statement that failed.
TEST_F(SnapTradeAdopt, NoNumberListsNothingAndAFailingStatementKeepsThePredecessor) {
  put_account(upload("up-1", "12345678"));
  put_tx("t1", "up-1", "upload", "up-1|buy|a");
  // The dated rows are needed for the second half: the trigger fires per deleted row, so with none
  // to delete it would refuse nothing.
  put_positions("up-1", 2);
  for (std::optional<std::string> none : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
    sync::adopt_predecessor(*repo, linked(service(none)), service(none), std::nullopt);
    EXPECT_TRUE(exists("up-1"));
  }

  // ABORT undoes the failing statement alone. That the earlier changes vanish too shows that the
  // adoption runs in one database transaction.
  exec(
      "CREATE TRIGGER refuse_move BEFORE DELETE ON holding_snapshots "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  const int64_t audits = audit_count();
  vek::log::Capture cap;
  sync::adopt_predecessor(*repo, linked(service("12345678")), service("12345678"), std::nullopt);
  EXPECT_TRUE(exists("up-1"));
  EXPECT_FALSE(exists("acc-new"));  // the upsert rolled back too
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM transactions WHERE account_id = ? AND signature = 'up-1|buy|a'", "up-1"),
      1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM holdings WHERE account_id = ?", "up-1"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM holding_snapshots WHERE account_id = ?", "up-1"), 2);
  EXPECT_EQ(audit_count(), audits);
  // The call returns no error to check here, so the single log record is how the failure shows.
  EXPECT_EQ(cap.count("snaptrade: could not adopt a predecessor account"), 1u);
}

}  // namespace
}  // namespace vek::data::snaptrade
