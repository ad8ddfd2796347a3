// Tag edits written on a real database: every kind's store call and audit row, the
// memberships a merge moves, the history asked for a new member, and the one throttled
// toast shared by every failure. Then the window's side: edits stored in the order asked,
// and a snapshot read before an edit was stored never takes it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/logic/services/jobs/tag_mutation_job.h"
#include "app/logic/services/launchers/account_launchers.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/tests/held_database.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/app_state.h"
#include "data/tests/fake_env.h"
#include "data/tests/short_busy_wait.h"

namespace vek::app::jobs {
namespace {

using namespace std::chrono_literals;
namespace edit = state::tag_edit;

class TagMutationJob : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    exec("DELETE FROM tag_memberships; DELETE FROM securities;");
    exec(
        "INSERT INTO tags (id, name, pinned, created_at) VALUES ('tag-a', 'Growth', 1, "
        "'2026-01-01T00:00:00Z'), "
        "('tag-b', 'Income', 0, '2026-01-01T00:00:00Z')");
    history =
        services::HistoryRequestSender([this](std::vector<std::pair<std::string, std::string>> members,
                                              core::Instant from, core::Instant to, std::array<bool, 2>) {
          for (auto& m : members) requested.push_back(m.first + "/" + m.second);
          EXPECT_EQ(to - from, std::chrono::hours(24 * 1825));
        });
  }
  void run(const state::TagMutation& m) {
    if (tag_mutation_job(env, history, m,
                         std::chrono::time_point_cast<std::chrono::nanoseconds>(testing::kJobsWall)))
      ++resyncs;
  }
  std::vector<std::string> members() {
    return lines("SELECT tag_id, entity_id, added_at FROM tag_memberships ORDER BY tag_id, entity_id");
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (auto& t : toasts_shown()) {
      EXPECT_EQ(t.body, "The change wasn't saved.");
      out.push_back(t.title);
    }
    return out;
  }

  std::optional<services::HistoryRequestSender> history;
  std::vector<std::string> requested;
  std::atomic<int> resyncs = 0;  // the stored tags are not the window's: it should re-read them
};

TEST_F(TagMutationJob, ToggleAddsThenRemovesAndAsksHistoryOnlyForANewMember) {
  run(edit::ToggleMember{core::TagId("tag-a"), "VTI", "VTI"});
  EXPECT_EQ(lines("SELECT tag_id, entity_id FROM tag_memberships"), std::vector<std::string>{"tag-a|VTI"});
  EXPECT_EQ(lines("SELECT id, kind FROM securities"), std::vector<std::string>{"VTI|chart_only"});
  run(edit::ToggleMember{core::TagId("tag-a"), "VTI", "VTI"});
  EXPECT_TRUE(members().empty());
  EXPECT_EQ(requested, std::vector<std::string>{"VTI/VTI"});
  EXPECT_EQ(lines("SELECT action FROM audit_log ORDER BY id"),
            (std::vector<std::string>{"custom:tag.member.add", "custom:tag.member.remove"}));
  EXPECT_EQ(resyncs, 0);
}

// A page of a security the portfolio does not hold once sent an empty id: the store
// refuses it, so no security and no membership appear, and a second unheld ticker tagged
// the same cannot take the first one's membership away.
TEST_F(TagMutationJob, AnEmptySecurityIdStoresNothingAndSaysSo) {
  run(edit::ToggleMember{core::TagId("tag-a"), "", "ZZZZ"});
  run(edit::CreateAndTag{"Watch", "", "YYYY"});
  EXPECT_TRUE(members().empty());
  EXPECT_EQ(lines("SELECT COUNT(*) FROM securities"), std::vector<std::string>{"0"});
  EXPECT_TRUE(requested.empty());
  EXPECT_EQ(titles(), std::vector<std::string>{"Couldn't tag this security"});
  EXPECT_EQ(resyncs, 2);
}

