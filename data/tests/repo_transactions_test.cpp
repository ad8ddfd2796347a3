// The ledger's writer and readers, and the paged listing checked against a brute-force
// filter over a few hundred generated transactions.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "core/perf_flows.h"
#include "core/unicode.h"
#include "data/repo/transaction_listing.h"
#include "data/repo/transactions.h"
#include "data/stored/money_text.h"
#include "data/stored/values.h"
#include "portfolio_fixture.h"

namespace vek::data::repo {
namespace {

using namespace portfolio_testing;
using core::Currency;
using core::dec;
using core::TransactionKind;
using std::chrono::year;

core::Transaction txn(const std::string& id, const std::string& source,
                      TransactionKind kind = TransactionKind::Buy, const char* amount = "1500.00") {
  core::Transaction t;
  t.id = core::TransactionId(id);
  t.account_id = core::AccountId("A1");
  t.security_id = core::SecurityId("AAPL");
  t.kind = kind;
  t.quantity = dec("10");
  t.price = usd("150.00");
  t.amount = usd(amount);
  t.trade_date = year{2025} / 1 / 15;
  t.source = source;
  return t;
}

struct TransactionsStore : PortfolioFixture {
  void SetUp() override {
    PortfolioFixture::SetUp();
    add_account("A1");
    add_account("A2");
    add_security("AAPL");
    add_security("MSFT");
  }
  std::vector<std::string> stored_ids() {
    std::vector<std::string> out;
    for (const auto& r : rows("SELECT id FROM transactions ORDER BY id"))
      out.push_back(db_testing::text(r, "id"));
    return out;
  }
  // The ledger's own rows: a write's positions add theirs after it.
  int64_t ledger_audit_count() { return scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'import'"); }
  std::string last_audit_detail() {
    return text("SELECT detail FROM audit_log WHERE action = 'import' ORDER BY id DESC LIMIT 1");
  }
};

TEST_F(TransactionsStore, AWriteIsANewVersionASignatureMergeOrANewRow) {
  core::Transaction first = txn("t1", "upload");
  first.settle_date = year{2025} / 1 / 17;
  first.fees = core::Money{dec("1.00"), Currency::EUR};
  first.subtype = "BUY";
  ASSERT_TRUE(upsert_transaction(*repo, first).ok());
  EXPECT_EQ(text("SELECT signature FROM transactions"), "A1|2025-01-15|Buy|AAPL|10|150000");
  EXPECT_EQ(last_audit_detail(), "inserted transaction t1");

  // The same event under another id: merged into the stored row, which keeps its id.
  core::Transaction same_event = txn("t2", "ofx");
  same_event.subtype = "BOUGHT";
  ASSERT_TRUE(upsert_transaction(*repo, same_event).ok());
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"t1"}));
  EXPECT_EQ(last_audit_detail(), "inserted transaction t2");
  auto listed = list_transactions_for_account(*repo, core::AccountId("A1"));
  ASSERT_TRUE(listed.ok());
  core::Transaction merged = same_event;
  merged.id = first.id;
  EXPECT_EQ(listed->front(), merged);

  // The same id with new content: every column, the signature included, takes it.
  core::Transaction revised = txn("t1", "upload", TransactionKind::Buy, "1600.00");
  revised.quantity = dec("11");
  ASSERT_TRUE(upsert_transaction(*repo, revised).ok());
  EXPECT_EQ(text("SELECT signature FROM transactions"), "A1|2025-01-15|Buy|AAPL|11|160000");
  EXPECT_EQ(*list_transactions_for_account(*repo, core::AccountId("A1")), std::vector{revised});

  // A different event is a new row.
  ASSERT_TRUE(upsert_transaction(*repo, txn("t3", "upload", TransactionKind::Sell)).ok());
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"t1", "t3"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'import' AND actor = 'user'"), 4);
}

TEST_F(TransactionsStore, IdenticalTradesWrittenTogetherStayApart) {
  const std::string sig = "A1|2025-01-15|Buy|AAPL|10|150000";
  auto signatures = [&] {
    std::vector<std::string> out;
    for (const auto& r : rows("SELECT id, signature FROM transactions ORDER BY rowid"))
      out.push_back(db_testing::text(r, "id") + " " + db_testing::text(r, "signature"));
    return out;
  };
  // Two genuine buys of one size and price on one day, from one statement.
  const std::vector<core::Transaction> statement = {txn("csv-line-1", "csv"), txn("csv-line-2", "csv")};
  const int64_t audits = ledger_audit_count();
  ASSERT_TRUE(upsert_transactions(*repo, statement).ok());
  EXPECT_EQ(signatures(), (std::vector<std::string>{"csv-line-1 " + sig, "csv-line-2 " + sig + "#2"}));
  EXPECT_EQ(ledger_audit_count(), audits + 2);

  // The same statement again updates its own rows.
  ASSERT_TRUE(upsert_transactions(*repo, statement).ok());
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"csv-line-1", "csv-line-2"}));

  // The same trades from another source: the n-th meets the n-th stored one, a third is new.
  const std::vector<core::Transaction> other = {txn("ofx-1", "ofx"), txn("ofx-2", "ofx"),
                                                txn("ofx-3", "ofx")};
  ASSERT_TRUE(upsert_transactions(*repo, other).ok());
  EXPECT_EQ(signatures(), (std::vector<std::string>{"csv-line-1 " + sig, "csv-line-2 " + sig + "#2",
                                                    "ofx-3 " + sig + "#3"}));

  // One at a time, each write is a batch of its own and meets the first stored row.
  ASSERT_TRUE(upsert_transaction(*repo, txn("manual-1", "manual")).ok());
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"csv-line-1", "csv-line-2", "ofx-3"}));

  // Brokerage rows stay keyed by their own ids, however many are alike.
  ASSERT_TRUE(upsert_transactions(*repo, std::vector{txn("b1", "snaptrade"), txn("b2", "snaptrade")}).ok());
  EXPECT_EQ(text("SELECT group_concat(signature) FROM transactions WHERE source = 'snaptrade'"),
            "snaptrade:b1,snaptrade:b2");

  // A buy and its reversal are two rows.
  core::Transaction reversal = txn("csv-line-9", "csv", TransactionKind::Buy, "-1500.00");
  reversal.quantity = dec("-10");
  ASSERT_TRUE(upsert_transaction(*repo, reversal).ok());
  EXPECT_EQ(text("SELECT signature FROM transactions WHERE id = 'csv-line-9'"),
            "A1|2025-01-15|Buy|AAPL|-10|-150000");
}

