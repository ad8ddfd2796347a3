// The brokerage sync run against the loopback fake service with the real client, on a
// migrated temporary database.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/repo/transactions.h"
#include "data/snaptrade/sync/sync.h"
#include "log/log.h"
#include "portfolio_fixture.h"
#include "snaptrade_service_rig.h"

namespace vek::data::snaptrade {
namespace {

using namespace portfolio_testing;
using namespace service_rig;

// Joins the fixture's database with the fake service. A test fills `service`, may put older rows
// into the store through `linked` and `imported`, then runs the sync and checks the report, the
// progress texts in `events`, the requests and the stored rows.
struct SnapTradeSync : PortfolioFixture {
  Service service;
  std::vector<std::string> events;
  // A fixed end time, so the requested date window is the same on every run.
  const core::Instant until = at(std::chrono::year{2026} / 3 / 5, 3600s);

  void SetUp() override {
    PortfolioFixture::SetUp();
    // A push_back past the reserved size would move the accounts and leave earlier references
    // dangling, so a test that needs more than eight must raise this number.
    service.accounts.reserve(8);  // margin() hands out references
  }

  vek::Result<sync::SyncReport, DataError> run(bool follows_link = false) {
    // `events` describes the latest run only.
    events.clear();
    // The window opens 730 days earlier. With no leap day in between, that is 2024-03-05 for an
    // end on 2026-03-05.
    const sync::SyncInputs in{"user-1", "secret-1", until - std::chrono::hours(24 * 730), until,
                              follows_link};
    return sync::sync_connections(*service.client, *repo, in, [this](const SyncProgress& p) {
      // The closing event is spelled out with its counts so that a test can compare all of them at
      // once. Other events are kept as their text, or as "-" if they have none.
      if (const auto* f = std::get_if<SyncProgress::Finished>(&p.event)) {
        events.push_back("finished partial=" + std::to_string(f->partial) + " accounts=" +
                         std::to_string(f->accounts_synced) + " positions=" + std::to_string(f->positions) +
                         " written=" + std::to_string(f->transactions_written) +
                         " new=" + std::to_string(f->new_transactions));
      } else {
        events.push_back(p.text().value_or("-"));
      }
    });
  }
  // For runs that are expected to succeed. A failed run marks the test failed and gives an empty
  // report, so the later checks still run.
  sync::SyncReport ok_run(bool follows_link = false) {
    auto r = run(follows_link);
    EXPECT_TRUE(r.ok()) << (r ? "" : r.error().fmt());
    return r ? *r : sync::SyncReport{};
  }

