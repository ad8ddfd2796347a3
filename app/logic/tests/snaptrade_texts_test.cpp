/*
 * Pins the texts and decisions of the SnapTrade flow: the progress lines, the reason a resync is
 * due, the error and notice sentences, and whether a client can be built. Most checks are tables
 * that feed one input to one function and compare the whole text, so a changed word fails. The
 * credentials test is the one with shared state: hold_credentials keeps what build_client reads,
 * so it has to be called before each build and cleared at the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/flows/brokerage/credentials.h"
#include "app/logic/flows/brokerage/texts.h"
#include "app/logic/window/display/display_text.h"
#include "data/net/environment.h"
#include "data/snaptrade/progress.h"

namespace vek::app::snaptrade_flow {
namespace {

using data::snaptrade::SyncProgress;

std::string progress_line(SyncProgress::Event e) {
  return SyncProgress{std::move(e)}.text().value_or("<none>");
}

std::vector<std::string> holding_names(size_t n) {
  std::vector<std::string> out;
  for (size_t i = 1; i <= n; ++i) out.push_back("H" + std::to_string(i));
  return out;
}

TEST(SnapTradeTexts, ProgressLinesCountTheirNouns) {
  struct Case {
    SyncProgress::Event event;
    std::string line;
  };
  // A count of 1 takes the singular, 0 and 2 the plural. Up to eight new holdings are named; with
  // nine the first eight are, and the rest shrinks to "+1 more". An empty list gives no line at
  // all.
  for (const Case& c : std::vector<Case>{
           {SyncProgress::Started{}, "<none>"},
           {SyncProgress::Finished{}, "<none>"},
           {SyncProgress::Connecting{"Bank"}, "Connecting to Bank\u2026"},
           {SyncProgress::FoundAccounts{0}, "Found 0 accounts"},
           {SyncProgress::FoundAccounts{1}, "Found 1 account"},
           {SyncProgress::FoundAccounts{2}, "Found 2 accounts"},
           {SyncProgress::AccountSynced{"Main", 1}, "Synced Main: 1 position"},
           {SyncProgress::AccountSynced{"Main", 0}, "Synced Main: 0 positions"},
           {SyncProgress::AccountTransactions{"Main", 1}, "Main: 1 transaction"},
           {SyncProgress::AccountTransactions{"Main", 12}, "Main: 12 transactions"},
           {SyncProgress::NewHoldings{{}}, "<none>"},
           {SyncProgress::NewHoldings{holding_names(1)}, "1 new holding: H1"},
           {SyncProgress::NewHoldings{holding_names(8)}, "8 new holdings: H1, H2, H3, H4, H5, H6, H7, H8"},
           {SyncProgress::NewHoldings{holding_names(9)},
            "9 new holdings: H1, H2, H3, H4, H5, H6, H7, H8, +1 more"},
       }) {
    EXPECT_EQ(progress_line(c.event), c.line);
  }
}

TEST(SnapTradeTexts, AResyncIsDueByTheBackoffTheIntervalAndTheLag) {
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  // A fixed instant, so the ages below do not depend on the clock.
  const WallTime now{seconds(1800000000)};
  struct Case {
    std::string what;
    ResyncState state;
    std::optional<std::string> reason;
  };
  // One failure waits 15 minutes and two wait 30; a streak of 0 counts as 1, so 14 minutes is too
  // early. The wait goes before the six-hour interval: with the last sync nine hours ago, a failed
  // attempt 14 minutes ago still gives no reason. The limits themselves count as due: 6 h is, one
  // second less is not. Being behind lowers the interval to two hours.
  const std::vector<Case> cases{
      {"never synced", {}, "never synced"},
      {"two failures, 29 min ago", {now - hours(1), now - minutes(29), true, 2, false}, std::nullopt},
      {"two failures, 30 min ago",
       {now - hours(1), now - minutes(30), true, 2, false},
       "retrying after a failed sync"},
      {"a streak of 0 reads as 1", {now - hours(9), now - minutes(14), true, 0, false}, std::nullopt},
      {"one failure, 15 min ago",
       {now - hours(9), now - minutes(15), true, 1, false},
       "retrying after a failed sync"},
      {"seven failures, 359 min ago", {now - hours(9), now - minutes(359), true, 7, false}, std::nullopt},
      {"five failures, 360 min ago",
       {now - hours(9), now - minutes(360), true, 5, false},
       "retrying after a failed sync"},
      {"a failure without an attempt time",
       {now - hours(1), std::nullopt, true, 3, false},
       "retrying after a failed sync"},
      {"5 h 59 min 59 s", {now - (hours(6) - seconds(1)), std::nullopt, false, 0, false}, std::nullopt},
      {"6 h", {now - hours(6), std::nullopt, false, 0, false}, "sync interval elapsed"},
      {"behind, 1 h 59 min", {now - (hours(2) - minutes(1)), std::nullopt, false, 0, true}, std::nullopt},
      {"behind, 2 h", {now - hours(2), std::nullopt, false, 0, true}, "transaction data behind"},
      {"not behind, 2 h", {now - hours(2), std::nullopt, false, 0, false}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resync_due_reason(c.state, now), c.reason) << c.what;
}

TEST(SnapTradeTexts, TheOutdatedBuildSentenceAndTheDisabledNotice) {
  // The host may be absent, and the sentence then ends without a link. The expected text follows
  // the same condition, so the test holds in both cases.
  const std::optional<std::string> host = window::shown_web_host(data::net::kWebHost);
  const std::string outdated =
      "Vek could not authenticate with SnapTrade. This usually means this build is outdated. Download the "
      "latest version" +
      (host ? " from https://" + *host + "/download" : std::string()) + ".";
  EXPECT_EQ(user_error_text(data::DataError::snaptrade("1076", "x")), outdated);
  // The code is recognized inside the text of a general error too, not just in a typed one. 1077
  // is another code and keeps its own text.
  EXPECT_EQ(user_error_text(data::DataError::other("sync failed: snaptrade error (1076): x")), outdated);
  EXPECT_EQ(user_error_text(data::DataError::snaptrade("1077", "bad user")),
            "snaptrade error (1077): bad user");
  EXPECT_EQ(user_error_text(data::DataError::other("plain")), "plain");
  // The service's answer decides the kind, and the kind the sentence.
  const BrokerageError refused =
      service_error("failed to start connection portal: ", data::DataError::snaptrade("1076", "x"));
  EXPECT_EQ(refused.kind, BrokerageErrorKind::OutdatedBuild);
  EXPECT_EQ(connect_failure_text(refused), outdated);
  EXPECT_EQ(
      service_error("failed to start connection portal: ", data::DataError::snaptrade("1077", "bad user")),
      (BrokerageError{BrokerageErrorKind::Service,
                      "failed to start connection portal: snaptrade error (1077): bad user"}));

  EXPECT_EQ(disabled_connections_notice({}), std::nullopt);
  EXPECT_EQ(
      disabled_connections_notice({"Bank"}),
      "Your Bank connection is disabled \u2014 showing cached holdings. Reconnect to pull new positions and "
      "transactions.");
  EXPECT_EQ(
      disabled_connections_notice({"Bank", "Broker"}),
      "Your Bank, Broker connections are disabled \u2014 showing cached holdings. Reconnect to pull new "
      "positions and transactions.");
}

TEST(SnapTradeTexts, TheClientNeedsBothHeldCredentials) {
  const auto env = data::net::NetEnvironment::loopback(9);
  struct Case {
    std::optional<std::string> id;
    std::optional<std::string> key;
    std::string result;
  };
  // The id is checked first, so with neither held the message names the id. "\xff" is not valid
  // UTF-8 and counts as not set.
  for (const Case& c : std::vector<Case>{
           {std::nullopt, std::nullopt, "SNAPTRADE_CLIENT_ID environment variable not set"},
           {"id", std::nullopt, "SNAPTRADE_CONSUMER_KEY environment variable not set"},
           {"\xff", "key", "SNAPTRADE_CLIENT_ID environment variable not set"},
           {"id", "key", "built"},
       }) {
    hold_credentials(c.id, c.key);
    auto client = build_client(env);
    EXPECT_EQ(client ? "built" : client.error().message, c.result);
  }
  // The brokerage address must be on the allowlist.
  auto elsewhere = env;
  // The id and key of the table's last case are still held here, so the client gets past the
  // credentials and is refused for its address.
  elsewhere.bases.snaptrade = "http://10.0.0.1:9";
  auto refused = build_client(elsewhere);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "failed to create snaptrade client: host not in network allowlist: 10.0.0.1");
  // Clears the held pair, so a test that runs later in this process does not find it.
  hold_credentials(std::nullopt, std::nullopt);
}

}  // namespace
}  // namespace vek::app::snaptrade_flow
