/*
 * Runs the saved-view functions against the repository of the store fixture and checks both what
 * they return and what they leave in the tables. Tests build a SavedView with view(), write it
 * through the repository calls, then read it back through list_saved_views or as raw SQL rows
 * joined by '|'. Writes also leave audit rows, so a test that checks the audit of a later step
 * first empties audit_log. Damaged rows and refused inserts are set up in plain SQL, since they
 * bypass the functions under test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/saved_view.h"
#include "data/views/saved_views.h"
#include "store_fixture.h"

namespace vek::data::views {
namespace {

using namespace std::chrono_literals;

core::Instant at(int64_t seconds) { return core::Instant(std::chrono::seconds(seconds)); }

// Only the update time varies between views; created_at is fixed, so a test that cares about it
// sets it afterwards.
SavedView view(std::string id, std::string scope, std::string name, int64_t updated, bool starred = false) {
  SavedView v;
  v.id = std::move(id);
  v.scope = std::move(scope);
  v.name = std::move(name);
  v.spec = core::config::ConfigTable{{"view_mode", "flat"}};
  v.starred = starred;
  v.created_at = at(1'700'000'000);
  v.updated_at = at(updated);
  return v;
}

struct SavedViews : store_testing::StoreFixture {
  std::vector<std::string> ids() {
    auto list = list_saved_views(*repo);
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
    // yields a value. A failed list is reported and comes back as an empty vector.
    EXPECT_TRUE(list.ok()) << (list.ok() ? "" : list.error().fmt());
    std::vector<std::string> out;
    if (list.ok())
      for (const SavedView& v : *list) out.push_back(v.id);
    return out;
  }
  // Reads the column directly and matches exactly 1, sorted by id, so results do not depend on the
  // list order.
  std::vector<std::string> starred() {
    return lines("SELECT id FROM saved_views WHERE starred = 1 ORDER BY id");
  }
  void upsert(const SavedView& v) {
    auto r = upsert_saved_view(*repo, v);
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(r.ok()) << r.error().fmt();
  }
};

TEST_F(SavedViews, ListIsNewestChangeFirstAndRoundTripsTheSpec) {
  EXPECT_TRUE(ids().empty());
  core::SavedViewSpec spec;
  spec.columns = {"ticker", "market_value"};
  spec.sort = core::SortSpec{"market_value", true};
  spec.filters.weight_min = core::Decimal::parse("0.05").value();
  SavedView a = view("a", "holdings", "Same name", 1'700'000'100);
  a.spec = core::saved_view::serialize_spec(spec);
  a.updated_at += 999ms;  // fractions are dropped
  upsert(a);
  upsert(view("b", "holdings", "Same name", 1'700'000'200));
  // Both views share scope and name, so neither has to be unique. b (…200) precedes a (…100)
  // although it was inserted second.
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "a"}));

  auto list = list_saved_views(*repo);
  ASSERT_TRUE(list.ok());
  const SavedView& back = (*list)[1];
  // The stored time was …100.999; rounding would have given …101, so this pins truncation.
  EXPECT_EQ(back.updated_at, at(1'700'000'100));
  EXPECT_EQ(back.created_at, at(1'700'000'000));
  auto parsed = core::saved_view::parse_spec(back.spec);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(*parsed, spec);
}

TEST_F(SavedViews, UpsertReplacesTheWholeRowAndAuditsCreateOrUpdate) {
  upsert(view("v1", "holdings", "Income", 100, true));
  upsert(view("v2", "holdings", "Growth", 101, true));  // the flag is written as given
  EXPECT_EQ(starred(), (std::vector<std::string>{"v1", "v2"}));

  SavedView moved = view("v1", "other", "Renamed", 102);
  moved.created_at = at(50);
  upsert(moved);
  // Nothing of the old row survives: created_at drops from 1'700'000'000 to 50, and the star goes
  // because view() defaults it to false.
  EXPECT_EQ(lines("SELECT scope, name, starred, created_at, updated_at FROM saved_views WHERE id = 'v1'"),
            (std::vector<std::string>{"other|Renamed|0|50|102"}));
  // The update entry carries the new name and scope, not those being replaced.
  EXPECT_EQ(audit(), (std::vector<std::string>{
                         "saved_views.created|saved view 'Income' (scope=holdings, id=v1)|user",
                         "saved_views.created|saved view 'Growth' (scope=holdings, id=v2)|user",
                         "saved_views.updated|saved view 'Renamed' (scope=other, id=v1)|user",
                     }));
}

TEST_F(SavedViews, StarringKeepsOneStarPerScope) {
  upsert(view("a", "holdings", "A", 1));
  upsert(view("b", "holdings", "B", 2));
  upsert(view("x", "watchlists", "X", 3, true));
  exec("DELETE FROM audit_log");

  ASSERT_TRUE(star_saved_view(*repo, "holdings", "a").ok());
  ASSERT_TRUE(star_saved_view(*repo, "holdings", "b").ok());
  EXPECT_EQ(starred(), (std::vector<std::string>{"b", "x"}));
  // Starring is not a change to the view: updated_at stays 2, so its place in the list holds.
  EXPECT_EQ(lines("SELECT updated_at FROM saved_views WHERE id = 'b'"), std::vector<std::string>{"2"});

  // An id of another scope clears this scope's star and stars nothing.
  ASSERT_TRUE(star_saved_view(*repo, "holdings", "x").ok());
  // x keeps the star its own upsert gave it, while b has lost the one in holdings. The audit still
  // records the call, with the scope that was passed.
  EXPECT_EQ(starred(), std::vector<std::string>{"x"});
  EXPECT_EQ(audit(), (std::vector<std::string>{
                         "saved_views.starred|starred saved view a (scope=holdings)|user",
                         "saved_views.starred|starred saved view b (scope=holdings)|user",
                         "saved_views.starred|starred saved view x (scope=holdings)|user",
                     }));
}

TEST_F(SavedViews, DeletingIsAuditedEvenForAMissingId) {
  upsert(view("a", "holdings", "A", 1, true));
  exec("DELETE FROM audit_log");
  ASSERT_TRUE(delete_saved_view(*repo, "a").ok());
  // Deleting an absent id succeeds and is audited like a real deletion.
  ASSERT_TRUE(delete_saved_view(*repo, "never-there").ok());
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(audit(), (std::vector<std::string>{"saved_views.deleted|deleted saved view a|user",
                                               "saved_views.deleted|deleted saved view never-there|user"}));
}

TEST_F(SavedViews, StoredRowsThatDoNotDecode) {
  // An empty spec is an empty table.
  exec(
      "INSERT INTO saved_views (id, scope, name, spec, created_at, updated_at, starred) "
      "VALUES ('e', 'holdings', 'E', '', 1, 1, 7)");
  auto list = list_saved_views(*repo);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 1u);
  EXPECT_TRUE((*list)[0].spec.empty());
  // A stored 7 reads as true: any nonzero flag counts here, though starred() would miss this row.
  EXPECT_TRUE((*list)[0].starred);

  // One damaged spec fails the whole list and leaves the rows alone.
  exec(
      "INSERT INTO saved_views (id, scope, name, spec, created_at, updated_at) "
      "VALUES ('d', 'holdings', 'D', 'columns = [', 1, 2)");
  list = list_saved_views(*repo);
  ASSERT_FALSE(list.ok());
  EXPECT_TRUE(list.error().is<DataError::Serialization>());
  EXPECT_TRUE(list.error().fmt().starts_with("serialization error: failed to parse TOML spec: "))
      << list.error().fmt();
  EXPECT_EQ(lines("SELECT count(*) FROM saved_views"), std::vector<std::string>{"2"});

  // With d gone, e is the only row, so the failures below can come only from its timestamp.
  exec("DELETE FROM saved_views WHERE id = 'd'");
  exec("UPDATE saved_views SET updated_at = 'soon' WHERE id = 'e'");
  list = list_saved_views(*repo);
  ASSERT_FALSE(list.ok());
  EXPECT_TRUE(list.error().is<DataError::Db>());

  // The largest signed 64-bit value is a valid integer for SQLite but too many seconds for an
  // Instant, so it must be an error and not a wrapped time.
  exec("UPDATE saved_views SET updated_at = 9223372036854775807 WHERE id = 'e'");
  list = list_saved_views(*repo);
  ASSERT_FALSE(list.ok());
  EXPECT_TRUE(list.error().is<DataError::Db>());
}

TEST_F(SavedViews, AFailedStatementIsADatabaseErrorAndWritesNoAuditRow) {
  // The trigger aborts each insert, and its message must reach the caller behind the "database
  // error: " prefix.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON saved_views BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto r = upsert_saved_view(*repo, view("a", "holdings", "A", 1));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "database error: refused");
  EXPECT_TRUE(audit().empty());
}

}  // namespace
}  // namespace vek::data::views
