// list_transactions against a small stored ledger: the filters and their refusals, the
// page sizes, paging by cursor, and the record each transaction becomes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/record.h"
#include "agent/tools/transactions.h"

namespace vek::agent::testing {
namespace {

using tools::ListTransactionsParams;

// Ends at VALUES, so each user appends one bracketed row of 13 values in exactly this column
// order.
const char* const kTransactionsInsert =
    "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
    "settle_date, source, fees, subtype, iso_currency_code) VALUES ";

// Quantity, price and amount are the same for every row, so filter tests differ only in account,
// security, kind and date. The arguments are pasted into the SQL as they are and must not contain
// quotes.
std::string ledger_row(const std::string& id, const std::string& account, const std::string& security,
                       const std::string& kind, const std::string& date) {
  return std::string(kTransactionsInsert) + "('" + id + "', '" + account + "', '" + security + "', '" + kind +
         "', '1', " + money_json("10") + ", " + money_json("-10") + ", '" + date +
         "', NULL, 'manual', NULL, NULL, 'USD')";
}

std::string security_row(const std::string& id, const std::string& ticker) {
  // An empty ticker becomes an unquoted NULL, a security without a ticker, rather than an empty
  // string. The id doubles as the name.
  return "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES ('" + id + "', " +
         (ticker.empty() ? std::string("NULL") : "'" + ticker + "'") + ", '" + id +
         "', 'stock', 'USD', 'manual')";
}

// Newest first: t6, t5 (same day, id descending), t4, t3, t2, t1.
std::vector<std::string> small_ledger() {
  // Two accounts share AAPL, VTI is held in a2 alone, and S-BOND has no ticker. t5 and t6 fall on
  // the same day, so their order depends on the id.
  return {account_row("a1"),
          account_row("a2"),
          security_row("S-AAPL", "AAPL"),
          security_row("S-VTI", "VTI"),
          security_row("S-BOND", ""),
          ledger_row("t1", "a1", "S-AAPL", "buy", "2024-01-10"),
          ledger_row("t2", "a1", "S-AAPL", "dividend", "2024-02-10"),
          ledger_row("t3", "a2", "S-VTI", "buy", "2024-03-10"),
          ledger_row("t4", "a2", "S-VTI", "sell", "2024-04-10"),
          ledger_row("t5", "a1", "S-BOND", "interest", "2024-05-10"),
          ledger_row("t6", "a2", "S-AAPL", "fee", "2024-05-10")};
}

// Keeps the page's order, so comparing the result checks the sorting as well as the selection.
std::vector<std::string> transaction_ids(const dto::TransactionsPageDto& page) {
  std::vector<std::string> ids;
  for (const auto& t : page.transactions) ids.push_back(t.id);
  return ids;
}

// Parameters with only what `set` gives them.
template <class Set>
ListTransactionsParams transactions_params(Set set) {
  ListTransactionsParams p;
  set(p);
  return p;
}

// The message decides how a case is read: when it is empty the ids are compared, otherwise the
// code and message are, and the ids are ignored.
struct FilterCase {
  const char* name;
  ListTransactionsParams params;
  std::vector<std::string> ids = {};  // when it succeeds
  ErrorCode code = ErrorCode::InvalidParams;
  std::string message = {};  // empty: succeeds
};

TEST(ListTransactions, FiltersNarrowTheLedgerAndRefuseWhatNamesNothing) {
  ReadOnlyDb db;
  db.exec_all(small_ledger());
  const std::string kinds_expected = "expected one of buy,sell,dividend,split,interest,fee,transfer,other";
  // An absent filter and an empty one differ: no kinds field keeps all six rows, an empty list
  // keeps none. An account is found by its alias, and its stored id 'a1' is refused. 2024-02-30
  // has the right shape but is no calendar day, so it is refused too.
  std::vector<FilterCase> cases = {
      {"no filter", {}, {"t6", "t5", "t4", "t3", "t2", "t1"}},
      {"account alias",
       transactions_params([&](ListTransactionsParams& p) { p.account_id = alias::account_alias("a1"); }),
       {"t5", "t2", "t1"}},
      {"stored account id",
       transactions_params([&](ListTransactionsParams& p) { p.account_id = "a1"; }),
       {},
       ErrorCode::NotFound,
       "no account with id 'a1'"},
      {"ticker in lower case",
       transactions_params([&](ListTransactionsParams& p) { p.ticker = "aapl"; }),
       {"t6", "t2", "t1"}},
      {"unknown ticker",
       transactions_params([&](ListTransactionsParams& p) { p.ticker = "MSFT"; }),
       {},
       ErrorCode::NotFound,
       "no security with ticker 'MSFT'"},
      {"kinds in any case",
       transactions_params([&](ListTransactionsParams& p) {
         // Case is ignored and the repeated buy adds nothing: the sell t4 and the buys t3 and t1
         // each appear once.
         p.kinds = std::vector<std::string>{"BUY", "Sell", "buy"};
       }),
       {"t4", "t3", "t1"}},
      {"no kinds",
       transactions_params([&](ListTransactionsParams& p) { p.kinds = std::vector<std::string>{}; }),
       {}},
      {"unknown kind",
       transactions_params([&](ListTransactionsParams& p) {
         // One unknown kind refuses the whole call even beside a valid one, and the message quotes
         // it in the case it was sent.
         p.kinds = std::vector<std::string>{"buy", "Bogus"};
       }),
       {},
       ErrorCode::InvalidParams,
       "invalid kind 'Bogus', " + kinds_expected},
      {"date window inclusive",
       transactions_params([&](ListTransactionsParams& p) {
         // t3 lies on the start date and t4 on the end date, so both bounds count as inside.
         p.start = "2024-03-10";
         p.end = "2024-04-10";
       }),
       {"t4", "t3"}},
      {"start after end",
       transactions_params([&](ListTransactionsParams& p) {
         // Both dates are valid, so the reversed window is an empty result and not an error.
         p.start = "2024-04-10";
         p.end = "2024-03-10";
       }),
       {}},
      {"impossible start",
       transactions_params([&](ListTransactionsParams& p) { p.start = "2024-02-30"; }),
       {},
       ErrorCode::InvalidParams,
       "invalid date '2024-02-30', expected YYYY-MM-DD"},
      {"bad end",
       transactions_params([&](ListTransactionsParams& p) { p.end = "10/04/2024"; }),
       {},
       ErrorCode::InvalidParams,
       "invalid date '10/04/2024', expected YYYY-MM-DD"},
      {"filters together",
       transactions_params([&](ListTransactionsParams& p) {
         // The filters are combined: AAPL alone gives t6, t2 and t1, and of these only t6 belongs
         // to a2.
         p.account_id = alias::account_alias("a2");
         p.ticker = "AAPL";
       }),
       {"t6"}},
      {"limit 0 gives one", transactions_params([&](ListTransactionsParams& p) { p.limit = 0u; }), {"t6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No window is passed here, so the default one applies. The calls only read, so all cases can
    // share one ledger.
    auto page = tools::list_transactions_body(db.pool(), c.params);
    if (!c.message.empty()) {
      ASSERT_FALSE(page.ok());
      EXPECT_EQ(page.error().code, c.code);
      EXPECT_EQ(page.error().message, c.message);
      EXPECT_FALSE(page.error().retryable);
      continue;
    }
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(transaction_ids(*page), c.ids);
  }
}

TEST(ListTransactions, PageSizesAreClampedToTwoHundred) {
  ReadOnlyDb db;
  std::vector<std::string> rows = {account_row("a1"), security_row("S-AAPL", "AAPL")};
  // 250 rows are more than the largest page, so every size tried below leaves rows over. They
  // share one date, which leaves the id to order them.
  for (int i = 0; i < 250; ++i)
    rows.push_back(ledger_row("t" + std::to_string(1000 + i), "a1", "S-AAPL", "buy", "2024-01-10"));
  db.exec_all(rows);
  // No limit gives 50, 199 and 200 are taken as they are, and 500 is cut to 200 without an error.
  for (auto [limit, expected] : std::vector<std::pair<std::optional<uint32_t>, size_t>>{
           {std::nullopt, 50}, {199u, 199}, {200u, 200}, {500u, 200}}) {
    auto page = tools::list_transactions_body(
        db.pool(), transactions_params([&](ListTransactionsParams& p) { p.limit = limit; }));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->transactions.size(), expected);
    EXPECT_TRUE(page->page.truncated);
  }
}

TEST(ListTransactions, TheCursorOfThePageEndContinuesAfterItAndNothingElse) {
  ReadOnlyDb db;
  db.exec_all(small_ledger());
  std::vector<std::vector<std::string>> pages;
  std::optional<std::string> cursor;
  std::optional<std::string> cursor_of_t5;
  do {
    auto page = tools::list_transactions_body(db.pool(), transactions_params([&](ListTransactionsParams& p) {
                                                // Six rows at two a page fill three pages exactly.
                                                // The third must carry no cursor, or the loop would
                                                // fetch a fourth, empty page and the comparison
                                                // after it would fail.
                                                p.limit = 2u;
                                                p.cursor = cursor;
                                              }));
    ASSERT_TRUE(page.ok()) << page.error().message;
    pages.push_back(transaction_ids(*page));
    // The two fields must agree: a cursor is given exactly when the page is cut short.
    EXPECT_EQ(page->page.truncated, page->page.next_cursor.has_value());
    // Filled on the first round only, with the cursor of the page that ends at t5; the checks
    // after the loop start from it.
    if (!cursor_of_t5) cursor_of_t5 = page->page.next_cursor;
    cursor = page->page.next_cursor;
  } while (cursor);
  EXPECT_EQ(pages, (std::vector<std::vector<std::string>>{{"t6", "t5"}, {"t4", "t3"}, {"t2", "t1"}}));

  // The cursor names a stored transaction, not a position: under any filter, one that
  // keeps it or not, the next page starts right after it; a transaction no longer stored
  // under that date and id refuses the cursor.
  struct Onward {
    std::vector<std::string> kinds;
    std::vector<std::string> ids;
  };
  // After t5 come t4, t3, t2 and t1. Interest and buy leave t3 and t1, without t5 itself although
  // it is interest; sell leaves t4 although the cursor's own row is no sell; an empty list leaves
  // nothing.
  for (const auto& [kinds, ids] :
       {Onward{{"interest", "buy"}, {"t3", "t1"}}, Onward{{"sell"}, {"t4"}}, Onward{{}, {}}}) {
    auto onward =
        tools::list_transactions_body(db.pool(), transactions_params([&](ListTransactionsParams& p) {
                                        p.kinds = kinds;
                                        p.cursor = cursor_of_t5;
                                      }));
    ASSERT_TRUE(onward.ok()) << onward.error().message;
    EXPECT_EQ(transaction_ids(*onward), ids);
    // A default PageMeta means not truncated and no next cursor, so each of these pages is the
    // last.
    EXPECT_EQ(onward->page, cursor::PageMeta{});
  }
  const std::string mismatch = "cursor does not match the current result set; retry without a cursor";
  for (const auto& params :
       std::vector<ListTransactionsParams>{transactions_params([&](ListTransactionsParams& p) {
                                             // Well encoded and with a date the ledger has, but no
                                             // transaction has this id.
                                             p.cursor = cursor::encode_pair("2024-05-10", "t-gone");
                                           }),
                                           transactions_params([&](ListTransactionsParams& p) {
                                             // t5 exists but under 2024-05-10, so the id alone is
                                             // not enough to accept the cursor.
                                             p.cursor = cursor::encode_pair("2024-05-11", "t5");
                                           }),
                                           transactions_params([&](ListTransactionsParams& p) {
                                             // An empty kinds list can match nothing, yet the
                                             // cursor is still checked and refused.
                                             p.kinds = std::vector<std::string>{};
                                             p.cursor = cursor::encode_pair("2024-05-10", "t-gone");
                                           })}) {
    auto refused = tools::list_transactions_body(db.pool(), params);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, mismatch);
  }
  auto last = tools::list_transactions_body(db.pool(), transactions_params([&](ListTransactionsParams& p) {
                                              // t1 is the oldest row, so its cursor is valid and
                                              // simply has nothing after it: an empty last page,
                                              // not an error.
                                              p.cursor = cursor::encode_pair("2024-01-10", "t1");
                                            }));
  ASSERT_TRUE(last.ok());
  EXPECT_TRUE(last->transactions.empty());
  EXPECT_EQ(last->page, cursor::PageMeta{});
  auto garbage = tools::list_transactions_body(
      db.pool(), transactions_params([&](ListTransactionsParams& p) { p.cursor = "a+b="; }));
  ASSERT_FALSE(garbage.ok());
  // Text that cannot be decoded gets a message of its own, different from that of a readable
  // cursor whose row is not found.
  EXPECT_EQ(garbage.error().message, "invalid cursor encoding");
}

// A call walks a window of the ledger from its cursor: a filter whose rows lie past it
// pages on, each page cut short by the window saying so with the cursor that goes on,
// until the last row it keeps; every row once, in the ledger's order, as one page of a
// window past the ledger's end gives them.
TEST(ListTransactions, AFilterWhoseRowsLiePastTheWindowPagesToTheLastOne) {
  ReadOnlyDb db;
  std::vector<std::string> rows = {account_row("a1"), account_row("a2"), security_row("S-AAPL", "AAPL"),
                                   security_row("S-VTI", "VTI")};
  // Newest first: t12 ... t01, a day apart; the a1 buys of VTI are t07, t04, t03 and t01.
  for (int i = 1; i <= 12; ++i) {
    // The four kept rows are a1 buys of VTI. All the others in this loop are a2 sells, with odd
    // numbers in VTI and even ones in AAPL, so some of them pass the ticker filter and fail the
    // rest.
    const bool kept = i == 1 || i == 3 || i == 4 || i == 7;
    char id[8], date[16];
    // Padding to two digits keeps t09 before t10 as text and makes the dates valid. Both results
    // fit their buffers: three and ten characters plus the terminator.
    std::snprintf(id, sizeof id, "t%02d", i);
    std::snprintf(date, sizeof date, "2024-03-%02d", i);
    rows.push_back(ledger_row(id, kept ? "a1" : "a2", (kept || i % 2 == 1) ? "S-VTI" : "S-AAPL",
                              kept ? "buy" : "sell", date));
  }
  // Right account and kind, so the ticker alone excludes it. As the newest of the 13 rows it is
  // also the first one walked.
  rows.push_back(ledger_row("t13", "a1", "S-AAPL", "buy", "2024-03-13"));  // not VTI
  db.exec_all(rows);
  // Sets all three filters for every call; only the cursor and the page limit vary.
  auto filtered = [&](std::optional<std::string> cursor, uint32_t limit) {
    return transactions_params([&](ListTransactionsParams& p) {
      p.account_id = alias::account_alias("a1");
      p.ticker = "VTI";
      p.kinds = std::vector<std::string>{"buy"};
      p.limit = limit;
      p.cursor = std::move(cursor);
    });
  };
  struct Case {
    // The window bounds how many ledger rows a call examines, while the limit bounds how many
    // matching rows it returns. Whichever is reached first ends the page.
    uint64_t window;
    uint32_t limit;
    std::vector<std::vector<std::string>> pages;
  };
  // With window 1 each call examines one row, so 13 rows take 13 pages, nine of them empty. With
  // window 13 and limit 2 the first page stops at t04 because it is full, and the second ends on
  // t01, the oldest row, so it gives no cursor.
  const Case cases[] = {
      // Walks t13-t10, t09-t06, t05-t02, t01.
      {4, 50, {{}, {"t07"}, {"t04", "t03"}, {"t01"}}},
      // Two full pages in one walk: the second stops at the page's end.
      {13, 2, {{"t07", "t04"}, {"t03", "t01"}}},
      // The window reaches the last row exactly: nothing follows its last.
      {13, 50, {{"t07", "t04", "t03", "t01"}}},
      {1, 50, {{}, {}, {}, {}, {}, {}, {"t07"}, {}, {}, {"t04"}, {"t03"}, {}, {"t01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("window " + std::to_string(c.window) + ", limit " + std::to_string(c.limit));
    std::vector<std::vector<std::string>> pages;
    std::optional<std::string> cursor;
    do {
      auto page = tools::list_transactions_body(db.pool(), filtered(cursor, c.limit), c.window);
      ASSERT_TRUE(page.ok()) << page.error().message;
      pages.push_back(transaction_ids(*page));
      // An empty page may still carry a cursor, so a caller has to go on until the cursor is
      // missing, not until a page has no rows.
      EXPECT_EQ(page->page.truncated, page->page.next_cursor.has_value());
      cursor = page->page.next_cursor;
      // Ends the loop if a cursor should fail to advance. The longest case needs 13 pages, so 20
      // leaves room.
      ASSERT_LE(pages.size(), 20u);
    } while (cursor);
    EXPECT_EQ(pages, c.pages);
  }
  // The default window covers all 13 rows, so one call finds the four matches that the small
  // windows spread over several pages.
  auto whole = tools::list_transactions_body(db.pool(), filtered(std::nullopt, 50));
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(transaction_ids(*whole), (std::vector<std::string>{"t07", "t04", "t03", "t01"}));
  EXPECT_EQ(whole->page, cursor::PageMeta{});
}

// A filter that keeps every row gives the page no filter gives, at page sizes below, at
// and past the ledger's six rows.
TEST(ListTransactions, TheNewestPageReadAloneIsThePageTheWholeLedgerGives) {
  ReadOnlyDb db;
  db.exec_all(small_ledger());
  // At 5 a row is left over and both pages must carry the same cursor; 6 fits the ledger exactly,
  // and 7 asks for more than there is.
  for (uint32_t limit : {5u, 6u, 7u}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    auto alone = tools::list_transactions_body(
        db.pool(), transactions_params([&](ListTransactionsParams& p) { p.limit = limit; }));
    auto whole = tools::list_transactions_body(db.pool(), transactions_params([&](ListTransactionsParams& p) {
                                                 p.limit = limit;
                                                 // Naming all eight kinds makes this a filtered call
                                                 // that still drops nothing, so its rows and its page
                                                 // data must equal those of the unfiltered call.
                                                 p.kinds = std::vector<std::string>{
                                                     "buy",      "sell", "dividend", "split",
                                                     "interest", "fee",  "transfer", "other"};
                                               }));
    ASSERT_TRUE(alone.ok()) << alone.error().message;
    ASSERT_TRUE(whole.ok()) << whole.error().message;
    EXPECT_EQ(transaction_ids(*alone), transaction_ids(*whole));
    EXPECT_EQ(alone->page, whole->page);
  }
}

TEST(ListTransactions, ARecordKeepsStoredScalesAndWritesEmptyValuesAsNull) {
  ReadOnlyDb db;
  // t1 has every optional value but the subtype. t0 has zero money, no settle date, no fees and a
  // security that is not stored, so it shows how each of these is written.
  db.exec_all({account_row("a1"), security_row("S-AAPL", "AAPL"),
               std::string(kTransactionsInsert) + "('t1', 'a1', 'S-AAPL', 'buy', '3', " +
                   money_json("10.50") + ", " + money_json("-31.50") +
                   ", '2024-01-10', '2024-01-12', 'csv', " + money_json("0.99") + ", NULL, 'USD')",
               std::string(kTransactionsInsert) + "('t0', 'a1', 'S-GONE', 'split', '-3', " + money_json("0") +
                   ", " + money_json("0") + ", '2024-01-09', NULL, 'manual', NULL, NULL, 'USD')"});
  auto page = tools::list_transactions_body(db.pool(), {});
  ASSERT_TRUE(page.ok());
  auto value = record::record_value(*page);
  ASSERT_TRUE(value.ok());
  // The record must show the account's alias in place of the stored id 'a1', so the expected text
  // is built with the same function.
  const std::string alias = alias::account_alias("a1");
  // The whole text is compared, so key order and the spelled-out nulls count. "10.50" keeps its
  // last zero, the zero price of t0 becomes null, and a missing fee also leaves fees_currency
  // null. The unknown security keeps its id and loses only its ticker.
  EXPECT_EQ(
      to_json_text(*value),
      R"({"page":{"next_cursor":null,"truncated":false},"transactions":[)"
      R"({"account_id":")" +
          alias +
          R"(","amount":"-31.50","currency":"USD","fees":"0.99","fees_currency":"USD","id":"t1",)"
          R"("kind":"buy","price":"10.50","quantity":"3","security_id":"S-AAPL","settle_date":"2024-01-12",)"
          R"("source":"csv","ticker":"AAPL","trade_date":"2024-01-10"},)"
          R"({"account_id":")" +
          alias +
          R"(","amount":null,"currency":"USD","fees":null,"fees_currency":null,"id":"t0",)"
          R"("kind":"split","price":null,"quantity":"-3","security_id":"S-GONE","settle_date":null,)"
          R"("source":"manual","ticker":null,"trade_date":"2024-01-09"}]})");
}

// A fee keeps the currency it was charged in: a yen trade whose broker charged its fee in
// dollars says so, each amount at its own currency's places.
TEST(ListTransactions, FeesNameTheirOwnCurrency) {
  ReadOnlyDb db;
  // Builds a stored money value in a chosen currency. The result already includes the SQL quotes,
  // so it is joined into the row without adding any.
  const auto money = [](const char* amount, const char* currency) {
    return std::string("'{\"amount\":\"") + amount + "\",\"currency\":\"" + currency + "\"}'";
  };
  db.exec_all({account_row("a1"),
               "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES "
               "('S-TYO', '7203.T', 'Motors', 'stock', 'JPY', 'manual')",
               std::string(kTransactionsInsert) + "('t1', 'a1', 'S-TYO', 'buy', '100', " +
                   money("2850", "JPY") + ", " + money("-285000.4", "JPY") + ", '2024-01-10', NULL, 'csv', " +
                   money("4.955", "USD") + ", NULL, 'JPY')",
               std::string(kTransactionsInsert) + "('t2', 'a1', 'S-TYO', 'sell', '-100', " +
                   money("2900", "JPY") + ", " + money("290000", "JPY") + ", '2024-02-10', NULL, 'csv', " +
                   money("495.5", "JPY") + ", NULL, 'JPY')"});
  auto page = tools::list_transactions_body(db.pool(), {});
  ASSERT_TRUE(page.ok()) << page.error().message;
  // Must hold before the two rows are read by index.
  ASSERT_EQ(page->transactions.size(), 2u);
  // Newest first, so the February sell comes before the January buy.
  const auto& sell = page->transactions[0];
  const auto& buy = page->transactions[1];
  EXPECT_EQ(buy.currency, "JPY");
  // Yen have no decimal places, so the stored -285000.4 becomes -285000.
  EXPECT_EQ(buy.amount, "-285000");
  // The fee follows its own currency and not the trade's: 4.955 dollars is rounded to two places,
  // 4.96. Yen places would have given 5.
  EXPECT_EQ(buy.fees, "4.96");
  EXPECT_EQ(buy.fees_currency, "USD");
  // The same rule for a fee in yen: 495.5 is rounded to a whole 496.
  EXPECT_EQ(sell.fees, "496");
  EXPECT_EQ(sell.fees_currency, "JPY");
}

// An agent reads `amount` as the Transactions page shows it: money in positive, whatever
// sign the ledger stores it with, so a deposit and a withdrawal are told apart as there; and
// a split and shares moved in or out move no cash, whatever cost the row carries, and list
// none, as the page's "—"; a cash-like fund's units, or those of a security not stored, are
// cash.
TEST(ListTransactions, AmountIsTheCashEffectTheWindowListsForEveryKind) {
  struct KindCase {
    const char* kind;
    const char* stored;
    const char* listed;  // nullptr: none
    // The default of zero units marks a plain cash row. Quantity matters for transfers, where
    // units of a security such as S-AAPL turn the row into a share movement with no amount.
    const char* quantity = "0";
    const char* security = "S-AAPL";
  };
  // For most kinds the stored sign is turned round: a transfer stored as -500.00 is listed as
  // 500.00. Buys and sells go by kind instead, so a buy lists -250.00 from a stored 250.00 and
  // -31.50 from a stored -31.50. A transfer of 21 S-AAPL lists nothing, while 100 units of S-MMF
  // list 100.00.
  const std::vector<KindCase> cases = {
      {"buy", "250.00", "-250.00", "2"},
      {"sell", "-180.40", "180.40", "1"},
      {"dividend", "-12.34", "12.34"},
      {"interest", "-0.87", "0.87"},
      {"fee", "4.95", "-4.95"},
      {"transfer", "-500.00", "500.00"},
      {"transfer", "300.00", "-300.00"},
      {"other", "-7.25", "7.25"},
      {"other", "19.99", "-19.99"},
      {"split", "0.00", nullptr, "2"},
      {"split", "12.00", nullptr, "2"},
      {"buy", "-31.50", "-31.50", "3"},
      {"sell", "42.10", "42.10", "1"},
      {"transfer", "1084.65", nullptr, "21"},
      {"transfer", "-1084.65", nullptr, "-21"},
      {"transfer", "-100.00", "100.00", "100", "S-MMF"},
      {"transfer", "40.00", "-40.00", "40", "S-GONE"},
  };
  ReadOnlyDb db;
  // The fund is inserted by hand because security_row writes every security as a stock. S-GONE is
  // left out on purpose, to stand for a security that is not stored.
  std::vector<std::string> rows = {
      account_row("a1"), security_row("S-AAPL", "AAPL"),
      "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES ('S-MMF', 'MMF', "
      "'Treasury Money Market Fund', 'mutual_fund', 'USD', 'manual')"};
  for (size_t i = 0; i < cases.size(); ++i) {
    // The case's index gives the day, with a zero put in for the first nine: index 8 becomes
    // 2024-03-09 and index 9 becomes 2024-03-10.
    const std::string day = (i < 9 ? "2024-03-0" : "2024-03-") + std::to_string(i + 1);
    rows.push_back(std::string(kTransactionsInsert) + "('t" + std::to_string(i) + "', 'a1', '" +
                   cases[i].security + "', '" + cases[i].kind + "', '" + cases[i].quantity + "', " +
                   money_json("0") + ", " + money_json(cases[i].stored) + ", '" + day +
                   "', NULL, 'manual', NULL, NULL, 'USD')");
  }
  db.exec_all(rows);
  // The 17 rows fit in the default page of 50, so one call returns every case.
  auto page = tools::list_transactions_body(db.pool(), {});
  ASSERT_TRUE(page.ok()) << page.error().message;
  ASSERT_EQ(page->transactions.size(), cases.size());
  for (const auto& t : page->transactions) {
    // The page is newest first, the reverse of the table, so a row finds its case through the
    // number in its id: "t7" is cases[7].
    const KindCase& c = cases.at(std::stoul(t.id.substr(1)));
    // A missing amount is compared as no value at all, so a split stored as 0.00 must not be
    // listed as "0.00".
    EXPECT_EQ(t.amount, c.listed ? std::optional<std::string>(c.listed) : std::nullopt)
        << c.kind << " of " << c.quantity << " " << c.security << " stored " << c.stored;
    EXPECT_EQ(t.kind.text, c.kind);
  }
}

}  // namespace
}  // namespace vek::agent::testing
