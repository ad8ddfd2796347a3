// The brokerage resync, the service user's lifecycle, the scheduler's ticks and the
// resync launcher, over a migrated database, the loopback service and a clock that moves
// only when told.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/logic/flows/brokerage/brokerage_launchers.h"
#include "app/logic/flows/brokerage/lifecycle.h"
#include "app/logic/flows/brokerage/resync.h"
#include "app/logic/flows/brokerage/scheduler.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "data/age/age.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/secrets.h"
#include "data/tests/snaptrade_service_rig.h"

namespace vek::app::snaptrade_flow {
namespace {

namespace rig = data::snaptrade::service_rig;
using data::snaptrade::sync::SyncReport;

// The loopback service with the user calls and a failure of the account listing on demand.
struct UserService {
  // Requests the handler below does not catch go to this service's own `answer`, so a test sets
  // accounts and connections here and the failures in the fields below.
  rig::Service service;
  // Taken by the handler for the whole of each request. A test that holds it therefore stalls the
  // service, which the launcher test uses to keep a resync in flight.
  std::mutex mu;
  std::optional<std::vector<std::string>> users = std::vector<std::string>{"user-1"};  // none: listing fails
  bool delete_ok = true;
  std::optional<std::string> accounts_error;  // the service's error code for the account listing
  std::vector<std::string> refused_paths;     // answered with an error

  // The handler captures `this` and reads the fields at the time of the request, so a test can
  // change them between two calls without building the rig again. The object must stay where it
  // was built while its server can still answer.
  UserService() {
    service.server.otherwise([this](const data::testing::SeenRequest& r) {
      std::lock_guard lock(mu);
      if (r.path == "/api/v1/snapTrade/listUsers") {
        if (!users) return failure("500", 500);
        std::string body = "[";
        // Joins the ids into a JSON array, with a comma before each but the first: a and b give
        // ["a","b"]. The ids go in unescaped, so a test id must hold no quote or backslash.
        for (size_t i = 0; i < users->size(); ++i) body += (i ? ",\"" : "\"") + (*users)[i] + "\"";
        return data::testing::answer_text(body + "]");
      }
      // The answer depends on `delete_ok` alone. A deletion does not take the id out of `users`,
      // so a later listing still names it.
      if (r.path == "/api/v1/snapTrade/deleteUser")
        return delete_ok ? data::testing::answer_text(R"({"status":"deleted"})") : failure("1010", 400);
      // The whole path is compared, so this fails the account listing but leaves paths below it,
      // such as /api/v1/accounts/acc-1/activities, to the checks that follow.
      if (r.path == "/api/v1/accounts" && accounts_error) return failure(*accounts_error, 400);
      // Whole paths again: refusing the activities of acc-1 leaves its other calls working, which
      // is how a test gets a sync that finishes but is partial.
      if (std::ranges::find(refused_paths, r.path) != refused_paths.end()) return failure("400", 400);
      return service.answer(r);
    });
  }
  // The code goes into the body as a JSON string and the status into the HTTP answer, so the two
  // are set independently: `failure("1083", 400)` is a 400 whose body has the code 1083.
  static data::testing::FakeAnswer failure(const std::string& code, int status) {
    data::testing::FakeAnswer a =
        data::testing::answer_text(R"({"code":")" + code + R"(","detail":"refused"})");
    a.status = status;
    return a;
  }
  // Each call of the returned function makes a new client on the same loopback port with its own
  // budgets, so no request allowance carries over from one resync to the next. The function
  // captures `this` and must not outlive the rig.
  ClientFactory factory() {
    return [this]() -> BrokerageResult<data::snaptrade::SnapTradeClient> {
      data::net::NetEnvironment env = data::net::NetEnvironment::loopback(service.server.port());
      env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1'000'000, 1'000'000});
      data::snaptrade::ClientOptions options;
      // The client takes the service's clock, while the contexts of the fixture take `clock`.
      options.clock = service.clock;
      auto made = data::snaptrade::SnapTradeClient::create(
          env, data::snaptrade::Credentials{data::Secret("VEK-TEST"), data::Secret("consumer-key")}, options);
      // A client that cannot be made is reported as NotSetUp with the cause as its text, the same
      // kind the tests use for their own broken factories.
      if (!made) return vek::Err(BrokerageError{BrokerageErrorKind::NotSetUp, made.error().fmt()});
      return std::move(made).value();
    };
  }
};