TEST_F(TransactionsStore, BrokerageRowsAreKeyedByTheirOwnIdAndTheSourceMatchIsExact) {
  struct Case {
    const char* source;
    const char* signature;
  };
  const Case cases[] = {
      {"snaptrade", "snaptrade:b1"},
      {"plaid", "plaid:b1"},
      {"SnapTrade", "A1|2025-01-15|Buy|AAPL|10|150000"},
      {"snaptrade ", "A1|2025-01-15|Buy|AAPL|10|150000"},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM transactions");
    ASSERT_TRUE(upsert_transaction(*repo, txn("b1", c.source)).ok());
    EXPECT_EQ(text("SELECT signature FROM transactions"), c.signature) << c.source;
  }
  // A re-synced brokerage row with a changed amount keeps its one row.
  exec("DELETE FROM transactions");
  ASSERT_TRUE(upsert_transaction(*repo, txn("b1", "snaptrade")).ok());
  ASSERT_TRUE(upsert_transaction(*repo, txn("b1", "snaptrade", TransactionKind::Buy, "1499.99")).ok());
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(text("SELECT signature FROM transactions"), "snaptrade:b1");
}

TEST_F(TransactionsStore, TheStoredCurrencyCodeIsTheAmounts) {
  core::Transaction t = txn("t1", "upload");
  t.price = core::Money{dec("150"), Currency::USD};
  t.amount = core::Money{dec("1200"), Currency::GBX};
  t.fees = core::Money{dec("1"), Currency::EUR};
  ASSERT_TRUE(upsert_transaction(*repo, t).ok());
  EXPECT_EQ(text("SELECT iso_currency_code FROM transactions"), "GBX");
}

TEST_F(TransactionsStore, FailuresWriteNothing) {
  ASSERT_TRUE(upsert_transaction(*repo, txn("t1", "upload")).ok());
  ASSERT_TRUE(upsert_transaction(*repo, txn("t2", "upload", TransactionKind::Sell)).ok());
  const int64_t audits = audit_count();
  // t2 revised into t1's event: the unique signature refuses the update.
  auto clash = upsert_transaction(*repo, txn("t2", "upload"));
  ASSERT_FALSE(clash.ok());
  EXPECT_NE(clash.error().fmt().find("UNIQUE"), std::string::npos) << clash.error().fmt();
  EXPECT_EQ(text("SELECT kind FROM transactions WHERE id = 't2'"), "sell");

  // An audit row that cannot be written takes the pooled write with it.
  exec("CREATE TRIGGER no_audit BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
  auto r = upsert_transaction(*repo, txn("t9", "upload", TransactionKind::Dividend));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "audit refused");
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(audit_count(), audits);
}

// A long write runs with a wider page cache; the connection has its usual one back once the
// write ends, whether it landed or failed on its last row, so no pooled connection keeps the
// wide cache's memory.
TEST_F(TransactionsStore, ALongWriteLeavesTheConnectionsPageCacheAsItWas) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing on its last row" : "landing");
    std::vector<core::Transaction> batch;
    for (int i = 0; i < 10'000; ++i) batch.push_back(txn((fails ? "f" : "t") + std::to_string(i), "upload"));
    if (fails) batch.back().account_id = core::AccountId("no such account");
    std::optional<int64_t> before, after;
    auto written = repo->with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
      auto cache = [&conn] {
        auto row = conn.query_row("PRAGMA cache_size");
        return row.ok() && *row ? std::optional<int64_t>(*(*row)->at(0).integer()) : std::nullopt;
      };
      before = cache();
      auto r = upsert_transactions_on(conn, batch);
      after = cache();
      return r;
    });
    EXPECT_EQ(written.ok(), !fails);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM transactions"), 10'000);
}

TEST_F(TransactionsStore, OneBatchRevisesMergesAndAddsBesideStoredRows) {
  ASSERT_TRUE(upsert_transaction(*repo, txn("t1", "upload")).ok());
  ASSERT_TRUE(upsert_transaction(*repo, txn("t2", "upload", TransactionKind::Sell)).ok());
  const int64_t last_audit = scalar("SELECT MAX(id) FROM audit_log");

  core::Transaction revised = txn("t1", "upload", TransactionKind::Buy, "1600.00");
  revised.quantity = dec("11");
  const std::vector<core::Transaction> batch = {revised, txn("ofx-2", "ofx", TransactionKind::Sell),
                                                txn("t3", "upload", TransactionKind::Dividend)};
  ASSERT_TRUE(upsert_transactions(*repo, batch).ok());
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"t1", "t2", "t3"}));
  EXPECT_EQ(text("SELECT signature || ' ' || quantity FROM transactions WHERE id = 't1'"),
            "A1|2025-01-15|Buy|AAPL|11|160000 11");
  EXPECT_EQ(text("SELECT source FROM transactions WHERE id = 't2'"), "ofx");
  // One audit row per written row, all stamped with the batch's one reading of the clock.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log WHERE id > ? AND action = 'import'", {last_audit}), 3);
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT created_at) FROM audit_log WHERE id > ? AND action = 'import'",
                   {last_audit}),
            1);
  EXPECT_EQ(text("PRAGMA integrity_check"), "ok");

  // Any other refusal is the batch's error, not a cue to update: nothing of it is kept.
  core::Transaction orphan = txn("t4", "upload", TransactionKind::Fee);
  orphan.account_id = core::AccountId("A9");
  auto r = upsert_transactions(*repo, std::vector{txn("t5", "upload", TransactionKind::Interest), orphan});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().fmt().find("FOREIGN KEY"), std::string::npos) << r.error().fmt();
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"t1", "t2", "t3"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log WHERE id > ? AND action = 'import'", {last_audit}), 3);
}

