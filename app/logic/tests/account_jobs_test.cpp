// The account edits and the dated-position writes on a real database: what each writes and
// audits, the refresh before the result, the texts of every failure, and the write gate.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "app/logic/services/jobs/account_jobs.h"
#include "app/logic/services/jobs/kept_writes.h"
#include "app/logic/services/jobs/snapshot_jobs.h"
#include "app/logic/services/launchers/account_launchers.h"
#include "app/logic/tests/held_database.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "data/age/age.h"
#include "data/private_file.h"
#include "data/sha256.h"
#include "data/tests/short_busy_wait.h"

namespace vek::app::jobs {
namespace {

using namespace std::chrono_literals;
using data::repo::HoldingSnapshot;
using std::chrono::nanoseconds;
using std::chrono::sys_days;
using std::chrono::time_point_cast;
using std::chrono::year;

class AccountJobs : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    exec("DELETE FROM accounts; DELETE FROM securities;");
    accounts.job = env;
    accounts.runtime = runtime->handle();
    accounts.benchmark_symbol = std::make_shared<window::Locked<std::string>>();
    accounts.benchmark_symbol->value = "SPY";
    accounts.rebuild = [this](const std::string& benchmark, core::Currency) {
      rebuilds.push_back(benchmark);
      std::optional<state::PortfolioSnapshot> s;
      s.emplace().benchmark_symbol = benchmark;
      return s;
    };
    accounts.reload_connections = [this] { ++reloads; };
    accounts.write_gate = std::make_shared<services::WriteGate>();
  }
  void add_account(const std::string& id, const std::string& tracking = "ledger") {
    exec("INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking) VALUES ('" +
         id + "', 'Bank', 'brokerage', 'manual', '2026-01-01T00:00:00Z', '" + tracking + "')");
  }
  void add_transaction(const std::string& id, const std::string& account) {
    exec(
        "INSERT OR IGNORE INTO securities (id, ticker, name, security_type, currency) VALUES ('VTI', 'VTI', "
        "'VTI', 'stock', 'USD')");
    exec(
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
        "source) "
        "VALUES ('" +
        id + "', '" + account +
        "', 'VTI', 'buy', '1', '{\"amount\":\"1\",\"currency\":\"USD\"}', "
        "'{\"amount\":\"1\",\"currency\":\"USD\"}', '2026-01-02', 'manual')");
  }
  // What the window got: the refreshed snapshot first (when there was a refresh), then
  // the result.
  bool refreshed() { return box().snapshot.take().has_value(); }
  // The jobs' own rows (rebuilding holdings audits each holding besides).
  std::vector<std::string> snapshot_audit() {
    return lines("SELECT action, detail FROM audit_log WHERE action LIKE 'snapshot%' ORDER BY id");
  }

  // The dated-position jobs' last word on their writes (not the wait's), none when none came.
  std::optional<state::WriteNotice> word() {
    std::optional<state::WriteNotice> last;
    for (auto& n : std::exchange(box().account_write_notices, {}))
      if (n.stage != state::WriteNotice::Stage::Held) last = std::move(n);
    return last;
  }

  AccountJobEnv accounts;
  std::vector<std::string> rebuilds;
  int reloads = 0;
};

TEST_F(AccountJobs, DisplayUpdatesStoreTrimmedNamesAndExactColourKeys) {
  add_account("acc-1");
  const struct {
    std::optional<std::string> name, color;
    std::string stored, detail;
  } cases[] = {
      {"  Brokerage  ", "red", "Brokerage|red", "account acc-1 display_name=Brokerage color=red"},
      {"   ", std::nullopt, "<null>|<null>", "account acc-1 display_name=<none> color=<none>"},
      {std::nullopt, "teal", "<null>|teal", "account acc-1 display_name=<none> color=teal"},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM audit_log");
    account_display_update_job(accounts, core::AccountId("acc-1"), c.name, c.color);
    EXPECT_EQ(lines("SELECT display_name, color FROM accounts"), std::vector<std::string>{c.stored});
    EXPECT_EQ(audit(), std::vector<std::string>{"account_display_updated|" + c.detail});
    EXPECT_TRUE(refreshed());
    EXPECT_FALSE(box().account_update.pending());  // no success notice
  }
  EXPECT_EQ(reloads, 3);
  EXPECT_EQ(rebuilds, (std::vector<std::string>{"SPY", "SPY", "SPY"}));
  EXPECT_TRUE(toasts_shown().empty());
}

