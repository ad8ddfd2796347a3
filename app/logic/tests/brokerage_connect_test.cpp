// The brokerage connect flow over a migrated database, the loopback service (whose clock
// skips every wait, so the ten-minute wait takes no time), a launcher that plays the
// browser, and a mailbox that records every progress line as it is written; and the
// hand-off page with the real spawn of a stand-in opener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/logic/flows/brokerage/brokerage_launchers.h"
#include "app/logic/flows/brokerage/connect.h"
#include "app/logic/flows/brokerage/lifecycle.h"
#include "app/logic/flows/brokerage/portal_handoff.h"
#include "app/logic/kit/status/connect_progress.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "data/age/age.h"
#include "data/private_file.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/secrets.h"
#include "data/tests/snaptrade_service_rig.h"

namespace vek::app::snaptrade_flow {
namespace {

namespace rig = data::snaptrade::service_rig;
namespace fs = std::filesystem;
using data::snaptrade::BrokerageAuthorization;

// A link that logs in: it must reach the page and nothing else.
constexpr const char* kPortalLink = "https://portal.example/connect?token=PORTAL-SECRET&x=<1>";

// The service with the user and login calls, and failures of any path on demand.
struct ConnectService {
  // Requests that the handler below doesn't match itself fall through to this service, so a test
  // changes what the portal produced by editing its authorizations and accounts.
  rig::Service service;
  // The handler holds this for the whole of an answer, so portal callbacks that edit the service's
  // lists take it too. It is not recursive: refuse() locks it itself and must not be called with
  // it held.
  std::mutex mu;
  // An empty list and no list are different cases: the first answers "[]", a service that knows
  // nobody, the second answers 500.
  std::optional<std::vector<std::string>> users = std::vector<std::string>{};  // none: listing fails
  // Compared with the whole request path, so refusing "/api/v1/accounts" leaves
  // "/api/v1/accounts/acc-1/activities" answering.
  std::vector<std::string> refused_paths;
  // Handed out for any new user; the private page test then searches the log for this text.
  std::string registered_secret = "new-secret";

