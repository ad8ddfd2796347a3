#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "app/logic/kit/toast/notifications.h"
#include "app/logic/kit/toast/stack.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/toast_fixture.h"
#include "core/config/config.h"
#include "data/held_folder.h"
#include "data/tests/temp_dir.h"
#include "data/unique_fd.h"
#include "log/log.h"

namespace vek::app::toast {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::CountingWaker;

std::string repeat(char c, size_t n) { return std::string(n, c); }

TEST(ClipText, LimitsCutsAndWhiteSpace) {
  struct Case {
    std::string text;
    size_t max;
    std::string want;
  };
  const std::string with_space_at_40 = repeat('a', 40) + " " + repeat('b', 29);  // 70 characters
  const std::string with_space_at_20 = repeat('a', 20) + " " + repeat('b', 49);
  const Case cases[] = {
      {repeat('x', 64), 64, repeat('x', 64)},
      {repeat('x', 65), 64, repeat('x', 64) + "…"},
      {repeat('x', 70), 64, repeat('x', 64) + "…"},
      {with_space_at_40, 64, repeat('a', 40) + "…"},
      {with_space_at_20, 64, with_space_at_20.substr(0, 64) + "…"},
      {repeat('y', 180), 180, repeat('y', 180)},
      {repeat('y', 181), 180, repeat('y', 180) + "…"},
      {"  Export\n  \t complete  ", 64, "Export complete"},
      {"a\u00a0\u3000b", 64, "a b"},  // Unicode white space collapses too
      {"", 64, ""},
      // Characters, not bytes, are counted: 64 two-byte letters stay whole.
      {[] {
         std::string s;
         for (int i = 0; i < 64; ++i) s += "é";
         return s;
       }(),
       64,
       [] {
         std::string s;
         for (int i = 0; i < 64; ++i) s += "é";
         return s;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(clip_text(c.text, c.max), c.want) << c.text;
}

// A pusher names files through the held data folder; a person reads where the folder is.
TEST(ToastSink, APathThroughTheHeldFolderNamesTheFolderWhereItIs) {
  data::testing::TempDir tmp;
  const std::filesystem::path named = tmp / "data";
  std::filesystem::create_directory(named);
  const data::UniqueFd fd(::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(fd.is_open());
  auto held = data::held_folder::HeldFolder::open(fd.get(), named);
  ASSERT_TRUE(held.ok()) << held.error().fmt();
  const std::string through = ((*held)->root() / "notes").string();
  ASSERT_NE(through, (named / "notes").string());

  ToastSink sink(nullptr, std::make_shared<data::ManualClock>());
  sink.push(ToastKind::Info, "Notes are now markdown files", "2 notes written to " + through);
  sink.push_until_dismissed(ToastKind::Error, "Cannot write " + through, "Check " + through);
  const std::filesystem::path moved = tmp / "moved";
  std::filesystem::rename(named, moved);
  sink.push(ToastKind::Warning, "Moved", "Now at " + through);
  const auto taken = sink.take();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].body, "2 notes written to " + (named / "notes").string());
  EXPECT_EQ(taken[1].title, "Cannot write " + (named / "notes").string());
  EXPECT_EQ(taken[1].body, "Check " + (named / "notes").string());
  EXPECT_EQ(taken[2].body, "Now at " + (moved / "notes").string());
}

TEST(ToastSink, PushClipsTitlesAndBodiesAndWakesOncePerToast) {
  auto waker = std::make_shared<CountingWaker>();
  ToastSink sink(waker, std::make_shared<data::ManualClock>());
  sink.push(ToastKind::Error, repeat('t', 65), repeat('b', 180), ToastAction::OpenReview);
  sink.push(ToastKind::Info, "plain", std::nullopt);
  auto taken = sink.take();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].title, repeat('t', 64) + "…");
  EXPECT_EQ(taken[0].body, repeat('b', 180));
  EXPECT_EQ(taken[0].action, ToastAction::OpenReview);
  EXPECT_EQ(taken[0].kind, ToastKind::Error);
  EXPECT_EQ(taken[1].body, std::nullopt);
  EXPECT_EQ(taken[1].action, ToastAction::None);
  EXPECT_LT(taken[0].id, taken[1].id);
  EXPECT_EQ(waker->wakes, 2);
  EXPECT_TRUE(sink.take().empty());
}

TEST(ToastSink, ThrottleCountsFromTheLastToastShown) {
  auto clock = std::make_shared<data::ManualClock>();
  ToastSink sink(nullptr, clock);
  auto shown = [&] { return sink.take().size(); };

  sink.push_throttled("k", 10, ToastKind::Error, "first", std::nullopt);
  EXPECT_EQ(shown(), 1u);
  clock->advance(9s);
  sink.push_throttled("k", 10, ToastKind::Error, "suppressed", std::nullopt);
  EXPECT_EQ(shown(), 0u);
  // Ten seconds after the first, not after the suppressed attempt.
  clock->advance(1s);
  sink.push_throttled("k", 10, ToastKind::Error, "again", std::nullopt);
  EXPECT_EQ(shown(), 1u);
  clock->advance(9999ms);
  sink.push_throttled("k", 10, ToastKind::Error, "9.999 s is 9 whole seconds", std::nullopt);
  EXPECT_EQ(shown(), 0u);

  // Keys are independent; an interval of 0 always shows.
  sink.push_throttled("other", 10, ToastKind::Error, "other key", std::nullopt);
  sink.push_throttled("zero", 0, ToastKind::Info, "a", std::nullopt);
  sink.push_throttled("zero", 0, ToastKind::Info, "b", std::nullopt);
  auto taken = sink.take();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].action, ToastAction::None);
}

