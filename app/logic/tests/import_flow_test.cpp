/*
 * Takes statement files through the import against the fixture's SQLite database, after checking
 * the texts and the skip rule on their own. start_import either commits at once or leaves a staged
 * import in the shared mailbox; run_import and apply_column_map carry a staged import on and post
 * their results to the same mailbox. The tests read the mailbox by emptying it, so a check sees
 * what was posted since the last take. The write gate and a manual clock belong to the fixture,
 * which lets a test hold the gate and move time from one wait to the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/flows/import/handover.h"
#include "app/logic/flows/import/import_launchers.h"
#include "app/logic/flows/import/remap.h"
#include "app/logic/flows/import/run.h"
#include "app/logic/flows/import/start.h"
#include "app/logic/kit/activity/activity.h"
#include "app/logic/pages/import_review/commit_bar.h"
#include "app/logic/tests/counting_waker.h"
#include "core/config/config.h"
#include "data/import_commit/prepare.h"
#include "data/import_csv/column_map.h"
#include "data/repo/settings.h"
#include "data/runtime.h"
#include "data/sql.h"
#include "data/tests/import_commit_fixture.h"
#include "data/tests/short_busy_wait.h"
#include "log/log.h"
#include "reactive/reactive.h"
#include "test_data_dir.h"

namespace vek::app::import_flow {
namespace {
namespace flow_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Climbs four levels from the test data directory to the data layer's own samples, so moving
// either directory breaks the tests that read them.
const fs::path kImportFiles =
    fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" / "data" / "import";
const fs::path kFidelity = kImportFiles / "csv" / "fidelity-history-buy.csv";
const fs::path kGeneric = kImportFiles / "csv" / "cr-line-ends.csv";
const fs::path kOfx = kImportFiles / "ofx" / "sgml-one-account.ofx";

// The account as the kFidelity file names it. The number at its end is what seed_fidelity()
// stores, and that is how the file finds its account.
constexpr std::string_view kFidelityAccount = "MY TACTICAL (taxable) X00000000";
constexpr std::string_view kWaitingLine = "Waiting for the SnapTrade sync to finish before importing";

// What the flow posted to the activity queue, one line each: "+ text (outcome/state)" for
// a new line, "~N text (outcome/status)" for a rewrite of the N-th new line.
std::vector<std::string> activity_lines(const std::vector<window::ActivityPost>& posts) {
  std::vector<std::string> out;
  // Maps an entry's sequence to its place among the new lines of this batch. Expected texts can
  // then say "~0" or "~2" whatever sequence numbers the run was given.
  std::map<uint64_t, size_t> index;
  for (const auto& post : posts) {
    if (const auto* e = std::get_if<activity::ActivityEntry>(&post)) {
      EXPECT_EQ(e->kind, activity::ActivityKind::Import) << e->message;
      // The right side of an assignment is evaluated before the left since C++17, so size() is
      // read before the key is inserted and the first new line gets 0, not 1.
      index[e->sequence] = index.size();
      // The numbers in brackets are what the tests below compare: 0/0 for a line still running,
      // 0/1 for a finished one, 1/2 for an import sent back to review and 1/3 for a failure.
      out.push_back("+ " + e->message + " (" + std::to_string(e->outcome) + "/" + std::to_string(e->state) +
                    ")");
    } else {
      const auto& u = std::get<window::ActivityUpdate>(post);
      const auto it = index.find(u.sequence);
      // A rewrite whose new line is not in this batch shows "?". That happens when the line was
      // taken earlier, so the posts of one run have to be taken together.
      out.push_back("~" + (it == index.end() ? std::string("?") : std::to_string(it->second)) + " " +
                    u.message.value_or("") + " (" + std::to_string(u.outcome) + "/" +
                    std::to_string(u.status) + ")");
    }
  }
  return out;
}

std::string file_text(const fs::path& path) {
  // Binary mode keeps the line ends as they are, which matters when the kept text of a file with
  // bare carriage returns is compared with the file.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds what outlives a single step: the mailbox, gate, clock, configuration and list of rebuilds.
// A new context over the same members can be made for each call, so a later step meets what an
// earlier one left behind.
struct FlowFixture : data::import_testing::ImportFixture {
  void SetUp() override {
    // The base sets itself up first; the waker and an empty configuration are added after it.
    // Tests thus start with the skip rule switched off.
    ImportFixture::SetUp();
    mailbox.waker = waker;
    skip_review(false);
  }

  ImportContext context() {
    ImportContext ctx;
    // The fixture goes on owning the repository, so the deleter does nothing; an ordinary one
    // would delete it a second time. The context must therefore not outlive the fixture.
    ctx.repo = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    ctx.mailbox = mailbox;
    ctx.write_gate = gate;
    // Records what the flow asked for and returns a snapshot with nothing but the benchmark filled
    // in. A test can follow that symbol into the mailbox, and an empty list proves that no rebuild
    // was asked for.
    ctx.rebuild_snapshot = [this](const std::string& benchmark, core::Currency base) {
      rebuilds.emplace_back(benchmark, base);
      state::PortfolioSnapshot snapshot;
      snapshot.benchmark_symbol = benchmark;
      return std::optional<state::PortfolioSnapshot>(std::move(snapshot));
    };
    ctx.clock = clock;
    // Hands out the layers as they stand when the flow asks, not when the context was made.
    ctx.load_config = [this] { return layers; };
    ctx.return_view = state::View::Transactions;
    return ctx;
  }

  // Replaces the whole user layer; nothing is merged with an earlier call. On text that does not
  // parse, the assertion leaves this helper alone and the test goes on with the layers it had.
  void configure(const std::string& toml) {
    auto table = core::config::parse_toml(toml);
    ASSERT_TRUE(table.ok()) << table.error().message;
    layers.user = std::move(*table);
  }
  void skip_review(bool on) { configure(on ? "[import]\nskip_review_for_known_layouts = true\n" : ""); }

  // The fidelity file's account and symbol, stored.
  void seed_fidelity() {
    // The stored id is not in the file, so the match has to come from the account number. Without
    // the security the symbol would have to be created, and that alone sends the import to review.
    seed_account("acc-fid", [](core::Account& a) { a.account_number = "X00000000"; });
    seed_security("VV");
  }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = fs::path(dir.file(name));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed on. Binary mode keeps the bytes exact.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  template <class F>
  auto box(F f) {
    // The lock is held while f runs, because import threads post to the same mailbox. The auto
    // return type copies a result that f returns by reference, so no reference into the mailbox
    // leaves the lock.
    std::lock_guard lock(mailbox.ui->mu);
    return f(mailbox.ui->value);
  }
  std::vector<std::string> take_activity() {
    // Swaps in an empty queue under the lock, so a post cannot fall between reading and clearing.
    return activity_lines(box([](window::UiMailbox& m) { return std::exchange(m.activity_posts, {}); }));
  }
  std::optional<state::ImportOutcome> take_outcome() {
    return box([](window::UiMailbox& m) { return m.import_outcome.take(); });
  }
  std::optional<state::StagedImport> take_staged() {
    return box([](window::UiMailbox& m) { return m.staged_import.take(); });
  }

  // Starts with review and takes what it staged.
  state::StagedImport staged_from(const fs::path& path) {
    // A failure here is recorded but does not stop the test, since the function returns a value.
    // Callers check staged.plan before using it.
    start_import(context(), path);
    auto staged = take_staged();
    EXPECT_TRUE(staged.has_value()) << path;
    // Drops the lines of the start, so that "~0" in the next take means the first line of the
    // commit.
    take_activity();
    return staged ? std::move(*staged) : state::StagedImport{};
  }

  int64_t stored_transactions() { return static_cast<int64_t>(query("SELECT id FROM transactions").size()); }

  window::MailboxHandle mailbox;
  std::shared_ptr<testing::CountingWaker> waker = std::make_shared<testing::CountingWaker>();
  services::WriteGateHandle gate = std::make_shared<services::WriteGate>();
  // Stands at 14:00 UTC on March 5th 2026 until a test moves it, which makes the stamps on staged
  // and committed imports predictable.
  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days(std::chrono::year(2026) / 3 / 5) + 14h);
  core::config::LayeredConfig layers;
  std::vector<std::pair<std::string, core::Currency>> rebuilds;
};

// ------------------------------------------------------------------------ texts

core::ParsedStatement statement_of(std::string source, std::string layout, size_t rows, size_t holdings,
                                   std::vector<std::string> accounts) {
  core::ParsedStatement st;
  st.source_name = std::move(source);
  st.layout = std::move(layout);
  // The rows and holdings are left blank; the texts under test use how many there are, not what is
  // in them.
  st.rows.resize(rows);
  st.holdings.resize(holdings);
  st.accounts = std::move(accounts);
  return st;
}

TEST(ImportFlowTexts, WhatWasReadAndWhatWasSkipped) {
  const std::string read = "Read 3 transactions and 0 holdings from trades.csv (Interactive Brokers layout)";
  // With no account the sentence stops after the layout, one account is named, and several are
  // counted. The nouns stay plural even for 1, as the last check expects.
  EXPECT_EQ(statement_summary(statement_of("trades.csv", "ibkr", 3, 0, {})), read);
  EXPECT_EQ(statement_summary(statement_of("trades.csv", "ibkr", 3, 0, {"U1234567"})),
            read + " for account U1234567");
  EXPECT_EQ(statement_summary(statement_of("trades.csv", "ibkr", 3, 0, {"U1", "U2"})),
            read + " across 2 accounts");
  EXPECT_EQ(statement_summary(statement_of("x.csv", "", 1, 2, {})),
            "Read 1 transactions and 2 holdings from x.csv (generic CSV layout)");

  struct Skipped {
    uint64_t count;
    std::vector<std::string> warnings;
    uint64_t more_warnings;
    std::optional<std::string> expected;
  };
  // Up to three reasons are written out, and the tail counts the reasons beyond them plus those
  // the reader did not keep. Two kept and 3 unkept give "and 3 more"; five kept give three and
  // "and 2 more". The tail is not worked out from the number of rows, as the last case shows.
  const std::vector<Skipped> skipped = {
      {0, {}, 0, std::nullopt},
      {1, {}, 0, "Skipped 1 row the reader could not use"},
      {1, {"r1"}, 0, "Skipped 1 row the reader could not use: r1"},
      {2, {"r1", "r2"}, 0, "Skipped 2 rows the reader could not use: r1; r2"},
      {5, {"r1", "r2"}, 3, "Skipped 5 rows the reader could not use: r1; r2; and 3 more"},
      {5,
       {"r1", "r2", "r3", "r4", "r5"},
       0,
       "Skipped 5 rows the reader could not use: r1; r2; r3; and 2 more"},
      // One reason that stands for every row it skipped has no more after it.
      {3, {"a bank statement"}, 0, "Skipped 3 rows the reader could not use: a bank statement"},
  };
  for (const Skipped& c : skipped) {
    core::ParsedStatement st;
    st.skipped = c.count;
    st.warnings = c.warnings;
    st.more_warnings = c.more_warnings;
    EXPECT_EQ(skipped_rows_text(st), c.expected) << c.count << " rows, " << c.warnings.size() << " reasons";
  }

  EXPECT_EQ(no_usable_rows_message("bad.csv", 4),
            "bad.csv had no usable rows. 4 rows were skipped; the Activity Log lists why.");
  // Two reasons are passed and the first is quoted; the rest are left to the log. With no row
  // skipped at all, as in the check after this, the sentence says the file held nothing it knows.
  const std::vector<std::string> why = {"row 1: unparseable date \"someday\"", "row 2: …"};
  EXPECT_EQ(
      no_usable_rows_message("bad.csv", 1, why),
      "bad.csv had no usable rows (row 1: unparseable date \"someday\"). 1 row was skipped; the Activity "
      "Log lists why.");
  EXPECT_EQ(no_usable_rows_message("empty.csv", 0),
            "empty.csv contains no transactions or holdings Vek recognises.");
}

TEST(ImportFlowTexts, LayoutLabelsAndFileNames) {
  // A layout without a name of its own gets its first letter in upper case, and that has to work
  // on characters, not bytes. The "eta" entry is split in two because a \x escape takes in all hex
  // digits that follow, and 'e' is one.
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"", "generic CSV"},
      {"generic", "generic CSV"},
      {"ofx", "OFX"},
      {"ibkr", "Interactive Brokers"},
      {"etrade", "E*TRADE"},
      {"schwab", "Schwab"},
      {"fidelity", "Fidelity"},
      {"\xC3\xA9lan", "\xC3\x89lan"},  // é upper-cases to É
      {"\xC3\x9F"
       "eta",
       "SSeta"},  // ß upper-cases to two letters
  };
  for (const auto& [layout, label] : labels) EXPECT_EQ(layout_label(layout), label) << layout;

  // A path whose last part is empty or ".." gives no usable name, so "statement" is used in its
  // place. A byte that is not UTF-8 turns into U+FFFD, written here as its three bytes.
  const std::vector<std::pair<fs::path, std::string>> names = {
      {"/home/me/Downloads/trades.csv", "trades.csv"},
      {"trades.csv", "trades.csv"},
      {"/home/me/..", "statement"},
      {"/", "statement"},
      {"/home/me/", "statement"},
      {"/tmp/caf\xE9.csv", "caf\xEF\xBF\xBD.csv"},  // not UTF-8: replaced
  };
  for (const auto& [path, name] : names) EXPECT_EQ(statement_file_name(path), name) << path;
}

TEST(ImportFlowTexts, CommitSummariesAndTheirWarnings) {
  struct Case {
    data::import_commit::CommitSummary summary;
    uint64_t unreadable;
    std::string message;
    std::vector<std::string> figures = {};  // of the statement's one account
    // Part of `unreadable`, not added to it: 3 with 2 left out means 1 row that did not read.
    uint64_t left_out = 0;                  // of `unreadable`, rows a rule left out
  };
  using S = data::import_commit::CommitSummary;
  // New transactions and holdings are told even when they are 0, whereas rows already present,
  // skipped transactions and new accounts appear when there are some. The second sentence joins
  // the reasons that apply. With one skipped row that was also left out by a rule, it tells the
  // left-out row and does not claim that any failed to read.
  const std::vector<Case> cases = {
      {S{.merged = 3, .holdings = 2}, 0,
       "Imported 0 new transactions, 3 already present, 2 holdings from file.csv"},
      {S{.accounts_created = 1, .inserted = 4}, 0,
       "Imported 4 new transactions, 0 holdings, 1 new account from file.csv"},
      {S{.accounts_created = 2, .inserted = 1, .holdings = 1}, 0,
       "Imported 1 new transaction, 1 holding, 2 new accounts from file.csv"},
      {S{.inserted = 5, .skipped = 1}, 2,
       "Imported 5 new transactions, 1 skipped, 0 holdings from file.csv. 2 rows could not be read and 1 "
       "transaction "
       "had no matching account or security; see the Activity Log"},
      {S{.inserted = 5}, 1,
       "Imported 5 new transactions, 0 holdings from file.csv. 1 row could not be read; see the "
       "Activity Log"},
      {S{.skipped = 3}, 0,
       "Imported 0 new transactions, 3 skipped, 0 holdings from file.csv. 3 transactions had no "
       "matching account or security; see the Activity Log"},
      // Holdings the file wrote nothing to moved only because they had not matched their ledger.
      {S{.inserted = 1, .holdings = 189, .holdings_corrected = 188}, 0,
       "Imported 1 new transaction, 189 holdings from file.csv; 188 of these did not match their "
       "transactions "
       "and were recalculated from them"},
      {S{.inserted = 1, .holdings = 2, .holdings_corrected = 1}, 0,
       "Imported 1 new transaction, 2 holdings from file.csv; 1 of these did not match its transactions and "
       "was recalculated from them"},
      // A figure that did not read is told though no row was lost.
      {S{.holdings = 3},
       0,
       "Imported 0 new transactions, 3 holdings from file.csv. Cash balance unreadable: \"18,O73.98\" \u2014 "
       "the account's cash is not changed; see the Activity Log",
       {"Cash balance unreadable: \"18,O73.98\" \u2014 the account's cash is not changed"}},
      // Rows a rule left out (a ticker or an account refused) read well: not "could not be read".
      {S{.inserted = 2},
       3,
       "Imported 2 new transactions, 0 holdings from file.csv. 1 row could not be read and 2 rows were left "
       "out; see the Activity Log",
       {},
       2},
      {S{.inserted = 2},
       1,
       "Imported 2 new transactions, 0 holdings from file.csv. 1 row was left out; see the Activity Log",
       {},
       1},
  };
  for (const Case& c : cases) {
    core::ParsedStatement st;
    st.source_name = "file.csv";
    st.skipped = c.unreadable;
    st.left_out = c.left_out;
    st.accounts = {"1"};
    // The reference points into the vector, so no further account may be added while it is in use.
    core::StatementAccount& account = st.account_details.emplace_back();
    account.key = "1";
    account.unreadable_figures = c.figures;
    const CommitReport report = commit_report(c.summary, st);
    EXPECT_EQ(report.message(), c.message);
    // The report carries warnings when a row, a transaction or a figure was lost. Holdings
    // recalculated from their transactions are told in the message but are no warning by
    // themselves.
    EXPECT_EQ(report.warnings.has_value(), c.unreadable != 0 || c.summary.skipped != 0 || !c.figures.empty())
        << c.message;
  }
}

TEST(ImportFlowTexts, LargeImportsAskToKeepTheApplicationOpen) {
  struct Case {
    size_t rows, holdings, securities;
    bool client;
    uint64_t excluded;
    bool shown;
    uint64_t told;  // the rows the notice says are imported
  };
  // The notice appears from 250 rows, holdings included and excluded rows taken off: 200 + 50
  // shows it, 250 - 1 does not. It also appears from 5 securities when there is a market data
  // client, whatever the rows. That is why the last case is shown although all 10 of its rows are
  // excluded and it tells 0.
  const std::vector<Case> cases = {
      {249, 0, 4, true, 0, false, 0},
      {249, 0, 0, false, 0, false, 0},
      {250, 0, 0, false, 0, true, 250},
      {200, 50, 0, false, 0, true, 250},
      {10, 0, 5, true, 0, true, 10},
      {10, 0, 5, false, 0, false, 0},
      {10, 0, 4, true, 0, false, 0},
      // Excluded rows are not imported, so the notice agrees with the commit bar's count.
      {20000, 0, 0, false, 1, true, 19999},
      {19990, 10, 0, false, 25, true, 19975},
      {250, 0, 0, false, 1, false, 0},
      {10, 0, 5, true, 10, true, 0},
  };
  for (const Case& c : cases) {
    core::ParsedStatement st = statement_of("big.csv", "generic", c.rows, c.holdings, {});
    st.securities.resize(c.securities);
    const auto notice = large_import_notice(st, c.client, c.excluded);
    EXPECT_EQ(notice.has_value(), c.shown) << c.rows << "+" << c.holdings << " rows, " << c.excluded
                                           << " excluded, " << c.securities << " securities";
    if (notice) {
      EXPECT_EQ(*notice, "Importing " + std::to_string(c.told) +
                             " rows from big.csv. Keep Vek open until the import finishes.");
    }
  }
}

TEST(ImportFlowTexts, TheOpenPanelOffersStatementsCsvAndOfx) {
  const platform::FilePanel panel = statement_panel();
  EXPECT_EQ(panel.title, "Import a brokerage statement");
  // The first filter joins the extensions of the other two and adds "txt", which neither of them
  // has.
  EXPECT_EQ(panel.filters,
            (std::vector<platform::FileFilter>{{"Brokerage statements", {"csv", "ofx", "qfx", "txt"}},
                                               {"CSV", {"csv"}},
                                               {"OFX / QFX", {"ofx", "qfx"}}}));
}

// ------------------------------------------------------------------------ skip rule

TEST(ImportSkipRule, EachConditionFailingAloneSendsTheImportToReview) {
  using core::import::AccountChoice;
  using core::import::SecurityChoice;
  core::ParsedStatement base_statement;
  base_statement.layout = "schwab";
  core::import::ImportPlan base_plan;
  // An existing account and an existing security, no skipped rows and no problem: the plainest
  // plan that passes. The cases each break one of these conditions.
  base_plan.accounts.push_back({"234", AccountChoice::existing(core::AccountId("a1")), "last4", 1, 0});
  base_plan.securities.push_back(
      {"SCHB", std::nullopt, std::nullopt, SecurityChoice::existing(core::SecurityId("s1")), 1});
  base_plan.ready = true;
  // The rule must hold for the base before anything is changed. If it did not, the cases below
  // would pass whatever they altered.
  ASSERT_TRUE(skips_review(true, base_statement, base_plan));

  struct Case {
    std::string name;
    std::function<void(bool&, core::ParsedStatement&, core::import::ImportPlan&)> change;
  };
  // A skipped symbol counts as well as one to create, although skipping creates nothing: either
  // way something in the file is not matched to what is stored.
  const std::vector<Case> cases = {
      {"switched off", [](bool& on, auto&, auto&) { on = false; }},
      {"generic layout", [](bool&, auto& st, auto&) { st.layout = "generic"; }},
      {"no layout", [](bool&, auto& st, auto&) { st.layout = ""; }},
      {"rows the reader skipped", [](bool&, auto& st, auto&) { st.skipped = 1; }},
      {"an account to create",
       [](bool&, auto&, auto& plan) {
         plan.accounts.push_back({"999", AccountChoice::create(core::AccountInput{}), std::nullopt, 1, 0});
       }},
      {"a security to create",
       [](bool&, auto&, auto& plan) {
         plan.securities.push_back({"NEW", std::nullopt, std::nullopt, SecurityChoice::create({}), 1});
       }},
      {"a symbol skipped",
       [](bool&, auto&, auto& plan) {
         plan.securities.push_back({"OLD", std::nullopt, std::nullopt, SecurityChoice::skip(), 1});
       }},
      {"a problem", [](bool&, auto&, auto& plan) { plan.needs_attention = 1; }},
      {"not ready", [](bool&, auto&, auto& plan) { plan.ready = false; }},
  };
  for (const Case& c : cases) {
    // The three inputs are copied afresh for each case, so one change cannot hide the effect of
    // the next.
    bool on = true;
    core::ParsedStatement st = base_statement;
    core::import::ImportPlan plan = base_plan;
    c.change(on, st, plan);
    EXPECT_FALSE(skips_review(on, st, plan)) << c.name;
  }
}

// ------------------------------------------------------------------------ start

TEST_F(FlowFixture, AKnownLayoutWhoseAccountAndSymbolAreStoredIsCommittedWithoutReview) {
  seed_fidelity();
  // This replaces the user layer, so the skip switch is stated again beside the other settings.
  // The benchmark is in lower case on purpose; the rebuild below has to be asked for "QQQ".
  configure(
      "[import]\nskip_review_for_known_layouts = true\n[charts]\nbenchmark_symbol = \"qqq\"\n"
      "[general]\nbase_currency = \"EUR\"\n");
  start_import(context(), kFidelity);

  const std::vector<std::string> lines = take_activity();
  // The commit may post lines of its own between "Committing" and the last one, so a least number
  // is asked for and the end is read from the back.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "+ Importing fidelity-history-buy.csv… (0/0)");
  EXPECT_EQ(lines[1],
            "+ Read 1 transactions and 0 holdings from fidelity-history-buy.csv (Fidelity layout) for "
            "account " +
                std::string(kFidelityAccount) + " (0/1)");
  EXPECT_EQ(lines[2], "~0 Importing fidelity-history-buy.csv… (0/1)");
  EXPECT_EQ(lines[3], "+ Committing fidelity-history-buy.csv… (0/0)");
  // The new lines so far are Importing, Read and Committing, so "~2" rewrites the third one. The
  // first was closed by "~0" before the commit began.
  EXPECT_EQ(lines.back(), "~2 Imported 1 new transaction, 1 holding from fidelity-history-buy.csv (0/1)");

  auto outcome = take_outcome();
  ASSERT_TRUE(outcome && std::holds_alternative<state::ImportCompleted>(*outcome));
  EXPECT_EQ(std::get<state::ImportCompleted>(*outcome).summary,
            "Imported 1 new transaction, 1 holding from fidelity-history-buy.csv");
  EXPECT_FALSE(std::get<state::ImportCompleted>(*outcome).warnings);
  EXPECT_FALSE(take_outcome()) << "one outcome per run";

  // An ASSERT inside this lambda leaves the lambda alone, and the checks after the box still run.
  box([&](window::UiMailbox& m) {
    // Nothing was staged and no start was announced, because the import never passed through the
    // review.
    EXPECT_FALSE(m.staged_import.pending());
    EXPECT_FALSE(m.import_started.pending());
    EXPECT_TRUE(m.refresh_after_import);
    auto snapshot = m.snapshot.take();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->benchmark_symbol, "QQQ");
    auto committed = m.import_summary.take();
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->message, "Imported 1 new transaction, 1 holding from fidelity-history-buy.csv");
    EXPECT_EQ(committed->summary.inserted, 1u);
    EXPECT_EQ(committed->file_size, fs::file_size(kFidelity));
    // Without market data no symbol was looked up, and the committed import says so.
    core::import::ImportDecisions used;
    used.lookup_online = false;
    EXPECT_EQ(committed->decisions, used);
    ASSERT_TRUE(committed->plan);
    EXPECT_EQ(committed->plan->statement->source_name, "fidelity-history-buy.csv");
    EXPECT_EQ(committed->committed_at, local_now(*clock));
  });
  // Exactly one rebuild, with both settings taken from the configuration that was loaded for this
  // run.
  EXPECT_EQ(rebuilds, (std::vector<std::pair<std::string, core::Currency>>{{"QQQ", core::Currency::EUR}}));
  EXPECT_EQ(stored_transactions(), 1);
}

TEST_F(FlowFixture, AGenericFileIsStagedWithItsTextSizeAndReturnPage) {
  // The switch is on here, so it is the generic layout that sends the file to review.
  skip_review(true);
  start_import(context(), kGeneric);
  EXPECT_EQ(take_activity(),
            (std::vector<std::string>{
                "+ Importing cr-line-ends.csv… (0/0)",
                "+ Read 2 transactions and 0 holdings from cr-line-ends.csv (generic CSV layout) for "
                "account cr-line-ends (0/1)",
                "~0 Read cr-line-ends.csv; waiting for review (0/1)",
                "+ Waiting for review (0/1)",
            }));
  auto staged = take_staged();
  ASSERT_TRUE(staged && staged->plan);
  EXPECT_EQ(staged->plan->statement->source_name, "cr-line-ends.csv");
  EXPECT_EQ(staged->plan->rows.size(), 2u);
  // The text is kept so that the columns can be mapped again later without opening the file. It
  // has to match byte for byte, carriage returns included.
  ASSERT_TRUE(staged->raw_text);
  EXPECT_EQ(*staged->raw_text, file_text(kGeneric));
  EXPECT_EQ(staged->file_size, fs::file_size(kGeneric));
  EXPECT_EQ(staged->return_view, state::View::Transactions);
  EXPECT_EQ(staged->staged_at, local_now(*clock));
  EXPECT_FALSE(take_outcome());
  // Staging plans but does not write: no transaction is stored and no snapshot is rebuilt until
  // the commit.
  EXPECT_EQ(stored_transactions(), 0);
  EXPECT_TRUE(rebuilds.empty());
}

TEST_F(FlowFixture, KnownLayoutsGoToReviewWhenAnythingNeedsTheUser) {
  struct Case {
    std::string name;
    std::string config;
    std::function<void(FlowFixture&)> seed;
    fs::path file;
  };
  const std::string on = "[import]\nskip_review_for_known_layouts = true\n";
  // Each case lacks one thing the direct commit needs. In the second the switch holds a text where
  // a boolean belongs, and the import then goes to review as if it were off.
  const std::vector<Case> cases = {
      {"the switch off", "", [](FlowFixture& f) { f.seed_fidelity(); }, kFidelity},
      {"an unreadable import table", "[import]\nskip_review_for_known_layouts = \"yes\"\n",
       [](FlowFixture& f) { f.seed_fidelity(); }, kFidelity},
      {"an account to create", on, [](FlowFixture& f) { f.seed_security("VV"); }, kFidelity},
      {"a symbol to create", on,
       [](FlowFixture& f) {
         f.seed_account("acc-fid", [](core::Account& a) { a.account_number = "X00000000"; });
       },
       kFidelity},
      {"rows the reader skipped", on, [](FlowFixture& f) { f.seed_account("U1234567"); },
       kImportFiles / "csv" / "ibkr-activity.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so what the case before stored is removed before this one
    // seeds its own.
    exec("DELETE FROM accounts");
    exec("DELETE FROM securities");
    configure(c.config);
    c.seed(*this);
    start_import(context(), c.file);
    EXPECT_TRUE(take_staged().has_value());
    EXPECT_FALSE(take_outcome());
    take_activity();
  }
  EXPECT_EQ(stored_transactions(), 0);
}

TEST_F(FlowFixture, FailuresRewriteTheProgressLineAndLeaveTheDatabaseAlone) {
  // A directory stands where a file is expected, which makes the reading itself fail.
  fs::create_directory(dir.file("statements"));
  const std::string header = "Date,Action,Symbol,Quantity,Price,Amount\n";
  struct Case {
    std::string name;
    fs::path path;
    std::function<void(FlowFixture&)> before;
    std::string message;  // a prefix for the read failure, whose tail is the system's
  };
  // The files are written while this list is built, before the first run. The planning case has to
  // stay last: it renames the accounts table and nothing renames it back, so a case after it could
  // not be planned.
  const std::vector<Case> cases = {
      {"unreadable", dir.file("statements"), {}, "Failed to read statements: failed to read "},
      {"only unusable rows",
       write("bad.csv", header + "someday,Buy,AAPL,1,10,-10\n"),
       {},
       "bad.csv had no usable rows (row 1: unparseable date \"someday\"; its amount -10 is not imported). 1 "
       "row was skipped; the Activity Log lists why."},
      {"nothing recognised",
       write("empty.csv", header),
       {},
       "empty.csv contains no transactions or holdings Vek recognises."},
      // A bank statement, and a statement whose one row has a date that does not read: each
      // says what it could not use.
      {"a bank statement",
       write("bank.ofx",
             "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><ACCTID>77</BANKACCTFROM>"
             "<BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-5<FITID>1</STMTTRN>"
             "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>"),
       {},
       "bank.ofx had no usable rows (ofx: a bank statement (STMTRS) holds no investments; its 1 "
       "transaction is not imported). 1 row was skipped; the Activity Log lists why."},
      {"one unreadable date",
       write("dated.ofx",
             "<OFX><INVSTMTRS><CURDEF>USD<INVACCTFROM><ACCTID>K-9</INVACCTFROM><INVTRANLIST><INVBANKTRAN>"
             "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>2024-01-05<TRNAMT>100<FITID>1</STMTTRN></INVBANKTRAN>"
             "</INVTRANLIST></INVSTMTRS></OFX>"),
       {},
       "dated.ofx had no usable rows (ofx: skipping FITID 1 (INVBANKTRAN) with an unreadable DTPOSTED "
       "\"2024-01-05\"; its amount 100 is not imported). 1 row was skipped; the Activity Log lists why."},
      {"planning fails", write("plan.csv", header + "2024-01-05,Buy,AAPL,1,10,-10\n"),
       [](FlowFixture& f) { f.exec("ALTER TABLE accounts RENAME TO accounts_away"); },
       "Failed to plan plan.csv: no such table: accounts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calling an empty std::function throws, and most of these cases have nothing to prepare.
    if (c.before) c.before(*this);
    // A new capture for each case, so that a count of 1 speaks of this run alone.
    vek::log::Capture log;
    start_import(context(), c.path);
    const std::vector<std::string> lines = take_activity();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "+ Importing " + statement_file_name(c.path) + "… (0/0)");
    // A prefix is enough for all cases, because the system's own words end the read failure. The
    // bracket with the outcome is checked from the other end.
    EXPECT_TRUE(lines.back().starts_with("~0 " + c.message)) << lines.back();
    EXPECT_TRUE(lines.back().ends_with(" (1/3)")) << lines.back();
    auto outcome = take_outcome();
    ASSERT_TRUE(outcome && std::holds_alternative<state::ImportFailed>(*outcome));
    EXPECT_TRUE(std::get<state::ImportFailed>(*outcome).message.starts_with(c.message));
    EXPECT_FALSE(take_staged());
    if (c.name == "unreadable") {
      EXPECT_EQ(log.count("failed to parse import file"), 1u);
    }
    if (c.name == "only unusable rows") {
      // The reasons get a line of their own, posted before the failure rewrites the first line.
      // The message that refers to the Activity Log depends on it.
      EXPECT_TRUE(lines[2].starts_with("+ Skipped 1 row the reader could not use: ")) << lines[2];
    }
    if (c.name == "planning fails") {
      EXPECT_EQ(log.count("failed to plan import"), 1u);
    }
  }
}

// A file the reader cannot use is refused for what is wrong with it: the separator it uses,
// how far down a header was looked for, bytes that are no text, a symbol too long to be one.
TEST_F(FlowFixture, RefusalsGiveTheirReason) {
  std::string noise(64 * 1024, '\0');
  // A fixed seed gives the same bytes in each run and on each platform, since the standard lays
  // down what mt19937 produces. The mask below keeps the low 8 bits of each number.
  std::mt19937 random(239);
  for (char& c : noise) c = static_cast<char>(random() & 0xff);
  const std::string header = "Date,Action,Symbol,Quantity,Price,Amount\n";
  struct Case {
    std::string file, bytes, message;
  };
  const std::vector<Case> cases = {
      {"semicolons.csv",
       "Date;Action;Symbol;Quantity;Price;Amount\n2024-01-02;Buy;AAPL;10;150,00;1500,00\n"
       "2024-01-03;Buy;MSFT;5;300,00;1500,00\n2024-01-04;Sell;AAPL;2;160,00;320,00\n"
       "2024-01-05;Dividend;MSFT;;;3,50\n",
       "semicolons.csv had no usable rows (line 2: not read, as its columns are separated by \";\", and Vek "
       "reads columns separated by commas). 4 rows were skipped; the Activity Log lists why."},
      // Named whatever the header's language.
      {"deutsch.csv",
       "Datum;Aktion;Symbol;St\u00fcck;Kurs;Betrag\n2024-01-02;Kauf;AAPL;10;150,00;1500,00\n"
       "2024-01-03;Kauf;MSFT;5;300,00;1500,00\n2024-01-04;Verkauf;AAPL;2;160,00;320,00\n"
       "2024-01-05;Dividende;MSFT;;;3,50\n",
       "deutsch.csv had no usable rows (line 2: not read, as its columns are separated by \";\", and Vek "
       "reads columns separated by commas). 4 rows were skipped; the Activity Log lists why."},
      {"pipes.txt", "Fecha|Acci\u00f3n|S\u00edmbolo|Cantidad\n2024-01-02|Compra|AAPL|10\n",
       "pipes.txt had no usable rows (line 2: not read, as its columns are separated by \"|\", and Vek "
       "reads columns separated by commas). 1 row was skipped; the Activity Log lists why."},
      {"tabs.txt", "Date\tAction\tSymbol\tQuantity\tAmount\n2024-01-02\tBuy\tAAPL\t10\t1500\n",
       "tabs.txt had no usable rows (line 2: not read, as its columns are separated by tabs, and Vek reads "
       "columns separated by commas). 1 row was skipped; the Activity Log lists why."},
      {"late.csv",
       "Brokerage export\nGenerated 2024-02-01\nJoint account\nAll figures in USD\nPage 1 of 1\n"
       "Confidential\n" +
           header + "2024-01-02,Buy,AAPL,10,150,1500\n2024-01-03,Sell,AAPL,2,160,320\n",
       "late.csv had no usable rows (line 8: not read, as its header, on line 7, is below the first 6 lines "
       "of its table, where a header is looked for). 2 rows were skipped; the Activity Log lists why."},
      {"noise.ofx", noise, "Failed to read noise.ofx: not a statement (its bytes are not text)"},
      {"long.csv", header + "2024-01-02,Buy,ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN,1,10,10\n",
       "long.csv had no usable rows (row 1: buy with an unreadable symbol "
       "\"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN\" (a symbol is at most 24 characters; this one has 40); "
       "its amount 10 is not imported). 1 row was skipped; the Activity Log lists why."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    start_import(context(), write(c.file, c.bytes));
    const std::vector<std::string> lines = take_activity();
    ASSERT_FALSE(lines.empty());
    // Compared in full, unlike in the failures test, because no part of these messages comes from
    // the system.
    EXPECT_EQ(lines.back(), "~0 " + c.message + " (1/3)");
    auto outcome = take_outcome();
    ASSERT_TRUE(outcome && std::holds_alternative<state::ImportFailed>(*outcome));
    EXPECT_EQ(std::get<state::ImportFailed>(*outcome).message, c.message);
  }
  EXPECT_EQ(stored_transactions(), 0);
}

TEST_F(FlowFixture, TwoFailuresBeforeTheWindowDrainsQueueBothRewritesAndKeepTheLaterOutcome) {
  const int wakes = waker->wakes.load();
  vek::log::Capture log;
  // No line with sequence 11 or 12 was posted in this test. A report carries the sequence it is
  // given and needs no lookup.
  report_import_failure(context(), 11, "Failed to read a.csv: gone");
  report_import_failure(context(), 12, "");
  // Taken as posts and not as lines, since activity_lines would show an absent text and an empty
  // one alike.
  const auto posts = box([](window::UiMailbox& m) { return std::exchange(m.activity_posts, {}); });
  ASSERT_EQ(posts.size(), 2u);
  const auto& first = std::get<window::ActivityUpdate>(posts[0]);
  const auto& second = std::get<window::ActivityUpdate>(posts[1]);
  EXPECT_EQ(first.sequence, 11u);
  EXPECT_EQ(first.message, std::optional<std::string>("Failed to read a.csv: gone"));
  EXPECT_EQ(second.sequence, 12u);
  EXPECT_EQ(second.message, std::optional<std::string>("")) << "an empty text stays an empty line";
  EXPECT_EQ(second.outcome, activity::kFailed);
  EXPECT_EQ(second.status, activity::kStateFailed);
  auto outcome = take_outcome();
  ASSERT_TRUE(outcome && std::holds_alternative<state::ImportFailed>(*outcome));
  // The activity queue keeps both rewrites, but the outcome is a single place that the second
  // report overwrites.
  EXPECT_EQ(std::get<state::ImportFailed>(*outcome).message, "") << "only the later failure waits";
  EXPECT_GT(waker->wakes.load(), wakes);
  const auto records = log.records();
  // The empty failure is logged too, so there are two records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].target, "vek::import");
  EXPECT_EQ(records[0].message, "Failed to read a.csv: gone");
}

// ------------------------------------------------------------------------ run

TEST_F(FlowFixture, AReviewedCommitOfALargeFileAsksToKeepVekOpenAndReportsOnce) {
  seed_account("acct-1");
  seed_security("AAPL");
  std::string text = "Date,Action,Symbol,Quantity,Price,Amount,Account\n";
  // The day is i % 28 + 1, with a zero before it while i % 28 is below 9, which keeps it within
  // any month. The quantity i + 1 differs from row to row, so no two rows are alike and none can
  // be taken for a repeat. For i = 0 the row is 2024-01-01, 1 share at 10, amount -10.
  for (int i = 0; i < 251; ++i)
    text += "2024-01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + ",Buy,AAPL," +
            std::to_string(i + 1) + ",10," + std::to_string(-10 * (i + 1)) + ",acct-1\n";
  const state::StagedImport staged = staged_from(write("big.csv", text));
  ASSERT_TRUE(staged.plan);

  // One row excluded in the review: the notice counts the 250 that go in, as the commit bar does.
  core::import::ImportDecisions decisions;
  // A row is named by its kind and its index. Leaving one out of 251 brings the import to exactly
  // the 250 from which the notice is shown.
  decisions.excluded_rows.insert({core::import::RowKind::Transaction, 7});
  run_import(context(), staged, decisions);
  box([](window::UiMailbox& m) {
    // The outer optional says that a start was posted, the inner one whether it carries a notice.
    // A small import can thus be announced without a text.
    EXPECT_EQ(m.import_started.take(),
              std::optional<std::optional<std::string>>(
                  std::string("Importing 250 rows from big.csv. Keep Vek open until the import finishes.")));
    auto committed = m.import_summary.take();
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->summary.inserted, 250u);
  });
  auto outcome = take_outcome();
  ASSERT_TRUE(outcome && std::holds_alternative<state::ImportCompleted>(*outcome));
  EXPECT_FALSE(take_outcome());
  EXPECT_EQ(stored_transactions(), 250);
  EXPECT_EQ(gate->flag.load(), 0) << "released";
}

// A statement naming a stored account by its id: the review names it as the window's lists
// do, and so does the commit's line; the ledger's move of the position is a holding the
// import updated.
TEST_F(FlowFixture, AnAccountMatchedByIdReadsAsTheWindowNamesItAndItsLedgerPositionCounts) {
  // Both accounts get the same nickname, so their names alone cannot tell them apart; the file has
  // to reach the second one by its id.
  for (const char* id : {"acct1", "acct5"})
    seed_account(id, [](core::Account& a) { a.nickname = "Broker 1"; });
  seed_security("XABS");
  const state::StagedImport staged = staged_from(write(
      "buy.csv",
      "Date,Action,Symbol,Quantity,Price,Amount,Account\n2024-03-01,Buy,XABS,10,109.96,-1099.60,acct5\n"));
  ASSERT_TRUE(staged.plan);
  ASSERT_EQ(staged.plan->accounts.size(), 1u);
  EXPECT_EQ(staged.plan->accounts[0].default_choice,
            core::import::AccountChoice::existing(core::AccountId("acct5")));
  // A map by id, so that the check does not depend on the order in which the plan lists the
  // accounts.
  std::map<std::string, std::string> labels;
  for (const core::import::KnownAccount& k : staged.plan->known_accounts) labels[k.id.str()] = k.label;
  EXPECT_EQ(labels, (std::map<std::string, std::string>{{"acct1", "Broker 1"}, {"acct5", "Broker 1 (2)"}}));

  run_import(context(), staged, core::import::ImportDecisions{});
  const std::vector<std::string> activity = take_activity();
  // Looks for a line anywhere in the batch, because this test does not settle the order of the
  // commit's lines.
  auto has = [&](const std::string& line) {
    return std::find(activity.begin(), activity.end(), line) != activity.end();
  };
  EXPECT_TRUE(has("+ Matched account acct5 to Broker 1 (2) (0/1)")) << ::testing::PrintToString(activity);
  EXPECT_TRUE(has("+ 1 new transaction, 0 already present (0/1)")) << ::testing::PrintToString(activity);
  EXPECT_TRUE(has("+ 1 holding updated (0/1)")) << ::testing::PrintToString(activity);
  auto outcome = take_outcome();
  ASSERT_TRUE(outcome && std::holds_alternative<state::ImportCompleted>(*outcome));
  EXPECT_EQ(std::get<state::ImportCompleted>(*outcome).summary,
            "Imported 1 new transaction, 1 holding from buy.csv");
  // The file states no position. The 10 shares follow from the buy, hence the source "ledger", and
  // they are the one holding the summary counts.
  EXPECT_EQ(lines("SELECT account_id, security_id, quantity, source FROM holdings"),
            (std::vector<std::string>{"acct5|XABS|10|ledger"}));
}

// The review's bar says how many holdings the commit changes, and the commit's line then
// says the same number: the statement's positions and those its trades move in a ledger
// account. A sell of shares the ledger never held leaves its position alone (MSFT in the
// statement), and a trade the review leaves out moves nothing. What both call already
// present is one figure too, a position a brokerage sync holds with the transactions stored.
TEST_F(FlowFixture, TheReviewCountsTheHoldingsTheCommitChanges) {
  struct Case {
    std::string name;
    fs::path file;
    std::function<void(FlowFixture&)> seed;
    std::set<core::import::RowRef> excluded;
    std::string review, imported;
  };
  // One of the seeds below captures this by reference and runs inside the loop, while the variable
  // still exists.
  const fs::path ibkr = kImportFiles / "csv" / "ibkr-activity.csv";
  // In the second case, leaving out row 2, the buy, takes one transaction and the one holding it
  // would have moved: 8 and 2 become 7 and 1. The repeated statement imports the file in its seed
  // and then empties the activity and the outcome, so the checks meet the second run's posts
  // alone.
  const std::vector<Case> cases = {
      {"a statement's position and a buy into a new account",
       ibkr,
       [](FlowFixture&) {},
       {},
       "Commit 8 transactions, 2 holdings",
       "Imported 8 new transactions, 2 holdings, 1 new account"},
      {"the buy left out",
       ibkr,
       [](FlowFixture&) {},
       {{core::import::RowKind::Transaction, 2}},
       "Commit 7 transactions, 1 holding",
       "Imported 7 new transactions, 1 excluded, 1 holding, 1 new account"},
      {"a buy into a stored ledger account",
       kFidelity,
       [](FlowFixture& f) { f.seed_fidelity(); },
       {},
       "Commit 1 transaction, 1 holding",
       "Imported 1 new transaction, 1 holding"},
      // What it holds is stored already: the commit dates the position again and changes nothing.
      {"the same statement again",
       ibkr,
       [&](FlowFixture& f) {
         run_import(f.context(), f.staged_from(ibkr), {});
         f.take_activity();
         f.take_outcome();
       },
       {},
       "Nothing new to commit",
       "Imported 0 new transactions, 8 already present, 0 holdings"},
      // The sync's position stays as it reported it: present, not written.
      {"a linked account holding the statement's position",
       ibkr,
       [](FlowFixture& f) {
         f.seed_account("U1234567", [](core::Account& a) { a.linked_via = core::LinkSource::SnapTrade; });
         f.seed_security("AAPL");
         f.seed_holding("U1234567", "AAPL", "snaptrade");
       },
       {},
       "Commit 8 transactions",
       "Imported 8 new transactions, 1 already present, 0 holdings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Holdings and transactions name an account and a security, so they are cleared before those
    // two tables.
    for (const char* table : {"holdings", "transactions", "quotes_live", "prices", "accounts", "securities"})
      exec(std::string("DELETE FROM ") + table);
    c.seed(*this);
    const state::StagedImport staged = staged_from(c.file);
    ASSERT_TRUE(staged.plan);
    core::import::ImportDecisions decisions;
    decisions.excluded_rows = c.excluded;
    // Works out what the review would show from the same decisions that run_import gets below. The
    // run itself is handed the staged plan without them applied.
    const core::import::ImportPlan plan = core::import::ImportPlan::build(*staged.plan, decisions);
    const std::string review = import_review::commit_summary_text(&plan, false, false);
    // Compares the part before the first dot separator. If there is none, find() gives npos and
    // the whole text is compared.
    EXPECT_EQ(review.substr(0, review.find(" \u00b7 ")), c.review) << review;

    run_import(context(), staged, decisions);
    take_activity();
    auto outcome = take_outcome();
    ASSERT_TRUE(outcome && std::holds_alternative<state::ImportCompleted>(*outcome));
    const std::string imported = std::get<state::ImportCompleted>(*outcome).summary;
    // Cuts the file name off, which leaves just the counts.
    EXPECT_EQ(imported.substr(0, imported.find(" from ")), c.imported) << imported;
    const auto committed = box([](window::UiMailbox& m) { return m.import_summary.take(); });
    ASSERT_TRUE(committed);
    // Beyond the two texts, the counts themselves must agree; a text can leave out a figure that
    // is 0.
    EXPECT_EQ(planned_counts(plan), committed_counts(committed->summary)) << review << " / " << imported;
  }
}

// An activity statement's positions are stored as the statement states them: dated at the
// close of its period, not the day of the import, and priced at the statement's close, which
// a newer market price stored already outranks.
TEST_F(FlowFixture, AnActivityStatementsPositionsTakeItsDateAndClose) {
  const fs::path ibkr = kImportFiles / "csv" / "ibkr-activity.csv";
  struct Case {
    std::string name;
    std::function<void(FlowFixture&)> seed;
    std::vector<std::string> bars;  // ts|close|source
    std::vector<std::string> quotes;
  };
  // The statement's close of 190 belongs to March 31st. With a market close of June 28th already
  // stored, the statement adds neither a bar nor a quote, while the holding is the same in both
  // cases.
  const std::vector<Case> cases = {
      {"nothing stored", [](FlowFixture&) {}, {"2024-03-31T00:00:00+00:00|190|statement"}, {"190|statement"}},
      {"the market's later close stored",
       [](FlowFixture& f) {
         f.seed_security("AAPL");
         f.exec(
             "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
             "VALUES ('AAPL', '2024-06-28T20:00:00+00:00', '210', '210', '210', '210', NULL, 0, 'yahoo')");
       },
       {"2024-06-28T20:00:00+00:00|210|yahoo"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* table : {"holdings", "transactions", "quotes_live", "prices", "accounts", "securities"})
      exec(std::string("DELETE FROM ") + table);
    c.seed(*this);
    run_import(context(), staged_from(ibkr), {});
    take_activity();
    take_outcome();
    // The first ten characters of as_of are its date. The clock stands in 2026, so 2024-03-31 can
    // only come from the statement.
    EXPECT_EQ(lines("SELECT security_id, quantity, json_extract(cost_basis, '$.amount'), "
                    "json_extract(cost_basis, '$.currency'), substr(as_of, 1, 10) FROM holdings "
                    "WHERE security_id = 'AAPL'"),
              (std::vector<std::string>{"AAPL|5|501|USD|2024-03-31"}));
    EXPECT_EQ(lines("SELECT ts, close, source FROM prices WHERE security_id = 'AAPL' ORDER BY ts"), c.bars);
    EXPECT_EQ(lines("SELECT last, source FROM quotes_live WHERE security_id = 'AAPL'"), c.quotes);
  }
}

TEST(ImportFlowNames, KnownAccountsTakeTheWindowsNames) {
  auto account = [](const char* id, std::optional<std::string> display, std::optional<std::string> nickname,
                    int opened) {
    core::Account a;
    a.id = core::AccountId(id);
    a.institution = "Broker";
    a.display_name = std::move(display);
    a.nickname = std::move(nickname);
    // Hours after the epoch; the naming needs no more than which account was opened first.
    a.created_at = core::Instant(std::chrono::hours(opened));
    return a;
  };
  struct Case {
    const char* name;
    std::vector<core::Account> accounts;
    std::map<std::string, std::string> want;  // known account id to its label
  };
  // In the first case acct5 is listed first but opened second, so it is the one that gets the
  // "(2)". Blanks are trimmed and a blank display name counts as none. In the last case the kind
  // "Brokerage" meets a nickname of the same text, and the two are numbered together.
  const std::vector<Case> cases = {
      {"alike nicknames are numbered in order of opening",
       {account("acct5", std::nullopt, "Broker 1", 2), account("acct1", std::nullopt, "Broker 1", 1)},
       {{"acct1", "Broker 1"}, {"acct5", "Broker 1 (2)"}, {"gone", "gone"}}},
      {"a display name wins; a blank one gives way",
       {account("acct1", "  Retirement ", "Broker 1", 1), account("acct5", " ", "Savings", 2)},
       {{"acct1", "Retirement"}, {"acct5", "Savings"}, {"gone", "gone"}}},
      {"neither name: the kind, not the id",
       {account("acct1", std::nullopt, std::nullopt, 1), account("acct5", std::nullopt, "Brokerage", 2)},
       {{"acct1", "Brokerage"}, {"acct5", "Brokerage (2)"}, {"gone", "gone"}}},
  };
  for (const Case& c : cases) {
    core::import::ImportPlan plan;
    for (const char* id : {"acct1", "acct5", "gone"}) {
      core::import::KnownAccount k;
      // "gone" is not in any case's accounts, so it must keep the label it came with, which is its
      // id.
      k.id = core::AccountId(id);
      k.label = id;
      plan.known_accounts.push_back(std::move(k));
    }
    name_known_accounts(plan, c.accounts);
    std::map<std::string, std::string> got;
    for (const core::import::KnownAccount& k : plan.known_accounts) got[k.id.str()] = k.label;
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(FlowFixture, AnAccountDeletedAfterPlanningSendsARecheckedPlanBackToReview) {
  seed_fidelity();
  const state::StagedImport staged = staged_from(kFidelity);
  ASSERT_TRUE(staged.plan);
  // as<>() gives a null pointer when the choice is of another kind. This makes sure that the plan
  // really relies on the stored account, since otherwise the deletion below would not make it
  // stale.
  ASSERT_NE(staged.plan->accounts.at(0).default_choice.as<core::import::AccountChoice::Existing>(), nullptr);
  exec("DELETE FROM accounts WHERE id = 'acc-fid'");

  vek::log::Capture log;
  run_import(context(), staged, core::import::ImportDecisions{});
  const std::vector<std::string> lines = take_activity();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "+ Committing fidelity-history-buy.csv… (0/0)");
  // The outcome differs from a failure, 1/2 against 1/3: the commit was stopped and the person has
  // something to look at.
  EXPECT_EQ(lines[1],
            "~0 fidelity-history-buy.csv was re-checked against the database: account acc-fid no longer "
            "exists (1/2)");
  EXPECT_EQ(log.count("import plan went stale: account acc-fid no longer exists"), 1u);

  EXPECT_FALSE(take_outcome()) << "never Import failed";
  box([&](window::UiMailbox& m) {
    EXPECT_EQ(m.review_message.take(),
              std::optional<std::optional<std::string>>(std::string(
                  "The database changed while this import was open, so it was re-checked: account acc-fid no "
                  "longer exists")));
    auto again = m.staged_import.take();
    ASSERT_TRUE(again && again->plan);
    // The plan is a new one, made from the database as it is now, and the account that was matched
    // is now one to create. The other fields are carried over from the staged import, so the
    // review keeps its text, file size, time and way back.
    EXPECT_NE(again->plan, staged.plan);
    EXPECT_NE(again->plan->accounts.at(0).default_choice.as<core::import::AccountChoice::New>(), nullptr);
    EXPECT_EQ(again->staged_at, staged.staged_at);
    EXPECT_EQ(again->raw_text, staged.raw_text);
    EXPECT_EQ(again->file_size, staged.file_size);
    EXPECT_EQ(again->return_view, staged.return_view);
    EXPECT_FALSE(m.import_summary.pending());
  });
  EXPECT_EQ(stored_transactions(), 0);
  EXPECT_EQ(gate->flag.load(), 0);
}

// The flow over a database whose busy wait is short, so a lock another program holds ends a
// commit in a fifth of a second.
struct LockedFlowFixture : FlowFixture {
  // Googletest constructs the whole fixture before it calls SetUp, so the short wait is in place
  // by the time the base is set up.
  data::testing::ShortBusyWait short_wait;
};

// A script holds the database (BEGIN EXCLUSIVE) while the person commits: the failure says
// another program held it and to try again, nothing is written, and the same commit once
// the lock is let go stores the rows once.
TEST_F(LockedFlowFixture, ACommitWhileAnotherProgramHoldsTheDatabaseSaysSoAndGoesThroughOnceItLetsGo) {
  seed_fidelity();
  const state::StagedImport staged = staged_from(kFidelity);
  ASSERT_TRUE(staged.plan);
  // A second connection to the same file plays the other program. The lock belongs to its
  // transaction and lasts until the COMMIT below.
  auto other = data::sql::Connection::open(dir.file("vek.db"), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());

  run_import(context(), staged, core::import::ImportDecisions{});
  auto outcome = take_outcome();
  ASSERT_TRUE(outcome && std::holds_alternative<state::ImportFailed>(*outcome));
  // A reference into the outcome, good until the outcome is assigned again further down.
  const std::string& message = std::get<state::ImportFailed>(*outcome).message;
  EXPECT_TRUE(
      message.starts_with("Failed to import fidelity-history-buy.csv: Another program held the database ("))
      << message;
  // The start and the end are checked apart because the text in the brackets comes from the
  // database.
  EXPECT_TRUE(message.ends_with("), so nothing changed; try again once it lets go.")) << message;
  EXPECT_EQ(gate->flag.load(), 0);

  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  EXPECT_EQ(stored_transactions(), 0);
  // The same staged import is used again without planning anew, which works because the failed
  // commit changed nothing it relies on.
  run_import(context(), staged, core::import::ImportDecisions{});
  outcome = take_outcome();
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(std::holds_alternative<state::ImportFailed>(*outcome));
  const int64_t once = stored_transactions();
  EXPECT_GT(once, 0);
  run_import(context(), staged, core::import::ImportDecisions{});
  EXPECT_EQ(stored_transactions(), once) << "committed again, nothing doubles";
}

TEST_F(FlowFixture, ACommitTheDatabaseRefusesIsReportedAsFailedWritesNothingAndFreesTheGate) {
  seed_fidelity();
  const state::StagedImport staged = staged_from(kFidelity);
  ASSERT_TRUE(staged.plan);
  // The trigger lets the commit begin and stops it at the first transaction it inserts, so the
  // failure comes from within the write and not from the checks before it.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON transactions BEGIN SELECT RAISE(ABORT, 'disk is full'); END");

  vek::log::Capture log;
  run_import(context(), staged, core::import::ImportDecisions{});
  const std::vector<std::string> lines = take_activity();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "+ Committing fidelity-history-buy.csv… (0/0)");
  EXPECT_TRUE(lines.back().starts_with("~0 Failed to import fidelity-history-buy.csv: ")) << lines.back();
  EXPECT_TRUE(lines.back().ends_with(" (1/3)")) << lines.back();
  EXPECT_EQ(log.count("failed to commit import"), 1u);
  auto outcome = take_outcome();
  ASSERT_TRUE(outcome && std::holds_alternative<state::ImportFailed>(*outcome));
  EXPECT_NE(std::get<state::ImportFailed>(*outcome).message.find("disk is full"), std::string::npos);
  // A failed commit leaves the window's data alone: no summary, no new plan, no snapshot and no
  // request for a refresh.
  box([](window::UiMailbox& m) {
    EXPECT_FALSE(m.import_summary.pending());
    EXPECT_FALSE(m.staged_import.pending());
    EXPECT_FALSE(m.snapshot.pending());
    EXPECT_FALSE(m.refresh_after_import);
  });
  EXPECT_TRUE(rebuilds.empty());
  EXPECT_EQ(stored_transactions(), 0);
  EXPECT_EQ(gate->flag.load(), 0) << "released on the failure too";
}

// Runs the import on a thread of its own while the test moves the clock from one of its
// waits to the next; `at_wait` sees the time waited so far before each move.
void run_against_the_clock(FlowFixture& f, const state::StagedImport& staged,
                           const std::function<void(std::chrono::nanoseconds)>& at_wait) {
  // Written by the import's thread and read by this one, hence atomic.
  std::atomic<bool> finished{false};
  const auto start = f.clock->now();
  std::thread run([&] {
    run_import(f.context(), staged, core::import::ImportDecisions{});
    finished = true;
  });
  while (!finished) {
    // Waits up to 20 ms of real time for the import to sleep on the clock, then looks at
    // `finished` again. An import that ends without another wait would otherwise hold this loop
    // for ever.
    if (!f.clock->wait_for_sleepers(1, 20ms)) continue;
    // Runs on the test's own thread while the import sleeps, so what at_wait does is in place
    // before the import wakes.
    at_wait(f.clock->now() - start);
    f.clock->advance_to_next_sleeper();
  }
  // The thread refers to locals and arguments of this function, so it has to end before the
  // function returns.
  run.join();
}

TEST_F(FlowFixture, AnImportWaitsForASyncThatHoldsTheGateAndTakesItWithinAPollOfItsRelease) {
  seed_fidelity();
  const state::StagedImport staged = staged_from(kFidelity);
  ASSERT_TRUE(gate->try_take());  // the sync's
  const auto start = clock->now();
  bool released = false;
  // Releases once, at the first wait that has reached 2 seconds. Without the flag a later call
  // could release the gate after the import had taken it.
  run_against_the_clock(*this, staged, [&](std::chrono::nanoseconds waited) {
    if (!released && waited >= 2s) {
      gate->release();
      released = true;
    }
  });
  const auto waited = clock->now() - start;
  EXPECT_GE(waited, 2s);
  // The upper bound leaves room for one poll of half a second after the release.
  EXPECT_LE(waited, 2500ms);
  const std::vector<std::string> lines = take_activity();
  // The import looks at the gate several times in those 2 seconds but says that it waits just
  // once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "+ " + std::string(kWaitingLine) + " (0/1)"), 1);
  EXPECT_EQ(stored_transactions(), 1);
  EXPECT_EQ(gate->flag.load(), 0) << "the import released what it took";
}

TEST_F(FlowFixture, AfterTenMinutesAnImportProceedsWithoutTheGateAndLeavesItToItsHolder) {
  seed_fidelity();
  const state::StagedImport staged = staged_from(kFidelity);
  ASSERT_TRUE(gate->try_take());  // a sync that runs for 11 minutes
  const auto start = clock->now();
  vek::log::Capture log;
  run_against_the_clock(*this, staged, [](std::chrono::nanoseconds) {});
  const auto waited = clock->now() - start;
  // The limit is passed, not merely reached: with polls half a second apart the import goes on at
  // 600.5 s, the figure the log line gives.
  EXPECT_GT(waited, 600s);
  EXPECT_LE(waited, 600s + 500ms);
  // The shorter text would also match a line with another time, so the two counts together say
  // that there was one line and that it had this time.
  EXPECT_EQ(log.count("import proceeding without the write gate after "), 1u);
  EXPECT_EQ(log.count("import proceeding without the write gate after 600.5s"), 1u);
  auto outcome = take_outcome();
  ASSERT_TRUE(outcome && std::holds_alternative<state::ImportCompleted>(*outcome));
  EXPECT_EQ(stored_transactions(), 1);
  // The import never took the gate, so it must not release it; doing so would let another writer
  // in beside the sync.
  EXPECT_EQ(gate->flag.load(), 1) << "the sync's gate is left set";
}

// ------------------------------------------------------------------------ re-map

TEST_F(FlowFixture, ReMappingReadsTheKeptTextAgainAndRemembersUnderTheNewHeader) {
  // The old plan's statement was read under another header; the map names the new one.
  const std::string text = "When,What,Which,HowMany,Each,Cash\n2024-01-05,Buy,AAPL,2,10,-20\n";
  auto old_statement =
      data::import_testing::statement({data::import_testing::row("default", "AAPL", "2", "-20")});
  // The statement is copied so that its header can be changed. The header names Date and Symbol,
  // columns the kept text does not have, which makes a setting stored under the old header easy to
  // tell.
  auto edited = std::make_shared<core::ParsedStatement>(*old_statement);
  edited->source_name = "custom.csv";
  edited->header = core::StatementHeader{{"Date", "Symbol"}, {}};
  // Planned without a market data client and without looking symbols up, so nothing leaves the
  // machine.
  auto old_plan = data::import_commit::prepare_plan(edited, *repo, nullptr, false);
  ASSERT_TRUE(old_plan.ok());

  core::CsvColumnMap map;
  map.ticker = "Which";
  map.kind = "What";
  map.quantity = "HowMany";
  map.price = "Each";
  map.amount = "Cash";
  map.date = "When";
  state::ColumnMapRequest request{map,
                                  std::make_shared<const core::import::ImportPlan>(std::move(*old_plan)),
                                  std::make_shared<const std::string>(text),
                                  true,
                                  false,
                                  state::View::Holdings};
  apply_column_map(context(), request);

  auto update = box([](window::UiMailbox& m) { return m.review_update.take(); });
  // An update is either a newly staged import or a text saying why there is none.
  ASSERT_TRUE(update && std::holds_alternative<state::StagedImport>(*update));
  const state::StagedImport& staged = std::get<state::StagedImport>(*update);
  ASSERT_TRUE(staged.plan);
  const core::ParsedStatement& st = *staged.plan->statement;
  ASSERT_TRUE(st.header);
  EXPECT_EQ(st.header->columns,
            (std::vector<std::string>{"When", "What", "Which", "HowMany", "Each", "Cash"}));
  EXPECT_EQ(st.rows.size(), 1u);
  // The text is read again but the file is the same one, so the fingerprint is carried over from
  // the old statement. The size is that of the kept text.
  EXPECT_EQ(st.file_sha256, "abc123") << "the old fingerprint";
  EXPECT_EQ(staged.raw_text, request.raw_text);
  EXPECT_EQ(staged.file_size, text.size());
  EXPECT_EQ(staged.return_view, state::View::Holdings);

  // The key is made from the columns just read, so the next file with this header finds the map. A
  // second row, under the old header, would make the lists differ.
  EXPECT_EQ(lines("SELECT key, value FROM settings WHERE key LIKE 'import.column_map.%'"),
            (std::vector<std::string>{data::import_csv::column_map_key(st.header->columns) + "|" +
                                      core::csv_column_map_to_json(map)}));
}

TEST_F(FlowFixture, ReMappingWithoutTextOrHeaderChangesNoSetting) {
  const state::StagedImport ofx = staged_from(kOfx);
  ASSERT_TRUE(ofx.plan);
  // An OFX file has no columns to map, so no text is kept for it; the refusal below rests on that.
  EXPECT_FALSE(ofx.raw_text);
  apply_column_map(context(), {std::nullopt, ofx.plan, ofx.raw_text, true, true, std::nullopt});
  // The update holds the other kind here, a text, and nothing is staged.
  EXPECT_EQ(box([](window::UiMailbox& m) { return m.review_update.take(); }),
            std::optional<state::ReviewUpdate>("sgml-one-account.ofx has no column mapping to change"));

  // Kept text the reader finds no header in: planned again, nothing remembered.
  const state::StagedImport csv = staged_from(kGeneric);
  apply_column_map(context(),
                   {std::nullopt, csv.plan, std::make_shared<const std::string>("nothing\nto see\n"), true,
                    true, std::nullopt});
  auto update = box([](window::UiMailbox& m) { return m.review_update.take(); });
  ASSERT_TRUE(update && std::holds_alternative<state::StagedImport>(*update));
  // The import is still planned and staged, so the review can go on. With no header there is no
  // key to store the map under.
  EXPECT_FALSE(std::get<state::StagedImport>(*update).plan->statement->header);
  EXPECT_TRUE(lines("SELECT key FROM settings WHERE key LIKE 'import.column_map.%'").empty());
}

// ------------------------------------------------------------------------ hooks

class AnsweringChooser final : public platform::FileChooser {
 public:
  explicit AnsweringChooser(std::optional<fs::path> answer) : answer_(std::move(answer)) {}
  std::optional<fs::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<fs::path> open_panel(const platform::FilePanel& panel) override {
    // Keeps the panel before answering, so a test can see what was asked for, and how often, even
    // when the answer is a cancel.
    asked.push_back(panel);
    return answer_;
  }
  std::vector<platform::FilePanel> asked;

 private:
  std::optional<fs::path> answer_;
};

TEST_F(FlowFixture, TheHooksStartEachStepOnAThreadOfItsOwnAndOnlyWithARuntime) {
  auto runtime = data::Runtime::create({.workers = 1, .clock = nullptr, .on_job_exception = nullptr});
  ASSERT_TRUE(runtime.ok());
  import_flow::ImportHooks hooks;
  // The ownership moves out of the fixture, whose own pointer is null from here on. context() must
  // not be used in the rest of this test; the hooks serve in its place.
  hooks.repo = std::shared_ptr<data::SqliteRepository>(std::move(repo));  // the threads keep it
  hooks.mailbox = mailbox;
  hooks.write_gate = gate;
  hooks.clock = clock;
  hooks.load_config = [] { return core::config::LayeredConfig{}; };
  auto chooser = std::make_shared<AnsweringChooser>(kGeneric);
  hooks.chooser = chooser;

  {
    vek::log::Capture log;
    // The runtime is looked at before the dialog opens, so nobody is asked for a file that could
    // not then be imported.
    import_flow::start_statement_import(hooks, state::View::Performance);
    EXPECT_EQ(log.count("no async-runtime handle is available for file import"), 1u);
    EXPECT_TRUE(chooser->asked.empty()) << "no file is asked for";
  }

  hooks.runtime = (*runtime)->handle();
  auto cancelled = std::make_shared<AnsweringChooser>(std::nullopt);
  hooks.chooser = cancelled;
  import_flow::start_statement_import(hooks, state::View::Performance);
  ASSERT_EQ(cancelled->asked.size(), 1u);
  EXPECT_EQ(cancelled->asked[0].title, "Import a brokerage statement");
  // Nothing in this test has woken the window so far, neither the start without a runtime nor the
  // cancelled dialog.
  EXPECT_EQ(waker->wakes.load(), 0) << "a cancel posts nothing";

  hooks.chooser = chooser;
  reactive::Scope scope = reactive::Scope::root().child();
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  // The command takes its return page from this signal when it runs, and the staged import below
  // has to carry it.
  s.nav.current_view.set(state::View::Performance);
  const import_flow::ImportHookSlots slots = import_flow::import_hook_slots(s, hooks);
  ASSERT_TRUE(slots.statement_file && slots.statement_file->import_statement && slots.review.commit_import &&
              slots.review.apply_column_map);
  (*slots.statement_file->import_statement)();
  // The work is on another thread, so the test waits for the result to appear in the mailbox. The
  // lock is taken anew for each look, which leaves the thread free to post.
  ASSERT_TRUE(
      waker->wait_until([&] { return box([](window::UiMailbox& m) { return m.staged_import.pending(); }); }));
  auto staged = take_staged();
  EXPECT_EQ(staged->return_view, state::View::Performance) << "the page current when the command ran";
  // The next dialog opens in the folder of the statement chosen last.
  ASSERT_EQ(cancelled->asked.size(), 1u);
  // asked[0] dates from the cancelled dialog at the start. A cancel leaves no folder behind, so
  // the next dialog with an answer is the first to set one.
  EXPECT_EQ(cancelled->asked[0].start_folder, fs::path()) << "nothing chosen yet";
  hooks.chooser = cancelled;
  import_flow::start_statement_import(hooks, state::View::Performance);
  ASSERT_EQ(cancelled->asked.size(), 2u);
  EXPECT_EQ(cancelled->asked[1].start_folder, kGeneric.parent_path());
  hooks.chooser = chooser;

  // The review's hooks are used from the review page, as they would be in the window.
  s.nav.current_view.set(state::View::ImportReview);
  (*slots.review.apply_column_map)(
      {std::nullopt, staged->plan, staged->raw_text, false, false, std::nullopt});
  // The commit is started after the mapping's result has arrived, so the two threads do not run at
  // once.
  ASSERT_TRUE(
      waker->wait_until([&] { return box([](window::UiMailbox& m) { return m.review_update.pending(); }); }));
  (*slots.review.commit_import)(*staged, core::import::ImportDecisions{});
  ASSERT_TRUE(waker->wait_until(
      [&] { return box([](window::UiMailbox& m) { return m.import_outcome.pending(); }); }));
  auto outcome = take_outcome();
  ASSERT_TRUE(outcome && std::holds_alternative<state::ImportCompleted>(*outcome));
  EXPECT_EQ(std::get<state::ImportCompleted>(*outcome).summary,
            "Imported 2 new transactions, 1 holding, 1 new account from cr-line-ends.csv");

  state::AppState without = scope.run([] { return state::AppState::create_empty(); });
  // Without a chooser there is no way to pick a file, so that command is left out, but an import
  // already under review can still be committed.
  hooks.chooser = nullptr;
  const import_flow::ImportHookSlots bare = import_flow::import_hook_slots(without, hooks);
  EXPECT_FALSE(bare.statement_file) << "no chooser, no command";
  EXPECT_TRUE(bare.review.commit_import);
  // The signals are disposed of before the runtime is shut down, once the import's outcome has
  // been taken.
  scope.dispose();
  (*runtime)->shutdown();
}

}  // namespace flow_tests
}  // namespace
}  // namespace vek::app::import_flow