TEST_F(AccountJobs, DisplayUpdateFailuresToastAndChangeNothing) {
  add_account("acc-1");
  account_display_update_job(accounts, core::AccountId("acc-1"), "X", "Red");
  account_display_update_job(accounts, core::AccountId("acc-none"), "X", "red");
  // A rename takes the new account's rules: nothing the list would show empty or reversed.
  account_display_update_job(accounts, core::AccountId("acc-1"), "\u200b\u200b", "red");
  account_display_update_job(accounts, core::AccountId("acc-1"), "\u202eega", std::nullopt);
  auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].title, "Account update failed");
  EXPECT_EQ(shown[0].body, "unknown account color key: Red");
  EXPECT_EQ(shown[1].body, "no account with id acc-none");
  EXPECT_EQ(shown[2].body, "account name has no visible characters");
  EXPECT_EQ(shown[3].body, "account name contains text direction characters (U+202E)");
  EXPECT_EQ(logged.count("account display update failed: "), 4u);
  EXPECT_TRUE(audit().empty());
  EXPECT_FALSE(refreshed());
  EXPECT_EQ(waker->wakes.load(), 4) << "each refusal reaches the editor that asked";
}

TEST_F(AccountJobs, ManualAccountsGetAFreeHashedIdAndTheirDefaults) {
  core::AccountInput form;
  form.name = "  Savings ";
  form.institution = "  ";
  form.account_number = "  ";
  form.color = "blue";
  form.cash_currency = core::Currency::EUR;
  form.tracking = core::Tracking::Snapshot;
  manual_account_create_job(accounts, form);
  EXPECT_TRUE(refreshed());
  auto created = box().account_created.take();
  ASSERT_TRUE(created.has_value());
  ASSERT_TRUE(created->ok()) << created->error().message;
  const std::string id = created->value();
  EXPECT_EQ(id.size(), 19u);
  EXPECT_TRUE(id.starts_with("manual-"));
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 7), std::string::npos);
  EXPECT_EQ(lines("SELECT institution, display_name, color, account_number, tracking, cash_currency, source, "
                  "linked_via, created_at FROM accounts"),
            std::vector<std::string>{
                "Manual|Savings|blue|<null>|snapshot|EUR|manual|manual|2026-03-14T09:00:00+00:00"});
  EXPECT_EQ(audit().size(), 1u);

  // The same name at the same instant: the first candidate is taken, the next attempt is used.
  manual_account_create_job(accounts, form);
  auto second = box().account_created.take();
  ASSERT_TRUE(second.has_value() && second->ok());
  EXPECT_NE(second->value(), id);
}

TEST_F(AccountJobs, ManualAccountIdsFollowTheirSeedAndGiveUpAfterAThousand) {
  int asked = 0;
  auto none_taken = manual_account_id("Savings", "2026-01-05T14:03:07.123456789Z", [&](const std::string&) {
    ++asked;
    return data::stored::Result<bool>(false);
  });
  ASSERT_TRUE(none_taken.ok());
  // The seed is the name, the time text and the attempt as four little-endian bytes.
  EXPECT_EQ(*none_taken, "manual-" + data::sha256_hex(std::string("Savings2026-01-05T14:03:07.123456789Z") +
                                                      std::string(4, '\0'))
                                         .substr(0, 12));
  auto all_taken =
      manual_account_id("Savings", "t", [](const std::string&) { return data::stored::Result<bool>(true); });
  EXPECT_EQ(all_taken.error().message, "could not allocate a free manual account id");
  auto failing = manual_account_id("Savings", "t", [](const std::string&) {
    return data::stored::Result<bool>(
        Err(data::stored::Error(core::CoreError::invalid_input("database is locked"))));
  });
  EXPECT_EQ(failing.error().message, "database is locked");
  EXPECT_EQ(
      nanos_utc_text(time_point_cast<nanoseconds>(sys_days{year{2026} / 1 / 5} + 14h + 3min + 7s) + 5ns),
      "2026-01-05T14:03:07.000000005Z");
}

TEST_F(AccountJobs, ManualAccountFailuresArePostedAndLogged) {
  const struct {
    core::AccountInput form;
    std::string error;
  } cases[] = {
      {{.name = "  "}, "account name is required"},
      {{.name = std::string(121, 'a')}, "account name is longer than 120 characters"},
      {{.name = "a\tb"}, "account name contains control characters (U+0009)"},
      {{.name = "ok", .color = "Red"}, "unknown color key: Red"},
  };
  for (const auto& c : cases) {
    manual_account_create_job(accounts, c.form);
    auto created = box().account_created.take();
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->error().message, c.error);
    EXPECT_EQ(logged.count("manual account creation failed: " + c.error), 1u);
  }
  EXPECT_FALSE(refreshed());
  EXPECT_TRUE(lines("SELECT id FROM accounts").empty());
}

