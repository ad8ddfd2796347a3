/*
 * Checks how chart workspaces are saved, listed, loaded, deleted and imported, and which drawing
 * and audit rows go with them. Small builders make workspaces out of panes and drawings, the
 * fixture saves them under a clock the test moves by hand, and plain SQL then reads back what
 * reached the tables. Triggers that abort an insert force failures at a chosen table, which shows
 * how far each kind of save is undone. The plain save and the audited save differ here: the first
 * commits before its audit row, the second writes everything or nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/chart/drawing.h"
#include "core/chart/workspace_toml.h"
#include "data/clock.h"
#include "data/repo/workspaces.h"
#include "store_fixture.h"

namespace vek::data::repo {
namespace {

using namespace std::chrono_literals;
using core::ChartWorkspace;
using core::Drawing;
using core::DrawingId;
using core::WorkspaceId;

// Seconds since the Unix epoch, 2025-06-15 15:06:40 UTC; the audit stamp written out further down
// depends on it.
constexpr int64_t kStart = 1'750'000'000;

// Equal arguments give equal drawings, so a test can build one again to work out the payload it
// expects. The y value is set for every kind, Vertical and Text included.
Drawing drawing(std::string id, Drawing::Kind kind = Drawing::Kind::Horizontal) {
  Drawing d;
  d.kind = kind;
  d.id = DrawingId(std::move(id));
  d.y = core::Decimal(100);
  return d;
}

core::Pane pane(std::vector<Drawing> drawings) {
  core::Pane p;
  p.symbols = {{core::PaneSubject::Kind::Ticker, "VTI"}};
  p.drawings = std::move(drawings);
  return p;
}

ChartWorkspace workspace(std::string id, std::vector<core::Pane> panes) {
  ChartWorkspace ws;
  ws.id = WorkspaceId(std::move(id));
  // Built from ws.id because the id parameter has already been moved from.
  ws.name = "Workspace " + ws.id.str();
  ws.panes = std::move(panes);
  return ws;
}

struct WorkspaceStore : store_testing::StoreFixture {
  // Time stands still until a test calls advance, so saves with no advance between them carry the
  // same time.
  ManualClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(kStart))};

  // A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
  void save(const ChartWorkspace& ws) {
    auto r = save_workspace(*repo, ws, clock);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
  }
  // Columns come back joined by a bar, so a row reads like "d-1|0|1750000000": id, zero-based pane
  // index, seconds.
  std::vector<std::string> drawing_rows(const std::string& ws) {
    return lines("SELECT id, pane_index, updated_at FROM drawings WHERE workspace_id = ? ORDER BY id", {ws});
  }
};

TEST_F(WorkspaceStore, ListIsLastSavedFirstAndLoadGivesTheWorkspaceBack) {
  auto empty = list_workspaces(*repo, clock);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  // The second pane is empty on purpose: it has no drawing row, yet the loaded workspace must
  // still contain it.
  const ChartWorkspace a = workspace("ws-a", {pane({drawing("d-1")}), pane({})});
  save(a);
  clock.advance(5s);
  save(workspace("ws-b", {pane({})}));
  clock.advance(5s);
  save(a);  // saving again moves it to the top

  auto list = list_workspaces(*repo, clock);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  // The saves fall at kStart, +5 and +10, so ws-a carries the time of its second save and comes
  // before ws-b at +5.
  EXPECT_EQ((*list)[0], (WorkspaceSummary{WorkspaceId("ws-a"), "Workspace ws-a",
                                          core::Instant(std::chrono::seconds(kStart + 10))}));
  EXPECT_EQ((*list)[1].id, WorkspaceId("ws-b"));

  auto loaded = load_workspace(*repo, WorkspaceId("ws-a"));
  ASSERT_TRUE(loaded.ok()) << loaded.error().fmt();
  EXPECT_EQ(*loaded, a);
  // The spec column holds exactly the text the TOML writer gives for the same workspace.
  EXPECT_EQ(lines("SELECT spec FROM chart_workspaces WHERE id = 'ws-a'"),
            std::vector<std::string>{core::workspace_toml::write(a).value()});
}

TEST_F(WorkspaceStore, AnUpdatedAtOutOfRangeListsAsNow) {
  // The largest signed 64-bit number. It fits the column, but as a count of seconds it is far
  // beyond what the list can show as a time, so the clock's present time takes its place and the
  // row is still listed.
  exec(
      "INSERT INTO chart_workspaces (id, name, spec, updated_at) VALUES ('ws-x', 'X', '', "
      "9223372036854775807)");
  auto list = list_workspaces(*repo, clock);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].updated_at, core::Instant(std::chrono::seconds(kStart)));
}

TEST_F(WorkspaceStore, LoadFailuresNameTheirCause) {
  auto missing = load_workspace(*repo, WorkspaceId("ws-none"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), core::CoreError::invalid_input("workspace not found: ws-none"));

  // Inserted by SQL because a save writes its spec from a real workspace and would not leave an
  // array cut off like this.
  exec("INSERT INTO chart_workspaces (id, name, spec, updated_at) VALUES ('ws-bad', 'Bad', 'panes = [', 1)");
  auto bad = load_workspace(*repo, WorkspaceId("ws-bad"));
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("TOML deserialize: ")) << bad.error().fmt();
  // A load that fails leaves the stored text as it was.
  EXPECT_EQ(lines("SELECT spec FROM chart_workspaces WHERE id = 'ws-bad'"),
            std::vector<std::string>{"panes = ["});
}

TEST_F(WorkspaceStore, DrawingRowsFollowThePanes) {
  save(workspace("ws-1",
                 {pane({drawing("d-1"), drawing("d-2", Drawing::Kind::Vertical)}), pane({drawing("d-3")})}));
  const std::string t0 = std::to_string(kStart);
  EXPECT_EQ(drawing_rows("ws-1"), (std::vector<std::string>{"d-1|0|" + t0, "d-2|0|" + t0, "d-3|1|" + t0}));
  EXPECT_EQ(lines("SELECT payload FROM drawings WHERE id = 'd-2'"),
            std::vector<std::string>{core::drawing::payload(drawing("d-2", Drawing::Kind::Vertical))});

  // The first pane goes; d-3 moves to the new first pane and keeps its row.
  clock.advance(1s);
  // d-1 and d-2 are no longer in the workspace, so their rows must go. For d-3 the pane index
  // falls from 1 to 0 and the time becomes kStart + 1.
  save(workspace("ws-1", {pane({drawing("d-3")})}));
  EXPECT_EQ(drawing_rows("ws-1"), (std::vector<std::string>{"d-3|0|" + std::to_string(kStart + 1)}));

  // Two drawings with one id leave one row: the later one's.
  save(workspace("ws-1", {pane({drawing("d-4")}), pane({drawing("d-4", Drawing::Kind::Text)})}));
  // Pane 1 comes after pane 0, so its index and its Text payload win. The clock has not moved
  // since the previous save, hence the same time.
  EXPECT_EQ(drawing_rows("ws-1"), (std::vector<std::string>{"d-4|1|" + std::to_string(kStart + 1)}));
  EXPECT_EQ(lines("SELECT payload FROM drawings WHERE id = 'd-4'"),
            std::vector<std::string>{core::drawing::payload(drawing("d-4", Drawing::Kind::Text))});

  // No drawings: no rows, and other workspaces keep theirs.
  save(workspace("ws-2", {pane({drawing("d-9")})}));
  // The pane stays but holds nothing, so clearing old rows must not depend on there being new ones
  // to write.
  save(workspace("ws-1", {pane({})}));
  EXPECT_TRUE(drawing_rows("ws-1").empty());
  EXPECT_EQ(drawing_rows("ws-2").size(), 1u);

  // Deleting a workspace row takes its drawings with it.
  exec("DELETE FROM chart_workspaces WHERE id = 'ws-2'");
  // The delete was plain SQL on the parent table, so the database itself removes the drawings,
  // without help from the repo functions.
  EXPECT_TRUE(drawing_rows("ws-2").empty());
}

TEST_F(WorkspaceStore, AFailingDrawingRollsTheWholeSaveBack) {
  save(workspace("ws-1", {pane({drawing("d-1")})}));
  const auto before = lines("SELECT * FROM drawings");
  const auto spec_before = lines("SELECT spec, updated_at FROM chart_workspaces");
  clock.advance(1s);

  // A drawing whose payload cannot be written, in a save's own transaction.
  {
    // The block sets the life of the transaction: tx is never committed, so leaving the scope
    // drops its work, and the reads below see the state after that.
    auto conn = repo->connection();
    ASSERT_TRUE(conn.ok());
    auto tx = (*conn)->begin();
    ASSERT_TRUE(tx.ok());
    const ChartWorkspace changed =
        workspace("ws-1", {pane({drawing("d-2"), drawing("d-bad"), drawing("d-3")})});
    // Stands in for the workspace half of a save, to show that the rollback covers more than the
    // drawings table.
    ASSERT_TRUE((*tx)->execute("UPDATE chart_workspaces SET spec = 'changed' WHERE id = 'ws-1'").ok());
    const PaneDrawings panes[] = {{0, changed.panes[0].drawings}};
    auto r = save_drawings_on(**tx, changed.id, panes, clock,
                              [](const Drawing& d) -> vek::Result<std::string, core::CoreError> {
                                if (d.id.str() == "d-bad")
                                  return Err(core::CoreError::invalid_input("no form for this drawing"));
                                return core::drawing::payload(d);
                              });
    ASSERT_FALSE(r.ok());
    // The writer's own message is kept, behind a prefix that names the step.
    EXPECT_EQ(r.error(), core::CoreError::invalid_input("TOML serialize drawing: no form for this drawing"));
  }
  EXPECT_EQ(lines("SELECT * FROM drawings"), before);
  EXPECT_EQ(lines("SELECT spec, updated_at FROM chart_workspaces"), spec_before);

  // A drawing row the database refuses fails the plain save the same way, with no audit row.
  exec("DELETE FROM audit_log");
  // The WHEN clause lets d-2 through and stops d-bad alone, so the save can fail with part of its
  // drawings already inserted.
  exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON drawings WHEN NEW.id = 'd-bad' "
      "BEGIN SELECT RAISE(ABORT, 'drawing refused'); END");
  auto r = save_workspace(*repo, workspace("ws-1", {pane({drawing("d-2"), drawing("d-bad")})}), clock);
  ASSERT_FALSE(r.ok());
  // The trigger's message reaches the caller without the serialize prefix, since here the payload
  // was fine and the database refused the row.
  EXPECT_EQ(r.error(), core::CoreError::invalid_input("drawing refused"));
  EXPECT_EQ(lines("SELECT * FROM drawings"), before);
  EXPECT_EQ(lines("SELECT spec, updated_at FROM chart_workspaces"), spec_before);
  EXPECT_TRUE(audit().empty());
}

TEST_F(WorkspaceStore, ThePlainSaveAuditsOnceAfterItsCommit) {
  save(workspace("ws-1", {pane({})}));
  EXPECT_EQ(audit(), std::vector<std::string>{"sync|saved workspace ws-1|user"});
  // Audit times are RFC 3339 text, unlike updated_at in the workspace and drawing tables, which is
  // a number of seconds.
  EXPECT_EQ(
      lines("SELECT created_at FROM audit_log"),
      std::vector<std::string>{core::format_rfc3339_offset(core::Instant(std::chrono::seconds(kStart)))});

  // Only the audit row fails: the workspace stays saved and the caller hears of it.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
  // An error from the plain save therefore does not prove that nothing was stored: ws-2 and its
  // drawing are there although the call failed.
  auto r = save_workspace(*repo, workspace("ws-2", {pane({drawing("d-1")})}), clock);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "audit refused");
  EXPECT_EQ(lines("SELECT id FROM chart_workspaces ORDER BY id"), (std::vector<std::string>{"ws-1", "ws-2"}));
  EXPECT_EQ(drawing_rows("ws-2").size(), 1u);
}

TEST_F(WorkspaceStore, AuditedSavesWriteTheirRowsWithOneTimeOrNone) {
  // A part of a second, to show that audit stamps keep milliseconds.
  clock.advance(250ms);
  // Order matters: the rows are read back by id and must follow the order of this array.
  const WorkspaceAuditEvent events[] = {
      {"chart.pane_added", "pane 2"}, {"chart.drawing_added", "d-1"}, {"chart.renamed", "Growth"}};
  auto r = save_with_audit_many(*repo, workspace("ws-1", {pane({drawing("d-1")})}), events, clock);
  ASSERT_TRUE(r.ok()) << r.error().fmt();
  const std::string stamp = "2025-06-15T15:06:40.250+00:00";
  EXPECT_EQ(lines("SELECT action, detail, created_at, actor FROM audit_log ORDER BY id"),
            (std::vector<std::string>{"chart.pane_added|pane 2|" + stamp + "|user",
                                      "chart.drawing_added|d-1|" + stamp + "|user",
                                      "chart.renamed|Growth|" + stamp + "|user"}));

  // An empty event list is valid and saves without an audit row. The count below is thus 3 + 0 + 1
  // = 4.
  ASSERT_TRUE(save_with_audit_many(*repo, workspace("ws-1", {pane({})}), {}, clock).ok());
  ASSERT_TRUE(save_with_audit(*repo, workspace("ws-1", {pane({})}), "chart.cleared", "all", clock).ok());
  EXPECT_EQ(audit().size(), 4u);
  EXPECT_EQ(audit().back(), "chart.cleared|all|user");

  // A failing save writes none of its rows.
  exec("DELETE FROM audit_log");
  exec("CREATE TRIGGER refuse BEFORE INSERT ON drawings BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The three events must all be missing afterwards, because the refused drawing undoes the audit
  // rows along with the workspace.
  r = save_with_audit_many(*repo, workspace("ws-1", {pane({drawing("d-5")})}), events, clock);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(audit().empty());

  // Writes an audit row by itself, with no save around it; the trigger still in place guards
  // drawings only, so it does not interfere.
  ASSERT_TRUE(insert_workspace_audit(*repo, "chart.workspace_deleted", "ws-1", clock).ok());
  EXPECT_EQ(audit(), std::vector<std::string>{"chart.workspace_deleted|ws-1|user"});
}

}  // namespace
}  // namespace vek::data::repo

namespace vek::data::repo {
namespace {

// A name not yet stored is returned unchanged. For "Daily", both the name and "Daily (copy)" are
// taken, so numbering starts and gives "Daily (copy 2)".
TEST(WorkspaceImportName, TakesTheFirstFreeCopyNameComparingBytes) {
  const std::vector<std::string> stored = {"Daily", "Daily (copy)", "weekly", "Solo (copy)"};
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"Daily", "Daily (copy 2)"},
      {"DAILY", "DAILY"},    // letter case counts
      {"Weekly", "Weekly"},  // so "weekly" is no clash
      {"weekly", "weekly (copy)"},
      {"Solo", "Solo"},  // only an equal name clashes
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(import_name(c.name, stored), c.expected) << c.name;
  // The number goes up until a name is free: plain, copy, 2 and 3 are taken, so 4 is the answer.
  EXPECT_EQ(import_name("A", std::vector<std::string>{"A", "A (copy)", "A (copy 2)", "A (copy 3)"}),
            "A (copy 4)");
}

TEST_F(WorkspaceStore, DeleteTakesTheDrawingsAlongAndAuditsEvenWithoutARow) {
  save(workspace("ws-1", {pane({drawing("d-1"), drawing("d-2")})}));
  exec("DELETE FROM audit_log");
  ASSERT_TRUE(delete_workspace(*repo, WorkspaceId("ws-1"), clock).ok());
  // Deleting an id that has no row succeeds and is audited like any other delete.
  ASSERT_TRUE(delete_workspace(*repo, WorkspaceId("ws-none"), clock).ok());
  EXPECT_TRUE(lines("SELECT id FROM chart_workspaces").empty());
  EXPECT_TRUE(lines("SELECT id FROM drawings").empty());
  EXPECT_EQ(lines("SELECT action, detail FROM audit_log ORDER BY id"),
            (std::vector<std::string>{"delete|deleted workspace ws-1", "delete|deleted workspace ws-none"}));
}

TEST_F(WorkspaceStore, ImportingOneDocumentTwiceGivesTwoWorkspacesWithTheirOwnDrawings) {
  ChartWorkspace original =
      workspace("ws-file", {pane({drawing("d-1"), drawing("d-2")}), pane({drawing("d-3")})});
  original.name = "X";
  // The original has to be stored first; without it "X" would be free and the first import would
  // keep that name.
  save(original);
  exec("DELETE FROM audit_log");
  const std::string document = core::workspace_toml::write(original).value();

  auto first = import_workspace(*repo, document, clock);
  // Runs after the first import is stored, so it finds both "X" and "X (copy)" taken.
  auto second = import_workspace(*repo, document, clock);
  ASSERT_TRUE(first.ok()) << first.error().fmt();
  ASSERT_TRUE(second.ok()) << second.error().fmt();
  EXPECT_EQ(first->name, "X (copy)");
  EXPECT_EQ(second->name, "X (copy 2)");
  // The ids must be new each time: reusing the document's "ws-file" would make an import overwrite
  // the original.
  EXPECT_NE(first->id, second->id);
  EXPECT_NE(first->id, original.id);
  EXPECT_TRUE(first->id.str().starts_with("ws-"));

  // Each workspace keeps three drawing rows of its own; the original's are untouched.
  for (const std::string& ws : {std::string("ws-file"), first->id.str(), second->id.str()})
    EXPECT_EQ(lines("SELECT COUNT(*) FROM drawings WHERE workspace_id = ?", {ws}),
              std::vector<std::string>{"3"})
        << ws;
  // The document carries these same drawing ids, so this shows that importing it twice did not
  // take the rows away from their first owner.
  EXPECT_EQ(lines("SELECT id FROM drawings WHERE workspace_id = 'ws-file' ORDER BY id"),
            (std::vector<std::string>{"d-1", "d-2", "d-3"}));
  auto loaded = load_workspace(*repo, first->id);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->name, "X (copy)");
  EXPECT_EQ(loaded->panes.size(), 2u);

  // Each import leaves two rows, first the one from the save and then its own, which names the new
  // id and the name finally chosen.
  EXPECT_EQ(lines("SELECT action, detail FROM audit_log ORDER BY id"),
            (std::vector<std::string>{
                "sync|saved workspace " + first->id.str(),
                "workspace.imported|imported workspace as " + first->id.str() + " (name: X (copy))",
                "sync|saved workspace " + second->id.str(),
                "workspace.imported|imported workspace as " + second->id.str() + " (name: X (copy 2))",
            }));
}

TEST_F(WorkspaceStore, AnImportThatDoesNotParseStoresNothing) {
  // The text is refused at parsing, before a save is tried, so neither a workspace nor an audit
  // row appears.
  auto r = import_workspace(*repo, "panes = [", clock);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().fmt().starts_with("TOML deserialize: ")) << r.error().fmt();
  EXPECT_TRUE(lines("SELECT id FROM chart_workspaces").empty());
  EXPECT_TRUE(lines("SELECT id FROM audit_log").empty());
}

}  // namespace
}  // namespace vek::data::repo