TEST_F(TagMutationJob, CreateAndTagReusesATagOfTheSameNameIgnoringCase) {
  run(edit::CreateAndTag{"  #GROWTH ", "QQQ", "QQQ"});
  run(edit::CreateAndTag{"growth", "QQQ", "QQQ"});  // already a member: nothing
  run(edit::CreateAndTag{"Value", "QQQ", "QQQ"});
  run(edit::CreateAndTag{" # ", "QQQ", "QQQ"});
  EXPECT_EQ(lines("SELECT name FROM tags ORDER BY name"),
            (std::vector<std::string>{"Growth", "Income", "Value"}));
  EXPECT_EQ(lines("SELECT COUNT(*) FROM tag_memberships WHERE entity_id = 'QQQ'"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(lines("SELECT created_at FROM tags WHERE name = 'Value'"),
            std::vector<std::string>{"2026-03-14T09:00:00+00:00"});
  EXPECT_EQ(requested, (std::vector<std::string>{"QQQ/QQQ", "QQQ/QQQ"}));
  EXPECT_EQ(logged.count("tag create-and-tag invalid name: "), 1u);
  EXPECT_TRUE(titles().empty());
}

// The window shows a new tag at once: when the database refuses its name after all (another
// process took it since the window looked), the toast names the tag that has it.
TEST_F(TagMutationJob, ACreateTheDatabaseRefusesSaysWhyAndAnInvalidOneIsOnlyLogged) {
  run(edit::Create{"#", std::nullopt});
  run(edit::Create{"income", core::TagColor::parse("red")});
  run(edit::Create{"Dividends", core::TagColor::parse("red")});
  EXPECT_EQ(logged.count("tag create invalid name: "), 1u);
  EXPECT_EQ(logged.count("tag create failed: "), 1u);
  EXPECT_EQ(lines("SELECT name, color FROM tags ORDER BY name"),
            (std::vector<std::string>{"Dividends|red", "Growth|<null>", "Income|<null>"}));
  const auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Couldn't create tag");
  EXPECT_EQ(shown[0].body, "A tag named 'income' already exists. The change wasn't saved.");
  EXPECT_EQ(resyncs, 1) << "the taken name; the window never showed the invalid one";
}

// Another program holding the database: the new tag the window shows waits for it to let go
// and is stored then, where it was dropped at once with its typed name; one held past the
// wait is refused with the reason and what to do.
class LockedTagMutationJob : public TagMutationJob {
 protected:
  data::testing::ShortBusyWait short_wait;
};

TEST_F(LockedTagMutationJob, ACreateWaitsOutAnotherProgramsLock) {
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  // Held while `name` is created; let go of once the wait is said when `lets_go`.
  const auto create_held = [&](const std::string& name, bool lets_go) {
    return testing::while_held(*other, *toasts, lets_go, [&] { run(edit::Create{name, std::nullopt}); });
  };

  env.held_retry_for = 10s;
  const auto waited = create_held("Dividends", true);
  EXPECT_EQ(lines("SELECT COUNT(*) FROM tags WHERE name = 'Dividends'"), std::vector<std::string>{"1"});
  ASSERT_EQ(waited.size(), 1u);
  EXPECT_EQ(waited[0].kind, toast::ToastKind::Warning);
  EXPECT_EQ(waited[0].title, "Tag change not saved yet");
  EXPECT_EQ(toasts->take_withdrawn(), std::vector<std::string>{waited[0].subject}) << "the wait's word goes";
  EXPECT_EQ(resyncs, 0) << "the window shows what is stored";

  env.held_retry_for = 600ms;
  const auto refused = create_held("Options", false);
  EXPECT_EQ(lines("SELECT COUNT(*) FROM tags WHERE name = 'Options'"), std::vector<std::string>{"0"});
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].title, "Tag change not saved yet");
  EXPECT_EQ(refused[1].title, "Couldn't create tag");
  ASSERT_TRUE(refused[1].body.has_value());
  EXPECT_NE(refused[1].body->find("nother program held the database"), std::string::npos) << *refused[1].body;
  EXPECT_TRUE(refused[1].body->ends_with("try again once it lets go. The change wasn't saved."))
      << *refused[1].body;
  EXPECT_EQ(resyncs, 1) << "the stored tags come back";
}

TEST_F(TagMutationJob, ReorderNumbersTheListAndAuditsEvenAnEmptyOne) {
  run(edit::Reorder{{core::TagId("tag-b"), core::TagId("tag-none"), core::TagId("tag-a")}});
  EXPECT_EQ(lines("SELECT id, sort_order FROM tags ORDER BY id"),
            (std::vector<std::string>{"tag-a|2", "tag-b|0"}));
  run(edit::Reorder{{}});
  EXPECT_EQ(lines("SELECT detail, actor FROM audit_log ORDER BY id"),
            (std::vector<std::string>{"reordered 3 pinned tags|user", "reordered 0 pinned tags|user"}));
}

