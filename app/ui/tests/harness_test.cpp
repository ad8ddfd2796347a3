// The end-to-end harness on its own: the real start-up in this process on an empty and on a
// seeded data folder, and a restart on the same folders.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/startup/test_hooks.h"
#include "app/tests/vek_harness.h"
#include "app/ui/tests/palette_keys.h"
#include "app/ui/window/main_window.h"
#include "bench/support/portfolio.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

std::optional<std::string> stored_setting(data::SqliteRepository& repo, const std::string& key) {
  auto read = data::repo::get_setting(repo, key);
  return read ? *read : std::nullopt;
}

// The process's threads but Qt's own pool, whose idle workers linger a while: ours are
// unnamed or "vek-worker-N", and an unnamed one carries the main thread's name.
std::vector<std::string> threads_but_qt_pool_named() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "Thread (pooled)") names.push_back(name);
  }
  return names;
}
size_t threads_but_qt_pool() { return threads_but_qt_pool_named().size(); }

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(Harness, AFirstLaunchOnAnEmptyFolderShowsTheWelcome) {
  Harness harness(Seed::Empty);
  ASSERT_FALSE(std::filesystem::exists(harness.database()));
  const std::optional<std::string> home = variable("HOME");
  const std::optional<std::string> data_dir = variable("VEK_DATA_DIR");
  // A toast sink of the test's own, installed as an earlier test of the process leaves it.
  std::shared_ptr<toast::ToastSink> tests_sink = toast::installed();
  const bool installed_here = !tests_sink;
  if (installed_here) {
    tests_sink = std::make_shared<toast::ToastSink>(nullptr, nullptr);
    ASSERT_TRUE(toast::install(tests_sink));
  }
  const Ended end = harness.run([&](Running& app) {
    // The run sees its sandbox, not the test's environment.
    EXPECT_EQ(variable("VEK_DATA_DIR"), harness.sandbox().data_dir().string());
    EXPECT_EQ(variable("HOME"), harness.sandbox().home().string());
    EXPECT_EQ(variable("VEK_ENCRYPTION"), "off");
    EXPECT_TRUE(app.window().isVisible());
    EXPECT_EQ(app.state().nav.current_view.get_untracked(), state::View::Overview);
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Welcome to Vek") != nullptr; }));
    EXPECT_FALSE(app.grab().isNull());
    // The window's toasts reach the window, not the sink the test had installed.
    toast::info("Raised by the test");
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Raised by the test") != nullptr; }));
    EXPECT_TRUE(tests_sink->take().empty());
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
  EXPECT_TRUE(std::filesystem::exists(harness.database())) << "the first launch made the database";
  EXPECT_EQ(variable("HOME"), home) << "the test's environment is back";
  EXPECT_EQ(variable("VEK_DATA_DIR"), data_dir);
  EXPECT_EQ(toast::installed(), tests_sink) << "the test's toast sink is back";
  if (installed_here) toast::release(tests_sink);
}

TEST(Harness, ASeededStartShowsTheGeneratedAccountsOnceTheSnapshotArrives) {
  const bench::Portfolio generated = bench::generate(bench::Size::S);
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::PortfolioSnapshot snap = app.state().portfolio.portfolio_snapshot.get_untracked();
    ASSERT_EQ(snap.accounts.size(), generated.accounts.size());
    EXPECT_EQ(snap.accounts[0].account_id, generated.accounts[0].id.str());
    EXPECT_FALSE(snap.positions.empty());
    EXPECT_FALSE(app.state().portfolio.holding_rows.get_untracked().empty());
    // The shortcut texts read the run's keymap: the search field names its chord.
    EXPECT_NE(app.find_text("Ctrl+K"), nullptr);
    // With accounts the Overview leaves the welcome for its dashboard.
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Welcome to Vek") == nullptr; }));
    app.open(state::View::Holdings);
    EXPECT_EQ(app.state().nav.current_view.get_untracked(), state::View::Holdings);
    EXPECT_TRUE(app.save_png("harness-seeded-s.png"));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Start-up checks that every provider of the window's callbacks was installed; a debug
// build stops before the window and names what was left out.
TEST(Harness, AStartThatLeavesACallbackOutStopsBeforeTheWindowAndNamesIt) {
  struct Case {
    const char* left_out;
    std::vector<std::string> named;
  };
  for (const Case& c : std::vector<Case>{
           {"import.commit_import", {"import.commit_import"}},
           {"brokerage",
            {"brokerage.connect_account", "brokerage.resync_brokerage", "brokerage.reconnect_brokerage"}},
           {"notes",
            {"notes.save_note", "notes.save_edited_note", "notes.delete_note", "notes.discard_note_save"}},
       }) {
    HarnessOptions options;
    options.env = {{startup::test_hooks::kLeaveOutCallbacks, c.left_out}};
    Harness harness(std::move(options));
    const Ended end = harness.run([](Running&) {});
#ifdef NDEBUG
    EXPECT_TRUE(end.shown && end.status == 0) << "a release build logs it and goes on";
#else
    EXPECT_FALSE(end.shown) << c.left_out;
    EXPECT_EQ(end.status, startup::kMissingCallbacksStatus) << c.left_out;
#endif
    EXPECT_EQ(end.missing_callbacks, c.named) << c.left_out;
  }
  Harness full(Seed::S);
  const Ended end = full.run([](Running&) {});
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
  EXPECT_EQ(end.missing_callbacks, std::vector<std::string>());
}

TEST(Harness, ASettingWrittenInOneRunIsReadByTheNext) {
  // What runs before this test in the process may have left threads of its own (the desktop
  // bus's, a worker still ending): the runs here are counted against them.
  const size_t before = threads_but_qt_pool();
  Harness harness(Seed::S);
  const Ended first = harness.run([](Running& app) {
    const auto& save = app.state().shared->callbacks.jobs.preferences.save_overview_ui_pref;
    ASSERT_TRUE(save);
    (*save)("overview.preset", "Research");
    EXPECT_TRUE(app.wait_until([&] {
      return stored_setting(app.repository(), "overview.preset") == std::optional<std::string>("Research");
    }));
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended second = harness.run([](Running& app) {
    EXPECT_EQ(app.state().layout.overview_preset.get_untracked(), "Research") << "restored at start-up";
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
  EXPECT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    EXPECT_EQ(stored_setting(repo, "overview.preset"), std::optional<std::string>("Research"));
  }));
  // Every thread the runs started has ended (a detached one may take a moment).
  EXPECT_TRUE(QTest::qWaitFor([&] { return threads_but_qt_pool() <= before; }, 10'000))
      << ::testing::PrintToString(threads_but_qt_pool_named()) << " against " << before;
}

// A security opened from the palette by keys just before the quit is among the next run's
// recent securities: the window leaves the write of user.toml to a worker, and the quit waits
// for it.
TEST(Harness, ASecurityOpenedJustBeforeTheQuitIsRecentInTheNextRun) {
  Harness harness(Seed::S);
  std::string ticker;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked())
      if (!row.ticker.empty()) {
        ticker = row.ticker;
        break;
      }
    ASSERT_FALSE(ticker.empty());
    QLineEdit* editor = palette_listing(app, ticker);
    ASSERT_NE(editor, nullptr) << ticker << " is on the palette's list";
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] {
      const auto open = s.subject.open_security.get_untracked();
      return open && open->symbol == ticker;
    }));
    app.quit();
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended second = harness.run([&](Running& app) {
    std::vector<std::string> recent;
    for (const state::RecentSecurity& r : app.state().prefs.recent_securities.get_untracked())
      recent.push_back(r.symbol);
    EXPECT_EQ(recent, std::vector<std::string>{ticker});
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
}

}  // namespace
}  // namespace vek::app::testing
