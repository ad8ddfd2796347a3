// Tag edits written on a real database: every kind's store call and audit row, the
// memberships a merge moves, the history asked for a new member, and the one throttled
// toast shared by every failure.
#include <gtest/gtest.h>

#include <atomic>

#include "app/logic/services/jobs/tag_mutation_job.h"
#include "app/logic/services/launchers/account_launchers.h"
#include "app/logic/tests/write_jobs_fixture.h"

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
    history = main::HistoryRequestSender([this](std::vector<std::pair<std::string, std::string>> members,
                                                core::Instant from, core::Instant to, std::array<bool, 2>) {
      for (auto& m : members) requested.push_back(m.first + "/" + m.second);
      EXPECT_EQ(to - from, std::chrono::hours(24 * 1825));
    });
  }
  void run(const state::TagMutation& m) {
    tag_mutation_job(env, history, m,
                     std::chrono::time_point_cast<std::chrono::nanoseconds>(testing::kJobsWall),
                     [this] { ++resyncs; });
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

  std::optional<main::HistoryRequestSender> history;
  std::vector<std::string> requested;
  std::atomic<int> resyncs = 0;  // the window asked to re-read the stored tags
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

TEST_F(TagMutationJob, CreateFailuresAreOnlyLogged) {
  run(edit::Create{"#", std::nullopt});
  run(edit::Create{"income", core::TagColor::parse("red")});
  run(edit::Create{"Dividends", core::TagColor::parse("red")});
  EXPECT_EQ(logged.count("tag create invalid name: "), 1u);
  EXPECT_EQ(logged.count("tag create failed: "), 1u);
  EXPECT_EQ(lines("SELECT name, color FROM tags ORDER BY name"),
            (std::vector<std::string>{"Dividends|red", "Growth|<null>", "Income|<null>"}));
  EXPECT_TRUE(titles().empty());
  EXPECT_EQ(resyncs, 1) << "the taken name; the window never showed the invalid one";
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
  EXPECT_EQ(resyncs, 3) << "each failed write brings the stored tags back, toast or not";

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
    main::install_tag_mutation_launcher(
        s, {runtime->handle(), env, history,
            [&](const state::SubjectState&, const state::TagMutation& m, core::Instant) {
              applied.push_back(std::get<edit::Rename>(m).name);
            },
            [this] { ++resyncs; }});
    (*s.shared->callbacks.jobs.tag_mutation)(edit::Rename{core::TagId("tag-b"), "Payers"});
    EXPECT_EQ(applied, std::vector<std::string>{"Payers"});
    settle();
    EXPECT_EQ(lines("SELECT name FROM tags WHERE id = 'tag-b'"), std::vector<std::string>{"Payers"});
    EXPECT_EQ(resyncs, 0);
    (*s.shared->callbacks.jobs.tag_mutation)(edit::Rename{core::TagId("tag-none"), "Gone"});
    settle();
    EXPECT_EQ(resyncs, 1) << "the failed write's worker asks for the stored tags";
  });
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::jobs
