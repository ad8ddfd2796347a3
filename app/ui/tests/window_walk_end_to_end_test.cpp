// A seeded pseudo-random walk through the real window, as a person moves between pages: the
// real `vek` on the generated S portfolio with a fresh configuration and the first-launch
// screens, driven by keys, pointer rests, clicks on what each page shows, resizes and theme
// changes (window_walk.h). The sanitizer build aborts on a disposed signal's use and on any
// memory fault, and the walk then prints its seed and last 50 steps. It ends by quitting as
// the menu does, and the database must pass SQLite's integrity check.
//
// More seeds by hand (each a fresh walk; a seed that ever failed becomes a case here):
//   cd build/test && for s in $(seq 1 20); do VEK_WALK_SEED=$s ASAN_OPTIONS=detect_leaks=0
//     app/ui/vek_app_ui_tests --gtest_filter='WindowWalkEndToEnd.ASeededWalk' || break; done
// VEK_WALK_EVENTS and VEK_WALK_SECONDS change the walk's bounds (3,000 events, 75 s).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/tests/vek_harness.h"
#include "app/ui/tests/window_walk.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

// The seed `make test` walks.
constexpr uint64_t kFixedSeed = 20261229;

// Seeds that once failed, each walked a little past the step that failed: 91 rebuilt the
// Performance page's metric cards by a key ("g p", then "t") while the strip taken away still
// filtered the cards that went on to the new strip.
struct FailedSeed {
  uint64_t seed;
  long events;
};
constexpr FailedSeed kFailedSeeds[] = {{91, 60}};

long env_number(const char* name, long fallback) {
  if (const char* v = std::getenv(name); v && *v) return std::strtol(v, nullptr, 10);
  return fallback;
}

// Every open dialog cancelled: a walk never waits on a modal file dialog.
class CancelledChooser final : public platform::FileChooser {
 public:
  std::optional<std::filesystem::path> save_file(const std::string&) override { return std::nullopt; }
};

std::string integrity_of(const std::filesystem::path& db) {
  sqlite3* conn = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
      answer.clear();
      while (sqlite3_step(st) == SQLITE_ROW)
        answer += (answer.empty() ? "" : "; ") +
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(conn);
  return answer;
}

struct Walked {
  long events = 0;
  int steps = 0;
  double seconds = 0;
  size_t pages = 0;
};

// Walks one seed until `max_events` or `max_seconds`, quits, and checks the database.
Walked walk_seed_through_the_window(uint64_t seed, long max_events, double max_seconds) {
  HarnessOptions options;
  options.seed = Seed::S;
  options.platform = [](startup::Platform& p) { p.file_chooser = std::make_shared<CancelledChooser>(); };
  Harness harness(options);
  // A first start on someone's data: the first-launch screens and the onboarding show.
  EXPECT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    EXPECT_TRUE(data::repo::delete_setting(repo, "onboarding_completed"));
    EXPECT_TRUE(data::repo::delete_setting(repo, "startup.last_at"));
  }));
  Walked walked;
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    WindowWalk walk(app, seed);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::set<state::View> pages;
    while (walk.events() < max_events && elapsed() < max_seconds && app.window().isVisible()) {
      walk.step();
      pages.insert(app.state().nav.current_view.get_untracked());
    }
    walked = {walk.events(), walk.steps(), elapsed(), pages.size()};
    EXPECT_TRUE(app.window().isVisible()) << "the walk closed the window" << walk.replay_note();
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status << " (walk seed " << seed << ")";
  EXPECT_EQ(integrity_of(harness.database()), "ok") << "walk seed " << seed;
  std::printf("window walk: seed %llu, %ld events in %d steps over %zu pages, %.1f s, %.1f events/s\n",
              static_cast<unsigned long long>(seed), walked.events, walked.steps, walked.pages,
              walked.seconds, walked.seconds > 0 ? walked.events / walked.seconds : 0.0);
  return walked;
}

TEST(WindowWalkEndToEnd, ASeededWalk) {
  const Walked w = walk_seed_through_the_window(walk_seed(kFixedSeed), env_number("VEK_WALK_EVENTS", 3000),
                                                static_cast<double>(env_number("VEK_WALK_SECONDS", 75)));
  EXPECT_GT(w.steps, 0);
}

TEST(WindowWalkEndToEnd, SeedsThatOnceFailed) {
  for (const FailedSeed& f : kFailedSeeds) {
    SCOPED_TRACE("walk seed " + std::to_string(f.seed));
    walk_seed_through_the_window(f.seed, f.events, 60);
  }
}

}  // namespace
}  // namespace vek::app::testing