  ConnectService() {
    service.server.otherwise([this](const data::testing::SeenRequest& r) {
      std::lock_guard lock(mu);
      // Refusals come first, so they override the user and login calls answered here as well as
      // the paths the service answers.
      if (std::ranges::find(refused_paths, r.path) != refused_paths.end()) return failure("500", 500);
      if (r.path == "/api/v1/snapTrade/listUsers") {
        if (!users) return failure("500", 500);
        std::string body = "[";
        // The comma goes before each element but the first: users a and b give ["a","b"]. Nothing
        // is escaped, so test ids must not contain quotes.
        for (size_t i = 0; i < users->size(); ++i) body += (i ? ",\"" : "\"") + (*users)[i] + "\"";
        return data::testing::answer_text(body + "]");
      }
      if (r.path == "/api/v1/snapTrade/registerUser") {
        // The searched text is 10 characters long, so at + 10 is the first character of the id.
        // The fixed 36 is the length of a UUID in text form, and the match needs compact JSON with
        // no space after the colon.
        const auto at = r.body.find("\"userId\":\"");
        const std::string id = r.body.substr(at + 10, 36);
        return data::testing::answer_text(R"({"userId":")" + id + R"(","userSecret":")" + registered_secret +
                                          R"("})");
      }
      if (r.path == "/api/v1/snapTrade/login")
        return data::testing::answer_text(std::string(R"({"redirectURI":")") + kPortalLink + R"("})");
      // Runs with mu still held, which is what keeps a portal callback from changing the lists in
      // the middle of an answer.
      return service.answer(r);
    });
  }
  // The code goes into the JSON body and the status onto the HTTP answer; they are set separately,
  // so a caller passes both.
  static data::testing::FakeAnswer failure(const std::string& code, int status) {
    data::testing::FakeAnswer a =
        data::testing::answer_text(R"({"code":")" + code + R"(","detail":"refused"})");
    a.status = status;
    return a;
  }
  void refuse(std::string path) {
    std::lock_guard lock(mu);
    refused_paths.push_back(std::move(path));
  }
  // Keeps the order of arrival, so back() is the latest call. Requests add up over a whole test,
  // and a test with several runs therefore compares counts before and after.
  std::vector<data::testing::SeenRequest> seen(const std::string& path) const {
    std::vector<data::testing::SeenRequest> out;
    for (const auto& r : service.server.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // The returned function holds a pointer to this object, so a context built from it must not
  // outlive the fixture.
  ClientFactory factory() {
    return [this]() -> BrokerageResult<data::snaptrade::SnapTradeClient> {
      data::net::NetEnvironment env = data::net::NetEnvironment::loopback(service.server.port());
      // Each client gets its own new budget object, so what one run spends is not taken from the
      // next.
      env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1'000'000, 1'000'000});
      data::snaptrade::ClientOptions options;
      // Client and service share one clock, so time that passes in the client also passes in the
      // service.
      options.clock = service.clock;
      auto made = data::snaptrade::SnapTradeClient::create(
          env, data::snaptrade::Credentials{data::Secret("VEK-TEST"), data::Secret("consumer-key")}, options);
      // Whatever stops the client from being built is reported as NotSetUp, with the client's own
      // text as the message.
      if (!made) return vek::Err(BrokerageError{BrokerageErrorKind::NotSetUp, made.error().fmt()});
      return std::move(made).value();
    };
  }
};

// The browser: what it was handed, the page as it found it, and what the person does in it.
struct FakeLauncher final : PortalLauncher {
  std::vector<fs::path> opened;
  std::string page;
  mode_t mode = 0;
  // Runs inside open_file, so the person has finished before the flow gets control back. When
  // empty, the page opens and nothing happens in the portal.
  std::function<void()> in_portal;
  std::optional<std::string> fails;
  // The path, page text and mode are captured before anything else because the flow deletes the
  // page when the attempt ends. A set failure returns before in_portal, so a browser that didn't
  // start never links anything.
  BrokerageResult<vek::Unit> open_file(const fs::path& file) override {
    opened.push_back(file);
    page = testing::read_text(file);
    struct stat st {};
    // st_mode also carries the file type bits; the mask leaves the permissions, so a private file
    // compares equal to 0600.
    if (::stat(file.c_str(), &st) == 0) mode = st.st_mode & 0777;
    if (fails) return vek::Err(BrokerageError{BrokerageErrorKind::Browser, *fails});
    if (in_portal) in_portal();
    return vek::Unit{};
  }
};

// Reads the progress line each time the flow wakes the window, so every line is seen in order.
struct RecordingWaker final : platform::UiWaker {
  // Set by the fixture to the same box the flow writes to; wake() dereferences it without a check,
  // so it must be set before the first wake.
  std::shared_ptr<window::Locked<window::SyncMailbox>> sync;
  std::mutex mu;
  std::vector<std::string> lines;
  // Runs on the thread that wakes the window and takes the box's lock, so the flow must have
  // released that lock before it calls.
  void wake() override {
    // Two levels: the outer optional says whether a status was posted since the last take, the
    // inner one holds the line or, when empty, the request to clear it.
    std::optional<std::optional<std::string>> line;
    {
      // The box's lock is dropped at the end of this block, before the recorder's own is taken, so
      // the two are never held together.
      std::lock_guard lock(sync->mu);
      line = sync->value.link_status.take();
    }
    // A wake for some other change in the box finds no status pending and records nothing.
    if (!line) return;
    std::lock_guard lock(mu);
    lines.push_back(line->value_or("<cleared>"));
  }
};

// Each test starts with no stored user, an enabled Beta connection at the service and a portal in
// which the person adds Alpha. Tests change these defaults before they run the flow.
class BrokerageConnect : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    auto s = data::SecretsStore::load(
        dir.path() / "secrets.age",
        data::at_rest::AtRestKey{data::at_rest::IdentityKey{data::age::generate_identity().value()}},
        nullptr);
    ASSERT_TRUE(s.ok());
    secrets = std::move(*s);
    // The recorder reads the mailbox that it is also the waker of; both links are needed for
    // progress lines to be seen.
    recorder->sync = mailbox.sync;
    mailbox.waker = recorder;
    // A folder of its own, apart from the secrets file, so that an empty folder proves the page
    // was removed.
    handoff = dir.path() / "run";
    ASSERT_TRUE(data::private_file::create_dirs(handoff).ok());
    // Beta is enabled from the start, so it belongs to the connections known before the portal
    // opens and can't end the wait by itself.
    fake.service.authorizations = {{"auth-old", std::string("Beta"), false}};
    // In the portal the person links Alpha, with one account.
    launcher->in_portal = [this] {
      std::lock_guard lock(fake.mu);
      fake.service.authorizations.push_back({"auth-new", std::string("Alpha"), false});
      fake.service.accounts.push_back(account("acc-1", "auth-new"));
    };
    // Toasts raised before this point would otherwise be counted by the tests that check which
    // ones the flow raised.
    testing::drain_toasts();
  }

  // One position and one activity per account, which is where "1 account · 1 holdings · 1
  // transactions" comes from. The activity id starts with the account id, so two accounts don't
  // share one.
  static rig::ServiceAccount account(const std::string& id, const std::string& authorization) {
    rig::ServiceAccount a;
    a.id = id;
    a.name = "Joint " + id;
    a.authorization = authorization;
    a.positions = {{"VTI", "2", "200"}};
    a.activities = {{id + "-t1", "BUY", "2026-01-05", "VTI", "2", "200", "-400"}};
    return a;
  }

  ConnectContext context(bool reconnect = false) {
    ConnectContext ctx;
    ctx.repo = repo;
    ctx.mailbox = mailbox;
    ctx.make_client = fake.factory();
    // Read when the flow asks, not when the context is built, so a test can close the store
    // afterwards. A null pointer stands for a store that isn't open.
    ctx.secrets = [this] { return secrets_open ? secrets.get() : nullptr; };
    // A plain counter without a lock: read it once the attempt has ended.
    ctx.rebuild_snapshot = [this] { ++rebuilds; };
    ctx.clock = fake.service.clock;
    ctx.launcher = launcher;
    ctx.handoff_folder = [this] { return std::optional<fs::path>(handoff); };
    ctx.reconnect = reconnect;
    return ctx;
  }
  // A stored user with its secret in the store.
  void store_user(const std::string& id) {
    // The secret goes into the store and the database row gets the reference that comes back. The
    // ASSERTs leave this helper, not the calling test.
    auto ref = secrets->store_snaptrade_secret(id, data::Secret("secret-" + id));
    ASSERT_TRUE(ref.ok());
    ASSERT_TRUE(data::repo::upsert_snaptrade_user(*repo, {id, *ref, core::Instant{}}).ok());
  }
  std::vector<std::string> user_rows() {
    return lines("SELECT user_id FROM snaptrade_users ORDER BY user_id");
  }
  // A key that isn't there and a read that fails both come back as none.
  std::optional<std::string> setting(std::string_view key) {
    auto v = data::repo::get_setting(*repo, key);
    return v ? *v : std::nullopt;
  }
  // The activity posts: new entries' messages, and completions as "done:<mark>:<state>:<message>".
  std::vector<std::string> activity() {
    // Reads the posts without taking them, so they pile up over several runs; a test that wants
    // one attempt's posts clears the list first. In these tests a full import ends in "done:0:1",
    // a partial one in "done:1:2" and a failure in "done:1:3".
    std::vector<std::string> out;
    for (const auto& p : mailbox.ui->value.activity_posts) {
      if (const auto* e = std::get_if<activity::ActivityEntry>(&p)) out.push_back(e->message);
      if (const auto* u = std::get_if<window::ActivityUpdate>(&p))
        out.push_back("done:" + std::to_string(u->outcome) + ":" + std::to_string(u->status) + ":" +
                      u->message.value_or(""));
    }
    return out;
  }
  // Gives out the box without its lock, so it is for use while no attempt is running on another
  // thread.
  window::SyncMailbox& sync_box() { return mailbox.sync->value; }
  bool handoff_empty() const { return fs::is_empty(handoff); }
  std::string login_body() {
    const auto logins = fake.seen("/api/v1/snapTrade/login");
    return logins.empty() ? "<none>" : logins.back().body;
  }

  ConnectService fake;
  std::unique_ptr<data::SecretsStore> secrets;
  bool secrets_open = true;
  window::MailboxHandle mailbox;
  std::shared_ptr<RecordingWaker> recorder = std::make_shared<RecordingWaker>();
  std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
  fs::path handoff;
  int rebuilds = 0;
};

