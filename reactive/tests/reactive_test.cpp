#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "reactive/hold.h"
#include "reactive/reactive.h"
#include "reactive/run_count.h"
#include "reactive/set_if_changed.h"

namespace vek::reactive {
namespace {

// Each test works in a scope of its own so nothing leaks into the next.
class Reactive : public ::testing::Test {
 protected:
  void TearDown() override { scope.dispose(); }
  template <class F>
  void in_scope(F&& f) {
    scope.run(std::forward<F>(f));
  }
  Scope scope = Scope::root().child();
  std::vector<std::string> log;
};

TEST_F(Reactive, EffectRunsAtCreationAndAfterEachChangeOfWhatItRead) {
  in_scope([&] {
    auto a = create_signal(1);
    auto b = create_signal(10);
    create_effect([&] { log.push_back("a=" + std::to_string(a.get())); });
    a.set(2);
    b.set(11);  // not read: no run
    a.update([](int& v) { v += 5; });
    a.set(7);  // setting an equal value still notifies
  });
  EXPECT_EQ(log, (std::vector<std::string>{"a=1", "a=2", "a=7", "a=7"}));
}

TEST_F(Reactive, SetIfChangedNotifiesOnlyForADifferentValueAndLeavesAGoneSignal) {
  Signal<int> gone;
  in_scope([&] {
    auto a = create_signal(1);
    create_effect([&] { log.push_back("a=" + std::to_string(a.get())); });
    EXPECT_FALSE(set_if_changed(a, 1));
    EXPECT_TRUE(set_if_changed(a, 2));
    EXPECT_FALSE(set_if_changed(a, 2));
    gone = create_signal(5);
    gone.dispose();
  });
  EXPECT_EQ(log, (std::vector<std::string>{"a=1", "a=2"}));
  EXPECT_FALSE(set_if_changed(gone, 6));
}

TEST_F(Reactive, DependenciesAreThoseOfTheLastRun) {
  in_scope([&] {
    auto use_left = create_signal(true);
    auto left = create_signal(std::string("L"));
    auto right = create_signal(std::string("R"));
    create_effect([&] { log.push_back(use_left.get() ? left.get() : right.get()); });
    right.set("R2");  // not read yet
    use_left.set(false);
    left.set("L2");  // no longer read
    right.set("R3");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"L", "R2", "R3"}));
}

TEST_F(Reactive, DiamondSettlesMemosFirstAndRunsEachEffectOnce) {
  // price -> doubled (memo) and price -> effect(price, doubled): the effect must never see
  // a new price with a stale doubled value.
  in_scope([&] {
    auto price = create_signal(1);
    auto doubled = create_memo<int>([&] { return price.get() * 2; });
    auto label = create_memo<std::string>(
        [&] { return std::to_string(price.get()) + "/" + std::to_string(doubled.get()); });
    create_effect([&] {
      log.push_back(std::to_string(price.get()) + ":" + std::to_string(doubled.get()) + " " + label.get());
    });
    price.set(5);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"1:2 1/2", "5:10 5/10"}));
}

TEST_F(Reactive, QueuedEffectsRunInCreationOrder) {
  in_scope([&] {
    auto s = create_signal(0);
    std::vector<Effect> fx;
    for (int i = 0; i < 3; ++i) {
      create_effect([&, i] {
        if (s.get() > 0) log.push_back("e" + std::to_string(i));
      });
    }
    s.set(1);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"e0", "e1", "e2"}));
}

TEST_F(Reactive, MemoNotifiesOnlyWhenItsValueChanges) {
  int computes = 0;
  in_scope([&] {
    auto n = create_signal(3);
    auto parity = create_memo<bool>([&] {
      ++computes;
      return n.get() % 2 == 0;
    });
    create_effect([&] { log.push_back(parity.get() ? "even" : "odd"); });
    n.set(5);  // recomputes, still odd: readers stay quiet
    n.set(8);
    n.set(10);
  });
  EXPECT_EQ(computes, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"odd", "even"}));
}

TEST_F(Reactive, MemoWithCustomEquality) {
  in_scope([&] {
    auto text = create_signal(std::string("Apple"));
    auto same_ci = [](const std::string& a, const std::string& b) {
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
             });
    };
    auto m = create_memo<std::string>([&] { return text.get(); }, same_ci);
    create_effect([&] { log.push_back(m.get()); });
    text.set("APPLE");
    text.set("Pear");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"Apple", "Pear"}));
}

TEST_F(Reactive, BatchRunsEachEffectOnceWhenTheOutermostBatchEnds) {
  in_scope([&] {
    auto a = create_signal(0);
    auto b = create_signal(0);
    create_effect([&] { log.push_back(std::to_string(a.get() + b.get())); });
    batch([&] {
      a.set(1);
      b.set(2);
      batch([&] { a.set(3); });
      EXPECT_EQ(log.size(), 1u);  // the inner batch's end runs nothing yet
    });
    // A value returned through a batch.
    int r = batch([&] { return a.get_untracked() * 10; });
    EXPECT_EQ(r, 30);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"0", "5"}));
}