  // Adds an account to the service, not to the database. The reference points at the stored copy,
  // so changes through it show up in the service's answers.
  ServiceAccount& margin(std::string id = "acc-1") {
    ServiceAccount a;
    a.id = std::move(id);
    a.authorization = "auth-1";
    a.name = "Individual";
    // Derived from the id, so two accounts do not share a number unless a test sets it.
    a.number = "Q-" + a.id;
    a.institution = "Broker X";
    a.raw_type = "Margin";
    service.accounts.push_back(a);
    return service.accounts.back();
  }
  // A statement's row.
  core::Transaction row(const std::string& id, const std::string& account, core::TransactionKind kind,
                        const std::string& security, const char* quantity, const char* amount,
                        core::Date day) {
    // The price stays zero; the tests set the quantity and the amount, both with their sign as
    // given.
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId(security);
    t.kind = kind;
    t.quantity = core::dec(quantity);
    t.price = usd("0");
    t.amount = usd(amount);
    t.trade_date = day;
    // Marks the row as coming from a file rather than from the provider.
    t.source = "upload";
    return t;
  }
  // Rows of one statement, signed by their content (identical rows as distinct trades).
  void imported(const std::vector<core::Transaction>& statement) {
    ASSERT_TRUE(repo::upsert_transactions(*repo, statement).ok());
  }
  // The account the service's account was linked as by an earlier run.
  void linked(const std::string& id) {
    // Puts the account into the store before the first sync, so that imported rows can already
    // belong to it.
    core::Account a = make_account(id, "snaptrade");
    a.linked_via = core::LinkSource::SnapTrade;
    auto c = conn();
    ASSERT_TRUE(repo::upsert_account(*repo, *c, a).ok());
  }
  std::vector<std::string> ids(const std::string& account) {
    std::vector<std::string> out;
    // Sorted by id, so expected lists must be in that order too.
    for (const auto& r : rows("SELECT id FROM transactions WHERE account_id = ? ORDER BY id", {account}))
      out.push_back(db_testing::text(r, "id"));
    return out;
  }
  std::vector<std::string> audits_like(const std::string& pattern) {
    std::vector<std::string> out;
    for (const auto& r : rows("SELECT detail FROM audit_log WHERE detail LIKE ? ORDER BY id", {pattern}))
      out.push_back(db_testing::text(r, "detail"));
    return out;
  }
  // None means the key has not been set; a failed read also marks the test failed.
  std::optional<std::string> setting(const std::string& key) {
    auto v = repo::get_setting(*repo, key);
    EXPECT_TRUE(v.ok());
    return v ? *v : std::nullopt;
  }
  const core::Date day{std::chrono::year{2026}, std::chrono::month{2}, std::chrono::day{2}};
};

TEST_F(SnapTradeSync, ConnectionsAreAnnouncedOnceStoredAndPrunedAndDisabledOnesNamed) {
  // A connection from before that the service does not list any more, so the run has to remove it.
  exec(
      "INSERT INTO snaptrade_connections (authorization_id, user_id, brokerage) VALUES ('gone', 'user-1', "
      "'Old')");
  // Alpha has one working and one disabled connection, Beta two disabled ones, and auth-4 is
  // disabled without naming a brokerage.
  service.authorizations = {{"auth-1", "Alpha", false},
                            {"auth-2", "Alpha", true},
                            {"auth-3", "Beta", true},
                            {"auth-4", std::nullopt, true},
                            {"auth-5", "Beta", true}};
  margin("a1").authorization = "auth-2";
  margin("a2").authorization = "auth-3";
  margin("a3").authorization = "auth-5";
  // Two accounts hang on the nameless connection: this one has no institution either, the next one
  // does.
  ServiceAccount& bare = margin("a4");
  bare.authorization = "auth-4";
  bare.institution.reset();
  ServiceAccount& named = margin("a5");
  named.authorization = "auth-4";
  named.institution = "Gamma";

  const sync::SyncReport report = ok_run();
  // Alpha is left out although auth-2 is disabled, because auth-1 still works. Beta appears once
  // for its two connections. For auth-4 the account's institution stands in, and a general phrase
  // where that is missing too.
  EXPECT_EQ(report.disabled_brokerages, (std::vector<std::string>{"Beta", "your brokerage", "Gamma"}));
  EXPECT_FALSE(report.partial);
  // The first event has no text. Alpha and Beta are announced once each despite having two
  // connections, and the nameless connection is not announced.
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
            (std::vector<std::string>{"-", "Connecting to Alpha\u2026", "Connecting to Beta\u2026",
                                      "Found 5 accounts"}));

  auto stored = repo::list_snaptrade_connections(*repo);
  ASSERT_TRUE(stored.ok());
  std::vector<std::string> rows_seen;
  // Disabled connections are expected to have a sync time as well.
  for (const auto& c : *stored)
    rows_seen.push_back(c.authorization_id + " " + c.brokerage.value_or("NULL") + " " +
                        std::to_string(c.disabled) + (c.last_synced_at ? " synced" : " never"));
  std::sort(rows_seen.begin(), rows_seen.end());
  EXPECT_EQ(rows_seen, (std::vector<std::string>{"auth-1 Alpha 0 synced", "auth-2 Alpha 1 synced",
                                                 "auth-3 Beta 1 synced", "auth-4 NULL 1 synced",
                                                 "auth-5 Beta 1 synced"}));