TEST_F(TagMutationJob, MergeMovesWhatTheTargetLacksAndKeepsItsOwnRows) {
  exec(
      "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
      "('tag-a', 'security', 'VTI', '2026-01-01T00:00:00Z'), "
      "('tag-b', 'security', 'VTI', '2026-02-01T00:00:00Z'), "
      "('tag-b', 'security', 'BND', '2026-02-02T00:00:00Z')");
  run(edit::Merge{core::TagId("tag-a"), core::TagId("tag-b")});
  EXPECT_EQ(members(),
            (std::vector<std::string>{"tag-a|BND|2026-02-02T00:00:00Z", "tag-a|VTI|2026-01-01T00:00:00Z"}));
  EXPECT_EQ(lines("SELECT id FROM tags"), std::vector<std::string>{"tag-a"});
  EXPECT_EQ(
      lines("SELECT action, detail FROM audit_log"),
      std::vector<std::string>{"custom:tag.merge|merged tag '#Income' into '#Growth' (1 memberships moved)"});
}

TEST_F(TagMutationJob, FailuresShareOneThrottledToastAndTouchNothing) {
  exec(
      "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
      "('tag-b', 'security', 'VTI', '2026-02-01T00:00:00Z')");
  run(edit::Merge{core::TagId("tag-a"), core::TagId("tag-a")});
  run(edit::Merge{core::TagId("tag-a"), core::TagId("tag-none")});
  run(edit::Rename{core::TagId("tag-none"), "X"});
  EXPECT_EQ(titles(), std::vector<std::string>{"Couldn't merge tags"});
  EXPECT_EQ(logged.count("tag merge failed: cannot merge a tag into itself"), 1u);
  EXPECT_EQ(logged.count("tag merge failed: merge requires two existing tags"), 1u);
  EXPECT_EQ(logged.count("tag rename failed: unknown tag: tag-none"), 1u);
  EXPECT_EQ(lines("SELECT COUNT(*) FROM tags"), std::vector<std::string>{"2"});
  EXPECT_EQ(members().size(), 1u);
  EXPECT_EQ(resyncs, 3) << "each failed write asks for the stored tags, toast or not";

  clock->advance(10s);
  run(edit::Delete{core::TagId("tag-none")});
  EXPECT_EQ(titles(), std::vector<std::string>{"Couldn't delete tag"});
}

TEST_F(TagMutationJob, TheSimpleEditsCallTheirStoreOperations) {
  run(edit::Rename{core::TagId("tag-b"), "Dividends"});
  run(edit::Recolor{core::TagId("tag-b"), core::TagColor::parse("teal")});
  run(edit::SetPinned{core::TagId("tag-b"), true});
  run(edit::SetDescription{"Cash payers", core::TagId("tag-b")});
  run(edit::Delete{core::TagId("tag-a")});
  EXPECT_EQ(lines("SELECT id, name, color, pinned, description FROM tags"),
            std::vector<std::string>{"tag-b|Dividends|teal|1|Cash payers"});
  EXPECT_EQ(lines("SELECT action FROM audit_log ORDER BY id"),
            (std::vector<std::string>{"custom:tag.rename", "custom:tag.recolor", "custom:tag.pin",
                                      "custom:tag.describe", "custom:tag.delete"}));
  EXPECT_TRUE(titles().empty());
}

TEST_F(TagMutationJob, TheLauncherAppliesTheEditFirstThenWrites) {
  auto scope = reactive::Scope::root().child();
  scope.run([&] {
    auto s = state::AppState::create_empty();
    std::vector<std::string> applied;
    services::install_tag_mutation_launcher(
        s, {runtime->handle(), env, history,
            [&](const state::SubjectState&, const state::TagMutation& m, core::Instant) {
              applied.push_back(std::get<edit::Rename>(m).name);
            },
            [this] { ++resyncs; }});
    (*s.shared->callbacks.jobs.tags.tag_mutation)(edit::Rename{core::TagId("tag-b"), "Payers"});
    EXPECT_EQ(applied, std::vector<std::string>{"Payers"});
    settle();
    EXPECT_EQ(lines("SELECT name FROM tags WHERE id = 'tag-b'"), std::vector<std::string>{"Payers"});
    EXPECT_EQ(resyncs, 0);
    (*s.shared->callbacks.jobs.tags.tag_mutation)(edit::Rename{core::TagId("tag-none"), "Gone"});
    settle();
    EXPECT_EQ(resyncs, 1) << "the failed write's worker asks for the stored tags";
  });
  scope.dispose();
}