// Starts each test with one linked user, its secret in a real store, one connection and one
// account without positions. That is why the summaries below read "1 account · 0 holdings". Tests
// reach the other states by deleting rows, changing `fake` or passing another factory.
class BrokerageResync : public testing::WriteJobs {
 protected:
  void SetUp() override {
    // The base goes first, since the directory and the repository used below come from it.
    WriteJobs::SetUp();
    auto s = data::SecretsStore::load(
        dir.path() / "secrets.age",
        data::at_rest::AtRestKey{data::at_rest::IdentityKey{data::age::generate_identity().value()}},
        nullptr);
    ASSERT_TRUE(s.ok());
    secrets = std::move(*s);
    // The secret is stored before the user row because the row carries the reference that storing
    // returns.
    auto ref = secrets->store_snaptrade_secret("user-1", data::Secret("secret-1"));
    ASSERT_TRUE(ref.ok());
    user = data::repo::SnapTradeUser{"user-1", *ref, core::Instant{}};
    ASSERT_TRUE(data::repo::upsert_snaptrade_user(*repo, user).ok());
    // Empties the log after the setup's own writes, so tests can compare the whole audit list with
    // what they caused.
    exec("DELETE FROM audit_log;");
    rig::ServiceAccount account;
    account.id = "acc-1";
    account.name = "Joint";
    account.authorization = "auth-1";
    fake.service.authorizations.push_back({"auth-1", std::string("Alpaca")});
    fake.service.accounts.push_back(account);
  }