  // A service that lists nobody forgets nothing and announces nothing.
  service.authorizations.clear();
  ok_run();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM snaptrade_connections"), 5);
  // The account count follows directly after the event without text, so no brokerage was announced
  // in between.
  EXPECT_EQ(events[1], "Found 5 accounts");
}

TEST_F(SnapTradeSync, ActivitiesArePagedByTheirTotal) {
  margin("empty");
  margin("one-page");
  ServiceAccount& many = margin("many");
  // Needs three pages at 1000 a page, the last one half full.
  for (int i = 0; i < 2500; ++i)
    many.activities.push_back({"m-" + std::to_string(i), "DIVIDEND", "2026-01-05", "VTI", "0", "0", "1.25"});
  // No total: the first page is the only one.
  service.server.on("/api/v1/accounts/one-page/activities",
                    testing::answer_text(R"({"data":[{"id":"p-1","type":"FEE","trade_date":"2026-01-02",)"
                                         R"("amount":-2,"currency":{"code":"USD"}}]})"));

  const sync::SyncReport report = ok_run();
  std::vector<std::string> pages;
  for (const std::string& p : service.paths())
    if (p.find("/activities") != std::string::npos) pages.push_back(p);
  // An account without activities still takes one request. For the large one the requests stop
  // after offset 2000, because the next offset, 3000, is past its total of 2500.
  EXPECT_EQ(pages,
            (std::vector<std::string>{
                "/api/v1/accounts/empty/activities?offset=0", "/api/v1/accounts/one-page/activities?offset=0",
                "/api/v1/accounts/many/activities?offset=0", "/api/v1/accounts/many/activities?offset=1000",
                "/api/v1/accounts/many/activities?offset=2000"}));
  // The 2500 paged rows and the single fee.
  EXPECT_EQ(report.transactions_written, 2501u);
  EXPECT_EQ(report.new_transactions, 2501u);
  EXPECT_EQ(ids("many").size(), 2500u);
  EXPECT_NE(std::find(events.begin(), events.end(), "Margin: 2500 transactions"), events.end());

  const auto& seen = service.server.requests();
  // The last request made is the third page of the large account, so its parameters show the
  // window and page size the client sent.
  const auto window = seen.back().params;
  EXPECT_EQ(window.find("startDate")->second, "2024-03-05");
  EXPECT_EQ(window.find("endDate")->second, "2026-03-05");
  EXPECT_EQ(window.find("limit")->second, "1000");
}

TEST_F(SnapTradeSync, AnAccountListingThatFailsEndsTheRunAfterTheConnections) {
  service.authorizations = {{"auth-1", "Alpha", false}};
  testing::FakeAnswer refused = testing::answer_text(R"({"code":"1012","detail":"nope"})");
  refused.status = 403;
  // An answer set for the exact path takes the place of the scripted one; other paths still get
  // theirs.
  service.server.on("/api/v1/accounts", refused);
  vek::log::Capture cap;
  auto r = run();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().fmt().starts_with("could not list brokerage accounts: ")) << r.error().fmt();
  // The request carries the user's secret, which must not end up in the error text.
  EXPECT_EQ(r.error().fmt().find("secret-1"), std::string::npos);
  EXPECT_EQ(cap.count("snaptrade: list_accounts failed"), 1u);
  // The connections were stored before the accounts were requested and stay, while the sync time
  // and the audit entry belong to the end of a run and are missing.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM snaptrade_connections"), 1);
  EXPECT_EQ(setting("sync.last_snaptrade_at"), std::nullopt);
  EXPECT_EQ(audits_like("snaptrade sync"), std::vector<std::string>{});
  EXPECT_EQ(events.back(), "Connecting to Alpha\u2026");
}

TEST_F(SnapTradeSync, WithoutASnapshotThereIsNoSyncTimeButStillTheAuditEntry) {
  margin();
  testing::FakeAnswer broken = testing::answer_text("{}");
  broken.status = 500;
  // Without balances the account's snapshot cannot be taken, so the run has no account to go on
  // with.
  service.server.on("/api/v1/accounts/acc-1/balances", broken);
  service.server.on("/api/v1/authorizations", broken);
  vek::log::Capture cap;
  // Neither failure ends the run: it succeeds and reports itself as partial.
  const sync::SyncReport report = ok_run();
  EXPECT_TRUE(report.partial);
  EXPECT_EQ(report.accounts_synced, 0u);
  EXPECT_EQ(cap.count("snaptrade: account snapshot failed"), 1u);
  EXPECT_EQ(cap.count("snaptrade: list_authorizations failed"), 1u);
  // The sync time tells when data was last taken in. With no account synced it must stay unset,
  // although the audit log records the attempt.
  EXPECT_EQ(setting("sync.last_snaptrade_at"), std::nullopt);
  EXPECT_EQ(audits_like("snaptrade sync"), std::vector<std::string>{"snaptrade sync"});
  EXPECT_EQ(events.back(), "finished partial=1 accounts=0 positions=0 written=0 new=0");
  // Activities are not requested for an account whose snapshot failed.
  for (const std::string& p : service.paths()) EXPECT_EQ(p.find("activities"), std::string::npos) << p;
}