TEST_F(Reactive, UntrackedReadsDoNotSubscribe) {
  in_scope([&] {
    auto tracked = create_signal(1);
    auto quiet = create_signal(100);
    create_effect([&] {
      int q = untrack([&] { return quiet.get(); });
      log.push_back(std::to_string(tracked.get() + q + quiet.get_untracked()));
    });
    quiet.set(200);
    tracked.set(2);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"201", "402"}));
}

TEST_F(Reactive, TriggerWakesItsReaders) {
  in_scope([&] {
    auto wake = create_trigger();
    int drains = 0;
    create_effect([&] {
      wake.track();
      ++drains;
    });
    wake.notify();
    wake.notify();
    EXPECT_EQ(drains, 3);
  });
}

TEST_F(Reactive, AnEffectsOwnWritesDoNotRerunIt) {
  in_scope([&] {
    auto count = create_signal(0);
    int runs = 0;
    create_effect([&] {
      ++runs;
      count.set(count.get() + 1);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(count.get_untracked(), 1);
    count.set(10);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(count.get_untracked(), 11);
  });
}

TEST_F(Reactive, EffectWritingAnotherSignalChainsWithinOneChange) {
  // A derived signal written by an effect: its reader sees the new value in the same round.
  in_scope([&] {
    auto width = create_signal(800);
    auto compact = create_signal(false);
    create_effect([&] { compact.set(width.get() < 900); });
    create_effect([&] { log.push_back(compact.get() ? "compact" : "wide"); });
    width.set(1200);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"compact", "wide"}));
}

TEST_F(Reactive, DisposingAScopeStopsItsEffectsAndRunsCleanupsChildrenFirst) {
  auto outside = create_signal(0);
  Scope page;
  Signal<int> page_state;
  in_scope([&] {
    page = Scope::current().child();
    page.run([&] {
      page_state = create_signal(7);
      create_effect([&] { log.push_back("fx " + std::to_string(outside.get())); });
      on_cleanup([&] { log.push_back("page cleanup reads " + std::to_string(page_state.get_untracked())); });
      Scope::current().child().run([&] { on_cleanup([&] { log.push_back("row cleanup"); }); });
    });
  });
  outside.set(1);
  page.dispose();
  outside.set(2);  // the effect is gone
  EXPECT_FALSE(page.is_alive());
  EXPECT_FALSE(page_state.is_alive());
  EXPECT_EQ(page_state.try_get(), std::nullopt);
  EXPECT_FALSE(page_state.try_set(3));
  EXPECT_EQ(log, (std::vector<std::string>{"fx 0", "fx 1", "row cleanup", "page cleanup reads 7"}));
  outside.dispose();
}

TEST_F(Reactive, RerunDisposesWhatThePreviousRunCreated) {
  // A switcher: the effect builds a child per key; the previous child's state and effects
  // go when the key changes.
  in_scope([&] {
    auto key = create_signal(std::string("overview"));
    auto tick = create_trigger();
    Signal<int> first_child_signal;
    create_effect([&] {
      std::string k = key.get();
      auto local = create_signal(1);
      if (k == "overview") first_child_signal = local;
      create_effect([&, k] {
        tick.track();
        log.push_back("child " + k);
      });
      on_cleanup([&, k] { log.push_back("drop " + k); });
    });
    tick.notify();
    key.set("chart");
    tick.notify();
    EXPECT_FALSE(first_child_signal.is_alive());
  });
  scope.dispose();
  EXPECT_EQ(log, (std::vector<std::string>{"child overview", "child overview", "drop overview", "child chart",
                                           "child chart", "drop chart"}));
}

TEST_F(Reactive, EffectDisposedWhileQueuedDoesNotRun) {
  in_scope([&] {
    auto s = create_signal(0);
    Effect second;
    create_effect([&] {
      if (s.get() == 1) second.dispose();
    });
    second = create_effect([&] { log.push_back("second " + std::to_string(s.get())); });
    s.set(1);
    EXPECT_FALSE(second.is_alive());
  });
  EXPECT_EQ(log, (std::vector<std::string>{"second 0"}));
}

TEST_F(Reactive, ThrowingEffectLeavesTheGraphUsable) {
  in_scope([&] {
    auto s = create_signal(0);
    create_effect([&] {
      if (s.get() == 1) throw std::runtime_error("drain failed");
    });
    create_effect([&] { log.push_back(std::to_string(s.get())); });
    EXPECT_THROW(s.set(1), std::runtime_error);
    s.set(2);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"0", "2"}));
}