TEST(ToastSink, EightThreadsPushingLoseNothingAndGetUniqueIncreasingIds) {
  auto waker = std::make_shared<CountingWaker>();
  ToastSink sink(waker, nullptr);
  constexpr int kThreads = 8;
  constexpr int kPushes = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPushes; ++i) sink.push(ToastKind::Info, std::to_string(t), std::to_string(i));
    });
  for (auto& th : threads) th.join();

  const auto taken = sink.take();
  ASSERT_EQ(taken.size(), size_t{kThreads * kPushes});
  EXPECT_EQ(waker->wakes, kThreads * kPushes);
  std::set<uint64_t> ids;
  std::map<std::string, std::pair<int, uint64_t>> last;  // thread -> (index, id)
  for (const Toast& t : taken) {
    ids.insert(t.id);
    const int index = std::stoi(*t.body);
    auto [it, first] = last.try_emplace(t.title, index, t.id);
    if (!first) {
      // Each thread's toasts keep their order, with growing ids.
      EXPECT_EQ(index, it->second.first + 1);
      EXPECT_GT(t.id, it->second.second);
      it->second = {index, t.id};
    }
  }
  EXPECT_EQ(ids.size(), taken.size());
}

TEST(ToastGlobal, OperationsReachTheInstalledSink) {
  testing::drain_toasts();
  info("i", std::nullopt);
  warn("w", "body");
  accounts_synced("3 accounts");
  push(ToastKind::Success, "s", std::nullopt, ToastAction::OpenUpdate);
  const auto taken = testing::drain_toasts();
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[0].kind, ToastKind::Info);
  EXPECT_EQ(taken[1].kind, ToastKind::Warning);
  EXPECT_EQ(taken[2].title, "Accounts synced");
  EXPECT_EQ(taken[2].kind, ToastKind::Success);
  EXPECT_EQ(taken[3].action, ToastAction::OpenUpdate);
  EXPECT_FALSE(install(std::make_shared<ToastSink>(nullptr, nullptr)));  // the first install stays
}

// A window gives its sink up when it closes, so the next window of a test process gets
// the toasts; a sink that is not the installed one gives up nothing.
TEST(ToastGlobal, OnlyTheInstalledSinkIsReleasedAndThenAnotherInstalls) {
  const auto ours = testing::global_toasts();
  const auto next = std::make_shared<ToastSink>(nullptr, nullptr);
  release(next);
  EXPECT_EQ(installed(), ours);
  release(ours);
  EXPECT_EQ(installed(), nullptr);
  info("dropped");
  EXPECT_TRUE(install(next));
  info("to the next window");
  ASSERT_EQ(next->take().size(), 1u);
  release(next);
  EXPECT_TRUE(install(ours));  // the rest of the suite pushes into it again
  EXPECT_TRUE(testing::drain_toasts().empty());
}