// Over a database whose busy wait is short, so another program's lock ends a write in a fifth
// of a second.
class LockedAccountJobs : public AccountJobs {
 protected:
  data::testing::ShortBusyWait short_wait;
};

// A script holds the database (BEGIN EXCLUSIVE) while the person adds or renames an account:
// the form and the toast say, in a sentence, that another program held it and that nothing was
// saved, where they gave SQLite's "database is locked" alone, then a clause starting in lower
// case; the same write goes through once it lets go.
TEST_F(LockedAccountJobs, AWriteAnotherProgramsLockEndsSaysSoAndGoesThroughOnceItLetsGo) {
  add_account("acc-1");
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
  const auto held = [](const std::string& text) {
    return text.starts_with("Another program held the database (") &&
           text.ends_with("), so nothing changed; try again once it lets go.");
  };
  core::AccountInput form;
  form.name = "Savings";
  accounts.job.held_retry_for = 600ms;
  manual_account_create_job(accounts, form);
  auto created = box().account_created.take();
  ASSERT_TRUE(created.has_value());
  ASSERT_FALSE(created->ok());
  EXPECT_TRUE(held(created->error().message)) << created->error().message;
  (void)toasts_shown();
  account_display_update_job(accounts, core::AccountId("acc-1"), "Renamed", std::nullopt, 7);
  auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 1u) << "the wait's word was withdrawn";
  EXPECT_EQ(shown[0].title, "Account update failed");
  ASSERT_TRUE(shown[0].body);
  EXPECT_TRUE(held(*shown[0].body)) << *shown[0].body;
  // The editor that handed the name on hears on its ticket that it waits, then why it failed.
  const std::vector<state::WriteNotice> told = std::exchange(box().account_write_notices, {});
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], (state::WriteNotice{7, state::WriteNotice::Stage::Held, {}}));
  EXPECT_EQ(told[1].ticket, 7u);
  EXPECT_EQ(told[1].stage, state::WriteNotice::Stage::Refused);
  EXPECT_TRUE(held(told[1].text)) << told[1].text;

  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  EXPECT_EQ(lines("SELECT id, display_name FROM accounts"), std::vector<std::string>{"acc-1|<null>"});
  manual_account_create_job(accounts, form);
  created = box().account_created.take();
  ASSERT_TRUE(created.has_value());
  EXPECT_TRUE(created->ok()) << created->error().message;
  account_display_update_job(accounts, core::AccountId("acc-1"), "Renamed", std::nullopt);
  EXPECT_EQ(lines("SELECT display_name FROM accounts ORDER BY id"),
            (std::vector<std::string>{"Renamed", "Savings"}));
}

// A script holds the database for a moment while the person renames an account or adds one
// (or quits right after): the write waits for the hold to end and is stored then, where it was
// refused at once.
TEST_F(LockedAccountJobs, ARenameWaitsOutAnotherProgramsLock) {
  add_account("acc-1");
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  accounts.job.held_retry_for = 10s;
  const auto waited = testing::while_held(*other, *toasts, true, [&] {
    account_display_update_job(accounts, core::AccountId("acc-1"), "Main Broker", "teal");
  });
  EXPECT_EQ(lines("SELECT display_name, color FROM accounts"), std::vector<std::string>{"Main Broker|teal"});
  ASSERT_EQ(waited.size(), 1u);
  EXPECT_EQ(waited[0].kind, toast::ToastKind::Warning);
  EXPECT_EQ(waited[0].title, "Account change not saved yet");
  EXPECT_EQ(toasts->take_withdrawn(), std::vector<std::string>{waited[0].subject}) << "the wait's word goes";
  EXPECT_TRUE(refreshed()) << "the window shows the stored name";

  // A new account waits the same hold out, where it was refused after the busy wait alone.
  core::AccountInput form;
  form.name = "Savings";
  const auto adding =
      testing::while_held(*other, *toasts, true, [&] { manual_account_create_job(accounts, form); });
  ASSERT_EQ(adding.size(), 1u);
  EXPECT_EQ(adding[0].title, "Account not added yet");
  auto created = box().account_created.take();
  ASSERT_TRUE(created.has_value());
  EXPECT_TRUE(created->ok()) << created->error().message;
  EXPECT_EQ(lines("SELECT display_name FROM accounts WHERE id LIKE 'manual-%'"),
            std::vector<std::string>{"Savings"});
}