TEST_F(TransactionsStore, ReadersDecodeByNameAndFailOnTheFirstBadRow) {
  ASSERT_TRUE(upsert_transaction(*repo, txn("t1", "upload")).ok());
  exec("UPDATE transactions SET kind = 'reinvest'");
  EXPECT_EQ(list_transactions_for_account(*repo, core::AccountId("A1"))->front().kind,
            TransactionKind::Other);

  struct Case {
    const char* column;
    const char* value;
    const char* message_start;
  };
  const Case cases[] = {
      {"trade_date", "2024-13-01", "malformed date value \"2024-13-01\": "},
      {"settle_date", "soon", "malformed date value \"soon\": "},
      {"price", "150", "malformed money value \"150\": "},
      {"fees", R"({"amount":"1"})", R"(malformed money value "{\"amount\":\"1\"}": )"},
      {"quantity", "1e", "malformed decimal value \"1e\": "},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM transactions");
    ASSERT_TRUE(upsert_transaction(*repo, txn("t1", "upload")).ok());
    ASSERT_TRUE(upsert_transaction(*repo, txn("t2", "upload", TransactionKind::Sell)).ok());
    exec(std::string("UPDATE transactions SET ") + c.column + " = ? WHERE id = 't2'", {c.value});
    auto r = list_transactions_for_account(*repo, core::AccountId("A1"));
    ASSERT_FALSE(r.ok()) << c.column;
    EXPECT_TRUE(r.error().fmt().starts_with(c.message_start)) << r.error().fmt();
  }
}

TEST_F(TransactionsStore, PositionListingIsInDateThenIdOrderAndDisposalsFollowTheSell) {
  auto at_day = [](const std::string& id, int day, TransactionKind kind, const char* security = "AAPL",
                   const char* account = "A1") {
    core::Transaction t = txn(id, "snaptrade", kind);
    t.trade_date = year{2025} / 1 / day;
    t.security_id = core::SecurityId(security);
    t.account_id = core::AccountId(account);
    return t;
  };
  for (const auto& t :
       {at_day("c", 5, TransactionKind::Buy), at_day("a", 5, TransactionKind::Buy),
        at_day("b", 3, TransactionKind::Buy), at_day("s", 9, TransactionKind::Sell),
        at_day("m", 1, TransactionKind::Buy, "MSFT"), at_day("z", 1, TransactionKind::Sell, "AAPL", "A2")})
    ASSERT_TRUE(upsert_transaction(*repo, t).ok());
  auto position = list_transactions_for_position(*repo, core::AccountId("A1"), core::SecurityId("AAPL"));
  ASSERT_TRUE(position.ok());
  std::vector<std::string> ids;
  for (const auto& t : *position) ids.push_back(t.id.str());
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c", "s"}));

  exec(
      "INSERT INTO lot_disposals (sell_txn_id, lot_txn_id, quantity) VALUES ('s', 'a', '4'), ('s', 'b', "
      "'6.5'), "
      "('z', 'c', '1')");
  auto disposals = list_lot_disposals_for_account(*repo, core::AccountId("A1"));
  ASSERT_TRUE(disposals.ok());
  ASSERT_EQ(disposals->size(), 2u);
  for (const auto& d : *disposals) EXPECT_EQ(d.sell_txn_id.str(), "s");
  auto other = list_lot_disposals_for_account(*repo, core::AccountId("A2"));
  ASSERT_EQ(other->size(), 1u);
  EXPECT_EQ(other->front().lot_txn_id.str(), "c");
  exec("UPDATE lot_disposals SET quantity = 'half' WHERE sell_txn_id = 'z'");
  EXPECT_TRUE(list_lot_disposals_for_account(*repo, core::AccountId("A2"))
                  .error()
                  .fmt()
                  .starts_with("malformed decimal value \"half\": "));
}

TEST_F(TransactionsStore, SecuritiesListingIsEachSecuritysRowsInTheWholeLedgersOrder) {
  auto at_day = [](const std::string& id, int day, const char* security, const char* account) {
    core::Transaction t = txn(id, "snaptrade");
    t.trade_date = year{2025} / 1 / day;
    t.security_id = core::SecurityId(security);
    t.account_id = core::AccountId(account);
    return t;
  };
  // Ties on the date in both securities and both accounts: the order falls to the ids.
  for (const auto& t :
       {at_day("c", 5, "AAPL", "A1"), at_day("a", 5, "AAPL", "A2"), at_day("b", 3, "MSFT", "A1"),
        at_day("d", 5, "MSFT", "A2"), at_day("e", 5, "MSFT", "A1"), at_day("f", 9, "AAPL", "A1")})
    ASSERT_TRUE(upsert_transaction(*repo, t).ok());
  auto whole = whole_ledger(*repo);
  ASSERT_TRUE(whole.ok());
  std::vector<core::Transaction> expected;
  for (const char* security : {"MSFT", "AAPL"})
    for (const auto& t : **whole)
      if (t.security_id.str() == security) expected.push_back(t);
  const std::vector<core::SecurityId> ids{core::SecurityId("MSFT"), core::SecurityId("AAPL")};
  auto listed = list_transactions_for_securities(*repo, ids);
  ASSERT_TRUE(listed.ok()) << listed.error().fmt();
  EXPECT_EQ(*listed, expected);
  const std::vector<core::SecurityId> none{core::SecurityId("NONE")};
  EXPECT_TRUE(list_transactions_for_securities(*repo, none)->empty());
}

// ------------------------------------------------------------------ the paged listing

struct Listed {
  core::Transaction t;
  std::string ticker;  // "" for none
  std::string name;
  std::string account_label;  // the Account sort key
  bool security_row = true;   // false: the security id names no row
};

// The listing's rules, written out plainly.
class BruteForce {
 public:
  explicit BruteForce(std::vector<Listed> all) : all_(std::move(all)) {}

  std::vector<std::string> page(const TransactionQuery& q, uint64_t* total,
                                std::map<std::string, uint64_t>* per_account = nullptr) const {
    std::vector<const Listed*> kept;
    for (const auto& l : all_)
      if (matches(l, q.filter)) kept.push_back(&l);
    if (per_account)
      for (const Listed* l : kept) ++(*per_account)[l->t.account_id.str()];
    std::sort(kept.begin(), kept.end(), [&](const Listed* a, const Listed* b) {
      // A row that shows no figure follows every row that shows one, in either direction;
      // those rows are newest first.
      const bool a_none = no_figure(*a, q.sort), b_none = no_figure(*b, q.sort);
      if (a_none != b_none) return b_none;
      const int c = a_none ? 0 : compare(*a, *b, q.sort);
      if (c != 0) return q.sort_desc ? c > 0 : c < 0;
      if (a->t.trade_date != b->t.trade_date) return a->t.trade_date > b->t.trade_date;
      return a->t.id.str() > b->t.id.str();
    });
    *total = kept.size();
    std::vector<std::string> out;
    const uint64_t limit = q.limit == 0 ? 1 : std::min<uint64_t>(q.limit, 5000);
    for (uint64_t i = q.offset; i < kept.size() && out.size() < limit; ++i)
      out.push_back(kept[i]->t.id.str());
    return out;
  }

 private:
  static double signed_amount(const core::Transaction& t) {
    return core::transaction::listing_amount(t.kind, t.amount.amount).to_double();
  }
  static bool matches(const Listed& l, const core::TransactionFilter& f) {
    const core::Transaction& t = l.t;
    if (!f.account_ids.empty() &&
        std::find(f.account_ids.begin(), f.account_ids.end(), t.account_id) == f.account_ids.end())
      return false;
    if (!f.kinds.empty() && std::find(f.kinds.begin(), f.kinds.end(), t.kind) == f.kinds.end()) return false;
    if (f.date_from && t.trade_date < *f.date_from) return false;
    if (f.date_to && t.trade_date > *f.date_to) return false;
    if (f.search) {
      const std::string needle = core::unicode::to_lower(core::unicode::trim(*f.search));
      if (!needle.empty() && core::unicode::ascii_lower(l.ticker).find(needle) == std::string::npos &&
          core::unicode::ascii_lower(l.name).find(needle) == std::string::npos)
        return false;
    }
    if (f.security_ids &&
        std::find(f.security_ids->begin(), f.security_ids->end(), t.security_id) == f.security_ids->end())
      return false;
    if (f.amount_min && signed_amount(t) < f.amount_min->to_double()) return false;
    if (f.amount_max && signed_amount(t) > f.amount_max->to_double()) return false;
    // A row that shows "—" for its amount is within no amount bound, whatever it stored.
    if ((f.amount_min || f.amount_max) && no_figure(l, TransactionSort::Amount)) return false;
    if (f.quantity_min && t.quantity.to_double() < f.quantity_min->to_double()) return false;
    if (f.quantity_max && t.quantity.to_double() > f.quantity_max->to_double()) return false;
    if (f.hide_sweeps && core::sweep::is_sweep_transaction(t.kind, t.subtype)) return false;
    return true;
  }
  template <class T>
  static int cmp(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
  }
  static bool no_figure(const Listed& l, TransactionSort sort) {
    if (sort == TransactionSort::Quantity) return l.t.quantity.is_zero();
    if (sort == TransactionSort::Price) return l.t.price.amount.is_zero();
    if (sort == TransactionSort::Amount) {
      // As the table shows it: a split, or shares of a known security that is not cash moved.
      core::Security security;
      if (!l.ticker.empty()) security.ticker = l.ticker;
      security.name = l.name;
      return !core::performance::listed_amount(l.t, l.security_row ? &security : nullptr);
    }
    return false;
  }
  static int compare(const Listed& a, const Listed& b, TransactionSort sort) {
    using core::unicode::ascii_lower;
    auto symbol = [](const Listed& l) {
      return ascii_lower(!l.security_row ? l.t.security_id.str() : !l.ticker.empty() ? l.ticker : l.name);
    };
    auto name = [](const Listed& l) {
      return ascii_lower(!l.security_row ? l.t.security_id.str() : !l.name.empty() ? l.name : l.ticker);
    };
    switch (sort) {
      case TransactionSort::Date: return cmp(a.t.trade_date, b.t.trade_date);
      case TransactionSort::Account: return cmp(a.account_label, b.account_label);
      case TransactionSort::Kind:
        return cmp(std::string(core::key(a.t.kind)), std::string(core::key(b.t.kind)));
      case TransactionSort::Symbol: return cmp(symbol(a), symbol(b));
      case TransactionSort::Name: return cmp(name(a), name(b));
      case TransactionSort::Quantity: return cmp(a.t.quantity.to_double(), b.t.quantity.to_double());
      case TransactionSort::Price: return cmp(a.t.price.amount.to_double(), b.t.price.amount.to_double());
      case TransactionSort::Amount:
        if (a.t.amount.currency != b.t.amount.currency)
          return cmp(std::string(core::code(a.t.amount.currency)),
                     std::string(core::code(b.t.amount.currency)));
        return cmp(signed_amount(a.t), signed_amount(b.t));
    }
    return 0;
  }
  std::vector<Listed> all_;
};

struct TransactionListing : PortfolioFixture {
  struct Sec {
    const char* id;
    const char* ticker;  // nullptr: none
    const char* name;
  };
  static constexpr Sec kSecurities[] = {
      {"AAPL", "AAPL", "Apple Inc."},      {"MSFT", "MSFT", "Microsoft Corp"},
      {"HALF", "HALF", "Growth 50% Fund"}, {"FIFTY", "FIFTY", "Value 50 Fund"},
      {"AB", "A_B", "Under Score"},        {"AXB", "AXB", "Ex Bee"},
      {"NOTICK", nullptr, "bond 2030"},    {"SPAXX", "SPAXX", "Cash Sweep"},
      {"LOWER", "low", "lower case co"},   {"BLANK", "", "Blank Ticker Trust"},
  };
  struct Acct {
    const char* id;
    const char* display;  // nullptr: none
    const char* nickname;
    const char* label;
  };
  static constexpr Acct kAccounts[] = {
      {"acc-b", "zeta", nullptr, "zeta"},
      {"acc-a", "Alpha", "nick", "alpha"},
      {"acc-c", "", "Middle", "middle"},
      {"acc-d", nullptr, nullptr, "acc-d"},
  };

  std::vector<Listed> all;

  void SetUp() override {
    PortfolioFixture::SetUp();
    for (const auto& a : kAccounts)
      exec(
          "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, display_name, "
          "nickname) "
          "VALUES (?, 'Inst', 'brokerage', 'manual', '2024-01-01T00:00:00+00:00', ?, ?)",
          {a.id, a.display ? sql::Value(a.display) : sql::Value(),
           a.nickname ? sql::Value(a.nickname) : sql::Value()});
    for (const auto& s : kSecurities)
      exec(
          "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES (?, ?, ?, 'stock', "
          "'USD')",
          {s.id, s.ticker ? sql::Value(s.ticker) : sql::Value(), s.name});

    // A few hundred transactions with repeating dates, values and kinds, so that ties occur.
    std::mt19937 rng(20250115);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* subtypes[] = {"", "CASH SWEEP", "sweep in", "Dividend", "reinvest"};
    const char* amounts[] = {"100", "-100", "250.50", "-0.01", "0", "1200", "75.25"};
    const char* quantities[] = {"1", "10", "0.5", "-3", "100", "2.25"};
    auto tx = conn();
    auto begin = tx->begin();
    ASSERT_TRUE(begin.ok());
    for (int i = 0; i < 320; ++i) {
      const Sec& s = kSecurities[pick(std::size(kSecurities))];
      const Acct& a = kAccounts[pick(std::size(kAccounts))];
      core::Transaction t;
      t.id = core::TransactionId("t" + std::to_string(1000 + pick(9000)) + "-" + std::to_string(i));
      t.account_id = core::AccountId(a.id);
      t.security_id = core::SecurityId(s.id);
      t.kind = core::all_transaction_kinds()[pick(8)];
      t.quantity = dec(quantities[pick(std::size(quantities))]);
      t.price = usd(amounts[pick(3)]);
      t.amount = usd(amounts[pick(std::size(amounts))]);
      // A dividend has no shares and no price: the sorts meet rows that show no figure.
      if (t.kind == TransactionKind::Dividend) {
        t.quantity = core::Decimal();
        t.price.amount = core::Decimal();
      }
      // Some amounts in other currencies, so the amount sort meets codes in and out of
      // their enumeration's order.
      t.amount.currency = std::array{Currency::USD, Currency::USD, Currency::JPY, Currency::EUR}[pick(4)];
      t.trade_date = core::Date(std::chrono::sys_days(year{2024} / 1 / 1) + std::chrono::days(pick(40)));
      t.source = "upload";
      if (const char* st = subtypes[pick(std::size(subtypes))]; *st) t.subtype = st;
      ASSERT_TRUE(upsert_transaction_on(begin->conn(), t, t.id.str()).ok());
      all.push_back({t, s.ticker ? s.ticker : "", s.name, a.label});
    }
    ASSERT_TRUE(begin->commit().ok());
  }

  void expect_same(const TransactionQuery& q, const std::string& what) {
    uint64_t total = 0;
    std::map<std::string, uint64_t> per_account;
    const auto expected = BruteForce(all).page(q, &total, &per_account);
    auto page = list_transactions_page(*repo, q);
    ASSERT_TRUE(page.ok()) << what << ": " << page.error().fmt();
    std::vector<std::string> got;
    for (const auto& t : page->rows) got.push_back(t.id.str());
    EXPECT_EQ(got, expected) << what;
    EXPECT_EQ(page->total_count, total) << what;
    // A group header counts every matching row of its account, not the page's: each
    // account the page shows, and only those.
    std::map<std::string, uint64_t> counted, expected_counts;
    for (const AccountCount& c : page->account_counts) counted[c.account_id] = c.count;
    for (const auto& t : page->rows) expected_counts[t.account_id.str()] = per_account[t.account_id.str()];
    EXPECT_EQ(counted, expected_counts) << what;
    EXPECT_EQ(page->offset, q.offset) << what;
  }
};

TEST_F(TransactionListing, FiltersMatchABruteForceFilter) {
  using core::TransactionFilter;
  struct Case {
    const char* what;
    TransactionFilter filter;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto set) {
    TransactionFilter f;
    set(f);
    cases.push_back({what, f});
  };
  add("nothing", [](TransactionFilter&) {});
  add("accounts", [](TransactionFilter& f) {
    f.account_ids = {core::AccountId("acc-a"), core::AccountId("acc-c")};
  });
  add("kinds", [](TransactionFilter& f) { f.kinds = {TransactionKind::Dividend, TransactionKind::Split}; });
  add("dates", [](TransactionFilter& f) {
    f.date_from = year{2024} / 1 / 10;
    f.date_to = year{2024} / 1 / 20;
  });
  add("search 50%", [](TransactionFilter& f) { f.search = "50%"; });
  add("search a_b", [](TransactionFilter& f) { f.search = " a_b "; });
  add("search by name, any case", [](TransactionFilter& f) { f.search = "APPLE"; });
  add("search blank", [](TransactionFilter& f) { f.search = "   "; });
  add("securities", [](TransactionFilter& f) {
    f.security_ids = std::vector{core::SecurityId("MSFT"), core::SecurityId("NOTICK")};
  });
  add("amount range", [](TransactionFilter& f) {
    f.amount_min = dec("-100");
    f.amount_max = dec("100");
  });
  add("quantity range", [](TransactionFilter& f) {
    f.quantity_min = dec("0.5");
    f.quantity_max = dec("10");
  });
  add("hide sweeps", [](TransactionFilter& f) { f.hide_sweeps = true; });
  add("everything at once", [](TransactionFilter& f) {
    f.account_ids = {core::AccountId("acc-a"), core::AccountId("acc-b"), core::AccountId("acc-d")};
    f.kinds = {TransactionKind::Buy, TransactionKind::Sell, TransactionKind::Other, TransactionKind::Fee};
    f.date_from = year{2024} / 1 / 5;
    f.search = "a";
    f.amount_max = dec("250.5");
    f.quantity_min = dec("-3");
    f.hide_sweeps = true;
  });
  for (const Case& c : cases) {
    TransactionQuery q;
    q.filter = c.filter;
    q.limit = 5000;
    expect_same(q, c.what);
  }
}

TEST_F(TransactionListing, EverySortOrdersLikeTheBruteForceWithTheSameTieBreak) {
  for (auto sort :
       {TransactionSort::Date, TransactionSort::Account, TransactionSort::Kind, TransactionSort::Symbol,
        TransactionSort::Name, TransactionSort::Quantity, TransactionSort::Price, TransactionSort::Amount})
    for (bool desc : {true, false}) {
      TransactionQuery q;
      q.sort = sort;
      q.sort_desc = desc;
      q.limit = 5000;
      expect_same(q, "sort " + std::to_string(static_cast<int>(sort)) + (desc ? " desc" : " asc"));
    }
}

// An amount is ranked among its own currency's: ¥1,000 of income sorted above $900 by its
// raw number, though it is worth a few dollars. Each currency's amounts stay together, in
// the currency codes' order, both reversed by the descending sort.
TEST_F(TransactionListing, TheAmountSortRanksAnAmountAmongItsOwnCurrencys) {
  exec("DELETE FROM transactions");
  all.clear();
  const auto add = [&](const char* id, const char* amount, Currency currency) {
    core::Transaction t = txn(id, "upload");
    t.account_id = core::AccountId("acc-a");
    t.security_id = core::SecurityId("AAPL");
    t.kind = TransactionKind::Dividend;
    t.amount = core::Money{dec(amount), currency};
    t.trade_date = year{2024} / 1 / 2;
    ASSERT_TRUE(upsert_transaction(*repo, t).ok());
    all.push_back({t, "AAPL", "Apple Inc.", "alpha"});
  };
  add("yen", "1000", Currency::JPY);
  add("dollars", "900", Currency::USD);
  add("euros", "50", Currency::EUR);
  add("more-dollars", "20", Currency::USD);
  const auto order = [&](bool desc) {
    TransactionQuery q;
    q.sort = TransactionSort::Amount;
    q.sort_desc = desc;
    q.limit = 10;
    std::vector<std::string> ids;
    const auto page = list_transactions_page(*repo, q);
    EXPECT_TRUE(page.ok());
    if (page.ok())
      for (const auto& t : page->rows) ids.push_back(t.id.str());
    expect_same(q, desc ? "desc" : "asc");
    return ids;
  };
  EXPECT_EQ(order(true), (std::vector<std::string>{"dollars", "more-dollars", "yen", "euros"}));
  EXPECT_EQ(order(false), (std::vector<std::string>{"euros", "yen", "more-dollars", "dollars"}));
}

// A row whose Amount shows "—" (a split; shares moved in or out) follows every amount in
// either direction, newest first, as a quantity or price sort's rows without one do: the
// cost shares carry in, stored as money in, ranked them above every real amount. Units of
// a cash-like holding, or of a security not on its table, are money and rank by it.
TEST_F(TransactionListing, TheAmountSortPutsTheRowsThatShowNoAmountLast) {
  exec("DELETE FROM transactions");
  all.clear();
  const auto add = [&](const char* id, TransactionKind kind, const char* security, const char* quantity,
                       const char* amount, int day) {
    core::Transaction t = txn(id, "upload", kind, amount);
    t.account_id = core::AccountId("acc-a");
    t.security_id = core::SecurityId(security);
    t.quantity = dec(quantity);
    t.trade_date = core::Date(std::chrono::sys_days(year{2024} / 1 / 1) + std::chrono::days(day));
    auto c = conn();
    db_testing::exec(*c, "PRAGMA foreign_keys=OFF");
    ASSERT_TRUE(upsert_transaction_on(*c, t, t.id.str()).ok());
    db_testing::exec(*c, "PRAGMA foreign_keys=ON");
    const bool known = std::string_view(security) != "GONE";
    all.push_back({t, known ? security : "", known ? security : "", "alpha", known});
  };
  add("buy", TransactionKind::Buy, "AAPL", "1", "100", 1);
  add("sell", TransactionKind::Sell, "AAPL", "1", "50", 2);
  add("split", TransactionKind::Split, "AAPL", "2", "999", 3);
  add("shares-in", TransactionKind::Transfer, "AAPL", "10", "-5000", 4);
  add("shares-out", TransactionKind::Transfer, "MSFT", "-3", "900", 5);
  add("cash-units-in", TransactionKind::Transfer, "SPAXX", "100", "-100", 6);
  add("unknown-in", TransactionKind::Transfer, "GONE", "5", "-70", 7);
  add("deposit", TransactionKind::Transfer, "AAPL", "0", "-300", 8);
  all[5].name = "Cash Sweep";
  const auto order = [&](bool desc, uint64_t limit) {
    TransactionQuery q;
    q.sort = TransactionSort::Amount;
    q.sort_desc = desc;
    q.limit = limit;
    std::vector<std::string> ids;
    for (q.offset = 0; q.offset < 9; q.offset += limit) {
      expect_same(q, std::string(desc ? "desc" : "asc") + " offset " + std::to_string(q.offset));
      const auto page = list_transactions_page(*repo, q);
      EXPECT_TRUE(page.ok());
      if (page.ok())
        for (const auto& t : page->rows) ids.push_back(t.id.str());
    }
    return ids;
  };
  const std::vector<std::string> none = {"shares-out", "shares-in", "split"};
  std::vector<std::string> desc = {"deposit", "cash-units-in", "unknown-in", "sell", "buy"};
  std::vector<std::string> asc(desc.rbegin(), desc.rend());
  desc.insert(desc.end(), none.begin(), none.end());
  asc.insert(asc.end(), none.begin(), none.end());
  for (uint64_t limit : {100, 3, 1}) {
    EXPECT_EQ(order(true, limit), desc) << limit;
    EXPECT_EQ(order(false, limit), asc) << limit;
  }
}

TEST_F(TransactionListing, PagesTileTheWholeResult) {
  TransactionQuery q;
  q.sort = TransactionSort::Amount;
  q.filter.hide_sweeps = true;
  q.limit = 7;
  uint64_t total = 0;
  BruteForce(all).page(q, &total);
  std::vector<std::string> tiled;
  for (q.offset = 0; q.offset < total + 7; q.offset += 7) {
    expect_same(q, "offset " + std::to_string(q.offset));
    auto page = list_transactions_page(*repo, q);
    for (const auto& t : page->rows) tiled.push_back(t.id.str());
  }
  TransactionQuery whole = q;
  whole.offset = 0;
  whole.limit = 5000;
  EXPECT_EQ(tiled, BruteForce(all).page(whole, &total));
}

// Filters most rows pass: a date-sorted page is read along the date index in either
// direction once that beats sorting the matches, and tiles the result like the sorted one.
TEST_F(TransactionListing, CommonFiltersPageAlongTheDateIndexLikeTheSortedResult) {
  using core::TransactionFilter;
  TransactionFilter two_kinds, hidden, amounts;
  two_kinds.kinds = {TransactionKind::Buy, TransactionKind::Sell, TransactionKind::Dividend,
                     TransactionKind::Fee};
  hidden.hide_sweeps = true;
  amounts.amount_min = dec("-100");
  amounts.amount_max = dec("250.5");
  for (const auto& [what, filter] : {std::pair{"kinds", two_kinds}, {"sweeps", hidden}, {"amounts", amounts}})
    for (bool desc : {true, false}) {
      TransactionQuery q;
      q.filter = filter;
      q.sort_desc = desc;
      q.limit = 9;
      uint64_t total = 0;
      BruteForce(all).page(q, &total);
      for (q.offset = 0; q.offset < total + 9; q.offset += 9)
        expect_same(q, std::string(what) + (desc ? " desc " : " asc ") + std::to_string(q.offset));
      q.offset = 0;
      std::string p;
      for (const auto& r : rows("EXPLAIN QUERY PLAN " + transaction_page_query(q, true).sql(),
                                transaction_page_query(q, true).params()))
        p += db_testing::text(r, "detail") + "\n";
      EXPECT_NE(p.find(desc ? "idx_transactions_trade_date\n" : "idx_transactions_trade_date_asc"),
                std::string::npos)
          << p;
      EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;
    }
}

// Past 5,000 matching rows the account, symbol and name sorts read group by group: pages
// cut through groups and skip whole ones, with and without a filter. Accounts "alpha"
// and "ALPHA" share one sort text, so their rows interleave by date.
TEST_F(TransactionListing, LargeListingsSortedByAnotherTableTileLikeTheSortedResult) {
  exec("UPDATE accounts SET display_name = 'ALPHA' WHERE id = 'acc-b'");
  for (auto& l : all)
    if (l.t.account_id.str() == "acc-b") l.account_label = "alpha";
  {
    auto c = conn();
    auto tx = c->begin();
    ASSERT_TRUE(tx.ok());
    const std::vector<Listed> seed = all;
    for (int i = 0; i < 5000; ++i) {
      Listed l = seed[static_cast<size_t>(i) % seed.size()];
      l.t.id = core::TransactionId("bulk-" + std::to_string(i));
      l.t.trade_date = core::Date(std::chrono::sys_days(year{2023} / 1 / 1) + std::chrono::days(i % 97));
      ASSERT_TRUE(upsert_transaction_on(tx->conn(), l.t, l.t.id.str()).ok());
      all.push_back(std::move(l));
    }
    ASSERT_TRUE(tx->commit().ok());
  }
  for (auto sort : {TransactionSort::Account, TransactionSort::Symbol, TransactionSort::Name})
    for (bool desc : {true, false})
      for (bool filtered : {false, true}) {
        TransactionQuery q;
        q.sort = sort;
        q.sort_desc = desc;
        q.filter.hide_sweeps = filtered;
        q.limit = 997;
        uint64_t total = 0;
        BruteForce(all).page(q, &total);
        ASSERT_GE(total, 5000u);
        for (q.offset = 0; q.offset < total + 997; q.offset += 997)
          expect_same(q, "sort " + std::to_string(static_cast<int>(sort)) + (desc ? " desc" : " asc") +
                             (filtered ? " filtered" : "") + " offset " + std::to_string(q.offset));
      }
}

TEST_F(TransactionListing, PageBounds) {
  struct Case {
    uint64_t limit;
    uint64_t offset;
    size_t rows;
  };
  const Case cases[] = {{0, 0, 1},    {10, 0, 10},         {10, 315, 5},
                        {10, 320, 0}, {10, UINT64_MAX, 0}, {10000, 0, 320}};
  for (const Case& c : cases) {
    TransactionQuery q;
    q.limit = c.limit;
    q.offset = c.offset;
    auto page = list_transactions_page(*repo, q);
    ASSERT_TRUE(page.ok()) << page.error().fmt();
    EXPECT_EQ(page->rows.size(), c.rows) << c.limit << " " << c.offset;
    EXPECT_EQ(page->total_count, 320u);
    EXPECT_EQ(page->offset, c.offset);
  }
}

TEST_F(TransactionListing, APageHoldsAtMost5000Rows) {
  {
    auto cn = conn();
    auto tx = cn->begin();
    ASSERT_TRUE(tx.ok());
    for (int i = 0; i < 4700; ++i)
      db_testing::exec(
          tx->conn(),
          "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, "
          "trade_date, source) VALUES (?, 'acc-a', 'AAPL', 'buy', '1', ?, ?, '2023-06-01', 'bulk')",
          {"bulk-" + std::to_string(i), stored::money_to_json(usd("1")), stored::money_to_json(usd("1"))});
    ASSERT_TRUE(tx->commit().ok());
  }
  TransactionQuery q;
  q.limit = 10000;
  auto page = list_transactions_page(*repo, q);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->rows.size(), 5000u);
  EXPECT_EQ(page->total_count, 5020u);
}