TEST(ToastGlobal, TagChangeFailuresShareOneThrottledToastButLogEach) {
  testing::drain_toasts();
  log::Capture capture;
  report_tag_change_failure("Couldn't rename tag", "rename", "disk full");
  report_tag_change_failure("Couldn't delete tag", "delete", "locked");
  const auto taken = testing::drain_toasts();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].title, "Couldn't rename tag");
  EXPECT_EQ(taken[0].body, "The change wasn't saved.");
  EXPECT_EQ(taken[0].kind, ToastKind::Error);
  EXPECT_EQ(capture.count("tag rename failed: disk full"), 1u);
  EXPECT_EQ(capture.count("tag delete failed: locked"), 1u);
}

TEST(NotificationSwitches, OnlyAnExplicitFalseMutes) {
  struct Case {
    std::string_view user_toml;
    bool want;
  };
  const Case cases[] = {
      {"", true},
      {"[notifications]\nexport = false\n", false},
      {"[notifications]\nexport = true\n", true},
      {"[notifications]\nexport = \"no\"\n", true},
      {"[notifications]\nimport = false\n", true},
  };
  for (const auto& c : cases) {
    core::config::LayeredConfig config;
    auto parsed = core::config::parse_toml(c.user_toml);
    ASSERT_TRUE(parsed);
    config.user = std::move(parsed).value();
    EXPECT_EQ(notification_enabled(config, "export"), c.want) << c.user_toml;
  }
}

// Runs scheduled callbacks in the order of their due times on a manual clock.
class TimedScheduler final : public animation::Scheduler {
 public:
  explicit TimedScheduler(std::shared_ptr<data::ManualClock> clock) : clock_(std::move(clock)) {}
  void schedule_once(milliseconds delay, std::function<void()> fn) override {
    pending_.push_back({clock_->now() + delay, seq_++, std::move(fn)});
  }
  // Moves the clock on by `step`, firing what falls due on the way at its own time.
  void advance(milliseconds step) {
    const auto end = clock_->now() + step;
    for (;;) {
      auto it = std::min_element(pending_.begin(), pending_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      if (it == pending_.end() || it->due > end) break;
      clock_->advance(it->due - clock_->now());
      auto fn = std::move(it->fn);
      pending_.erase(it);
      fn();
    }
    clock_->advance(end - clock_->now());
  }
  size_t pending() const { return pending_.size(); }

 private:
  struct Timer {
    std::chrono::steady_clock::time_point due;
    uint64_t seq;
    std::function<void()> fn;
  };
  std::shared_ptr<data::ManualClock> clock_;
  std::vector<Timer> pending_;
  uint64_t seq_ = 0;
};

class ToastStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    scope.run([&] {
      motion = reactive::create_signal(animation::MotionPrefs{});
      entries = reactive::create_signal(std::vector<ToastEntry>{});
      wake = reactive::create_trigger();
      intake = intake_effect(wake, sink, entries);
    });
    ui_context::install({motion, std::nullopt, scheduler, clock});
  }
  void TearDown() override {
    ui_context::uninstall();
    scope.dispose();
  }

  // What the window's wake adapter does on the UI thread.
  void deliver() { wake.notify(); }
  std::vector<ToastEntry> list() const { return entries.get_untracked(); }
  std::vector<uint64_t> shown_ids() const {
    std::vector<uint64_t> out;
    for (const auto& e : list())
      if (e.visible.get_untracked()) out.push_back(e.toast.id);
    return out;
  }
  bool is_shown(uint64_t id) const {
    const auto ids = shown_ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  bool is_listed(uint64_t id) const {
    const auto l = list();
    return std::any_of(l.begin(), l.end(), [&](const ToastEntry& e) { return e.toast.id == id; });
  }
  // A toast about a subject of its own.
  uint64_t push_one(ToastKind kind, ToastAction action = ToastAction::None) {
    sink->push(kind, "t" + std::to_string(++pushed), std::nullopt, action);
    deliver();
    return list().back().toast.id;
  }
  std::optional<std::string> front_title() const {
    const auto id = front_toast(list());
    for (const ToastEntry& e : list())
      if (id && e.toast.id == *id && e.visible.get_untracked()) return e.toast.title;
    return std::nullopt;
  }

  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<TimedScheduler> scheduler = std::make_shared<TimedScheduler>(clock);
  std::shared_ptr<CountingWaker> waker = std::make_shared<CountingWaker>();
  std::shared_ptr<ToastSink> sink = std::make_shared<ToastSink>(waker, clock);
  int pushed = 0;
  reactive::Scope scope;
  reactive::Signal<animation::MotionPrefs> motion;
  EntryList entries;
  reactive::Trigger wake;
  reactive::Effect intake;
};