// Back to back, with other workers free to take the second edit at once: the member of a
// tag just made is stored after the tag, never first (where its reference would fail).
TEST_F(TagMutationJob, EditsAreStoredInTheOrderAskedWhateverWorkerIsFree) {
  data::RuntimeOptions ro;
  ro.workers = 4;
  ro.clock = clock;
  auto pool = std::move(data::Runtime::create(ro)).value();
  auto scope = reactive::Scope::root().child();
  scope.run([&] {
    auto s = state::AppState::create_empty();
    services::install_tag_mutation_launcher(s, {pool->handle(), env, history, {}, [this] { ++resyncs; }});
    const auto& launch = *s.shared->callbacks.jobs.tags.tag_mutation;
    constexpr int kPairs = 24;
    {
      // The writes all wait on one held write lock, then race for it together.
      auto lock = repo->connection();
      ASSERT_TRUE(lock.ok());
      ASSERT_TRUE((*lock)->execute_batch("BEGIN IMMEDIATE").ok());
      for (int i = 0; i < kPairs; ++i) {
        const std::string n = std::to_string(i);
        launch(edit::Create{"Made " + n, std::nullopt, core::TagId("made-" + n)});
        launch(edit::ToggleMember{core::TagId("made-" + n), "SEC" + n, "SEC" + n});
      }
      std::this_thread::sleep_for(50ms);
      ASSERT_TRUE((*lock)->execute_batch("COMMIT").ok());
    }
    for (int waited = 0; s.shared->tag_writes->stored() < 2 * kPairs && waited < 2000; ++waited)
      std::this_thread::sleep_for(10ms);
    EXPECT_EQ(lines("SELECT COUNT(*) FROM tag_memberships WHERE tag_id LIKE 'made-%'"),
              std::vector<std::string>{std::to_string(kPairs)});
    EXPECT_TRUE(titles().empty()) << "no member written before its tag";
    EXPECT_EQ(resyncs, 0);
  });
  scope.dispose();
  pool->shutdown();
}

// The window's side: its state, the launcher applying each edit at once, and snapshots
// built from the database the way the quote cycle's are, each counting the stored writes
// before it reads the tag rows.
class TagEditsAndSnapshots : public TagMutationJob {
 protected:
  void SetUp() override {
    TagMutationJob::SetUp();
    scope.run([&] {
      s = state::AppState::create_empty();
      writes = s.shared->tag_writes;
      services::install_tag_mutation_launcher(
          s, {runtime->handle(), env, history, services::apply_tag_edit_to_window, [this] {
                auto fresh = snapshot();
                std::lock_guard lock(mu);
                resynced.push_back(std::move(fresh));
              }});
      window::apply_portfolio_snapshot(s, snapshot());
    });
  }
  void TearDown() override {
    scope.dispose();
    TagMutationJob::TearDown();
  }

  state::PortfolioSnapshot snapshot() {
    services::snapshot::BuildEnvironment be{
        std::chrono::year{2026} / 3 / 14, data::testing::fake_env({{"VEK_CONFIG_DIR", dir.path().string()}}),
        writes};
    auto built = services::snapshot::build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, be);
    EXPECT_TRUE(built.ok());
    return built.ok() ? std::move(*built) : state::PortfolioSnapshot{};
  }
  void launch(const state::TagMutation& m) {
    scope.run([&] { (*s.shared->callbacks.jobs.tags.tag_mutation)(m); });
  }
  void apply(state::PortfolioSnapshot snap) {
    scope.run([&] { window::apply_portfolio_snapshot(s, std::move(snap)); });
  }
  std::vector<state::PortfolioSnapshot> take_resynced() {
    std::lock_guard lock(mu);
    return std::exchange(resynced, {});
  }
  // What the window shows: "id|name|colour|description" a tag, and "tag|security" a member.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const core::Tag& t : s.subject.tags.get_untracked())
      out.push_back(t.id.str() + "|" + t.name + "|" + std::string(t.color ? t.color->key() : "-") + "|" +
                    t.description.value_or("-"));
    std::vector<std::string> members;
    if (auto map = s.subject.tag_members.get_untracked())
      for (const auto& [tag, list] : *map)
        for (const core::SecurityId& id : *list) members.push_back(tag.str() + "|" + id.str());
    std::sort(members.begin(), members.end());
    out.insert(out.end(), members.begin(), members.end());
    return out;
  }

  reactive::Scope scope = reactive::Scope::root().child();
  state::AppState s;
  std::shared_ptr<state::TagWrites> writes;
  data::history::SparklineCache cache;
  std::mutex mu;
  std::vector<state::PortfolioSnapshot> resynced;
};