TEST_F(AccountJobs, TrackingSwitches) {
  add_account("ledger-3");
  for (const char* t : {"t1", "t2", "t3"}) add_transaction(t, "ledger-3");
  add_account("ledger-0");
  add_account("snap", "snapshot");
  const struct {
    std::string id;
    bool snapshot;
    std::optional<std::string> posted;  // none: the failure below
    std::string failure;
    std::string audited;
  } cases[] = {
      {"ledger-3", true, std::nullopt,
       "account has 3 transactions; only an account without any can switch to Snapshot", ""},
      {"ledger-3", false, "Account switched to Ledger", "", ""},  // already: nothing written
      {"ledger-0", true, "Account switched to Snapshot", "", "account ledger-0 tracking ledger -> snapshot"},
      {"snap", false, "Account switched to Ledger", "", "account snap tracking snapshot -> ledger"},
      {"nobody", true, std::nullopt, "no account with id nobody", ""},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM audit_log");
    account_tracking_job(accounts, core::AccountId(c.id), c.snapshot);
    auto update = box().account_update.take();
    ASSERT_TRUE(update.has_value()) << c.id;
    if (c.posted) {
      ASSERT_TRUE(update->ok()) << update->error().message;
      EXPECT_EQ(update->value(), c.posted);
      EXPECT_TRUE(refreshed());
    } else {
      EXPECT_EQ(update->error().message, c.failure);
      EXPECT_FALSE(refreshed());
    }
    EXPECT_EQ(audit(), c.audited.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{"account_tracking_changed|" + c.audited});
  }
  EXPECT_EQ(lines("SELECT id, tracking FROM accounts ORDER BY id"),
            (std::vector<std::string>{"ledger-0|snapshot", "ledger-3|ledger", "snap|ledger"}));
  EXPECT_EQ(logged.records().size(), 0u);
}

HoldingSnapshot row(std::string account, std::string security, const char* quantity, core::Date as_of,
                    std::optional<const char*> value = std::nullopt) {
  HoldingSnapshot r;
  r.account_id = core::AccountId(std::move(account));
  r.security_id = core::SecurityId(std::move(security));
  r.as_of = as_of;
  r.quantity = core::Decimal::parse(quantity).value();
  r.cost_basis = core::Decimal::parse("100").value();
  r.source = "statement";
  if (value) r.value = core::Decimal::parse(*value).value();
  return r;
}

constexpr core::Date kMar1 = year{2026} / 3 / 1;
constexpr core::Date kMar2 = year{2026} / 3 / 2;

TEST_F(AccountJobs, DatedPositionsAreSavedWithTheirNewSecuritiesAndCounted) {
  add_account("snap", "snapshot");
  std::vector<std::string> classified;
  accounts.classifiers = [&]() -> std::optional<Classifier> {
    return Classifier([&](std::string_view ticker) -> std::optional<core::SecurityType> {
      classified.emplace_back(ticker);
      return core::SecurityType::Etf;
    });
  };
  const uint64_t prices_before = repo->price_generation();
  snapshot_save_job(accounts,
                    {row("snap", "VTI", "3", kMar1), row("snap", "VTI", "4", kMar1),
                     row("snap", "BND", "2", kMar2), row("snap", "snap:VALUE", "1", kMar2, "2500")});
  EXPECT_EQ(classified, (std::vector<std::string>{"VTI", "BND"}));
  EXPECT_EQ(lines("SELECT id, source, security_type FROM securities WHERE id IN ('VTI', 'BND') ORDER BY id"),
            (std::vector<std::string>{"BND|manual|etf", "VTI|manual|etf"}));
  EXPECT_EQ(lines("SELECT security_id, as_of, quantity FROM holding_snapshots ORDER BY security_id"),
            (std::vector<std::string>{"BND|2026-03-02|2", "VTI|2026-03-01|4", "snap:VALUE|2026-03-02|1"}));
  EXPECT_EQ(snapshot_audit(),
            std::vector<std::string>{"snapshot_written|4 snapshot rows for account snap as of "
                                     "2026-03-01..2026-03-02"});
  EXPECT_EQ(repo->price_generation(), prices_before + 1);
  EXPECT_TRUE(refreshed());
  EXPECT_EQ(word()->text, "Saved 4 positions");
  EXPECT_EQ(accounts.write_gate->flag.load(), 0);

  snapshot_save_job(accounts, {row("snap", "VTI", "5", kMar2)});
  EXPECT_EQ(word()->text, "Saved 1 position");
  snapshot_save_job(accounts, {});
  EXPECT_TRUE(refreshed());
  EXPECT_EQ(word()->text, "Saved 0 positions");
}