TEST_F(TransactionListing, PresentButEmptySecurityIdsMatchNothingWithoutAStatement) {
  TransactionQuery q;
  q.limit = 10;
  q.offset = 3;
  q.filter.security_ids = std::vector<core::SecurityId>{};
  repo->pool().close();  // any statement would now fail
  auto page = list_transactions_page(*repo, q);
  ASSERT_TRUE(page.ok());
  EXPECT_TRUE(page->rows.empty());
  EXPECT_EQ(page->total_count, 0u);
  EXPECT_EQ(page->offset, 3u);
  q.filter.security_ids = std::nullopt;
  EXPECT_FALSE(list_transactions_page(*repo, q).ok());
}

TEST_F(TransactionListing, RowsWhoseAccountOrSecurityRowIsMissingSortByTheirIdsAndMatchNoSearch) {
  {
    auto c = conn();
    db_testing::exec(*c, "PRAGMA foreign_keys=OFF");
    for (const auto& [id, account, security] :
         {std::tuple{"orphan-1", "Acc-Gone", "GONE"}, std::tuple{"orphan-2", "acc-a", "Apple-Gone"}}) {
      core::Transaction t = all.front().t;
      t.id = core::TransactionId(id);
      t.account_id = core::AccountId(account);
      t.security_id = core::SecurityId(security);
      ASSERT_TRUE(upsert_transaction_on(*c, t, t.id.str()).ok());
      Listed l{t, "", "", core::unicode::ascii_lower(account), false};
      if (std::string_view(account) == "acc-a") l.account_label = "alpha";
      all.push_back(l);
    }
    db_testing::exec(*c, "PRAGMA foreign_keys=ON");
  }
  for (auto sort : {TransactionSort::Account, TransactionSort::Symbol, TransactionSort::Name})
    for (bool desc : {true, false}) {
      TransactionQuery q;
      q.sort = sort;
      q.sort_desc = desc;
      q.limit = 5000;
      expect_same(q, "sort " + std::to_string(static_cast<int>(sort)) + (desc ? " desc" : " asc"));
    }
  for (const char* search : {"gone", "apple", "a"}) {
    TransactionQuery q;
    q.filter.search = search;
    q.limit = 5000;
    expect_same(q, std::string("search ") + search);
  }
  TransactionQuery everything;
  everything.limit = 1;
  auto page = list_transactions_page(*repo, everything);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->total_count, 322u);
}

