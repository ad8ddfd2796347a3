/*
 * Checks three parts of start-up work: loading and clearing the unavailable markers, building and
 * queueing the history backfill, and turning import progress into activity lines. The marker tests
 * write rows straight into a fixture database, run the loaders on its repository, and compare both
 * the returned sets and the table. The backfill tests look first at which securities make the
 * list, then at how a HistoryQueue hands the requests out. Logged lines are checked too, so a
 * log::Capture has to exist before the call it watches.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/logic/flows/import/progress.h"
#include "app/logic/services/background/markers.h"
#include "app/logic/startup/tasks/backfill.h"
#include "data/tests/store_fixture.h"
#include "log/log.h"

namespace vek::app::startup {
namespace {

using namespace std::chrono_literals;

struct MarkersTest : data::store_testing::StoreFixture {
  // A null `unavailable` or `start` is stored as SQL NULL, which stands for no marker and no known
  // history start.
  void mark(const std::string& id, std::optional<int64_t> unavailable, std::optional<int64_t> start = {}) {
    exec(
        "INSERT INTO quotes_live (security_id, ts, last, day_change, source, last_unavailable_at, "
        "history_start_ts) VALUES (?, '2026-01-01T00:00:00+00:00', '1', '0', 'yahoo', ?, ?)",
        {id, unavailable, start});
  }
  std::vector<std::string> still_marked() {
    return lines("SELECT security_id FROM quotes_live WHERE last_unavailable_at IS NOT NULL ORDER BY 1");
  }
  static state::PositionRow row(const std::string& id) {
    state::PositionRow r;
    r.security_id = id;
    return r;
  }
};

TEST_F(MarkersTest, HeldSecuritiesLoseTheirUnavailableMarkerOnce) {
  for (const char* id : {"AAA", "BBB", "CCC", "DDD"}) add_security(id, id);
  mark("AAA", 100);  // held, in two accounts
  mark("BBB", 100);  // not held
  mark("CCC", 100);  // held, but its ticker is empty
  mark("DDD", 100);  // held, without a ticker
  const std::map<std::string, std::optional<std::string>> tickers = {
      {"AAA", "AAA"}, {"BBB", "BBB"}, {"CCC", ""}, {"DDD", std::nullopt}};
  // Four rows go in and one entry comes out: the second AAA is folded into the first, CCC is
  // dropped for its empty ticker and DDD for its missing one.
  const TickerList held = held_list({row("AAA"), row("CCC"), row("AAA"), row("DDD")}, tickers);
  EXPECT_EQ(held, (TickerList{{"AAA", "AAA"}}));

  log::Capture logs;
  Markers markers = load_markers(*repo);
  // The clearing has to change the table and the loaded set alike. If only the table changed,
  // later users of `markers` in the same start would still see AAA as unavailable.
  clear_stale_markers(*repo, held, markers);
  EXPECT_EQ(markers.unavailable, (std::set<std::string>{"BBB", "CCC", "DDD"}));
  EXPECT_EQ(still_marked(), (std::vector<std::string>{"BBB", "CCC", "DDD"}));
  EXPECT_EQ(logs.count("cleared stale unavailable marker for 1 held ticker(s)"), 1u);
}

TEST_F(MarkersTest, NoMarkersClearNothingAndSayNothing) {
  add_security("AAA", "AAA");
  log::Capture logs;
  Markers markers = load_markers(*repo);
  clear_stale_markers(*repo, held_list({row("AAA")}, {{"AAA", "AAA"}}), markers);
  EXPECT_TRUE(markers.unavailable.empty());
  EXPECT_EQ(logs.count("cleared stale"), 0u);
}

TEST_F(MarkersTest, FailedReadsAreEmptySetsWithWarnings) {
  // Both reads use quotes_live, so dropping it makes each of them fail. Neither failure stops the
  // other: two empty results and two separate warnings come back.
  exec("DROP TABLE quotes_live");
  log::Capture logs;
  Markers markers = load_markers(*repo);
  EXPECT_TRUE(markers.unavailable.empty());
  EXPECT_TRUE(markers.history_starts.empty());
  EXPECT_EQ(logs.count("failed to load unavailable-ticker set: "), 1u);
  EXPECT_EQ(logs.count("failed to load history-inception map: "), 1u);
}

// Flooring matters before 1970: -1 second falls on day -1 with 86399 seconds left over, where
// truncating division would give day 0 and a negative remainder. The two int64 extremes have to
// give no value instead of a wrapped-around time.
TEST(HistoryStartInstant, ConvertsSecondsWithFlooredDays) {
  using core::Instant;
  const std::vector<std::pair<int64_t, std::optional<Instant>>> cases = {
      {0, Instant{}},
      {-1, Instant{std::chrono::sys_days{std::chrono::year{1969} / 12 / 31}} + 86399s},
      {86400 * 20000 + 5, Instant{std::chrono::sys_days{std::chrono::days{20000}}} + 5s},
      {INT64_MAX, std::nullopt},
      {INT64_MIN, std::nullopt},
  };
  for (const auto& [seconds, want] : cases) EXPECT_EQ(history_start_instant(seconds), want) << seconds;
}

// ------------------------------------------------------------------------ the backfill

struct BackfillTest : MarkersTest {
  void pin(const std::string& id) { exec("UPDATE securities SET is_pinned = 1 WHERE id = ?", {id}); }
};

// HELD is both held and pinned, yet must be listed once. PIN is the plain case that qualifies; the
// others vary it by type, by id, by ticker or by not being pinned.
TEST_F(BackfillTest, HeldFirstThenActiveSecuritiesThatQualify) {
  add_security("HELD", "HELD");
  pin("HELD");
  add_security("PIN", "PIN");
  pin("PIN");
  add_security("OTHER", "OTHER");
  exec("UPDATE securities SET security_type = 'other' WHERE id = 'OTHER'");
  pin("OTHER");
  add_security("ACC:VALUE", "ACCV");
  pin("ACC:VALUE");
  add_security("NOTICK", "NOTICK");
  exec("UPDATE securities SET ticker = NULL WHERE id = 'NOTICK'");
  pin("NOTICK");
  add_security("EMPTY", "EMPTY");
  exec("UPDATE securities SET ticker = '' WHERE id = 'EMPTY'");
  pin("EMPTY");
  add_security("IDLE", "IDLE");  // not active

  // An empty ticker passes here while a NULL one does not, so EMPTY is listed and NOTICK is not.
  // held_list is stricter and drops both.
  const TickerList list = to_fetch_list(*repo, {{"HELD", "HELD"}});
  EXPECT_EQ(list, (TickerList{{"HELD", "HELD"}, {"PIN", "PIN"}, {"EMPTY", ""}}));  // listing order
}

TEST_F(BackfillTest, FailedListingsKeepOnlyTheHeldList) {
  add_security("PIN", "PIN");
  pin("PIN");
  // With foreign keys enforced, SQLite runs an implicit DELETE before dropping a table and can
  // refuse the drop, so enforcement is switched off first.
  exec("PRAGMA foreign_keys = OFF");
  exec("DROP TABLE securities");
  log::Capture logs;
  EXPECT_EQ(to_fetch_list(*repo, {{"HELD", "HELD"}}), (TickerList{{"HELD", "HELD"}}));
  EXPECT_EQ(logs.count("active-id sweep skipped (tagged backfill): "), 1u);
  EXPECT_EQ(logs.count("security list sweep skipped (tagged backfill): "), 1u);
}

TEST(Backfill, RequestsCarryOneStampAndTheKnownHistoryStart) {
  services::HistoryQueue queue(2);
  auto generation = std::make_shared<std::atomic<uint64_t>>(7);
  const core::Instant now = core::Instant{} + 24h * 20000 + 3h;
  log::Capture logs;
  enqueue_backfill(queue, generation, {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}},
                   {{"B", -1}}, now);
  // All five wait, past the queue's bound of two, and come out a few at a time.
  EXPECT_EQ(queue.waiting(), 5u);
  // One take gives at most kBacklogBatch requests. Five were waiting and one is left for the
  // second take, so the batch is four; the third take finds nothing.
  const auto sent = queue.take_waiting_or_idle();
  ASSERT_EQ(sent.size(), services::kBacklogBatch);
  EXPECT_EQ(queue.take_waiting_or_idle().size(), 1u);
  EXPECT_TRUE(queue.take_waiting_or_idle().empty());
  EXPECT_EQ(logs.count("enqueueing initial history fetch for 5 active tickers"), 1u);
  EXPECT_EQ(logs.count("history fetch queue"), 0u);
  for (const auto& r : sent) {
    EXPECT_EQ(r.to, now);
    // 1825 days is five years of 365 days, counted back from the same `now` for each request.
    EXPECT_EQ(r.from, now - 24h * 1825);
    EXPECT_EQ(r.generation_at_enqueue, 7u);
    EXPECT_EQ(r.generation.get(), generation.get());
    EXPECT_FALSE(r.is_refresh);
    EXPECT_EQ(r.mode, services::kModeOrdinary);
  }
  EXPECT_EQ(sent[0].ticker, "a");
  EXPECT_FALSE(sent[0].history_start_hint);
  // B has an entry in the map of known starts, and its -1 becomes the instant one second before
  // the epoch. A has none and is sent without a hint.
  EXPECT_EQ(sent[1].history_start_hint, core::Instant{} - 1s);
}

TEST(Backfill, TheWindowsOwnRequestsGoBeforeTheBacklog) {
  services::HistoryQueue queue(2);
  std::vector<int> scheduled;
  // The callback only counts how often the queue asks for its worker. Five requests queued in one
  // go ask once, not five times.
  queue.set_consumer([&] { scheduled.push_back(1); });
  enqueue_backfill(queue, nullptr, {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}}, {},
                   core::Instant{});
  EXPECT_EQ(scheduled.size(), 1u);
  // A full backlog leaves the bounded part free: a pane's request is taken, and taken first.
  services::HistoryRequest pane;
  pane.security_id = "P";
  ASSERT_TRUE(queue.try_send(pane).ok());
  // The pane's request comes out alone instead of sharing a batch with the backlog. The backlog
  // then follows in order, A to D in one take and E in the next, which is why the fronts checked
  // are A and E.
  const auto first = queue.take_waiting_or_idle();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].security_id, "P");
  EXPECT_EQ(queue.take_waiting_or_idle().front().security_id, "A");
  EXPECT_EQ(queue.take_waiting_or_idle().front().security_id, "E");
  EXPECT_TRUE(queue.take_waiting_or_idle().empty());
  // Idle again: the next backlog schedules the worker once more; a closed queue refuses it.
  enqueue_backfill(queue, nullptr, {{"F", "f"}}, {}, core::Instant{});
  EXPECT_EQ(scheduled.size(), 2u);
  queue.close();
  log::Capture logs;
  enqueue_backfill(queue, nullptr, {{"G", "g"}}, {}, core::Instant{});
  EXPECT_EQ(logs.count("history fetch queue closed"), 1u);
}

// An empty list must skip the log line as well, or a start with nothing to fetch would announce a
// fetch for 0 tickers.
TEST(Backfill, NothingToFetchSendsAndLogsNothing) {
  services::HistoryQueue queue;
  log::Capture logs;
  enqueue_backfill(queue, nullptr, {}, {}, core::Instant{});
  EXPECT_EQ(queue.waiting(), 0u);
  EXPECT_EQ(logs.count("enqueueing"), 0u);
}

// ------------------------------------------------------------------------ import progress

TEST(ImportProgressMessages, EachEventWithATextPostsOneImportLine) {
  using P = data::import_commit::ImportProgress;
  // The pairs cover the edges of the wording: 1 takes the singular while 0 and 12 take the plural,
  // and the skipped count and the note on kept holdings show only when above zero. Started and
  // Finished have no text, so they must post and log nothing.
  const std::vector<std::pair<P, std::optional<std::string>>> cases = {
      {P{P::Started{}}, std::nullopt},
      {P{P::AccountMatched{"X-1", "Brokerage", core::AccountId("a1")}}, "Matched account X-1 to Brokerage"},
      {P{P::AccountCreated{"X-2"}}, "Created account X-2 (no brokerage link)"},
      {P{P::LookingUp{1}}, "Looking up 1 new security on Yahoo Finance"},
      {P{P::LookingUp{0}}, "Looking up 0 new securities on Yahoo Finance"},
      {P{P::LookingUp{12}}, "Looking up 12 new securities on Yahoo Finance"},
      {P{P::SecuritiesResolved{3, 1}}, "3 securities matched, 1 created"},
      {P{P::SecuritiesResolved{1, 0}}, "1 security matched, 0 created"},
      {P{P::TransactionsWritten{1, 0, 0}}, "1 new transaction, 0 already present"},
      {P{P::TransactionsWritten{5, 2, 0}}, "5 new transactions, 2 already present"},
      {P{P::TransactionsWritten{5, 2, 1}}, "5 new transactions, 2 already present, 1 skipped"},
      {P{P::HoldingsWritten{4, 0}}, "4 holdings updated"},
      {P{P::HoldingsWritten{1, 0}}, "1 holding updated"},
      {P{P::HoldingsWritten{0, 0}}, "0 holdings updated"},
      {P{P::HoldingsWritten{4, 2}}, "4 holdings updated (2 kept as reported by the brokerage sync)"},
      {P{P::Finished{}}, std::nullopt},
  };
  for (const auto& [event, want] : cases) {
    window::MailboxHandle mailbox;
    log::Capture logs;
    import_flow::report_progress(mailbox, event);
    const auto& posts = mailbox.ui->value.activity_posts;
    if (!want) {
      EXPECT_TRUE(posts.empty());
      EXPECT_TRUE(logs.records().empty());
      continue;
    }
    ASSERT_EQ(posts.size(), 1u) << *want;
    const auto& entry = std::get<activity::ActivityEntry>(posts[0]);
    EXPECT_EQ(entry.message, *want);
    EXPECT_EQ(entry.kind, activity::ActivityKind::Import);
    EXPECT_EQ(entry.outcome, activity::kSucceeded);
    EXPECT_EQ(logs.count(*want), 1u);
  }
}

}  // namespace
}  // namespace vek::app::startup