TEST_F(AccountJobs, DatedPositionRulesFailTheSaveButNewTickersStay) {
  add_account("snap", "snapshot");
  add_account("ledger");
  const struct {
    std::vector<HoldingSnapshot> rows;
    std::string error;
  } cases[] = {
      {{row("snap", "NEW1", "-1", kMar1)}, "snapshot quantity for NEW1 is negative"},
      {{row("snap", "VTI", "1", kMar1, "10")},
       "snapshot value is only valid on a value-only security, not VTI"},
      {{row("snap", "snap:VALUE", "1", kMar1)}, "value-only security snap:VALUE needs an explicit value"},
      {{row("snap", "snap:VALUE", "1", kMar1, "-5")}, "snapshot value for snap:VALUE is negative"},
      {{row("ledger", "VTI", "1", kMar1)},
       "account ledger is Ledger-tracked; snapshots need Snapshot tracking"},
      {{row("ghost", "VTI", "1", kMar1)}, "no account with id ghost"},
      {{row("snap", "VTI", "1", kMar1), row("snap", "VTI", "1", kMar1)}, ""},
  };
  for (const auto& c : cases) {
    snapshot_save_job(accounts, c.rows);
    auto update = word();
    ASSERT_TRUE(update.has_value());
    if (c.error.empty()) continue;
    EXPECT_EQ(update->stage, state::WriteNotice::Stage::Refused);
    EXPECT_EQ(update->text, c.error);
    EXPECT_FALSE(refreshed());
  }
  HoldingSnapshot unsourced = row("snap", "VTI", "1", kMar1);
  unsourced.source = " ";
  snapshot_save_job(accounts, {unsourced});
  EXPECT_EQ(word()->text, "snapshot source is required");
  // Only the save of the two equal rows wrote, one row.
  EXPECT_EQ(lines("SELECT security_id FROM holding_snapshots"), std::vector<std::string>{"VTI"});
  // The ticker of the failed first save was stored as a stock: no classifier was given.
  EXPECT_EQ(lines("SELECT security_type FROM securities WHERE id = 'NEW1'"),
            std::vector<std::string>{"stock"});
  EXPECT_EQ(accounts.write_gate->flag.load(), 0);
}

TEST_F(AccountJobs, AClassificationThatHangsCountsAsAStockAfterFiveSeconds) {
  add_account("snap", "snapshot");
  auto release = std::make_shared<std::promise<void>>();
  accounts.classifiers = [release]() -> std::optional<Classifier> {
    return Classifier(
        [f = release->get_future().share()](std::string_view) -> std::optional<core::SecurityType> {
          f.wait();
          return core::SecurityType::Etf;
        });
  };
  std::thread saving([&] { snapshot_save_job(accounts, {row("snap", "SLOW", "1", kMar1)}); });
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  clock->advance(5s);
  saving.join();
  release->set_value();
  EXPECT_EQ(lines("SELECT security_type FROM securities WHERE id = 'SLOW'"),
            std::vector<std::string>{"stock"});
  EXPECT_EQ(word()->text, "Saved 1 position");
}

TEST_F(AccountJobs, DeletingADatedValueTakesItsPriceAndQuoteAlong) {
  add_account("snap", "snapshot");
  snapshot_save_job(accounts, {row("snap", "snap:VALUE", "1", kMar1, "2000"),
                               row("snap", "snap:VALUE", "1", kMar2, "2500")});
  ASSERT_EQ(word()->stage, state::WriteNotice::Stage::Stored);
  exec("DELETE FROM audit_log");
  snapshot_delete_job(accounts, core::AccountId("snap"), core::SecurityId("snap:VALUE"), kMar2);
  EXPECT_EQ(word()->text, "Removed the position dated Mar 2, 2026");
  EXPECT_EQ(lines("SELECT as_of FROM holding_snapshots"), std::vector<std::string>{"2026-03-01"});
  EXPECT_EQ(lines("SELECT ts, close FROM prices WHERE security_id = 'snap:VALUE'"),
            std::vector<std::string>{"2026-03-01T00:00:00+00:00|2000"});
  EXPECT_EQ(lines("SELECT last FROM quotes_live WHERE security_id = 'snap:VALUE'"),
            std::vector<std::string>{"2000"});
  EXPECT_EQ(snapshot_audit(),
            std::vector<std::string>{"snapshot_deleted|deleted snapshot snap:VALUE for account snap as of "
                                     "2026-03-02"});
  // A position that is not there still re-materialises and reports.
  snapshot_delete_job(accounts, core::AccountId("snap"), core::SecurityId("VTI"), kMar2);
  EXPECT_EQ(word()->text, "Removed the position dated Mar 2, 2026");
}