// The sorts whose value lives on the transaction row read an index in the page's order,
// and every filter is counted from an index range rather than the whole table. The
// account, symbol and name sorts order by other tables' columns and cannot.
TEST_F(TransactionListing, SortsAndFiltersReadTheirIndexes) {
  auto plan = [&](const QueryBuilder& q) {
    std::string out;
    for (const auto& r : rows("EXPLAIN QUERY PLAN " + q.sql(), q.params()))
      out += db_testing::text(r, "detail") + "\n";
    return out;
  };
  auto reads_the_table = [](const std::string& p) { return p.find("SCAN t\n") != std::string::npos; };
  for (auto sort : {TransactionSort::Date, TransactionSort::Kind, TransactionSort::Quantity,
                    TransactionSort::Price, TransactionSort::Amount})
    for (bool desc : {true, false}) {
      TransactionQuery q;
      q.sort = sort;
      q.sort_desc = desc;
      q.limit = 100;
      const std::string p = plan(transaction_page_query(q));
      SCOPED_TRACE(p);
      EXPECT_FALSE(reads_the_table(p)) << static_cast<int>(sort) << desc;
      EXPECT_EQ(p.find("TEMP B-TREE FOR ORDER BY"), std::string::npos) << static_cast<int>(sort) << desc;
      // Both date orders, newest and oldest first, skip to a late page along an index.
      if (sort == TransactionSort::Date) {
        EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << desc;
      }
    }

  using core::TransactionFilter;
  std::vector<std::pair<const char*, TransactionFilter>> filters;
  auto add = [&](const char* what, auto set) {
    TransactionFilter f;
    set(f);
    filters.emplace_back(what, f);
  };
  add("account", [](TransactionFilter& f) { f.account_ids = {core::AccountId("acc-a")}; });
  add("kind", [](TransactionFilter& f) { f.kinds = {TransactionKind::Dividend}; });
  add("dates", [](TransactionFilter& f) { f.date_from = year{2024} / 1 / 10; });
  add("search", [](TransactionFilter& f) { f.search = "apple"; });
  add("security", [](TransactionFilter& f) { f.security_ids = std::vector{core::SecurityId("MSFT")}; });
  add("amount", [](TransactionFilter& f) { f.amount_min = dec("100"); });
  add("quantity", [](TransactionFilter& f) { f.quantity_max = dec("1"); });
  for (const auto& [what, f] : filters) {
    TransactionQuery q;
    q.filter = f;
    q.limit = 100;
    const std::vector<std::string> sweep = {"SPAXX"};
    const std::string page = plan(transaction_page_query(q, false, sweep)),
                      count = plan(transaction_count_query(f, sweep));
    EXPECT_FALSE(reads_the_table(page)) << what << "\n" << page;
    EXPECT_EQ(count.find("SCAN t"), std::string::npos) << what << "\n" << count;
  }
  // The amount sort's rows without an amount are a split or a transfer: read through those
  // kinds' index, or along the date index in the page's order, never by sorting the table.
  const std::vector<std::string> cash_like = {"SPAXX"};
  for (bool desc : {true, false}) {
    TransactionQuery q;
    q.sort = TransactionSort::Amount;
    q.sort_desc = desc;
    q.limit = 100;
    const std::string none = plan(amount_none_page_query(q, cash_like));
    const std::string counted = plan(amount_none_count_query(q.filter, cash_like));
    EXPECT_FALSE(reads_the_table(none)) << none;
    EXPECT_FALSE(reads_the_table(counted)) << counted;
  }
}