// --- pure pieces -------------------------------------------------------------------------

TEST(ConnectPieces, TheReconnectTargetSkipsABrokerageThatStillHasAWorkingConnection) {
  using C = data::repo::SnapTradeConnection;
  auto c = [](std::string id, std::optional<std::string> brokerage, bool disabled) {
    C row;
    row.authorization_id = std::move(id);
    row.brokerage = std::move(brokerage);
    row.disabled = disabled;
    return row;
  };
  // a2 is disabled, but Alpha still works through a1, so it is passed over; n1 has no brokerage
  // with a working connection and is chosen.
  EXPECT_EQ(reconnect_target({c("a1", "Alpha", false), c("a2", "Alpha", true), c("n1", std::nullopt, true)}),
            "n1");
  EXPECT_EQ(reconnect_target({c("a1", "Alpha", false)}), std::nullopt);
  EXPECT_EQ(reconnect_target({}), std::nullopt);
  EXPECT_EQ(reconnect_target({c("b1", "Beta", true), c("a2", "Alpha", true)}), "b1")
      << "none enabled: the first";
  // The nameless n1 falls under the same name as y1, which is enabled, so nothing is left to
  // repair.
  EXPECT_EQ(reconnect_target({c("y1", "your brokerage", false), c("n1", std::nullopt, true)}), std::nullopt)
      << "a nameless connection counts as \"your brokerage\"";
}

TEST(ConnectPieces, OnlyAnEnabledConnectionThatWasMissingOrDisabledBeforeIsNew) {
  auto a = [](std::string id, std::optional<bool> disabled) {
    BrokerageAuthorization row;
    row.id = std::move(id);
    row.disabled = disabled;
    return row;
  };
  // The map holds "disabled" per id. A missing flag is stored as false, and "twice" comes first as
  // true and then as false, so the later value stays.
  const ConnectionFlags before = connection_flags(
      {a("on", false), a("off", true), a("unsaid", std::nullopt), a("twice", true), a("twice", false)});
  EXPECT_EQ(before, (ConnectionFlags{{"on", false}, {"off", true}, {"unsaid", false}, {"twice", false}}));
  struct Case {
    std::vector<BrokerageAuthorization> now;
    bool is_new;
    const char* why;
  };
  // Each row is compared with the same earlier state. In the second, "off" goes from disabled to
  // enabled and counts as new; in the fourth, the id is unknown but disabled, so there is nothing
  // usable yet.
  const Case cases[] = {
      {{a("on", false), a("off", true), a("unsaid", std::nullopt)}, false, "nothing changed"},
      {{a("on", false), a("off", false)}, true, "re-enabled"},
      {{a("on", false), a("fresh", std::nullopt)}, true, "a new id without a flag counts as enabled"},
      {{a("fresh", true)}, false, "a new disabled one is not"},
      {{a("twice", false)}, false, "the later row won: it was enabled already"},
  };
  for (const Case& c : cases) EXPECT_EQ(has_new_connection(before, c.now), c.is_new) << c.why;
  // With nothing known before, one enabled connection is enough; with nothing listed now, there is
  // nothing to find.
  EXPECT_TRUE(has_new_connection({}, {a("any", false)}));
  EXPECT_FALSE(has_new_connection({}, {}));
}