  ResyncContext context(bool scheduled) {
    ResyncContext ctx;
    ctx.repo = repo;
    ctx.mailbox = env.mailbox;
    ctx.make_client = fake.factory();
    // Asked when the resync needs the store, not when the context is built. With `secrets_open`
    // false it yields null, the closed store.
    ctx.secrets = [this] { return secrets_open ? secrets.get() : nullptr; };
    ctx.rebuild_snapshot = [this] { ++rebuilds; };
    ctx.clock = clock;
    ctx.scheduled = scheduled;
    return ctx;
  }
  // A failed read and a missing row both come out as nullopt, so expecting nullopt here does not
  // prove that the read worked.
  std::optional<std::string> setting(std::string_view key) {
    auto v = data::repo::get_setting(*repo, key);
    return v ? *v : std::nullopt;
  }
  // The assertion leaves just this helper when it fails: the test is marked failed but runs on
  // without the setting.
  void set(std::string_view key, std::string_view value) {
    ASSERT_TRUE(data::repo::set_setting(*repo, key, value).ok());
  }
  // The activity posts: new entries' messages, and completions as "done:<state>:<message>".
  std::vector<std::string> activity() {
    // Keeps the order of posting and drops posts of other kinds. In the tests below a completion
    // starts with "done:1:" for a plain success, "done:2:" for one with a notice and "done:3:" for
    // a failure.
    std::vector<std::string> out;
    for (const auto& p : box().activity_posts) {
      if (const auto* e = std::get_if<activity::ActivityEntry>(&p)) out.push_back(e->message);
      if (const auto* u = std::get_if<window::ActivityUpdate>(&p))
        out.push_back("done:" + std::to_string(u->status) + ":" + u->message.value_or(""));
    }
    return out;
  }
  // The resync thread's end, seen by the gate it frees.
  static void wait_free(const services::WriteGate& gate) {
    // Polls up to 6000 times with 5 ms between, about 30 seconds, so a thread that never ends
    // fails the assertion below and does not hang the run.
    for (int i = 0; i < 6000 && gate.flag.load() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(gate.flag.load(), 0);
  }
  // Hands out the mailbox without locking it. That is enough after a direct `resync` call, which
  // has returned by then; a test with a resync thread running takes `env.mailbox.sync->mu` first.
  window::SyncMailbox& sync_box() { return env.mailbox.sync->value; }
  // Separates three outcomes: nothing was posted, a text was posted, or a clearing was posted. The
  // last two both replace what the window shows, while the first leaves it alone.
  static std::string notice(const std::optional<state::NoticeUpdate>& n) {
    if (!n) return "<none>";
    if (const auto* s = std::get_if<std::string>(&*n)) return *s;
    return "<cleared>";
  }

  UserService fake;
  std::unique_ptr<data::SecretsStore> secrets;
  bool secrets_open = true;
  data::repo::SnapTradeUser user;
  int rebuilds = 0;
};

// --- texts -------------------------------------------------------------------------------

TEST(ResyncTexts, SummaryCountsAndNotices) {
  struct Case {
    uint64_t accounts, holdings, transactions, new_holdings;
    bool partial;
    const char* expected;
  };
  // The rows fix the wording at its edges. Accounts and transactions turn singular at 1, but
  // holdings do not ("1 holdings"); zero transactions are spelled out, zero new holdings vanish,
  // and the partial remark comes last.
  const Case cases[] = {
      {1, 12, 0, 0, false, "Synced 1 account · 12 holdings · no new transactions"},
      {0, 0, 0, 0, false, "Synced 0 accounts · 0 holdings · no new transactions"},
      {2, 1, 0, 0, false, "Synced 2 accounts · 1 holdings · no new transactions"},
      {1, 3, 1, 1, false, "Synced 1 account · 3 holdings · 1 new transaction · 1 new holding"},
      {3, 9, 7, 3, true,
       "Synced 3 accounts · 9 holdings · 7 new transactions · 3 new holdings (partial — will retry shortly)"},
  };
  for (const Case& c : cases) {
    SyncReport r;
    r.accounts_synced = c.accounts;
    r.positions = c.holdings;
    r.new_transactions = c.transactions;
    // The report has a list of new holdings and the summary gives its length, so placeholders are
    // enough here.
    r.new_holdings.assign(c.new_holdings, "X");
    r.partial = c.partial;
    EXPECT_EQ(resync_summary(r), c.expected);
  }
  EXPECT_EQ(missing_transactions_notice({"Joint"}),
            "Holdings updated, but transactions could not be fetched for account: Joint. We'll retry on the "
            "next sync.");
  EXPECT_EQ(missing_transactions_notice({"Joint", "IRA"}),
            "Holdings updated, but transactions could not be fetched for accounts: Joint, IRA. We'll retry "
            "on the next "
            "sync.");
  // With no account to name there is no notice at all, not a sentence with an empty list.
  EXPECT_EQ(missing_transactions_notice({}), std::nullopt);
  // Pins the length in bytes, so an edit of the text that changes its length has to be made here
  // too.
  EXPECT_EQ(kRelinkRequiredText.size(), 245u);
}

// --- attempt record ----------------------------------------------------------------------

TEST_F(BrokerageResync, TheStreakGrowsSaturatesAndRestartsFromWhatIsNotACount) {
  struct Case {
    std::optional<std::string> stored;
    uint32_t expected;
  };
  // A readable count grows by one, a leading plus included, and the largest 32-bit value stays as
  // it is instead of wrapping to 0. Text, a negative number and 4294967296, one past the range,
  // are not counts, so the streak restarts at 1.
  const Case cases[] = {{std::nullopt, 1}, {"3", 4},  {"+3", 4},        {"4294967295", 4294967295u},
                        {"x1", 1},         {"-1", 1}, {"4294967296", 1}};
  for (const Case& c : cases) {
    if (c.stored) {
      set(kFailureStreakKey, *c.stored);
    } else {
      // The round before may have left a count, so the missing row has to be made by deleting it.
      ASSERT_TRUE(data::repo::delete_setting(*repo, kFailureStreakKey).ok());
    }
    const auto attempt = record_sync_attempt(*repo, true, std::string("boom"), *clock);
    EXPECT_EQ(attempt.consecutive_failures, c.expected) << c.stored.value_or("<missing>");
    // The count is written back in plain decimal: "+3" is stored as "4".
    EXPECT_EQ(setting(kFailureStreakKey), std::to_string(c.expected));
  }
  EXPECT_EQ(setting(kLastAttemptScheduledKey), "1");
  EXPECT_EQ(setting(kLastErrorKey), "boom");
  EXPECT_EQ(setting(kLastAttemptAtKey), "2026-03-14T09:00:00+00:00");

  // An attempt without an error puts the streak at 0 and removes the error row, rather than
  // storing an empty text.
  const auto clean = record_sync_attempt(*repo, false, std::nullopt, *clock);
  EXPECT_EQ(clean.consecutive_failures, 0u);
  EXPECT_EQ(setting(kFailureStreakKey), "0");
  EXPECT_EQ(setting(kLastAttemptScheduledKey), "0");
  EXPECT_EQ(setting(kLastErrorKey), std::nullopt);
  ASSERT_FALSE(audit().empty());
  // The newest audit row is still the last failed attempt of the loop, the one that restarted at
  // 1, so the clean attempt after it wrote none.
  EXPECT_EQ(audit().back(), "sync|snaptrade sync (scheduled) failed (attempt 1): boom");
}

TEST_F(BrokerageResync, EverySettingsWriteFailingStillPublishes) {
  set(kLastErrorKey, "old");  // so the clean attempt's delete meets a row
  refuse("settings");
  refuse("settings", "UPDATE");
  refuse("settings", "DELETE");
  resync(context(false));
  // One line for each of the four settings of the record: time, scheduled flag, streak and error.
  // A failed write does not stop the ones after it, and the mailbox still gets its result and the
  // end of syncing.
  EXPECT_EQ(logged.count("failed to persist snaptrade attempt record: "), 4u);
  EXPECT_TRUE(sync_box().sync_result.pending());
  EXPECT_EQ(sync_box().syncing.take(), std::optional<bool>(false));
}

// --- the resync --------------------------------------------------------------------------

TEST_F(BrokerageResync, AManualResyncLogsItsStepsRecordsACleanAttemptAndPublishes) {
  set(kFailureStreakKey, "3");
  set(kLastErrorKey, "old");
  // Called directly, the resync runs on the test's own thread, so its posts can be read without
  // waiting or locking.
  resync(context(false));

  const auto posts = activity();
  ASSERT_GE(posts.size(), 2u);
  EXPECT_EQ(posts.front(), "Resyncing SnapTrade…");
  EXPECT_EQ(posts.back(), "done:1:Synced 1 account · 0 holdings · no new transactions");
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(setting(kFailureStreakKey), "0");
  EXPECT_EQ(setting(kLastErrorKey), std::nullopt);
  EXPECT_EQ(setting(kLastAttemptScheduledKey), "0");

  window::SyncMailbox& m = sync_box();
  EXPECT_TRUE(m.sync_user_initiated);
  auto result = m.sync_result.take();
  ASSERT_TRUE(result && *result);
  // The outer optional says whether something was posted, the inner one whether there is a
  // summary. `take` also empties the slot, so each slot can be checked just once.
  EXPECT_EQ(m.sync_summary.take(), std::optional<std::optional<std::string>>(
                                       std::string("Synced 1 account · 0 holdings · no new transactions")));
  // A clean resync posts a clearing for both notices, so that one left by an earlier attempt goes
  // away.
  EXPECT_EQ(notice(m.reconnect_notice.take()), "<cleared>");
  EXPECT_EQ(notice(m.missing_transactions_notice.take()), "<cleared>");
  EXPECT_TRUE(m.refresh_prices);
  EXPECT_EQ(m.syncing.take(), std::optional<bool>(false));
  auto attempt = m.sync_attempt.take();
  ASSERT_TRUE(attempt);
  EXPECT_FALSE(attempt->automatic);
  EXPECT_EQ(attempt->consecutive_failures, 0u);
  EXPECT_TRUE(m.account_list.pending());
  EXPECT_TRUE(m.transaction_sync_rows.pending());
  EXPECT_EQ(m.last_synced_at.take(),
            std::optional<std::optional<std::string>>(std::string("2026-03-14T09:00:00+00:00")));
}

TEST_F(BrokerageResync, ADisabledConnectionAloneIsCleanButBothNoticesMakeAWarningInOrder) {
  // A disabled connection still leaves its account to be synced from the service, so the attempt
  // counts as clean and only the notice tells of it.
  fake.service.authorizations.front().disabled = true;
  resync(context(true));
  EXPECT_FALSE(sync_box().sync_user_initiated);
  EXPECT_EQ(setting(kFailureStreakKey), "0");
  EXPECT_EQ(setting(kLastErrorKey), std::nullopt);
  // Taken first because the completion must repeat this same text after the summary.
  const std::string disabled = notice(sync_box().reconnect_notice.take());
  EXPECT_NE(disabled.find("Alpaca"), std::string::npos);
  const std::string last = activity().back();
  EXPECT_EQ(last, "done:2:Synced 1 account · 0 holdings · no new transactions — " + disabled);
}

TEST_F(BrokerageResync, APartialSyncIsUncleanAndBothNoticesFollowTheSummaryInOrder) {
  const std::string partial =
      "Synced 1 account · 0 holdings · no new transactions (partial — will retry shortly)";
  // Without the list of connections the sync cannot tell which are disabled, so it is partial but
  // has no notice to show. The completion stays a success while the attempt record counts a
  // failure.
  fake.refused_paths = {"/api/v1/authorizations"};  // the connections cannot be listed
  resync(context(false));
  EXPECT_EQ(activity().back(), "done:1:" + partial) << "no notice: a plain success entry";
  EXPECT_EQ(setting(kLastErrorKey), "sync was partial");
  EXPECT_EQ(setting(kFailureStreakKey), "1");
  EXPECT_EQ(audit().back(), "sync|snaptrade sync (manual) failed (attempt 1): sync was partial");
  EXPECT_EQ(logged.count("snaptrade sync did not complete cleanly: sync was partial"), 1u);
  EXPECT_TRUE(sync_box().sync_result.take().value()) << "still a finished sync";

  // Drops the first run's posts. The streak is kept on purpose, so the second unclean run must
  // bring it to 2.
  box().activity_posts.clear();
  // This replaces the earlier refusal: the connections can be listed again, so the disabled one is
  // now seen, and the account's activities fail instead.
  fake.refused_paths = {"/api/v1/accounts/acc-1/activities"};
  fake.service.authorizations.front().disabled = true;
  resync(context(false));
  const std::string disabled = notice(sync_box().reconnect_notice.take());
  const std::string missing = notice(sync_box().missing_transactions_notice.take());
  EXPECT_NE(disabled.find("Alpaca"), std::string::npos) << disabled;
  // `rfind` with position 0 looks at the start alone, so this checks a prefix and leaves the
  // account's label open.
  EXPECT_EQ(missing.rfind("Holdings updated, but transactions could not be fetched for account: ", 0), 0u)
      << missing;
  EXPECT_EQ(activity().back(), "done:2:" + partial + " — " + disabled + " — " + missing);
  // The run is partial as well, but the more specific text wins over "sync was partial".
  EXPECT_EQ(setting(kLastErrorKey), missing) << "the transactions notice is the attempt's error";
  EXPECT_EQ(setting(kFailureStreakKey), "2");
}

TEST_F(BrokerageResync, TheFailuresBeforeTheEntryLeaveNoActivityButAnUncleanAttempt) {
  exec("DELETE FROM snaptrade_users;");
  resync(context(false));
  // The activity entry is made after the client and the user are found, so a failure before that
  // has no entry to complete. The record, the log and the mailbox still carry it.
  EXPECT_TRUE(activity().empty());
  EXPECT_EQ(setting(kLastErrorKey), std::string(kNoBrokerageLinkedText));
  EXPECT_EQ(setting(kFailureStreakKey), "1");
  auto result = sync_box().sync_result.take();
  ASSERT_TRUE(result && !*result);
  EXPECT_EQ(result->error().message, kNoBrokerageLinkedText);
  EXPECT_EQ(logged.count("snaptrade resync failed: "), 1u);

  box().activity_posts.clear();
  ResyncContext ctx = context(false);
  ctx.make_client = [] {
    return BrokerageResult<data::snaptrade::SnapTradeClient>(
        vek::Err(BrokerageError{BrokerageErrorKind::NotSetUp, "no key"}));
  };
  resync(ctx);
  EXPECT_TRUE(activity().empty());
  // The user row is still missing from the first half, yet the error is the factory's: the client
  // is made before the user is looked up.
  EXPECT_EQ(setting(kLastErrorKey), "no key");
  EXPECT_EQ(setting(kFailureStreakKey), "2");
}

TEST_F(BrokerageResync, TheServiceForgettingTheUserRetiresItOnlyWhenTheListSaysSo) {
  struct Case {
    std::optional<std::vector<std::string>> users;
    bool retired;
  };
  // The retiring case has to come last, since it deletes the stored user that the other two need.
  const Case cases[] = {
      {std::vector<std::string>{"user-1"}, false},  // still registered: an ordinary failure
      {std::nullopt, false},                        // cannot be checked: the same
      {std::vector<std::string>{"USER-1"}, true},   // another case is another user
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(fake.mu);
      fake.users = c.users;
      // With this code the account listing makes the resync ask for the list of users, and that
      // answer decides. A listed id or a failed listing keeps the user; a list without the id
      // retires it.
      fake.accounts_error = "1083";
    }
    box().activity_posts.clear();
    resync(context(false));
    auto result = sync_box().sync_result.take();
    ASSERT_TRUE(result && !*result);
    const auto stored = data::repo::get_snaptrade_user(*repo);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->has_value(), !c.retired);
    if (c.retired) {
      EXPECT_EQ(result->error().message, kRelinkRequiredText);
      EXPECT_EQ(notice(sync_box().reconnect_notice.take()), kRelinkRequiredText);
      EXPECT_EQ(activity().back(), "done:3:SnapTrade resync failed: " + std::string(kRelinkRequiredText));
      EXPECT_EQ(setting(kRelinkRequiredKey), "1");
      // Retiring takes the secret along with the row, so no credentials remain for a user that the
      // service no longer knows.
      EXPECT_EQ(secrets->snaptrade_credentials(), std::nullopt);
    } else {
      // Again a prefix check, as the rest of the message comes from the service's error.
      EXPECT_EQ(result->error().message.rfind("sync failed: ", 0), 0u) << result->error().message;
      EXPECT_EQ(setting(kRelinkRequiredKey), std::nullopt);
      EXPECT_EQ(activity().back().rfind("done:3:SnapTrade resync failed: ", 0), 0u);
    }
  }
}