TEST_F(SnapTradeSync, ProviderActivitiesReplaceTheImportedRowsTheyRepeatOnce) {
  ServiceAccount& a = margin();
  // Each of the first three activities has an imported counterpart below; the dividend has none.
  a.activities = {{"buy-1", "BUY", "2026-02-02", "VTI", "10", "100", "-1000"},
                  {"dep-1", "CONTRIBUTION", "2026-02-02", std::nullopt, "0", "0", "1000"},
                  {"dep-2", "CONTRIBUTION", "2026-02-03", std::nullopt, "0", "0", "50"},
                  {"div-1", "DIVIDEND", "2026-02-04", "VTI", "0", "0", "3"}};
  linked("acc-1");
  add_security("VTI");
  // The imported cash movements name a cash security, while the provider's name no security at
  // all.
  add_security("CASH");
  add_security("CASH-USD");
  using K = core::TransactionKind;
  // The transfers carry the opposite sign to the provider's contributions (-1000 against 1000) and
  // must still match them by day and size. file-4 falls on 2026-02-03, the day of dep-2. file-5 is
  // a buy on the right day but of another quantity, so it stays.
  imported({row("file-1", "acc-1", K::Buy, "VTI", "10", "1000", day),
            row("file-2", "acc-1", K::Buy, "VTI", "10", "1000", day),  // the same buy twice
            row("file-3", "acc-1", K::Transfer, "CASH", "0", "-1000", day),
            row("file-4", "acc-1", K::Transfer, "CASH-USD", "0", "-50", plus_days(day, 1)),
            row("file-5", "acc-1", K::Buy, "VTI", "1", "100", day)});  // nothing repeats it

  vek::log::Capture cap;
  sync::SyncReport report = ok_run();
  // One of the two identical buys and both transfers. An activity replaces a single row, otherwise
  // a real second buy would vanish.
  EXPECT_EQ(report.adopted_file_rows, 3u);
  EXPECT_EQ(report.transactions_written, 4u);
  // Four activities are written, but three of them take the place of rows that were already there,
  // so just the dividend is new.
  EXPECT_EQ(report.new_transactions, 1u);
  // Which of the two identical buys goes is the store's order; one of them stays.
  std::vector<std::string> left = ids("acc-1");
  // Fatal because index 4 is read next. The four provider rows sort before the "file-" ones, which
  // puts the remaining identical buy at that place.
  ASSERT_EQ(left.size(), 6u);
  const std::string kept = left[4];
  const std::string merged = kept == "file-1" ? "file-2" : "file-1";
  EXPECT_TRUE(kept == "file-1" || kept == "file-2") << kept;
  EXPECT_EQ(left, (std::vector<std::string>{"buy-1", "dep-1", "dep-2", "div-1", kept, "file-5"}));
  EXPECT_EQ(audits_like("merged%"),
            (std::vector<std::string>{"merged transaction " + merged + " into provider activity buy-1",
                                      "merged transaction file-3 into provider activity dep-1",
                                      "merged transaction file-4 into provider activity dep-2"}));
  EXPECT_EQ(cap.count("replaced imported transactions with the provider's own activities"), 1u);
  EXPECT_EQ(text("SELECT actor FROM audit_log WHERE detail LIKE 'merged%'"), "sync");

  // The provider's buy has had its replacement: the remaining identical imported buy is a
  // trade of its own and stays.
  report = ok_run();
  // The provider sends the same four activities again. They are written over themselves, count as
  // not new, and must not consume the remaining buy.
  EXPECT_EQ(report.adopted_file_rows, 0u);
  EXPECT_EQ(report.transactions_written, 4u);
  EXPECT_EQ(report.new_transactions, 0u);
  EXPECT_EQ(ids("acc-1"), left);
  EXPECT_EQ(audits_like("merged%").size(), 3u);
  EXPECT_EQ(audits_like("snaptrade sync").size(), 2u);
}