TEST_F(ToastStackTest, SixPushedAtOnceKeepFourShown) {
  for (int i = 0; i < 6; ++i) sink->push(ToastKind::Info, "t" + std::to_string(i), std::nullopt);
  deliver();
  ASSERT_EQ(list().size(), 6u);
  const auto all = list();
  EXPECT_EQ(shown_ids(),
            (std::vector<uint64_t>{all[2].toast.id, all[3].toast.id, all[4].toast.id, all[5].toast.id}));
  // The two dismissed ones leave once their exit has played.
  scheduler->advance(239ms);
  EXPECT_EQ(list().size(), 6u);
  scheduler->advance(1ms);
  EXPECT_EQ(list().size(), 4u);
  EXPECT_EQ(list().front().toast.title, "t2");
}

// One toast shows at a time, the newest: the others wait with their time stopped, and each
// shows for its kind's whole time once those after it have gone.
TEST_F(ToastStackTest, EachKindStaysForItsDisplayTimeOnceShown) {
  const uint64_t info = push_one(ToastKind::Info);
  const uint64_t success = push_one(ToastKind::Success);
  const uint64_t warning = push_one(ToastKind::Warning);
  const uint64_t error = push_one(ToastKind::Error);
  struct Step {
    milliseconds at;
    std::vector<uint64_t> shown;
    std::optional<uint64_t> front;
  };
  const Step steps[] = {
      {4999ms, {info, success, warning, error}, error},
      {9999ms, {info, success, warning, error}, error},
      {10000ms, {info, success, warning}, warning},  // the error's 10 s
      {17999ms, {info, success, warning}, warning},
      {18000ms, {info, success}, success},  // the warning's 8 s
      {22999ms, {info, success}, success},
      {23000ms, {info}, info},  // 5 s
      {27999ms, {info}, info},
      {28000ms, {}, std::nullopt},
  };
  milliseconds now{0};
  for (const auto& s : steps) {
    scheduler->advance(s.at - now);
    now = s.at;
    EXPECT_EQ(shown_ids(), s.shown) << s.at.count();
    const auto visible_front = [&]() -> std::optional<uint64_t> {
      const auto id = front_toast(list());
      for (const ToastEntry& e : list())
        if (id && e.toast.id == *id && e.visible.get_untracked()) return id;
      return std::nullopt;
    };
    EXPECT_EQ(visible_front(), s.front) << s.at.count();
  }
  scheduler->advance(240ms);
  EXPECT_TRUE(list().empty());
}