TEST_F(TagEditsAndSnapshots, ASnapshotReadBeforeTheWritesAreStoredLeavesTheEditsShown) {
  auto gate = hold();
  launch(edit::Recolor{core::TagId("tag-a"), core::TagColor::parse("teal")});
  launch(edit::ToggleMember{core::TagId("tag-a"), "VTI", "VTI"});
  launch(edit::Rename{core::TagId("tag-b"), "Payers"});
  // The renamed tag keeps the colour its old name gave it, stored with the new name.
  const std::string kept(core::automatic_tag_color("Income").key());
  const std::vector<std::string> edited{"tag-a|Growth|teal|-", "tag-b|Payers|" + kept + "|-", "tag-a|VTI"};
  ASSERT_EQ(shown(), edited) << "the window shows the edits at once";

  // The quote cycle's snapshot, read while the writes wait, arrives before they land.
  apply(snapshot());
  EXPECT_EQ(shown(), edited) << "the old rows take back no tag, colour or member";
  // Changed elsewhere meanwhile: only a snapshot read after the writes brings it.
  exec("UPDATE tags SET description = 'From elsewhere' WHERE id = 'tag-b'");

  gate.set_value();
  settle();
  std::vector<state::PortfolioSnapshot> fresh = take_resynced();
  ASSERT_EQ(fresh.size(), 1u) << "the last write to land asks for the rows the window held back";
  apply(std::move(fresh.front()));
  EXPECT_EQ(shown(), (std::vector<std::string>{"tag-a|Growth|teal|-",
                                               "tag-b|Payers|" + kept + "|From elsewhere", "tag-a|VTI"}));
}

TEST_F(TagEditsAndSnapshots, ASnapshotReadAfterTheWritesAreStoredIsTaken) {
  launch(edit::Rename{core::TagId("tag-b"), "Payers"});
  settle();
  EXPECT_TRUE(take_resynced().empty()) << "nothing held back, nothing to fetch again";
  exec("UPDATE tags SET color = 'pink' WHERE id = 'tag-b'");
  // Read after the write: taken whole, with what changed elsewhere.
  apply(snapshot());
  EXPECT_EQ(shown(), (std::vector<std::string>{"tag-a|Growth|-|-", "tag-b|Payers|pink|-"}));
}

TEST_F(TagEditsAndSnapshots, AFailedWriteBringsTheStoredTagsBackOnceTheLastEditLands) {
  refuse("tags", "UPDATE");
  auto gate = hold();
  launch(edit::Recolor{core::TagId("tag-b"), core::TagColor::parse("teal")});  // refused
  launch(edit::ToggleMember{core::TagId("tag-b"), "BND", "BND"});
  ASSERT_EQ(shown(), (std::vector<std::string>{"tag-a|Growth|-|-", "tag-b|Income|teal|-", "tag-b|BND"}));
  gate.set_value();
  settle();
  EXPECT_EQ(titles(), std::vector<std::string>{"Couldn't change tag color"});
  std::vector<state::PortfolioSnapshot> fresh = take_resynced();
  ASSERT_EQ(fresh.size(), 1u) << "one snapshot, read once the member behind the failure was stored";
  apply(std::move(fresh.front()));
  EXPECT_EQ(shown(), (std::vector<std::string>{"tag-a|Growth|-|-", "tag-b|Income|-|-", "tag-b|BND"}))
      << "the colour that was never stored is gone, the stored member stays";
}

// The quote cycle's snapshot, read before a failed write landed, may be posted after the
// fresh one that write asked for; the window must still be left with the stored tags.
TEST_F(TagEditsAndSnapshots, ASnapshotReadBeforeAFailedWriteAndPostedAfterTheFreshOneTakesNothingBack) {
  refuse("tags", "UPDATE");
  auto gate = hold();
  launch(edit::Recolor{core::TagId("tag-b"), core::TagColor::parse("teal")});  // refused
  state::PortfolioSnapshot read_before = snapshot();
  gate.set_value();
  settle();
  std::vector<state::PortfolioSnapshot> fresh = take_resynced();
  ASSERT_EQ(fresh.size(), 1u);
  window::UiMailbox box;
  box.snapshot.put(std::move(fresh.front()));
  box.snapshot.put(std::move(read_before));
  while (auto posted = box.snapshot.take()) apply(std::move(*posted));
  EXPECT_EQ(shown(), (std::vector<std::string>{"tag-a|Growth|-|-", "tag-b|Income|-|-"}))
      << "the colour that was never stored is gone";
}

}  // namespace
}  // namespace vek::app::jobs