// A split and shares moved show "—" for their amount: a bound that takes in their stored
// amount (0, or the cost the shares carry) keeps them no more than the page shows them.
TEST_F(TransactionListing, AnAmountBoundKeepsOnlyRowsThatShowAnAmount) {
  const core::Date day = year{2025} / 3 / 1;
  auto row = [&](const char* id, TransactionKind kind, const char* security, const char* quantity,
                 const char* amount) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId("acc-a");
    t.security_id = core::SecurityId(security);
    t.kind = kind;
    t.quantity = dec(quantity);
    t.amount = usd(amount);
    t.trade_date = day;
    t.source = "upload";
    ASSERT_TRUE(upsert_transaction(*repo, t).ok());
  };
  row("split", TransactionKind::Split, "AAPL", "2", "0");
  row("shares-in", TransactionKind::Transfer, "AAPL", "5", "50");
  row("sweep-in", TransactionKind::Transfer, "SPAXX", "50", "-50");
  row("cash-out", TransactionKind::Transfer, "NOTICK", "0", "20");
  row("buy", TransactionKind::Buy, "AAPL", "1", "60");
  for (auto sort : {TransactionSort::Date, TransactionSort::Amount, TransactionSort::Symbol}) {
    TransactionQuery q;
    q.filter.date_from = day;
    q.filter.date_to = day;
    q.sort = sort;
    q.limit = 100;
    auto all_of_day = list_transactions_page(*repo, q);
    ASSERT_TRUE(all_of_day.ok()) << all_of_day.error().fmt();
    EXPECT_EQ(all_of_day->total_count, 5u);
    q.filter.amount_min = dec("-100");
    q.filter.amount_max = dec("100");
    auto bounded = list_transactions_page(*repo, q);
    ASSERT_TRUE(bounded.ok()) << bounded.error().fmt();
    std::set<std::string> kept;
    for (const auto& t : bounded->rows) kept.insert(t.id.str());
    EXPECT_EQ(kept, (std::set<std::string>{"buy", "sweep-in", "cash-out"})) << static_cast<int>(sort);
    EXPECT_EQ(bounded->total_count, 3u) << static_cast<int>(sort);
  }
}