TEST(ConnectPieces, TheSummaryCountsAccountsInTheSingularOnlyForOne) {
  struct Case {
    uint64_t accounts, holdings, transactions;
    bool partial;
    const char* expected;
  };
  // Only the account noun changes with its count: holdings and transactions stay plural at 1, and
  // zero accounts take the plural too. The partial note is added after the counts.
  const Case cases[] = {
      {1, 1, 1, false, "1 account · 1 holdings · 1 transactions"},
      {2, 14, 230, false, "2 accounts · 14 holdings · 230 transactions"},
      {0, 0, 0, true, "0 accounts · 0 holdings · 0 transactions (partial — will finish next sync)"},
  };
  for (const Case& c : cases) {
    data::snaptrade::sync::SyncReport r;
    r.accounts_synced = c.accounts;
    r.positions = c.holdings;
    r.transactions_written = c.transactions;
    r.partial = c.partial;
    EXPECT_EQ(connect_summary(r), c.expected);
  }
}

TEST(ConnectPieces, TheStatusLineTakesTheFirstRuleThatApplies) {
  const std::optional<std::string> none;
  const std::string loaded = "Demo portfolio loaded. Prices fill in over the next few seconds.";
  const std::string loading = "Loading the demo portfolio… accounts, holdings, and five years of history.";
  struct Case {
    std::optional<std::string> error;
    bool connecting;
    std::string progress;
    std::optional<std::string> notice;
    bool added, demo_loading, demo_loaded;
    std::optional<std::string> starts;  // none: no line
    bool is_error;
  };
  // Rows go from the strongest rule to the weakest, and the later fields are often set to show
  // that they lose. In the fourth, "stale" is ignored because nothing is connecting, and the empty
  // notice still beats the added account. In the sixth, both demo flags are set and loaded wins
  // over loading.
  const Case cases[] = {
      {"refused", true, "Importing accounts…", "n", true, true, true, "refused", true},
      {none, true, "Importing accounts…", "n", true, true, true, "Importing accounts…", false},
      {none, true, "", none, false, false, false, "Waiting for the SnapTrade portal in your browser…", false},
      {none, false, "stale", std::string(), true, true, true, "", false},
      {none, false, "", none, true, true, true, "Account added", false},
      {none, false, "", none, false, true, true, loaded, false},
      {none, false, "", none, false, true, false, loading, false},
      {none, false, "", none, false, false, false, none, false},
  };
  for (const Case& c : cases) {
    const auto line = app::status::connect_progress_label(c.error, c.connecting, c.progress, c.notice,
                                                          c.added, c.demo_loading, c.demo_loaded);
    // Has to be an ASSERT: the lines below dereference both optionals once the line is known to
    // exist.
    ASSERT_EQ(line.has_value(), c.starts.has_value()) << c.starts.value_or("<none>");
    if (!line) continue;
    // A match at position 0 is a prefix test, so the table can give just the start of a long
    // sentence. An empty start matches any text, which is why that case is compared in full below.
    EXPECT_EQ(line->text.rfind(*c.starts, 0), 0u) << line->text;
    if (c.starts->empty()) {
      EXPECT_EQ(line->text, "") << "an empty notice is still the line";
    }
    EXPECT_EQ(line->error, c.is_error) << line->text;
  }
}

// --- the flow ------------------------------------------------------------------------------

TEST_F(BrokerageConnect, ANewUserLinksABrokerageAndTheWindowHearsEachStep) {
  // Set beforehand so that its absence at the end shows that a successful link removes it.
  ASSERT_TRUE(data::repo::set_setting(*repo, kRelinkRequiredKey, "1").ok());
  // Returns when the attempt is over, so the mailbox and the database can be read straight away.
  connect_thread(context());

  const std::vector<std::string> users = user_rows();
  ASSERT_EQ(users.size(), 1u) << "a user was registered";
  EXPECT_EQ(fake.seen("/api/v1/snapTrade/registerUser").size(), 1u);
  EXPECT_EQ(secrets->snapshot().snaptrade.user_id->view(), users.front()) << "its secret is kept";

  const std::vector<std::string> posts = activity();
  // Three fixed posts, at least one from the import and the completion make five; the slice taken
  // below relies on this.
  ASSERT_GE(posts.size(), 5u);
  EXPECT_EQ(posts[0], "Connecting brokerage…");
  EXPECT_EQ(posts[1], "Opened SnapTrade in your browser");
  EXPECT_EQ(posts[2], "Brokerage connected — importing your data");
  EXPECT_EQ(posts.back(), "done:0:1:Connected · 1 account · 1 holdings · 1 transactions");
  const std::vector<std::string> import_lines(posts.begin() + 3, posts.end() - 1);
  EXPECT_FALSE(import_lines.empty()) << "the import's own progress";

  // The import's messages appear both in the activity list and on the progress line, so the lines
  // taken from the posts must turn up here in the same order, between the fixed steps and the
  // final clearing.
  std::vector<std::string> expected = {"Preparing connection…", "Opening SnapTrade in your browser…",
                                       "Waiting for you to finish in the browser…", "Importing accounts…"};
  expected.insert(expected.end(), import_lines.begin(), import_lines.end());
  expected.emplace_back("<cleared>");
  EXPECT_EQ(recorder->lines, expected);

  window::SyncMailbox& m = sync_box();
  // Taking gives the last value posted: the attempt has switched linking off again.
  EXPECT_EQ(m.linking.take(), std::optional<bool>(false));
  auto result = m.link_result.take();
  ASSERT_TRUE(result && *result);
  EXPECT_TRUE(m.link_user_initiated);
  // The outer optional says that a summary was posted, the inner one holds its text.
  EXPECT_EQ(m.imported_summary.take(), std::optional<std::optional<std::string>>(
                                           std::string("1 account · 1 holdings · 1 transactions")));
  EXPECT_TRUE(m.refresh_prices);
  EXPECT_TRUE(m.account_list.pending());
  EXPECT_TRUE(m.last_synced_at.pending());
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(setting(kRelinkRequiredKey), std::nullopt);
  // A plain connect must not name a connection to repair in its login request.
  EXPECT_EQ(login_body().find("reconnect"), std::string::npos);
  EXPECT_TRUE(testing::drain_toasts().empty()) << "a full import raises no warning";
}