// --- lifecycle ---------------------------------------------------------------------------

TEST_F(BrokerageResync, RetiringAUserWhoseRowIsGoneStillAuditsDropsTheRestAndSetsTheFlag) {
  exec("INSERT INTO snaptrade_connections (authorization_id, user_id) VALUES ('auth-1', 'user-1');");
  // Leaves nothing for the retirement to delete in its first step, which must not keep it from the
  // connections, the secret and the flag.
  exec("DELETE FROM snaptrade_users;");
  retire_unregistered_user(*repo, user, secrets.get());
  // Compares the whole log: the retirement leaves one row, and its smaller steps add none.
  EXPECT_EQ(
      audit(),
      std::vector<std::string>{
          "custom:snaptrade_retire|retired snaptrade user user-1: not registered on the current client"});
  EXPECT_EQ(lines("SELECT count(*) FROM snaptrade_connections"), std::vector<std::string>{"0"});
  EXPECT_EQ(secrets->lookup(user.user_secret_ref), std::nullopt);
  EXPECT_EQ(setting(kRelinkRequiredKey), "1");
}

TEST_F(BrokerageResync, AClosedSecretsStoreFailsTheSecretStepSkipsTheClearingAndStillFlags) {
  // The null pointer stands for a store that is not open. The third argument is the value kept
  // under the relink key, here "yes", where a retirement keeps "1".
  purge_stale_user(*repo, user, "yes", nullptr);
  EXPECT_EQ(logged.count("failed to delete stale snaptrade secret: secrets store not initialized"), 1u);
  // The clearing of the entry is skipped, not tried and failed, so it logs nothing.
  EXPECT_EQ(logged.count("failed to purge stale snaptrade entry"), 0u);
  EXPECT_EQ(setting(kRelinkRequiredKey), "yes");
  EXPECT_TRUE(secrets->lookup(user.user_secret_ref).has_value());
}