TEST_F(Reactive, ARunCountSeesTheEffectsUnderItsScopeOnly) {
  in_scope([&] {
    auto tick = create_signal(0);
    const Scope page = Scope::current().child();
    const Scope other = Scope::current().child();
    // An effect made inside another's run lives in that run's scope, still under the page.
    page.run([&] {
      create_effect([tick] {
        (void)tick.get();
        create_effect([tick] { (void)tick.get(); });
      });
    });
    other.run([&] { create_effect([tick] { (void)tick.get(); }); });
    std::optional<EffectRunCount> in_page(std::in_place, page);
    EffectRunCount in_other(other);
    tick.set(1);  // the outer page effect, the inner one it remakes, the other scope's
    EXPECT_EQ(in_page->runs(), 2u);
    EXPECT_EQ(in_other.runs(), 1u);
    in_page.reset();
    tick.set(2);
    EXPECT_EQ(in_other.runs(), 2u);
  });
}

// A held scope's effects (its memos, and effects made inside their runs, too) wait through
// any number of changes and run once on release with the latest values, memos first; the
// effects outside it go on.
TEST_F(Reactive, AHeldScopeRunsNothingUntilReleasedThenEachDueEffectOnce) {
  in_scope([&] {
    auto price = create_signal(1);
    const Scope page = Scope::current().child();
    page.run([&] {
      auto doubled = create_memo<int>([price] { return price.get() * 2; });
      create_effect([&, doubled] {
        log.push_back("page " + std::to_string(doubled.get()));
        create_effect([&, price] { log.push_back("inner " + std::to_string(price.get())); });
      });
    });
    create_effect([&, price] { log.push_back("outside " + std::to_string(price.get())); });
    log.clear();
    hold(page, true);
    for (int p = 2; p <= 5; ++p) price.set(p);
    EXPECT_EQ(log, (std::vector<std::string>{"outside 2", "outside 3", "outside 4", "outside 5"}));
    log.clear();
    hold(page, false);
    // The inner effect is remade by its parent's run, which sees the latest price.
    EXPECT_EQ(log, (std::vector<std::string>{"page 10", "inner 5"}));
    log.clear();
    hold(page, false);  // nothing waits: no run
    price.set(6);
    EXPECT_EQ(log, (std::vector<std::string>{"page 12", "inner 6", "outside 6"}));
  });
}

// Memos made under a held scope keep up while someone outside reads them (through another
// memo of the scope too), so that reader never works from a value older than its inputs; a
// memo only the scope reads waits, and is worked out when read from outside. The held
// effects still wait.
TEST_F(Reactive, AHeldScopesMemosReadFromOutsideAreAsNewAsTheirInputs) {
  in_scope([&] {
    auto price = create_signal(1);
    int doubled_runs = 0, tripled_runs = 0;
    const Scope page = Scope::current().child();
    Memo<int> label, tripled;
    page.run([&] {
      auto doubled = create_memo<int>([&, price] {
        ++doubled_runs;
        return price.get() * 2;
      });
      label = create_memo<int>([doubled] { return doubled.get() + 1; });
      tripled = create_memo<int>([&, price] {
        ++tripled_runs;
        return price.get() * 3;
      });
      create_effect([&, doubled] {
        log.push_back("page " + std::to_string(doubled.get()) + " " + std::to_string(tripled.get()));
      });
    });
    create_effect([&] { log.push_back("outside " + std::to_string(label.get())); });
    log.clear();
    doubled_runs = tripled_runs = 0;
    hold(page, true);
    price.set(2);
    price.set(3);
    EXPECT_EQ(log, (std::vector<std::string>{"outside 5", "outside 7"}));
    EXPECT_EQ(doubled_runs, 2);
    EXPECT_EQ(tripled_runs, 0) << "only the held page reads it";
    EXPECT_EQ(tripled.get_untracked(), 9);
    EXPECT_EQ(tripled_runs, 1);
    log.clear();
    hold(page, false);
    EXPECT_EQ(log, (std::vector<std::string>{"page 6 9"}));
    EXPECT_EQ(tripled_runs, 1) << "not worked out again on release";
  });
}