TEST_F(BrokerageConnect, TheBrowserGetsAPrivatePageThatHoldsTheLinkAndIsGoneAfterwards) {
  ASSERT_TRUE(run_connect(context(), 1).ok());
  ASSERT_EQ(launcher->opened.size(), 1u);
  const fs::path opened = launcher->opened.front();
  EXPECT_EQ(opened.parent_path(), handoff);
  EXPECT_EQ(opened.extension(), ".html");
  EXPECT_EQ(opened.string().find("PORTAL-SECRET"), std::string::npos)
      << "the launcher sees a path, not the link";
  // The page contains a link that logs in, so its file may be read and written by its owner alone.
  EXPECT_EQ(launcher->mode, 0600u);
  // The link sits in HTML, so its special characters are escaped: &x=<1> becomes &amp;x=&lt;1&gt;.
  // This is the copy the launcher read, as the file no longer exists.
  EXPECT_NE(launcher->page.find("https://portal.example/connect?token=PORTAL-SECRET&amp;x=&lt;1&gt;"),
            std::string::npos)
      << launcher->page;
  EXPECT_TRUE(handoff_empty()) << "removed after a success";
  // The link must not turn up in the posts a user sees, nor in the log checked next.
  for (const std::string& line : activity()) EXPECT_EQ(line.find("PORTAL-SECRET"), std::string::npos) << line;
  EXPECT_EQ(logged.count("PORTAL-SECRET"), 0u);
  EXPECT_EQ(logged.count("new-secret"), 0u) << "nor the user secret";
}

TEST_F(BrokerageConnect, AStoredUserTheServiceListsIsKeptAndOneItForgotIsRetiredBeforeANewOne) {
  store_user("user-1");
  fake.users = std::vector<std::string>{"user-1"};
  ASSERT_TRUE(run_connect(context(), 1).ok());
  EXPECT_EQ(user_rows(), std::vector<std::string>{"user-1"});
  EXPECT_TRUE(fake.seen("/api/v1/snapTrade/registerUser").empty());
  EXPECT_NE(login_body(), "<none>");

  // Now the service forgot it: retired (its secret and the store's part too), then a new one.
  fake.users = std::vector<std::string>{};
  {
    std::lock_guard lock(fake.mu);
    // The portal pushed Alpha last, so this removes it. If it stayed, it would already be enabled
    // before the second portal visit, nothing would count as new and the run would wait until its
    // deadline.
    fake.service.authorizations.pop_back();  // the portal adds Alpha again
    fake.service.accounts.clear();
  }
  ASSERT_TRUE(run_connect(context(), 2).ok());
  const std::vector<std::string> users = user_rows();
  ASSERT_EQ(users.size(), 1u);
  EXPECT_NE(users.front(), "user-1");
  // The first run registered nobody, so this single call belongs to the second.
  EXPECT_EQ(fake.seen("/api/v1/snapTrade/registerUser").size(), 1u);
  EXPECT_EQ(setting(kRelinkRequiredKey), std::nullopt)
      << "the retirement's relink flag is cleared by the link";
}

TEST_F(BrokerageConnect, AnIdentityLeftInTheSecretsStoreIsReadoptedWhenListedOrUnknownAndEmptiedOtherwise) {
  struct Case {
    std::optional<std::vector<std::string>> users;
    bool readopted;
  };
  // A user the service lists is taken back, and so is one it can't be asked about, because a
  // failed listing doesn't prove that the user is gone. A listing that answers without the user
  // does, and a new one is registered.
  const Case cases[] = {{std::vector<std::string>{"kept"}, true},
                        {std::nullopt, true},
                        {std::vector<std::string>{"someone-else"}, false}};
  for (const Case& c : cases) {
    // Removes the database's side while the secrets store keeps an identity, which is the state
    // this test is about.
    exec("DELETE FROM snaptrade_users; DELETE FROM snaptrade_connections;");
    ASSERT_TRUE(secrets->update_snaptrade().ok());
    ASSERT_TRUE(secrets->store_snaptrade_secret("kept", data::Secret("kept-secret")).ok());
    {
      std::lock_guard lock(fake.mu);
      fake.service.authorizations = {{"auth-old", std::string("Beta"), false}};
      fake.service.accounts.clear();
    }
    fake.users = c.users;
    // Requests and log lines add up over the cases, so each is judged by the difference from these
    // counts.
    const size_t registered = fake.seen("/api/v1/snapTrade/registerUser").size();
    const size_t infos = logged.count("re-adopted existing snaptrade user from secrets store");
    const size_t warns = logged.count("listUsers failed, assuming stored snaptrade user valid: ");
    ASSERT_TRUE(run_connect(context(), 1).ok());
    const std::vector<std::string> users = user_rows();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users.front() == "kept", c.readopted);
    EXPECT_EQ(fake.seen("/api/v1/snapTrade/registerUser").size() - registered, c.readopted ? 0u : 1u);
    EXPECT_EQ(logged.count("re-adopted existing snaptrade user from secrets store") - infos,
              c.readopted ? 1u : 0u);
    // The warning belongs to the failed listing alone; a user who was listed is taken back without
    // it.
    EXPECT_EQ(logged.count("listUsers failed, assuming stored snaptrade user valid: ") - warns,
              c.users ? 0u : 1u);
    if (!c.readopted) {
      const auto data = secrets->snapshot();
      EXPECT_NE(data.snaptrade.user_id->view(), "kept");
      EXPECT_EQ(data.snaptrade.secrets.size(), 1u) << "the stale entry was emptied first";
    }
  }
}