TEST_F(SnapTradeSync, ABatchThatFailsRollsBackWholeAndNamesTheAccount) {
  ServiceAccount& a = margin();
  a.activities = {{"buy-1", "BUY", "2026-02-02", "VTI", "10", "100", "-1000"},
                  {"bad-1", "DIVIDEND", "2026-02-04", "VTI", "0", "0", "3"}};
  ServiceAccount& other = margin("acc-2");
  // Without a type its label would be "Joint", so the report's failed name shows which of the two
  // accounts it means.
  other.raw_type.reset();
  other.name = "Joint";
  other.activities = {{"ok-1", "DIVIDEND", "2026-02-04", "VTI", "0", "0", "3"}};
  linked("acc-1");
  add_security("VTI");
  // The row buy-1 repeats, and would replace if the batch went through.
  imported({row("file-1", "acc-1", core::TransactionKind::Buy, "VTI", "10", "1000", day)});
  // buy-1 comes first in the batch and is accepted, so its replacement of file-1 has already
  // happened when bad-1 is refused and has to be undone.
  exec(
      "CREATE TRIGGER refuse_bad BEFORE INSERT ON transactions WHEN NEW.id = 'bad-1' "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");

  vek::log::Capture cap;
  const sync::SyncReport report = ok_run();
  EXPECT_TRUE(report.partial);
  EXPECT_EQ(report.failed_accounts, std::vector<std::string>{"Margin"});
  // Both snapshots succeeded; the failure concerns the transactions of one account. That is also
  // why the sync time is set at the end.
  EXPECT_EQ(report.accounts_synced, 2u);
  EXPECT_EQ(report.adopted_file_rows, 0u);
  // Just the second account's dividend counts; what was rolled back is not reported as written.
  EXPECT_EQ(report.transactions_written, 1u);
  EXPECT_EQ(ids("acc-1"), std::vector<std::string>{"file-1"}) << "the replaced row is back";
  EXPECT_EQ(ids("acc-2"), std::vector<std::string>{"ok-1"});
  EXPECT_EQ(audits_like("merged%"), std::vector<std::string>{});
  EXPECT_EQ(cap.count("snaptrade: account activities failed"), 1u);
  EXPECT_EQ(setting("sync.last_snaptrade_at").has_value(), true);
}

TEST_F(SnapTradeSync, TheBrokersBasisWinsAndAWideLedgerGapIsAudited) {
  ServiceAccount& a = margin();
  // VTI and BND come with a reported average price, NEW without one.
  a.positions = {{"VTI", "10", "100.00"}, {"BND", "100", "10.00"}, {"NEW", "5", std::nullopt}};
  // VTI and BND each differ from the reported cost by 0.50 in total (1000.50 against 1000). Spread
  // over the quantity that is 0.05 a share for VTI and 0.005 for BND, and VTI's is the one that
  // gets audited.
  a.activities = {{"b-1", "BUY", "2026-02-02", "VTI", "10", "100.05", "-1000.50"},
                  {"b-2", "BUY", "2026-02-02", "BND", "100", "10.005", "-1000.50"},
                  {"b-3", "BUY", "2026-02-02", "NEW", "5", "2", "-10"}};
  const sync::SyncReport report = ok_run();
  EXPECT_EQ(report.positions, 3u);
  EXPECT_EQ(report.new_holdings, (std::vector<std::string>{"BND", "NEW", "VTI"}));
  EXPECT_NE(std::find(events.begin(), events.end(), "3 new holdings: BND, NEW, VTI"), events.end());
  EXPECT_EQ(audits_like("cost_basis_mismatch%"),
            std::vector<std::string>{
                "cost_basis_mismatch account=acc-1 security=VTI ledger=1000.5 reported=1000.0 ledger_qty=10 "
                "snapshot_qty=10"});
  auto holdings = repo::list_holdings(*repo);
  ASSERT_TRUE(holdings.ok());
  std::vector<std::string> bases;
  for (const auto& h : *holdings)
    bases.push_back(h.security_id.str() + " " + h.cost_basis.amount.to_string());
  std::sort(bases.begin(), bases.end());
  // The reported cost is kept even where the gap was audited. NEW falls back on its ledger buy, 5
  // × 2 = 10.
  EXPECT_EQ(bases, (std::vector<std::string>{"BND 1000.0", "NEW 10", "VTI 1000.0"}))
      << "without a reported basis the ledger's";
  EXPECT_EQ(text("SELECT actor FROM audit_log WHERE detail LIKE 'cost_basis_mismatch%'"), "sync");

  // Nothing new the second time.
  EXPECT_EQ(ok_run().new_holdings, std::vector<std::string>{});
}

// Calls the recompute directly on hand-made rows, without a sync run or a request to the service.
TEST_F(SnapTradeSync, ARecomputeThatFailsSkipsOnlyItsHolding) {
  add_account("acc-1");
  add_security("VTI");
  add_security("BND");
  {
    auto c = conn();
    for (const char* security : {"VTI", "BND"}) {
      core::Holding h;
      h.id = core::holding_id(core::AccountId("acc-1"), core::SecurityId(security));
      h.account_id = core::AccountId("acc-1");
      h.security_id = core::SecurityId(security);
      h.quantity = core::dec("1");
      // Differs from both ledger costs below, 7 and 9, so a recomputed holding can be told from
      // one that was left alone.
      h.cost_basis = usd("5");
      h.as_of = at(day);
      h.source = "snaptrade";
      ASSERT_TRUE(repo::upsert_holding_on(*c, h).ok());
    }
  }
  imported({row("t-1", "acc-1", core::TransactionKind::Buy, "VTI", "1", "7", day),
            row("t-2", "acc-1", core::TransactionKind::Buy, "BND", "1", "9", day)});
  // Refuses the update of one holding, which the recompute has to log and pass over.
  exec(
      "CREATE TRIGGER refuse_vti BEFORE UPDATE ON holdings WHEN OLD.security_id = 'VTI' "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  vek::log::Capture cap;
  // Counts the holdings it updated: BND moves from 5 to 9, while VTI keeps its 5.
  EXPECT_EQ(sync::recompute_cost_basis(*repo), 1u);
  EXPECT_EQ(cap.count("basis recompute: upsert_holding: "), 1u);
  EXPECT_EQ(text("SELECT json_extract(cost_basis, '$.amount') FROM holdings WHERE security_id = 'VTI'"), "5");
  EXPECT_EQ(text("SELECT json_extract(cost_basis, '$.amount') FROM holdings WHERE security_id = 'BND'"), "9");
}

TEST_F(SnapTradeSync, OnlyARunAfterANewLinkTakesOverAnEarlierLinksAccount) {
  ServiceAccount& a = margin("acc-new");
  // The same number as the earlier account, with the same institution, but under a different id:
  // what a fresh link of one real account looks like.
  a.number = "Q-old";
  core::Account earlier = make_account("acc-old", "snaptrade");
  earlier.linked_via = core::LinkSource::SnapTrade;
  earlier.institution = "Broker X";
  earlier.account_number = "Q-old";
  {
    auto c = conn();
    ASSERT_TRUE(repo::upsert_account(*repo, *c, earlier).ok());
  }
  // By the second run acc-new is already stored, so the takeover must also work for an account
  // that an earlier run created.
  ok_run(false);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM accounts WHERE id = 'acc-old'"), 1) << "a resync never adopts";
  ok_run(true);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM accounts WHERE id = 'acc-old'"), 0);
  EXPECT_EQ(audits_like("adopted%"),
            std::vector<std::string>{"adopted superseded provider account acc-old into acc-new"});
}

// Adds the sources from the weakest to the strongest, so each step shows that the new one wins
// over those already set.
TEST(SnapTradeSyncLabels, TypeThenNameThenInstitution) {
  Account a;
  EXPECT_EQ(sync::account_label(a), "Account");
  a.institution_name = "Broker X";
  EXPECT_EQ(sync::account_label(a), "Broker X");
  a.name = "Individual";
  EXPECT_EQ(sync::account_label(a), "Individual");
  a.meta = core::json::parse(R"({"type":"TFSA"})").value();
  EXPECT_EQ(sync::account_label(a), "TFSA");
  // The raw type wins over the one in `meta` and is trimmed before use.
  a.raw_type = " ROTH IRA ";
  EXPECT_EQ(sync::account_label(a), "ROTH IRA");
}

}  // namespace
}  // namespace vek::data::snaptrade