// A script holds the database while the person saves or removes a dated position: the form
// hears another program held it and that nothing was saved, where it heard "database is
// locked" alone; the stored position stays as it was.
TEST_F(LockedAccountJobs, ADatedPositionWriteAnotherProgramsLockEndsSaysSo) {
  add_account("snap", "snapshot");
  snapshot_save_job(accounts, {row("snap", "VTI", "1", kMar1)});
  ASSERT_EQ(word()->stage, state::WriteNotice::Stage::Stored);
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
  accounts.job.held_retry_for = 600ms;
  const std::function<void()> writes[] = {
      [&] { snapshot_save_job(accounts, {row("snap", "VTI", "2", kMar1)}); },
      [&] { snapshot_delete_job(accounts, core::AccountId("snap"), core::SecurityId("VTI"), kMar1); },
  };
  uint64_t ticket = 40;
  for (const auto& write : writes) {
    ++ticket;
    write();
    std::vector<state::WriteNotice> told = std::exchange(box().account_write_notices, {});
    ASSERT_FALSE(told.empty());
    const state::WriteNotice& last = told.back();
    EXPECT_EQ(last.stage, state::WriteNotice::Stage::Refused);
    EXPECT_TRUE(last.text.starts_with("Another program held the database (") &&
                last.text.ends_with("), so nothing changed; try again once it lets go."))
        << last.text;
  }
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  EXPECT_EQ(lines("SELECT quantity FROM holding_snapshots"), std::vector<std::string>{"1"});
}

// A script holds the database for a moment while dated positions are saved or removed (or
// the person quits right after, the quit waiting for the write): each waits the hold out and
// is stored once it lets go, where it was refused at once and a save the quit waited for was
// lost with the window.
TEST_F(LockedAccountJobs, DatedPositionWritesWaitOutAnotherProgramsLock) {
  add_account("snap", "snapshot");
  snapshot_save_job(accounts, {row("snap", "VTI", "1", kMar1)});
  ASSERT_EQ(word()->stage, state::WriteNotice::Stage::Stored);
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  accounts.job.held_retry_for = 10s;
  const struct {
    std::function<void()> write;
    std::string waiting;
    std::vector<std::string> stored;
  } cases[] = {
      {[&] { snapshot_save_job(accounts, {row("snap", "VTI", "2", kMar1)}); },
       "Positions not saved yet",
       {"2"}},
      {[&] { snapshot_delete_job(accounts, core::AccountId("snap"), core::SecurityId("VTI"), kMar1); },
       "Position not removed yet",
       {}},
      // A ticker not stored yet: the hold refused its security too, which is stored with the
      // rows once the hold ends, where the rows then failed on their foreign key.
      {[&] { snapshot_save_job(accounts, {row("snap", "NEWT", "3", kMar1)}); },
       "Positions not saved yet",
       {"3"}},
  };
  for (const auto& c : cases) {
    std::vector<toast::Toast> waited = testing::while_held(*other, *toasts, true, c.write);
    EXPECT_EQ(lines("SELECT quantity FROM holding_snapshots"), c.stored) << c.waiting;
    std::erase_if(waited, [](const toast::Toast& t) { return t.kind == toast::ToastKind::Success; });
    ASSERT_EQ(waited.size(), 1u) << c.waiting;
    EXPECT_EQ(waited[0].kind, toast::ToastKind::Warning);
    EXPECT_EQ(waited[0].title, c.waiting);
    EXPECT_EQ(toasts->take_withdrawn(), std::vector<std::string>{waited[0].subject})
        << "the wait's word goes";
    const std::vector<state::WriteNotice> told = std::exchange(box().account_write_notices, {});
    ASSERT_EQ(told.size(), 2u) << c.waiting;
    EXPECT_EQ(told[0].stage, state::WriteNotice::Stage::Held) << "the form hears it waits";
    EXPECT_EQ(told[1].stage, state::WriteNotice::Stage::Stored) << told[1].text;
  }
}

TEST_F(AccountJobs, ASaveWaitsWhileAnImportHoldsTheGate) {
  add_account("snap", "snapshot");
  ASSERT_TRUE(accounts.write_gate->try_take());
  snapshot_save_job(accounts, {row("snap", "VTI", "1", kMar1)});
  EXPECT_TRUE(box().account_write_notices.empty());
  clock->advance_to_next_sleeper();
  EXPECT_TRUE(box().account_write_notices.empty());
  accounts.write_gate->release();
  clock->advance_to_next_sleeper();
  EXPECT_EQ(word()->text, "Saved 1 position");
  EXPECT_EQ(accounts.write_gate->flag.load(), 0);
}