TEST_F(BrokerageConnect, WithoutAnOpenSecretsStoreNobodyIsRegistered) {
  secrets_open = false;
  connect_thread(context());
  EXPECT_TRUE(fake.seen("/api/v1/snapTrade/registerUser").empty());
  EXPECT_TRUE(user_rows().empty());
  const std::string detail = "secrets store unavailable; cannot safely register a SnapTrade user";
  const std::string shown =
      "Vek couldn't reach the system keychain, which keeps your brokerage login safe. Unlock it, then try "
      "again.";
  // The whole list is compared: without a post about the browser, the attempt ended before the
  // portal was opened.
  EXPECT_EQ(activity(),
            (std::vector<std::string>{"Connecting brokerage…", "done:1:3:Connection failed: " + shown}));
  // The outer optional says that a result was posted, the inner result must be an error.
  auto result = sync_box().link_result.take();
  ASSERT_TRUE(result && !*result);
  EXPECT_EQ(result->error().message, shown);
  EXPECT_EQ(sync_box().linking.take(), std::optional<bool>(false));
  EXPECT_EQ(recorder->lines.back(), "<cleared>");
  // The flow's own words stay in the log.
  EXPECT_EQ(logged.count("snaptrade link flow failed: " + detail), 1u);
}

TEST_F(BrokerageConnect, AReconnectRepairsTheConnectionWhoseBrokerageHasNoWorkingOne) {
  store_user("user-1");
  fake.users = std::vector<std::string>{"user-1"};
  auto stored = [&](std::string id, std::optional<std::string> brokerage, bool disabled) {
    data::repo::SnapTradeConnection row;
    row.authorization_id = std::move(id);
    row.user_id = "user-1";
    row.brokerage = std::move(brokerage);
    row.disabled = disabled;
    ASSERT_TRUE(data::repo::upsert_snaptrade_connection(*repo, row).ok());
  };
  // The same rows as in the pure test: Alpha still works through a1, so a2 is passed over and n1
  // is the one to repair.
  stored("a1", "Alpha", false);
  stored("a2", "Alpha", true);
  stored("n1", std::nullopt, true);
  // The portal re-enables the repaired connection: that ends the wait.
  fake.service.authorizations = {{"n1", std::nullopt, true}};
  // No new id appears here. The wait ends because n1 was listed as disabled before the portal
  // opened and as enabled afterwards.
  launcher->in_portal = [this] {
    std::lock_guard lock(fake.mu);
    fake.service.authorizations.front().disabled = false;
  };
  connect_thread(context(true));
  EXPECT_EQ(activity().front(), "Reconnecting brokerage…");
  EXPECT_NE(login_body().find(R"("reconnect":"n1")"), std::string::npos) << login_body();
  auto result = sync_box().link_result.take();
  ASSERT_TRUE(result && *result);

  // Without a disabled connection the portal opens plainly.
  exec("UPDATE snaptrade_connections SET disabled = 0;");
  // n1 is enabled at the service by now, so enabling it again would change nothing; the wait needs
  // a new id to end.
  launcher->in_portal = [this] {
    std::lock_guard lock(fake.mu);
    fake.service.authorizations.push_back({"fresh", std::string("Gamma"), false});
  };
  ASSERT_TRUE(run_connect(context(true), 1).ok());
  EXPECT_EQ(login_body().find("reconnect"), std::string::npos) << login_body();
}

TEST_F(BrokerageConnect, NothingNewInTenMinutesTimesOutWithTheLastPollErrorWhenThereWasOne) {
  launcher->in_portal = nullptr;  // the person never finishes; Beta was enabled before
  // Measured on the service's clock, which jumps over the waits, so the test doesn't take the ten
  // minutes it checks.
  const auto start = fake.service.clock->now();
  auto quiet = run_connect(context(), 1);
  ASSERT_FALSE(quiet.ok());
  EXPECT_EQ(quiet.error().message, "timed out waiting for SnapTrade connection (10 minutes)");
  EXPECT_GT(fake.service.clock->now() - start, kConnectDeadline);
  EXPECT_TRUE(handoff_empty()) << "removed after a time-out";

  // Polls failing: the waits go on, and the time-out names the last error.
  launcher->in_portal = [this] { fake.refuse("/api/v1/authorizations"); };
  auto failing = run_connect(context(), 1);
  ASSERT_FALSE(failing.ok());
  EXPECT_EQ(failing.error().message.rfind(
                "timed out waiting for SnapTrade connection (10 minutes); last poll error: ", 0),
            0u)
      << failing.error().message;
  // More than one such line shows that a failed poll is tried again and doesn't end the wait.
  EXPECT_GT(logged.count("snaptrade connection poll failed; retrying"), 1u);
  EXPECT_TRUE(handoff_empty());
}