// The key that runs "the toast's action" runs the shown one's, and only when it has one: an
// Undo behind a newer toast without an action is not reached, nor run twice.
TEST_F(ToastStackTest, TheShownToastsActionRunsOnceAndOnlyWhenItHasOne) {
  int undone = 0;
  sink->push_undoable("Base currency set to EUR", "It was USD.",
                      std::make_shared<const std::function<void()>>([&] { ++undone; }));
  deliver();
  const uint64_t undo = list().back().toast.id;
  std::vector<ToastAction> ran;
  const ActionHandler handler = [&](ToastAction a) { ran.push_back(a); };
  EXPECT_TRUE(run_front_action(entries, &handler));
  EXPECT_EQ(undone, 1);
  EXPECT_TRUE(ran.empty()) << "an undo is the toast's own";
  EXPECT_FALSE(is_shown(undo)) << "and closes it";
  EXPECT_FALSE(run_front_action(entries, &handler)) << "nothing left to run";
  EXPECT_EQ(undone, 1);

  sink->push_undoable("Hidden metric", std::nullopt,
                      std::make_shared<const std::function<void()>>([&] { ++undone; }));
  deliver();
  push_one(ToastKind::Info);
  EXPECT_FALSE(run_front_action(entries, &handler)) << "the shown toast has no action";
  EXPECT_EQ(undone, 1);
  push_one(ToastKind::Success, ToastAction::OpenReview);
  EXPECT_TRUE(run_front_action(entries, &handler));
  EXPECT_EQ(ran, std::vector<ToastAction>{ToastAction::OpenReview});
  push_one(ToastKind::Success, ToastAction::OpenReview);
  EXPECT_FALSE(run_front_action(entries, nullptr)) << "without the window's handler nothing opens";
}

// A refusal about what was typed is read whole and stays while it matters: a newer one
// about the same drops it, shown or waiting, so it never comes back later reading as if
// about the text typed since; and one whose matter is over (the name mended) is withdrawn.
TEST_F(ToastStackTest, AStaleToastIsDroppedNotShownAgainLater) {
  // Queued together: only the newer of the same title reaches the window.
  sink->push(ToastKind::Error, "Tag not created", "tag name must not be empty");
  sink->push(ToastKind::Error, "Tag not created", "tag name contains text direction characters (U+202E)");
  deliver();
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0].toast.body, "tag name contains text direction characters (U+202E)");

  // Shown, then said again: the older fades, the newer shows.
  const uint64_t older = list()[0].toast.id;
  sink->push(ToastKind::Error, "Tag not created", "a tag named 'Theme 1' already exists");
  deliver();
  EXPECT_FALSE(is_shown(older));
  EXPECT_EQ(front_title(), "Tag not created");
  EXPECT_EQ(shown_ids().size(), 1u);

  // A refusal waiting behind a newer toast, then withdrawn: it does not come back.
  scheduler->advance(60s);
  sink->push_about("rename:w1", ToastKind::Error, "Workspace not renamed",
                   "workspace name contains text direction characters (U+202E)");
  deliver();
  const uint64_t refusal = list().back().toast.id;
  const uint64_t later = push_one(ToastKind::Info);
  EXPECT_EQ(front_title(), list().back().toast.title);
  sink->withdraw("rename:w1");
  deliver();
  EXPECT_FALSE(is_shown(refusal));
  EXPECT_TRUE(is_shown(later));
  scheduler->advance(60s);
  EXPECT_TRUE(list().empty()) << "nothing came back after the newer one went";

  // Withdrawn before the window took it: it never shows; another subject's stays.
  sink->push_about("rename:w1", ToastKind::Error, "Workspace not renamed", "why");
  sink->push_about("rename:w2", ToastKind::Error, "Workspace not renamed", "why");
  sink->withdraw("rename:w1");
  deliver();
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0].toast.subject, "rename:w2");
}

// A notice that stays until closed but tells of a state that can end (the data folder moved
// away) is closed by the word that the state is over or changed, shown or waiting; one that
// stays for good is closed by the person alone.
TEST_F(ToastStackTest, AStayingNoticeOfAStateThatEndedGoesWithTheWordThatItIsOver) {
  sink->push_until_dismissed(ToastKind::Error, "Your data folder was removed", "for good");
  sink->push_until_dismissed_about("place", ToastKind::Warning, "Your data folder was moved", "to /a");
  deliver();
  ASSERT_EQ(list().size(), 2u);
  const uint64_t kept = list()[0].toast.id;
  const uint64_t to_a = list()[1].toast.id;
  scheduler->advance(600s);
  EXPECT_TRUE(is_shown(to_a)) << "no timer closes it";

  // Moved on: the newer place replaces the older.
  sink->push_until_dismissed_about("place", ToastKind::Warning, "Your data folder was moved", "to /b");
  deliver();
  EXPECT_FALSE(is_shown(to_a));
  const uint64_t to_b = list().back().toast.id;
  EXPECT_EQ(list().back().toast.body, "to /b");
  EXPECT_TRUE(is_shown(to_b));
  // Back: the passing word about it ends it.
  sink->push_about("place", ToastKind::Info, "Your data folder is back", "at /x");
  deliver();
  EXPECT_FALSE(is_shown(to_b));
  EXPECT_EQ(front_title(), "Your data folder is back");
  // Withdrawn while it waits: it never shows.
  sink->push_until_dismissed_about("place", ToastKind::Warning, "Your data folder was moved", "to /c");
  sink->withdraw("place");
  deliver();
  for (const ToastEntry& e : list()) EXPECT_NE(e.toast.body, "to /c");

  // The one that stays for good went through all of it, and a withdrawal of its title.
  sink->withdraw("Your data folder was removed");
  deliver();
  scheduler->advance(600s);
  EXPECT_TRUE(is_shown(kept));
}