TEST_F(BrokerageResync, VerificationTellsNoneFromNo) {
  auto client = fake.factory()();
  ASSERT_TRUE(client.ok());
  EXPECT_EQ(verify_stored_user(*client, "user-1"), std::optional<bool>(true));
  // Ids are compared with their case, so "User-1" does not vouch for "user-1".
  fake.users = std::vector<std::string>{"User-1"};
  EXPECT_EQ(verify_stored_user(*client, "user-1"), std::optional<bool>(false));
  fake.users = std::nullopt;
  // No answer is not a no. A caller that took the two for the same would retire a valid user
  // whenever the listing fails.
  EXPECT_EQ(verify_stored_user(*client, "user-1"), std::nullopt);
  EXPECT_EQ(logged.count("listUsers failed, cannot verify stored snaptrade user: "), 1u);
}

TEST_F(BrokerageResync, AFailedDeletionReplacesTheMarkerAndASuccessClearsIt) {
  set(kPendingDeleteKey, "older-user");
  fake.delete_ok = false;
  EXPECT_FALSE(delete_user_server_side(*repo, "user-1", fake.factory()));
  // The marker has room for one id, and the newest failure overwrites the older one.
  EXPECT_EQ(setting(kPendingDeleteKey), "user-1");
  fake.delete_ok = true;
  set(kPendingDeleteKey, "someone-else");
  // Success removes the marker without looking at whose id it holds; here it named someone else.
  EXPECT_TRUE(delete_user_server_side(*repo, "user-1", fake.factory()));
  EXPECT_EQ(setting(kPendingDeleteKey), std::nullopt);

  const ClientFactory broken = [] {
    return BrokerageResult<data::snaptrade::SnapTradeClient>(
        vek::Err(BrokerageError{BrokerageErrorKind::NotSetUp, "no key"}));
  };
  // A client that cannot be made counts as a failed deletion, so the id is still kept for a later
  // try.
  EXPECT_FALSE(delete_user_server_side(*repo, "user-2", broken));
  EXPECT_EQ(setting(kPendingDeleteKey), "user-2");
  EXPECT_EQ(logged.count("snaptrade deleteUser failed, will retry: snaptrade client unavailable: no key"),
            1u);
}