TEST_F(BrokerageConnect, APartialImportWarnsAndADisabledConnectionAddsItsNotice) {
  {
    std::lock_guard lock(fake.mu);
    // Beta is disabled but still has an account, so the import counts two accounts and the notice
    // has a connection to name.
    fake.service.authorizations = {{"auth-old", std::string("Beta"), true}};
    fake.service.accounts = {account("acc-2", "auth-old")};
  }
  launcher->in_portal = [this] {
    std::lock_guard lock(fake.mu);
    fake.service.authorizations.push_back({"auth-new", std::string("Alpha"), false});
    fake.service.accounts.push_back(account("acc-1", "auth-new"));
    // Added directly, not through refuse(), because the lock is already held here and refuse()
    // would block on it. Just this account's activities fail, so the import still succeeds, but as
    // partial.
    fake.refused_paths.push_back("/api/v1/accounts/acc-1/activities");
  };
  ASSERT_TRUE(run_connect(context(), 7).ok());
  const std::string last = activity().back();
  EXPECT_EQ(last.rfind("done:1:2:Connected · 2 accounts · ", 0), 0u) << last;
  // The order of the parts matters: counts, then the partial note, then the notice about Beta.
  EXPECT_NE(last.find(" (partial — will finish next sync) — Your Beta connection is disabled"),
            std::string::npos)
      << last;
  const auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts.front().title, "Account sync incomplete");
  EXPECT_EQ(toasts.front().body, "Some transactions couldn't be fetched. We'll finish on the next sync.");
  auto notice = sync_box().reconnect_notice.take();
  ASSERT_TRUE(notice && std::holds_alternative<std::string>(*notice));
}

TEST_F(BrokerageConnect, EachFailureEndsTheAttemptWithASentenceForItsStep) {
  struct Case {
    const char* name;
    // Breaks one step, either in the context it is handed or in the fakes of the fixture.
    std::function<void(ConnectContext&)> arrange;
    std::string shown;
  };
  const std::string unreachable =
      "Vek couldn't connect to your brokerage. Check your internet connection and try again; the details "
      "are in the log.";
  // The "user row" case uses the fixture's own refuse() with a table name, not the service's with
  // a path. The loop has no step that undoes it, so it stays last.
  const Case cases[] = {
      {"client",
       [](ConnectContext& c) {
         c.make_client = [] {
           return BrokerageResult<data::snaptrade::SnapTradeClient>(vek::Err(BrokerageError{
               BrokerageErrorKind::NotSetUp, "SNAPTRADE_CLIENT_ID environment variable not set"}));
         };
       },
       "Brokerage linking isn't set up in this build. You can import a statement or add an account manually "
       "instead."},
      {"register", [this](ConnectContext&) { fake.refuse("/api/v1/snapTrade/registerUser"); }, unreachable},
      {"listing", [this](ConnectContext&) { fake.refuse("/api/v1/authorizations"); }, unreachable},
      {"portal", [this](ConnectContext&) { fake.refuse("/api/v1/snapTrade/login"); }, unreachable},
      {"browser", [this](ConnectContext&) { launcher->fails = "xdg-open could not start: No such file"; },
       "Vek couldn't open your web browser for the brokerage sign-in. Check that a default browser is set, "
       "then try again."},
      {"import", [this](ConnectContext&) { fake.refuse("/api/v1/accounts"); }, unreachable},
      {"user row", [this](ConnectContext&) { refuse("snaptrade_users"); }, unreachable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(fake.mu);
      // Undoes what the previous case refused or linked, so that each case fails at its own step.
      fake.refused_paths.clear();
      fake.service.authorizations = {{"auth-old", std::string("Beta"), false}};
      fake.service.accounts.clear();
    }
    launcher->fails.reset();
    // Posts pile up, and back() below must come from this attempt.
    mailbox.ui->value.activity_posts.clear();
    ConnectContext ctx = context();
    // Runs after the resets, which would wipe its changes, and after context(), because the client
    // case replaces a member of the finished context.
    c.arrange(ctx);
    connect_thread(ctx);
    const std::string last = activity().back();
    // A sentence a person can act on, never the flow's own words ("failed to start connection
    // portal: snaptrade error …").
    EXPECT_EQ(last, std::string("done:1:3:Connection failed: ") + c.shown);
    EXPECT_EQ(last.find("PORTAL-SECRET"), std::string::npos);
    auto result = sync_box().link_result.take();
    ASSERT_TRUE(result && !*result);
    EXPECT_EQ(result->error().message, c.shown);
    EXPECT_EQ(sync_box().linking.take(), std::optional<bool>(false));
    // Holds for the cases that never wrote a page and for those that fail after it was written,
    // such as "browser" and "import".
    EXPECT_TRUE(handoff_empty());
  }
}

