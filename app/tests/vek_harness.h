#pragma once
// Runs the real `vek` start-up in this process, in a sandbox (sandbox.h) whose vek.db the
// seeded generator wrote (bench/support/portfolio.h), and hands the test the shown window, so it
// can navigate, click, wait, take pictures and quit through the real shutdown. A second
// `run` restarts on the same folders and sees what the first wrote.
//
//   TEST(HoldingsPage, ShowsTheSeededPositions) {
//     Harness harness(Seed::S);
//     EXPECT_TRUE(harness.run([](Running& app) {
//       ASSERT_TRUE(app.wait_for_startup());
//       app.open(state::View::Holdings);
//       EXPECT_TRUE(app.save_png("holdings.png"));
//     }).clean());
//   }
//
// The body runs inside the event loop: an ASSERT in it ends the body, and the harness
// still quits. Several runs, of one harness or many, may follow each other in one test
// process (a suite's tests each start and stop the window): the application object is made
// once and kept, every thread a run starts has ended when `run` returns, and each run gets
// the process environment of its sandbox (put back afterwards) with VEK_ENCRYPTION=off, a
// keychain of the harness's own, and the real network clients behind a proxy that leads
// nowhere, with no pace or host budget to wait on. What stays the process's: the log
// subscriber and crash handlers of the first run, and the secrets store, which the first run
// opens in a folder of the process's own (removed as the process ends). One run at a time, on
// the main thread.

#include <QImage>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/startup/startup.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/sandbox.h"
#include "core/datetime.h"

class QWidget;

namespace vek::data {
class SqliteRepository;
}
namespace vek::data::keychain {
class MemoryKeyStore;
}
namespace vek::app::ui {
class MainWindow;
}