TEST_F(AccountJobs, EveryAccountLauncherStartsItsJob) {
  add_account("snap", "snapshot");
  state::CallbackSlots callbacks;
  services::install_account_launchers(callbacks, accounts);
  const state::JobSlots& slots = callbacks.jobs;
  core::AccountInput form;
  form.name = "Cash box";
  (*slots.accounts.update_account_display)(core::AccountId("snap"), "Dated", std::nullopt, 1);
  (*slots.accounts.set_account_tracking)(core::AccountId("snap"), true);
  (*slots.accounts.save_positions_snapshot)({row("snap", "snap:VALUE", "1", kMar1, "10")}, 2);
  (*slots.accounts.delete_dated_position)(core::AccountId("snap"), core::SecurityId("snap:VALUE"), kMar1, 3);
  (*slots.accounts.create_manual_account)(form);
  settle();
  EXPECT_EQ(lines("SELECT display_name FROM accounts WHERE id = 'snap'"), std::vector<std::string>{"Dated"});
  EXPECT_TRUE(lines("SELECT * FROM holding_snapshots").empty());
  EXPECT_EQ(lines("SELECT action FROM audit_log WHERE action <> 'sync' ORDER BY id"),
            (std::vector<std::string>{"account_display_updated", "snapshot_written", "snapshot_deleted",
                                      "account_created"}));
  EXPECT_EQ(word()->text, "Removed the position dated Mar 1, 2026");
  EXPECT_TRUE(box().account_created.take()->ok());
}

// Another program holds the database (BEGIN IMMEDIATE) past the writes' wait while the quit
// stores typed positions and a typed account name: both are kept in the data folder, where they
// went with the window and were only logged; the next start stores them once and says so, and a
// start after that finds nothing to store.
TEST_F(LockedAccountJobs, TypedWorkAQuitCannotStoreUnderALongHoldIsStoredByTheNextStart) {
  add_account("snap", "snapshot");
  snapshot_save_job(accounts, {row("snap", "VTI", "1", kMar1)});
  ASSERT_EQ(word()->stage, state::WriteNotice::Stage::Stored);
  const auto key = std::make_shared<const data::at_rest::AtRestKey>(
      data::at_rest::AtRestKey{data::at_rest::IdentityKey{data::age::generate_identity().value()}});
  auto kept = std::make_shared<KeptWrites>(dir.path(), sealed_with(key));
  accounts.job.kept = kept;
  accounts.job.held_retry_for = 600ms;
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("BEGIN IMMEDIATE").ok());
  kept->quit_begins();
  snapshot_save_job(accounts, {row("snap", "VTI", "2", kMar2), row("snap", "NEWT", "7", kMar2)}, 1);
  account_display_update_job(accounts, core::AccountId("snap"), "  Dated  ", std::nullopt, 2);
  // A change that keeps no typed work of its own is named, so the next start says it was lost.
  core::AccountInput form;
  form.name = "Cash box";
  manual_account_create_job(accounts, form);
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  ASSERT_EQ(word()->stage, state::WriteNotice::Stage::Refused);
  EXPECT_EQ(lines("SELECT security_id, quantity FROM holding_snapshots"), std::vector<std::string>{"VTI|1"});
  const auto file = data::private_file::read_all(kept->path());
  ASSERT_TRUE(file.ok()) << "kept in the data folder";
  EXPECT_TRUE(file->starts_with("age-encryption.org/v1\n")) << "sealed to the run's key";
  EXPECT_EQ(file->find("\"quantity\""), std::string::npos) << "no typed figure in the clear";

  KeptWrites next(dir.path(), sealed_with(key));
  const std::vector<KeptWrite> left = next.left_over();
  ASSERT_EQ(left.size(), 3u);
  // Held again at that start: kept for the one after.
  ASSERT_TRUE(other->execute_batch("BEGIN IMMEDIATE").ok());
  const std::vector<AppliedKeptWrite> held = apply_kept_writes(*env.repo, left);
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  EXPECT_EQ(held[0].outcome, KeptOutcome::Failed);
  EXPECT_TRUE(held[0].again && held[1].again && !held[2].again);
  next.settle_left_over({held[0].write, held[1].write});
  EXPECT_EQ(KeptWrites(dir.path(), sealed_with(key)).left_over().size(), 2u);
  const std::vector<AppliedKeptWrite> applied = apply_kept_writes(*env.repo, left);
  next.settle_left_over();
  ASSERT_EQ(applied.size(), 3u);
  EXPECT_EQ(applied[0].outcome, KeptOutcome::Stored) << applied[0].error;
  EXPECT_EQ(applied[1].outcome, KeptOutcome::Stored) << applied[1].error;
  EXPECT_EQ(applied[2].outcome, KeptOutcome::Lost);
  EXPECT_EQ(lines("SELECT id FROM accounts"), std::vector<std::string>{"snap"});
  EXPECT_EQ(lines("SELECT security_id, as_of, quantity FROM holding_snapshots ORDER BY as_of, security_id"),
            (std::vector<std::string>{"VTI|2026-03-01|1", "NEWT|2026-03-02|7", "VTI|2026-03-02|2"}));
  EXPECT_EQ(lines("SELECT source FROM securities WHERE id = 'NEWT'"), std::vector<std::string>{"manual"});
  EXPECT_EQ(lines("SELECT display_name FROM accounts WHERE id = 'snap'"), std::vector<std::string>{"Dated"});
  EXPECT_EQ(
      kept_writes_notice(applied, [](const core::AccountId&) { return std::string("Dated"); }),
      "The positions typed for \u201cDated\u201d (VTI 2 and NEWT 7 as of Mar 2, 2026) are stored now. The "
      "display name typed for \u201cDated\u201d (\u201cDated\u201d) is stored now. Account not added: "
      "another "
      "program held the database as Vek quit, so the change was not saved. Make it again.");
  EXPECT_FALSE(std::filesystem::exists(kept->path())) << "stored once, then gone";
  EXPECT_TRUE(KeptWrites(dir.path(), sealed_with(key)).left_over().empty());

  // A run killed after storing them and before dropping the file stores nothing twice.
  const size_t audited = lines("SELECT id FROM audit_log").size();
  const std::vector<AppliedKeptWrite> again = apply_kept_writes(*env.repo, left);
  EXPECT_EQ(again[0].outcome, KeptOutcome::AlreadyStored);
  EXPECT_EQ(again[1].outcome, KeptOutcome::AlreadyStored);
  EXPECT_EQ(again[2].outcome, KeptOutcome::Lost);
  EXPECT_EQ(lines("SELECT id FROM audit_log").size(), audited);
}