TEST_F(BrokerageConnect, TheLauncherMarksTheWindowLinkingAndRunsOneAttemptAtATime) {
  snaptrade_flow::ConnectLaunchInputs in;
  in.context = context();
  // Plays an attempt that is still running; the flag is shared through a pointer, so the launcher
  // sees it.
  in.running->store(true);
  EXPECT_FALSE(snaptrade_flow::start_brokerage_connect(in, false)) << "one is running";
  // A refused start must leave the window's state alone, or it would show a link in progress that
  // this call never began.
  EXPECT_FALSE(sync_box().linking.pending());
  in.running->store(false);
  ASSERT_TRUE(snaptrade_flow::start_brokerage_connect(in, false));
  // The attempt runs on a thread of its own, so the test polls for its end: 6000 rounds of 5 ms,
  // about 30 seconds of real time at most.
  for (int i = 0; i < 6000 && in.running->load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Must hold before the result is read: until the flag drops, the other thread may still use the
  // mailbox and the fixture.
  ASSERT_FALSE(in.running->load());
  EXPECT_TRUE(sync_box().link_result.take().value());
}

// --- the hand-off ------------------------------------------------------------------------

TEST(PortalHandoff, TheOpenerSeesOnlyThePathAndASmallEnvironment) {
  testing::TempDir dir;
  const fs::path out = dir.path() / "seen.txt";
  const fs::path opener = dir.path() / "opener.sh";
  {
    // The inner block closes the stream, so the script is completely written before it is made
    // executable and started.
    std::ofstream script(opener);
    // Writes each argument as "arg:…" and then its environment to a temporary name, and renames
    // that at the end. Once seen.txt exists it is complete, so the wait below can go by its
    // existence.
    script << "#!/bin/sh\n{ printf 'arg:%s\\n' \"$@\"; env; } > '" << out.string() << ".tmp'\nmv '"
           << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  ::setenv("SNAPTRADE_CONSUMER_KEY", "leaked-key", 1);
  ::setenv("VEK_PORTAL_PROBE", "not-passed", 1);
  // Both probe variables are set before the launcher is built and removed after the page is
  // opened, so this process has them at any point where the launcher could pick them up.
  XdgOpenLauncher launcher(opener.string());
  auto page = open_portal(launcher, dir.path(), kPortalLink);
  ::unsetenv("SNAPTRADE_CONSUMER_KEY");
  ::unsetenv("VEK_PORTAL_PROBE");
  ASSERT_TRUE(page.ok()) << page.error().message;
  // The opener is a separate process that may finish after open_portal returns, so the test waits
  // up to about 30 seconds for its output.
  for (int i = 0; i < 6000 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string seen = testing::read_text(out);
  // Has to be found first: the searches for absent text below would also pass on an empty output.
  EXPECT_NE(seen.find("arg:" + page->path().string()), std::string::npos) << seen;
  EXPECT_EQ(seen.find("PORTAL-SECRET"), std::string::npos);
  EXPECT_EQ(seen.find("leaked-key"), std::string::npos);
  EXPECT_EQ(seen.find("VEK_PORTAL_PROBE"), std::string::npos);
  // The link is in the page itself, so the opener could reach it through the path without being
  // handed it.
  EXPECT_NE(testing::read_text(page->path()).find("PORTAL-SECRET"), std::string::npos);
  // Copied before the removal, so the check afterwards doesn't depend on what the page object
  // still holds.
  const fs::path kept = page->path();
  page->remove();
  EXPECT_FALSE(fs::exists(kept));

  // A start that fails must clean up by itself, as the caller gets an error and no page to remove.
  XdgOpenLauncher missing((dir.path() / "no-such-opener").string());
  auto failed = open_portal(missing, dir.path(), kPortalLink);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message.find("PORTAL-SECRET"), std::string::npos);
  // The script's temporary output doesn't add to the count, since it was renamed to seen.txt.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
      << "only the script and its output: the page of the failed start is gone";
  // The message is about the folder even though the opener is missing too, so the folder is
  // checked before anything is started.
  EXPECT_EQ(open_portal(missing, std::nullopt, kPortalLink).error().message,
            "no private folder for the browser hand-off");
}

TEST(PortalHandoff, TheEnvironmentAndTheFolderComeFromWhatTheSessionNames) {
  std::map<std::string, std::string> vars = {{"DISPLAY", ":1"},
                                             {"PATH", "/usr/bin"},
                                             {"SNAPTRADE_CLIENT_ID", "id"},
                                             {"SNAPTRADE_CONSUMER_KEY", "key"},
                                             {"HTTPS_PROXY", "http://user:pw@proxy"},
                                             {"XDG_RUNTIME_DIR", "relative/run"}};
  data::Env env;
  // Reads the map by reference, so later changes to vars show up in the next call without building
  // env again.
  env.var = [&](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  env.user_db_home = [] { return std::optional<std::string>(); };
  // PATH comes before DISPLAY although the map sorts them the other way, so the order is the
  // function's own. The client id, the key and the proxy with its password are left out. The
  // relative runtime folder is passed on as it stands.
  EXPECT_EQ(launcher_environment(env),
            (std::vector<std::string>{"PATH=/usr/bin", "DISPLAY=:1", "XDG_RUNTIME_DIR=relative/run"}));

  testing::TempDir dir;
  vars["VEK_DATA_DIR"] = (dir.path() / "data").string();
  // The "data" folder didn't exist in this new directory, so the permissions checked below are
  // those of a folder this call made.
  const auto fallback = handoff_folder(env);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(*fallback, dir.path() / "data" / "tmp") << "a relative runtime folder is not used";
  // Exactly 0700: the owner has full access, and group and others have none.
  EXPECT_EQ(fs::status(*fallback).permissions() & fs::perms::all, fs::perms::owner_all);
  // An absolute runtime folder wins over the data folder and is used directly, without a "tmp"
  // below it.
  vars["XDG_RUNTIME_DIR"] = dir.path().string();
  EXPECT_EQ(handoff_folder(env), dir.path());
  vars.erase("XDG_RUNTIME_DIR");
  vars["VEK_DATA_DIR"] = "";
  env.user_db_home = [] { return std::optional<std::string>(); };
  // With no folder to offer, the answer is none, the value for which open_portal reports that
  // there is no private folder.
  EXPECT_EQ(handoff_folder(env), std::nullopt);
}

}  // namespace
}  // namespace vek::app::snaptrade_flow
