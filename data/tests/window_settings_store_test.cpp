// Settings the window's jobs write in bulk or together with an audit row: the remembered
// column maps forgotten at once, and the end of onboarding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/import_csv/column_map.h"
#include "data/repo/onboarding.h"
#include "data/repo/settings.h"
#include "store_fixture.h"

namespace vek::data::repo {
namespace {

// The base set-up runs before the DELETE, which then empties the table, so each test sees only the
// settings it wrote itself.
struct WindowSettingsStore : store_testing::StoreFixture {
  void SetUp() override {
    StoreFixture::SetUp();
    exec("DELETE FROM settings");
  }
};

TEST_F(WindowSettingsStore, ForgettingColumnMapsDeletesOnlyKeysWithTheirPrefix) {
  // The first three keys start with "import.column_map.", the third being the bare prefix. The
  // others are near misses: "columnXmap" would match if the underscore acted as an SQL LIKE
  // wildcard, "column_maps" lacks the final dot, and the last has the prefix in the middle.
  for (const char* key : {"import.column_map.a1", "import.column_map.b2", "import.column_map.",
                          "import.columnXmap.c", "import.column_maps", "x.import.column_map.d"})
    ASSERT_TRUE(set_setting(*repo, key, "{}").ok());
  auto n = import_csv::forget_column_maps(*repo);
  ASSERT_TRUE(n.ok()) << n.error().fmt();
  EXPECT_EQ(*n, 3u);
  EXPECT_EQ(lines("SELECT key FROM settings ORDER BY key"),
            (std::vector<std::string>{"import.columnXmap.c", "import.column_maps", "x.import.column_map.d"}));
  // With no match left, the call still succeeds and reports 0.
  auto again = import_csv::forget_column_maps(*repo);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, 0u);
}

TEST_F(WindowSettingsStore, OnboardingCompletionWritesTheRowAndItsAuditTogetherOrNeither) {
  ASSERT_TRUE(record_onboarding_completed(*repo).ok());
  EXPECT_EQ(lines("SELECT value FROM settings WHERE key = 'onboarding_completed'"),
            std::vector<std::string>{"true"});
  EXPECT_EQ(lines("SELECT action, detail, actor FROM audit_log"),
            std::vector<std::string>{"onboarding.completed|first-run onboarding completed|user"});

  exec("DELETE FROM settings");
  exec("DELETE FROM audit_log");
  // The trigger fails the audit insert alone. Both tables were emptied first, so a settings row
  // found afterwards could only come from the refused call.
  exec("CREATE TRIGGER refuse_audit BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  auto refused = record_onboarding_completed(*repo);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().fmt(), "refused");
  EXPECT_TRUE(lines("SELECT key FROM settings").empty());
}

}  // namespace
}  // namespace vek::data::repo