// Kept from the first hold, so a run killed while the write waits loses nothing; forgotten once
// the hold ends and the write is stored, or once its refusal is back in the form on screen; and
// never stored over what was stored for the account after it was typed.
TEST_F(LockedAccountJobs, TypedWorkIsKeptFromTheFirstHoldAndNeverStoredOverANewerValue) {
  add_account("snap", "snapshot");
  snapshot_save_job(accounts, {row("snap", "VTI", "1", kMar1)});
  ASSERT_EQ(word()->stage, state::WriteNotice::Stage::Stored);
  auto kept = std::make_shared<KeptWrites>(dir.path());
  accounts.job.kept = kept;
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;

  // Killed while it waits: what a next start reads then.
  accounts.job.held_retry_for = 10s;
  std::vector<KeptWrite> at_kill;
  ASSERT_TRUE(other->execute_batch("BEGIN IMMEDIATE").ok());
  std::thread job([&] { snapshot_save_job(accounts, {row("snap", "VTI", "2", kMar1)}, 1); });
  for (int i = 0; i < 500 && at_kill.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    at_kill = KeptWrites(dir.path()).left_over();
  }
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  job.join();
  ASSERT_EQ(at_kill.size(), 1u);
  EXPECT_EQ(at_kill[0].rows, (std::vector<HoldingSnapshot>{row("snap", "VTI", "2", kMar1)}));
  EXPECT_EQ(lines("SELECT quantity FROM holding_snapshots"), std::vector<std::string>{"2"});
  EXPECT_FALSE(std::filesystem::exists(kept->path())) << "stored once the hold let go";

  // Refused while the window runs: the form keeps the typed rows, the data folder nothing.
  accounts.job.held_retry_for = 600ms;
  ASSERT_TRUE(other->execute_batch("BEGIN IMMEDIATE").ok());
  snapshot_save_job(accounts, {row("snap", "VTI", "3", kMar1)}, 2);
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  EXPECT_EQ(word()->stage, state::WriteNotice::Stage::Refused);
  EXPECT_FALSE(std::filesystem::exists(kept->path()));

  // The entry of the killed run, after another program stored 5 for the same day: not stored.
  exec("UPDATE holding_snapshots SET quantity = '5'");
  at_kill[0].before = kept_over(*env.repo, KeptKind::Positions, core::AccountId("snap")).value();
  exec("UPDATE holding_snapshots SET quantity = '6'");
  const std::vector<AppliedKeptWrite> applied = apply_kept_writes(*env.repo, at_kill);
  EXPECT_EQ(applied[0].outcome, KeptOutcome::ChangedSince);
  EXPECT_EQ(lines("SELECT quantity FROM holding_snapshots"), std::vector<std::string>{"6"});
  EXPECT_EQ(kept_writes_notice(applied, [](const core::AccountId& id) { return id.str(); }),
            "The positions typed for \u201csnap\u201d (VTI 2 as of Mar 1, 2026) were not stored: the account "
            "changed since. Type them again if they still hold.");
}

}  // namespace
}  // namespace vek::app::jobs