TEST_F(ToastStackTest, ALongReasonIsKeptWholeAndStaysLongEnoughToRead) {
  const std::string reason =
      "The file is not a statement Vek reads: its first line names no date, amount or symbol column, "
      "and its fields are not separated by commas, semicolons or tabs. Export the statement as CSV, OFX "
      "or QFX from the broker's site.";
  ASSERT_GT(reason.size(), kBodyChars);
  sink->push(ToastKind::Error, "Couldn't import statement.csv", reason);
  deliver();
  const Toast shown = list().back().toast;
  EXPECT_EQ(shown.body, reason);
  const auto chars = static_cast<int64_t>(shown.title.size() + reason.size());
  EXPECT_EQ(display_time(shown), 4000ms + chars * 60ms);
  scheduler->advance(display_time(shown) - 1ms);
  EXPECT_TRUE(is_shown(shown.id));
  scheduler->advance(1ms);
  EXPECT_FALSE(is_shown(shown.id));
  // A short one keeps its kind's time; a passing note's body stays short.
  sink->push(ToastKind::Info, "Saved", repeat('b', 200));
  deliver();
  EXPECT_EQ(list().back().toast.body, repeat('b', 180) + "\u2026");
  EXPECT_EQ(display_time(Toast{"Saved", std::nullopt, 0, ToastAction::None, ToastKind::Error, false}), 10s);
}

TEST_F(ToastStackTest, HoveringHoldsAToastWhichLeavesTwoAndAHalfSecondsAfterLeave) {
  const uint64_t id = push_one(ToastKind::Info);
  on_pointer_enter(list().back());
  scheduler->advance(60s);
  EXPECT_TRUE(is_shown(id));
  const ToastEntry entry = list().back();
  restart_dismiss_timer(entry.deadline, entry.hovered);
  scheduler->advance(2499ms);
  EXPECT_TRUE(is_shown(id));
  scheduler->advance(1ms);
  EXPECT_FALSE(is_shown(id));
  EXPECT_TRUE(is_listed(id));  // still playing its exit
  scheduler->advance(240ms);
  EXPECT_FALSE(is_listed(id));
}

TEST_F(ToastStackTest, LeavingEarlyStillGrantsTheFullGrace) {
  const uint64_t id = push_one(ToastKind::Error);  // 10 s of its own
  scheduler->advance(9s);
  const ToastEntry entry = list().back();
  on_pointer_enter(entry);
  restart_dismiss_timer(entry.deadline, entry.hovered);  // deadline now at 11.5 s
  scheduler->advance(2499ms);
  EXPECT_TRUE(is_shown(id));
  scheduler->advance(1ms);
  EXPECT_FALSE(is_shown(id));
}