TEST_F(BrokerageResync, TheDataResetsDeletionLeavesTheMarkerWhenTheServiceRefuses) {
  fake.delete_ok = false;
  // This entry point takes a network environment rather than a client factory. Its failure must
  // leave the same marker, which is what the scheduler's tick goes by when it retries.
  const auto remove = snaptrade_flow::brokerage_user_delete(
      repo, [this] { return data::net::NetEnvironment::loopback(fake.service.server.port()); });
  EXPECT_FALSE(remove("user-7"));
  EXPECT_EQ(setting(kPendingDeleteKey), "user-7");
}

// --- scheduler ---------------------------------------------------------------------------

class ResyncScheduler : public BrokerageResync {
 protected:
  void SetUp() override {
    BrokerageResync::SetUp();
    // The ticks wait on the manual clock; their runtime keeps the system's, as the
    // window's does when a test moves the scheduler's clock alone.
    data::RuntimeOptions ro;
    ro.workers = 1;
    ticks = std::move(data::Runtime::create(ro)).value();
  }
  void TearDown() override {
    // Stops the runtime first, so that no tick is still using the repository or the clock when the
    // base takes them down.
    ticks->shutdown();
    BrokerageResync::TearDown();
  }
  // Shares the switch, the gate and the clock with the test and reads `offline` through a call, so
  // a change made later reaches a scheduler that is already started.
  SchedulerContext scheduler() {
    SchedulerContext sc;
    sc.repo = repo;
    sc.enabled = enabled;
    sc.busy = gate;
    sc.offline = [this] { return offline.load(); };
    sc.trigger = [this] { ++triggers; };
    sc.make_client = fake.factory();
    sc.clock = clock;
    return sc;
  }
  WallTime now() const { return clock->wall(); }
  // Writes a time that far before the manual clock in the form the settings hold. The cases below
  // thus stay exact to the second, whatever the real time is.
  std::string ago(std::chrono::seconds s) const {
    return core::format_rfc3339_offset(std::chrono::time_point_cast<std::chrono::nanoseconds>(now() - s));
  }

  std::shared_ptr<std::atomic<bool>> enabled = std::make_shared<std::atomic<bool>>(true);
  services::WriteGateHandle gate = std::make_shared<services::WriteGate>();
  std::atomic<bool> offline{false};
  std::atomic<int> triggers{0};
  std::unique_ptr<data::Runtime> ticks;
};