namespace vek::app::testing {

// What vek.db holds before the first run: nothing at all (a first launch, the data folder
// not made yet), or the generated portfolio of that size (S: one account, 20 securities,
// 2,000 transactions; M for the gallery; L for the benchmarks).
enum class Seed { Empty, S, M, L };

// Generous, for a sanitizer build on two loaded cores; a wait that passes returns at once.
inline constexpr std::chrono::milliseconds kWaitDeadline{60'000};
// A wait of the full deadline gives up only once the process has also worked this long on
// the processor since the wait began, or the wall clock ran this many deadlines: on a machine
// so loaded that the window got a few percent of a core, a minute of wall time was a start
// half done, not a start that hung.
inline constexpr std::chrono::milliseconds kWaitWork{20'000};
inline constexpr int kWaitStarvedDeadlines = 5;

// The day a harness start's clock reads unless a test picks another: a month after the
// seeded prices end, so every window a test opens holds the same prices on any real day.
core::Date seeded_today();

struct HarnessOptions {
  Seed seed = Seed::S;
  // The calendar day the clock of every run reads (from noon UTC on, running on from there),
  // for the harness's whole life and what the test reads meanwhile.
  core::Date today = seeded_today();
  // Written as the configuration folder's user.toml before the first run ("": none), as
  // `[ui]\ntheme = "Light Vek"\n`.
  std::string user_toml{};
  // Set (or, with no value, removed) on top of the sandbox's environment, for every run.
  std::vector<std::pair<std::string, std::optional<std::string>>> env{};
  // Changes to the desktop platform before each run (a fake file chooser, no background
  // cycles for a still picture).
  std::function<void(startup::Platform&)> platform{};
  // The root of another harness's sandbox (or a start `kept_start` kept) whose folders (all
  // but the runtime folder) are copied in before the first run, in place of `seed`: a start
  // where that harness's runs left off, for the price of a copy. `user_toml` is written over
  // its configuration's.
  std::filesystem::path start_from{};
};

// The window of one run while it is shown; what the test body is handed.
class Running {
 public:
  Running(ui::MainWindow& window, startup::StartupContext& ctx) : window_(window), ctx_(ctx) {}

  ui::MainWindow& window() { return window_; }
  const state::AppState& state() const;
  // What start-up built: the repository, the runtime, the data folder.
  startup::StartupContext& context() { return ctx_; }
  data::SqliteRepository& repository();

  // Runs the event loop until `done` holds; false when the deadline passed first.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds deadline = kWaitDeadline);
  // Until the deferred start-up is done (its state Complete or Failed): the first portfolio
  // snapshot is in the window state and the symbol index is seeded.
  bool wait_for_startup(std::chrono::milliseconds deadline = kWaitDeadline);

  // Shows the page as the sidebar and the keymap do, and lets the window draw it.
  void open(state::View view);
  // The first shown label or button reading exactly `text`; null when there is none.
  QWidget* find_text(const QString& text) const;
  // Clicks the middle of what `find_text` finds; false when nothing reads `text`.
  bool click_text(const QString& text);

  QImage grab();
  bool save_png(const std::filesystem::path& file);

  // Quits as the menu's Quit does (the harness does it after the body otherwise).
  void quit();

 private:
  ui::MainWindow& window_;
  startup::StartupContext& ctx_;
};

struct Ended {
  int status = -1;     // what the start-up sequence answered
  bool shown = false;  // the window came up and the body ran
  std::string error;   // why the run could not start (the database could not be seeded)
  // The window callbacks start-up left uninstalled ("import.commit_import").
  std::vector<std::string> missing_callbacks;
  bool clean() const { return error.empty() && shown && status == 0 && missing_callbacks.empty(); }
};

class Harness {
 public:
  explicit Harness(Seed seed = Seed::S);
  explicit Harness(HarnessOptions options);
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Starts Vek, calls `body` once the window is shown, quits as the menu's Quit does
  // unless the body did, and returns when the shutdown and every thread of the run ended.
  Ended run(const std::function<void(Running&)>& body);

  const Sandbox& sandbox() const { return box_; }
  std::filesystem::path database() const { return box_.data_dir() / "vek.db"; }
  // Opens vek.db between runs through the product's migrations and stores (to seed rows a
  // test needs, or read what a run left); false when it could not be opened.
  bool with_repository(const std::function<void(data::SqliteRepository&)>& f) const;

 private:
  HarnessOptions options_;
  Sandbox box_;
  std::string seed_error_;
  // The user's keychain, kept for every run of this harness.
  std::shared_ptr<data::keychain::MemoryKeyStore> keychain_;
  // Holds the process's clock on `options_.today` while the harness lives.
  struct PinnedClock {
    explicit PinnedClock(core::Date today);
    ~PinnedClock();
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;
    std::chrono::nanoseconds before;
  };
  PinnedClock clock_;
};

// Every list of links a new note is asked for with while it lives, in order: the Notes page
// takes the list as soon as it opens on the new note, so a check made after the switch
// reads it here.
class NewNoteLinksSeen {
 public:
  explicit NewNoteLinksSeen(const state::AppState& s);
  ~NewNoteLinksSeen();
  NewNoteLinksSeen(const NewNoteLinksSeen&) = delete;
  NewNoteLinksSeen& operator=(const NewNoteLinksSeen&) = delete;
  // The last list asked for; empty when none was.
  std::vector<core::NoteLinkTarget> last() const;

 private:
  reactive::Scope scope_;
  std::shared_ptr<std::vector<std::vector<core::NoteLinkTarget>>> seen_;
};

// A start from `seed` that the processes of this executable share (the gallery's shards each
// need the same first start): the first to ask for `name` calls `make`, which runs a harness
// and returns its sandbox (null when it failed), and keeps a copy of it beside the executable
// (under an exclusive lock, then a rename); the rest wait for it and get the kept folder. A
// rebuilt executable or seeded database keeps its own. Empty when nothing could be kept: the
// caller then uses what `make` made, or makes its own.
std::filesystem::path kept_start(Seed seed, const std::string& name,
                                 const std::function<const Sandbox*()>& make);

// The first shown widget under `root`, in findChildren's order, for which `visit` holds; null
// when there is none. A hidden widget's children are hidden too, so its subtree is passed
// over: the pages not shown hold most of a window's widgets, and waits ask many times.
QWidget* find_shown(QWidget& root, const std::function<bool(QWidget&)>& visit);

// Every service on the loopback fake at `port`, which has no budget to spare: the host budgets
// and the market-data client's two requests a second are lifted, so a run does not wait on
// them (their own tests hold them).
data::net::NetEnvironment loopback_services(uint16_t port);

}  // namespace vek::app::testing