TEST_F(ToastStackTest, ExitDelayFollowsTheMotionScale) {
  EXPECT_EQ(exit_delay(0), 60ms);
  EXPECT_EQ(exit_delay(1), 240ms);
  EXPECT_EQ(exit_delay(4), 780ms);
  EXPECT_EQ(exit_delay(9), 780ms);
  EXPECT_EQ(exit_delay(-1), 60ms);

  for (const auto& [scale, delay] : {std::pair{0.0, 60ms}, std::pair{4.0, 780ms}}) {
    motion.update([&](animation::MotionPrefs& p) { p.scale = scale; });
    const uint64_t id = push_one(ToastKind::Info);
    on_close_click(entries, id);
    scheduler->advance(delay - 1ms);
    EXPECT_TRUE(is_listed(id)) << scale;
    scheduler->advance(1ms);
    EXPECT_FALSE(is_listed(id)) << scale;
  }
}

TEST_F(ToastStackTest, DismissingTwiceActsOnceAndLateTimersDoNothing) {
  const uint64_t first = push_one(ToastKind::Info);
  const uint64_t second = push_one(ToastKind::Info);
  dismiss(entries, first);
  dismiss(entries, first);
  dismiss(entries, 999);  // unknown id
  scheduler->advance(240ms);
  EXPECT_FALSE(is_listed(first));
  EXPECT_TRUE(is_shown(second));  // its own removal never takes another
  scheduler->advance(10s);        // first's dismiss check finds it gone
  EXPECT_TRUE(list().empty());
}

TEST_F(ToastStackTest, CardClicksRunTheActionOnlyFromTheCard) {
  std::vector<ToastAction> ran;
  const ActionHandler handler = [&](ToastAction a) { ran.push_back(a); };
  const uint64_t a = push_one(ToastKind::Success, ToastAction::OpenReview);
  on_close_click(entries, a);
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(is_shown(a));

  const uint64_t b = push_one(ToastKind::Success, ToastAction::OpenUpdate);
  on_card_click(entries, list().back(), &handler);
  EXPECT_EQ(ran, std::vector<ToastAction>{ToastAction::OpenUpdate});
  EXPECT_FALSE(is_shown(b));

  const uint64_t c = push_one(ToastKind::Info);
  on_card_click(entries, list().back(), &handler);  // no action: only closes
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_FALSE(is_shown(c));
  EXPECT_FALSE(shows_action(list().back().toast, true));
  EXPECT_FALSE(shows_action(list()[1].toast, false));
  EXPECT_EQ(action_label(ToastAction::OpenReview), "Open review");
}

TEST_F(ToastStackTest, AToastPushedFromAWorkerAppearsThroughTheWakeAlone) {
  EXPECT_EQ(scheduler->pending(), 0u);  // nothing polls the queue
  std::thread([&] { sink->push(ToastKind::Success, "from a worker", std::nullopt); }).join();
  EXPECT_EQ(waker->wakes, 1);
  EXPECT_TRUE(list().empty());
  deliver();
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0].toast.title, "from a worker");
  EXPECT_EQ(scheduler->pending(), 1u);  // its dismiss check
  deliver();                            // a wake with an empty queue adds nothing
  EXPECT_EQ(list().size(), 1u);
  EXPECT_EQ(scheduler->pending(), 1u);
}

TEST_F(ToastStackTest, RemovedEntriesGiveTheirScopeBackOnTheNextTurn) {
  const uint64_t id = push_one(ToastKind::Info);
  const ToastEntry entry = list().back();
  remove_entry(entries, id);
  EXPECT_FALSE(is_listed(id));
  EXPECT_TRUE(entry.scope.is_alive());
  scheduler->advance(0ms);
  EXPECT_FALSE(entry.scope.is_alive());
}

TEST_F(ToastStackTest, CardHeightIsMeasuredOnlyWhileShown) {
  const uint64_t id = push_one(ToastKind::Info);
  const ToastEntry entry = list().back();
  double measured = 0;
  struct Case {
    double top, bottom, want;
  };
  for (const auto& c :
       {Case{10, 70, 60}, Case{0, 0, 60}, Case{5, 1, 60}, Case{0, std::nan(""), 60}, Case{0, 48, 48}}) {
    record_card_height(measured, entry.visible, c.top, c.bottom);
    EXPECT_EQ(measured, c.want);
  }
  dismiss(entries, id);
  record_card_height(measured, entry.visible, 0, 20);  // the shrinking card
  EXPECT_EQ(measured, 48);
}

}  // namespace
}  // namespace vek::app::toast