TEST_F(ResyncScheduler, TicksAfterThirtySecondsThenEveryFifteenMinutes) {
  start_resync_scheduler(ticks->handle(), scheduler());
  clock->advance(std::chrono::seconds(29));
  EXPECT_EQ(triggers, 0);
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(triggers, 1);  // never synced
  clock->advance(std::chrono::seconds(899));
  EXPECT_EQ(triggers, 1);
  // 899 and 1 seconds make the 900 of fifteen minutes. The trigger here just counts and records no
  // sync, so the second tick again finds a user never synced.
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(triggers, 2);
}

TEST_F(ResyncScheduler, SkippedTicksAndTheOwedDeletion) {
  set(kPendingDeleteKey, "old-user");
  enabled->store(false);
  EXPECT_EQ(scheduler_tick(scheduler(), now()), TickOutcome::Skipped);
  EXPECT_EQ(setting(kPendingDeleteKey), std::nullopt);  // retried while only the switch is off
  EXPECT_EQ(audit(), std::vector<std::string>{"custom:snaptrade_lifecycle|snaptrade user old-user deleted "
                                              "server-side (retried after an earlier failure)"});
  EXPECT_EQ(logged.count("snaptrade scheduler: tick skipped"), 1u);

  enabled->store(true);
  set(kPendingDeleteKey, "old-user");
  ASSERT_TRUE(gate->try_take());
  EXPECT_EQ(scheduler_tick(scheduler(), now()), TickOutcome::Skipped);
  // Released before going offline, so that the next skip has one cause.
  gate->release();
  offline = true;
  EXPECT_EQ(scheduler_tick(scheduler(), now()), TickOutcome::Skipped);
  EXPECT_EQ(setting(kPendingDeleteKey), "old-user");  // neither busy nor offline retries it
  offline = false;

  exec("DELETE FROM snaptrade_users;");
  EXPECT_EQ(scheduler_tick(scheduler(), now()), TickOutcome::NoUser);
  EXPECT_EQ(logged.count("snaptrade scheduler: no linked user"), 1u);
  EXPECT_EQ(triggers, 0);
}

TEST_F(ResyncScheduler, WhenAResyncIsDue) {
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  // Transaction syncs are kept as calendar dates, so the cases need the local date of the manual
  // clock and not an instant.
  const std::string today = core::format_date(data::local_calendar_date(now()));
  const std::string three_days_back = core::format_date(std::chrono::year_month_day(
      std::chrono::sys_days(data::local_calendar_date(now())) - std::chrono::days(3)));
  struct Case {
    const char* name;
    std::optional<std::string> last_success;
    std::optional<std::string> attempt_ago;  // with an error
    std::string streak;
    std::optional<std::string> synced_through;  // the account's transaction sync
    bool due;
  };
  // Without an error the last success decides: at 6 hours a resync is due whatever the dates, at 5
  // hours only if an account's date is missing or old, at 1 hour not even then. With an error the
  // last attempt decides, although the success is 10 minutes old: the wait is 15 minutes at streak
  // 0, 60 at 3 and 360 at 9, and the exact minute already counts as due.
  const Case cases[] = {
      {"never synced", std::nullopt, std::nullopt, "0", today, true},
      {"unparsable last success", std::string("yesterday"), std::nullopt, "0", today, true},
      {"fresh 5 h, dates today", ago(hours(5)), std::nullopt, "0", today, false},
      {"5 h, one date three days back", ago(hours(5)), std::nullopt, "0", three_days_back, true},
      {"5 h, no transaction sync yet", ago(hours(5)), std::nullopt, "0", std::nullopt, true},
      {"1 h, whatever the dates", ago(hours(1)), std::nullopt, "0", three_days_back, false},
      {"6 h", ago(hours(6)), std::nullopt, "0", today, true},
      {"streak 3, 45 min", ago(minutes(10)), ago(minutes(45)), "3", today, false},
      {"streak 3, 60 min", ago(minutes(10)), ago(minutes(60)), "3", today, true},
      {"streak 9, 359 min", ago(minutes(10)), ago(minutes(359)), "9", today, false},
      {"streak 9, 360 min", ago(minutes(10)), ago(minutes(360)), "9", today, true},
      {"streak 0 with an error, 15 min", ago(minutes(10)), ago(minutes(15)), "0", today, true},
  };
  for (const Case& c : cases) {
    // Both tables are emptied so that no case inherits a time, a streak or a date. The account row
    // stays, which is why its insert below ignores a repeat.
    exec("DELETE FROM settings; DELETE FROM snaptrade_account_sync;");
    if (c.last_success) set("sync.last_snaptrade_at", *c.last_success);
    if (c.attempt_ago) {
      set(kLastAttemptAtKey, *c.attempt_ago);
      set(kFailureStreakKey, c.streak);
      set(kLastErrorKey, "boom");
    }
    exec(
        "INSERT OR IGNORE INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
        "('acc-x', 'X', 'brokerage', 'snaptrade', '2026-01-01T00:00:00+00:00');");
    const std::string through = c.synced_through ? "'" + *c.synced_through + "'" : "NULL";
    exec(
        "INSERT INTO snaptrade_account_sync (account_id, transactions_last_successful_sync, updated_at) "
        "VALUES "
        "('acc-x', " +
        through + ", '2026-01-01T00:00:00+00:00');");
    // The counter runs on through the cases, so each one looks at the difference.
    const int before = triggers;
    const TickOutcome out = scheduler_tick(scheduler(), now());
    EXPECT_EQ(out == TickOutcome::Triggered, c.due) << c.name;
    EXPECT_EQ(triggers - before, c.due ? 1 : 0) << c.name;
  }
}