// A step asked for at the round's end runs after every effect the change made due, those made
// later than the asker and those a release let go included, untracked; what it changes runs
// in the same round. Outside a round it runs at once.
TEST_F(Reactive, ARoundEndStepRunsAfterEveryDueEffectOfTheRound) {
  in_scope([&] {
    auto view = create_signal(std::string("holdings"));
    auto shown = create_signal(std::string("holdings"));
    auto subject = create_signal(1);
    const Scope page = Scope::current().child();
    create_effect([view, page] { hold(page, view.get() != "security"); });
    create_effect([&, view, shown] {
      const std::string now = view.get();
      at_round_end([&, shown, now] {
        log.push_back("show " + now);
        shown.set(now);
      });
    });
    create_effect([&, shown] { log.push_back("painted " + shown.get()); });
    // Made after the asker: a body built late, as a page's lower parts are.
    page.run(
        [&] { create_effect([&, subject] { log.push_back("bound " + std::to_string(subject.get())); }); });
    log.clear();
    batch([&] {
      subject.set(2);
      view.set("security");
    });
    EXPECT_EQ(log, (std::vector<std::string>{"bound 2", "show security", "painted security"}));
    log.clear();
    create_effect([&, subject] {
      at_round_end([&, subject] { log.push_back("step " + std::to_string(subject.get())); });
    });
    EXPECT_EQ(log, (std::vector<std::string>{"step 2"})) << "outside a round: at once";
    log.clear();
    subject.set(3);
    EXPECT_EQ(log, (std::vector<std::string>{"bound 3"})) << "the step's read subscribed nothing";
  });
}

// A hold asked for by an effect reacting to a change starts once that change's effects ran:
// the page still sees the switch away; the next change waits. A release in a batch runs at
// its end; a held scope disposed leaves nothing waiting.
TEST_F(Reactive, AHoldAskedForInARoundStartsAfterItAndDisposingAHeldScopeIsClean) {
  in_scope([&] {
    auto view = create_signal(std::string("tags"));
    auto data = create_signal(0);
    const Scope page = Scope::current().child();
    // The hold follows the view; made before the page's effect, so it runs first in a round.
    create_effect([view, page] { hold(page, view.get() != "tags"); });
    page.run([&] {
      create_effect([&, view, data] { log.push_back(view.get() + " " + std::to_string(data.get())); });
    });
    log.clear();
    view.set("holdings");
    EXPECT_EQ(log, (std::vector<std::string>{"holdings 0"})) << "the page saw it was left";
    data.set(1);
    data.set(2);
    EXPECT_EQ(log.size(), 1u);
    batch([&] {
      view.set("tags");
      EXPECT_EQ(log.size(), 1u);
    });
    EXPECT_EQ(log.back(), "tags 2");

    const Scope gone = Scope::current().child();
    gone.run([&] { create_effect([&, data] { log.push_back("gone " + std::to_string(data.get())); }); });
    hold(gone, true);
    data.set(3);
    gone.dispose();
    log.clear();
    data.set(4);
    EXPECT_EQ(log, (std::vector<std::string>{"tags 4"}));
  });
}

TEST(ReactiveDeath, ReadingADisposedSignalIsAFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto s = create_signal(1);
        s.dispose();
        (void)s.get();
      },
      "disposed signal");
  EXPECT_DEATH(
      {
        auto s = create_signal(1);
        std::thread([&] { (void)s.get_untracked(); }).join();
      },
      "other than the one that made it");
  // Bytes that were never a handle (a slot called through the wrong type reads such) are not
  // blamed on a thread.
  static_assert(std::is_trivially_copyable_v<Signal<int>>);
  using Junk = std::array<unsigned char, sizeof(Signal<int>)>;
  EXPECT_DEATH(
      {
        auto s = create_signal(1);
        Junk junk;
        junk.fill(0x5a);
        std::memcpy(static_cast<void*>(&s), junk.data(), sizeof s);
        (void)s.get_untracked();
      },
      "no live graph made");
}

// What a release build does with the same faults: each use is reported and refused, and the
// graph goes on working.
TEST(ReactiveRefused, ADisposedValueReadsEmptyAndIgnoresWrites) {
  const MisusePolicy before = reactive::misuse_policy();
  std::vector<std::string> reports;
  reactive::set_misuse_policy(MisusePolicy::Refuse);
  reactive::set_misuse_reporter([&](const char* what) { reports.emplace_back(what); });
  Scope scope = Scope::root().child();
  std::vector<std::string> seen;
  scope.run([&] {
    auto gone = create_signal(std::string("kept"));
    auto hovered = create_signal(true);
    auto memo = create_memo<int>([hovered] { return hovered.get() ? 1 : 2; });
    auto live = create_signal(0);
    create_effect([&] { seen.push_back(std::to_string(live.get())); });
    gone.dispose();
    hovered.dispose();
    memo.dispose();
    EXPECT_EQ(gone.get(), "");
    EXPECT_EQ(gone.with([](const std::string& v) { return v.size(); }), 0u);
    hovered.set(false);
    hovered.update([](bool& v) { v = !v; });
    EXPECT_FALSE(hovered.get_untracked());
    EXPECT_EQ(memo.get(), 0);
    live.set(1);
  });
  scope.dispose();
  reactive::set_misuse_reporter({});
  reactive::set_misuse_policy(before);
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1"}));
  ASSERT_GE(reports.size(), 6u);
  for (const auto& r : reports) EXPECT_NE(r.find("disposed"), std::string::npos) << r;
}

}  // namespace
}  // namespace vek::reactive