// One such text must not fail every amount filter and the amount and price sorts.
TEST_F(TransactionListing, AMoneyTextThatIsNotJsonHasNoAmount) {
  exec(
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "source) VALUES ('bad', 'acc-a', 'AAPL', 'sell', '1', 'twelve', '{\"amount\":', '2024-01-03', "
      "'upload')");
  TransactionQuery q;
  q.filter.amount_min = dec("-1000000");
  q.limit = 5000;
  auto kept = list_transactions_page(*repo, q);
  ASSERT_TRUE(kept.ok()) << kept.error().fmt();
  uint64_t shown = 0;
  BruteForce(all).page(q, &shown, nullptr);
  EXPECT_EQ(kept->total_count, shown) << "every row that shows an amount, not the broken one";
  for (auto sort : {TransactionSort::Price, TransactionSort::Amount}) {
    TransactionQuery by;
    by.sort = sort;
    by.limit = 10;
    auto page = list_transactions_page(*repo, by);  // descending: no value sorts last
    ASSERT_TRUE(page.ok()) << page.error().fmt();
    EXPECT_EQ(page->total_count, 321u);
  }
}

TEST_F(TransactionListing, TheFilterSqlBindsEveryValue) {
  core::TransactionFilter f;
  f.account_ids = {core::AccountId("x' OR 1=1 --")};
  f.search = "'; DROP TABLE transactions; --";
  f.amount_min = dec("1");
  const QueryBuilder q = transaction_count_query(f, {});
  const std::string amount =
      "CAST(json_extract(CASE WHEN json_valid(t.amount) THEN t.amount END, '$.amount') AS REAL)";
  EXPECT_EQ(
      q.sql(),
      "SELECT COUNT(*) FROM transactions t WHERE 1=1 AND t.account_id IN (?) AND t.security_id IN "
      "(SELECT id FROM securities WHERE LOWER(COALESCE(ticker,'')) LIKE ? ESCAPE '\\' OR "
      "LOWER(COALESCE(name,'')) LIKE ? ESCAPE '\\') AND CASE WHEN t.kind IN ('buy','fee') THEN -ABS(" +
          amount + ") WHEN t.kind IN ('sell','dividend','interest') THEN ABS(" + amount +
          ") WHEN t.kind = 'split' THEN 0 ELSE -" + amount +
          " END >= ? AND NOT (t.kind = 'split' OR (t.kind = 'transfer' AND CAST(t.quantity AS REAL) <> 0 "
          "AND t.security_id IN (SELECT id FROM securities)))");
  EXPECT_EQ(q.params(), (sql::Params{"x' OR 1=1 --", "%'; drop table transactions; --%",
                                     "%'; drop table transactions; --%", 1.0}));
  EXPECT_EQ(scalar(q.sql(), q.params()), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM transactions"), 320);
}

}  // namespace
}  // namespace vek::data::repo