// --- launcher ----------------------------------------------------------------------------

TEST_F(BrokerageResync, TheLauncherTakesTheGateOnceAndDropsWhatComesWhileItIsHeld) {
  snaptrade_flow::ResyncLaunchInputs in{std::make_shared<services::WriteGate>(), context(false)};
  // With the gate taken the launch is dropped, not queued, and it posts no syncing state that
  // nobody would end.
  ASSERT_TRUE(in.write_gate->try_take());  // an import writes
  EXPECT_FALSE(snaptrade_flow::start_brokerage_resync(in, snaptrade_flow::ResyncTrigger::Manual));
  EXPECT_FALSE(sync_box().syncing.pending());
  in.write_gate->release();

  {
    // The resync thread soon waits on the stalled service and cannot finish, so the gate is sure
    // to be held when the second launch comes.
    std::lock_guard hold(fake.mu);  // the service answers nothing until this block ends
    EXPECT_TRUE(snaptrade_flow::start_brokerage_resync(in, snaptrade_flow::ResyncTrigger::Scheduled));
    EXPECT_FALSE(
        snaptrade_flow::start_brokerage_resync(in, snaptrade_flow::ResyncTrigger::Manual));  // a second press
    EXPECT_EQ(in.write_gate->flag.load(), 1);
    // The resync thread may post at the same moment, so the mailbox is read under its lock.
    std::lock_guard peek(env.mailbox.sync->mu);
    EXPECT_EQ(sync_box().syncing.take(), std::optional<bool>(true));
  }
  // Has to come after the block above, since the thread cannot end while the service is held. It
  // also keeps the fixture alive until the thread is done with it.
  wait_free(*in.write_gate);
}

TEST_F(BrokerageResync, TheResyncThreadFreesTheGateAndPostsAScheduledResultUnannounced) {
  // The context says manual while the launch below says scheduled. The result is posted as not
  // started by the user, so the trigger overrides the context.
  snaptrade_flow::ResyncLaunchInputs in{std::make_shared<services::WriteGate>(), context(false)};
  EXPECT_TRUE(snaptrade_flow::start_brokerage_resync(in, snaptrade_flow::ResyncTrigger::Scheduled));
  wait_free(*in.write_gate);
  std::lock_guard lock(env.mailbox.sync->mu);
  EXPECT_TRUE(sync_box().sync_result.pending());
  EXPECT_FALSE(sync_box().sync_user_initiated);
  EXPECT_FALSE(sync_box().sync_attempt.take().value().error.has_value());
}

TEST_F(BrokerageResync, TheStatusLoadPrefersTheRelinkNoticeAndNamesDisabledBrokeragesOnce) {
  using Conn = data::repo::SnapTradeConnection;
  // Alpaca has one connection that still works, so it is not named. The connection without a name
  // becomes "your brokerage", and Kraken, disabled twice, appears once, in the order of the list.
  const std::vector<Conn> conns{{"a", "u", std::string("Alpaca"), true, std::nullopt},
                                {"b", "u", std::string("Alpaca"), false, std::nullopt},
                                {"c", "u", std::nullopt, true, std::nullopt},
                                {"d", "u", std::string("Kraken"), true, std::nullopt},
                                {"e", "u", std::string("Kraken"), true, std::nullopt}};
  EXPECT_EQ(snaptrade_flow::disabled_brokerage_names(conns),
            (std::vector<std::string>{"your brokerage", "Kraken"}));

  exec(
      "INSERT INTO snaptrade_connections (authorization_id, user_id, brokerage, disabled) VALUES "
      "('x', 'user-1', 'Kraken', 1);");
  snaptrade_flow::load_brokerage_status(*repo, env.mailbox);
  EXPECT_EQ(
      notice(sync_box().reconnect_notice.take()),
      "Your Kraken connection is disabled — showing cached holdings. Reconnect to pull new positions and "
      "transactions.");
  set(kRelinkRequiredKey, "anything");
  // The disabled Kraken row is still there, so both notices would apply and the relink one wins.
  // The flag counts by being set: its text here is neither "1" nor "yes".
  snaptrade_flow::load_brokerage_status(*repo, env.mailbox);
  EXPECT_EQ(notice(sync_box().reconnect_notice.take()), kRelinkRequiredText);
  EXPECT_TRUE(sync_box().transaction_sync_rows.pending());
}

}  // namespace
}  // namespace vek::app::snaptrade_flow
