// What a write adds shows on every page listing it at once, in the same run: the demo
// load's accounts (on Accounts and in Settings), its chart workspaces and its saved views,
// and the account a statement import makes. These lists once filled only at start-up, so
// the pages said "No accounts yet" until a restart.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/tests/vek_harness.h"
#include "app/ui/tests/window_doubles.h"
#include "app/ui/window/main_window.h"
#include "test_data_dir.h"

namespace vek::app::testing {
namespace {
namespace stored_lists_tests {

namespace fs = std::filesystem;

// The path climbs four directories from the test data directory before going down to the import
// samples. lexically_normal folds the ".." steps as text, without asking the disk.
const fs::path kImportFiles =
    (fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" / "data" / "import" / "csv")
        .lexically_normal();

// Counts by isVisible, which is false for a widget under a hidden parent, so account rows kept on
// a page that is not showing add nothing.
size_t shown_account_rows(Running& app) {
  size_t n = 0;
  for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("account-row")))
    if (row->isVisible()) ++n;
  return n;
}

// The set drops repeated names, so it can tell whether a workspace is there but not how many share
// a name.
std::set<std::string> workspace_names(const state::AppState& s) {
  std::set<std::string> out;
  for (const auto& w : s.chart.workspace_list.get_untracked()) out.insert(w.name);
  return out;
}

TEST(StoredListsEndToEnd, TheDemosAccountsWorkspacesAndViewsShowWithoutARestart) {
  HarnessOptions options;
  options.seed = Seed::Empty;
  options.user_toml = "[onboarding]\nauto_show_first_run = false\n";
  Harness harness(options);
  // An ASSERT that fails inside this lambda returns from the lambda alone, so the check of `end`
  // after the run is still made.
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // The Accounts page is built and shows its empty state before the load.
    app.open(state::View::Accounts);
    // Waiting here proves the page was drawn from an empty list, so the rows counted later can
    // only have come after it.
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("No accounts yet") != nullptr; }));
    app.open(state::View::Overview);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Or explore a demo portfolio") != nullptr; }));
    ASSERT_TRUE(app.click_text("Or explore a demo portfolio"));
    ASSERT_TRUE(app.wait_until([&] { return s.portfolio.demo.get_untracked(); }));

    app.open(state::View::Accounts);
    // The rows are waited for apart from the demo flag, because the flag turning true need not
    // mean that the page has drawn them.
    EXPECT_TRUE(app.wait_until([&] { return shown_account_rows(app) == 3; }))
        << "the page lists the demo's accounts, not " << shown_account_rows(app);
    EXPECT_EQ(app.find_text("No accounts yet"), nullptr);
    EXPECT_EQ(s.flows.account_list_rows.get_untracked().size(), 3u) << "Settings › Accounts reads these rows";

    EXPECT_TRUE(app.wait_until([&] { return s.holdings.saved_views.get_untracked().size() == 4; }))
        << "the demo's saved views";
    const std::set<std::string> names = workspace_names(s);
    for (const char* name : {"AI Leaders", "Semis vs Market", "Portfolio"})
      EXPECT_TRUE(names.contains(name)) << "no workspace " << name;
    const auto current = s.chart.current_workspace.get_untracked();
    // Stops the run here when no workspace is current, since the next check dereferences the
    // optional.
    ASSERT_TRUE(current.has_value());
    EXPECT_TRUE(s.chart.workspaces.get_untracked().contains(*current))
        << "the shown workspace is a stored one";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

TEST(StoredListsEndToEnd, AnImportThatMakesAnAccountListsItAtOnce) {
  auto chooser = std::make_shared<ui::test_support::OneFileChooser>(kImportFiles / "cr-line-ends.csv");
  HarnessOptions options;
  options.seed = Seed::S;
  options.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(options);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Accounts);
    size_t before = 0;
    // The predicate stores each count it reads, so `before` ends as the first count above zero and
    // is the base for the `before + 1` check below.
    ASSERT_TRUE(app.wait_until([&] { return (before = shown_account_rows(app)) > 0; }));

    const auto& command = s.shared->callbacks.statement_file.import_statement;
    ASSERT_TRUE(command);
    (*command)();
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Cancel") != nullptr; }));
    const auto staged = s.flows.staged_import.get_untracked();
    ASSERT_TRUE(staged && staged->plan);
    // Exactly one account in the plan is what makes one more row the right answer after the
    // commit.
    ASSERT_EQ(staged->plan->accounts.size(), 1u) << "the statement's account is a new one";
    EXPECT_TRUE(app.click_text("Commit"));
    // The commit moves the window to Holdings. Opening Accounts before that move could let it take
    // the page away again and hide the rows to be counted.
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));

    app.open(state::View::Accounts);
    EXPECT_TRUE(app.wait_until([&] { return shown_account_rows(app) == before + 1; }))
        << before << " rows before, " << shown_account_rows(app) << " after";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace stored_lists_tests
}  // namespace
}  // namespace vek::app::testing
