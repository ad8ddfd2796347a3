// Actions in the real window through the harness, on the seeded M and L portfolios, each
// timed from the input to the window's thread idle: the start until every page was built
// ahead (each iteration a window started anew); the first visit to Tags by `g t` (each
// iteration a window started anew); a click on a tag's card on the Tags page (each iteration
// another tag); Return on a security the palette found for its typed ticker (each iteration
// another holding); the keys `g h`, `g p` and `g a` from the Overview, the first time after a
// start (each iteration its own start, with the pages built ahead as a person finds them) and
// each time after; the Performance page at MAX with its events shown and the pointer moved
// over its chart; six keys typed into the notes search, each to idle; and what a person does
// on the pages once they are up (the tables sorted and searched, the holdings drawer, the
// allocation's charts and groupings, notes opened and a long one typed into, a security's
// page visited again, the settings' sections, the Overview again, keys into the palette),
// each described where it is defined. "Idle" is the end
// of the last turn of the event loop that did the action's work before the loop stayed empty
// for 300 ms; the wall time to it and the thread's processor time over it are reported, with
// the turns that did work. A control's colour fading on the frame clock after that (the
// command bar's Back button fades in with the first switch, for 120 ms) is motion, not work:
// its turns are counted apart, and the wall until they end too. The start's background work
// runs as a person meets it (the quote and history cycles failing offline and retrying, their
// toasts), so its turns may land among the action's: each action's headline time is until
// what it shows is on screen (the page's content, the security's first screen, the cards in
// view), its longest turn and its time to idle beside it, against its goal (50 ms at M, 100 at
// L).
//
// For a profile of the actions alone: VEK_PERF_CTL and VEK_PERF_ACK name the control and
// acknowledgement fifos of `perf record -D -1 --control fifo:CTL,ACK`, and the benchmark
// enables the events from each input to the end of its run to idle. VEK_BENCH_THREADS=1
// prints, per action, every thread's time on and waiting for a processor up to the
// action's last turn of work (read from the scheduler's statistics at each such turn);
// VEK_BENCH_TURNS=1 prints each turn of the loop an action took, with its length.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/tags/tag_list.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/drawing_overlay_view.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/window/main_window.h"
#include "data/net/environment.h"

namespace {

namespace testing = vek::app::testing;
namespace state = vek::app::state;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kQuiet{300};
// Passes of the loop that follow each other closer than this are one stretch of the window's
// thread: the real loop runs a posted event, a zero timer or the answer of a round trip to the
// display right after the pass before, and a person's window stays as unresponsive over the
// whole stretch. Each pass timed alone showed a third of what the thread held at L.
constexpr std::chrono::microseconds kStretchGap{2000};
// An action still busy after this long is reported as such rather than waited on.
constexpr std::chrono::seconds kGiveUp{20};

testing::Harness& page_open_harness(testing::Seed seed) {
  static std::map<testing::Seed, std::unique_ptr<testing::Harness>> made;
  auto& h = made[seed];
  if (!h) {
    testing::HarnessOptions options;
    options.seed = seed;
    options.env = {{"VEK_LOG", "off"}};
    // The background cycles run as in a person's window, every request failing at the pace
    // and with the retries the production hosts take (the sandbox's proxy leads nowhere).
    options.platform = [](vek::app::startup::Platform& p) {
      p.net_environment = [] { return vek::data::net::NetEnvironment::production(); };
    };
    h = std::make_unique<testing::Harness>(std::move(options));
    const testing::Ended first = h->run([](testing::Running& app) { (void)app.wait_for_startup(); });
    if (!first.clean())
      std::fprintf(stderr, "page open bench: the first start failed: %s\n", first.error.c_str());
  }
  return *h;
}

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// perf's control fifos, opened as the process starts when its environment names them (a run
// of the harness has its sandbox's environment).
class PerfControl {
 public:
  PerfControl() {
    const char* ctl = std::getenv("VEK_PERF_CTL");
    const char* ack = std::getenv("VEK_PERF_ACK");
    if (ctl) ctl_ = ::open(ctl, O_WRONLY | O_CLOEXEC);
    if (ack) ack_ = ::open(ack, O_RDONLY | O_CLOEXEC);
  }
  void enable() const { send("enable\n"); }
  void disable() const { send("disable\n"); }

 private:
  void send(const char* command) const {
    if (ctl_ < 0) return;
    if (::write(ctl_, command, std::char_traits<char>::length(command)) < 0) return;
    char reply[8];
    if (ack_ >= 0) (void)::read(ack_, reply, sizeof reply);
  }
  int ctl_ = -1, ack_ = -1;
};
const PerfControl perf_control;

// Each thread's time on a processor and waiting in its run queue, as the scheduler counts
// them.
struct ThreadTime {
  std::string name;
  double run_ms = 0, wait_ms = 0;
};
using ThreadTimes = std::map<int, ThreadTime>;

ThreadTimes thread_times() {
  ThreadTimes out;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    const int tid = std::atoi(task.path().filename().c_str());
    std::ifstream stat(task.path() / "schedstat"), comm(task.path() / "comm");
    double run_ns = 0, wait_ns = 0;
    ThreadTime t;
    if (!(stat >> run_ns >> wait_ns)) continue;
    std::getline(comm, t.name);
    t.run_ms = run_ns / 1e6;
    t.wait_ms = wait_ns / 1e6;
    out[tid] = t;
  }
  return out;
}

const bool threads_asked = [] {
  const char* v = std::getenv("VEK_BENCH_THREADS");
  return v && std::string(v) != "0";
}();
const bool turns_asked = [] {
  const char* v = std::getenv("VEK_BENCH_TURNS");
  return v && std::string(v) != "0";
}();

// The threads' times between two readings, summed by name (the workers apart), on stderr.
void print_thread_times(const char* action, const ThreadTimes& before, const ThreadTimes& after,
                        double wall_ms) {
  std::map<std::string, ThreadTime> by_name;
  const int self = static_cast<int>(::gettid());
  double others_run = 0;
  for (const auto& [tid, t] : after) {
    const auto was = before.find(tid);
    const double run = t.run_ms - (was == before.end() ? 0 : was->second.run_ms);
    const double wait = t.wait_ms - (was == before.end() ? 0 : was->second.wait_ms);
    if (run < 0.05 && wait < 0.05) continue;
    ThreadTime& sum = by_name[tid == self ? "(window) " + t.name : t.name];
    sum.run_ms += run;
    sum.wait_ms += wait;
    if (tid != self) others_run += run;
  }
  std::fprintf(stderr, "threads over %s: wall %.1f ms, others on a processor %.1f ms\n", action, wall_ms,
               others_run);
  for (const auto& [name, t] : by_name)
    std::fprintf(stderr, "  %-24s run %7.1f ms  waiting %7.1f ms\n", name.c_str(), t.run_ms, t.wait_ms);
}

struct Busy {
  double ready_ms = -1;  // to the end of the turn that left what the action shows on screen; -1: never
  double wall_ms = 0;    // to the end of the action's last turn of work
  double turn_ms = 0;    // the longest stretch the thread held, the input's own handling among them
  double pass_ms = 0;    // the longest single pass of the loop that did work
  double cpu_ms = 0;     // over the same
  double still_ms = 0;   // to the end of the last turn of any kind, motion included
  int turns = 0;
  int motion_turns = 0;
  bool settled = true;
  ThreadTimes threads;  // at the end of the last turn of work, when asked for
};

// The events one turn of the loop delivered, in three kinds: what a tick of the frame clock
// sends while it fades a colour (its timer, the palettes it sets, the next tick's timer
// coming and going), paints, and everything else.
class TurnEvents final : public QObject {
 public:
  TurnEvents() { QCoreApplication::instance()->installEventFilter(this); }
  ~TurnEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
  TurnEvents(const TurnEvents&) = delete;
  TurnEvents& operator=(const TurnEvents&) = delete;

  void clear() { ticks_ = paints_ = others_ = 0; }
  bool only_tick() const { return others_ == 0 && paints_ == 0 && ticks_ > 0; }
  bool only_paint() const { return others_ == 0 && ticks_ == 0 && paints_ > 0; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Timer:
      case QEvent::PaletteChange:
      case QEvent::ChildAdded:
      case QEvent::ChildRemoved: ++ticks_; break;
      case QEvent::UpdateRequest:
      case QEvent::Paint: ++paints_; break;
      default: ++others_; break;
    }
    return false;
  }

 private:
  int ticks_ = 0, paints_ = 0, others_ = 0;
};

// The frame clock as a turn leaves it: a tick moves its counter, the last one clears its
// pending flag.
struct ClockState {
  uint64_t frame = 0;
  bool pending = false;
  friend bool operator==(const ClockState&, const ClockState&) = default;
};
ClockState clock_state() {
  const auto clock = vek::app::ui_context::frame_clock();
  if (!clock || !clock->frame.is_alive()) return {};
  return {clock->frame.get_untracked(), clock->pending};
}

// Runs the loop until it stays empty for kQuiet; measured from `wall0`/`cpu0` to the end of
// the last turn that did the action's work. A turn is a stretch of passes (see kStretchGap),
// the input's own handling the first's start. A turn that only ticked the frame clock is
// motion, and so is a turn that only painted when the last other turn was such a tick.
// Sleeping between empty turns keeps the polling off the CPU figure.
Busy run_to_idle(Clock::time_point wall0, double cpu0, bool read_threads = false,
                 const std::function<bool()>& ready = {}) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  TurnEvents events;
  Busy b;
  b.turn_ms = std::chrono::duration<double, std::milli>(Clock::now() - wall0).count();
  if (turns_asked) std::fprintf(stderr, "  input %.1f ms\n", b.turn_ms);
  auto check_ready = [&] {
    if (ready && b.ready_ms < 0 && ready()) {
      b.ready_ms = std::chrono::duration<double, std::milli>(Clock::now() - wall0).count();
      if (turns_asked) std::fprintf(stderr, "  shown at %.1f ms\n", b.ready_ms);
    }
  };
  check_ready();
  Clock::time_point last = Clock::now(), last_work = last;
  double last_cpu = thread_cpu_ms();
  // The stretch the last pass belongs to: its start, and whether a pass of work is in it.
  Clock::time_point stretch0 = wall0, pass_end = last;
  bool stretch_works = true;
  b.pass_ms = b.turn_ms;
  bool after_tick = false;  // the last turn that did more than paint only ticked the clock
  // An action that shows something runs on until it shows (or gives up): a read queued behind
  // the background's fetches can keep the security's research away for seconds, and the turns
  // that build its page must be among the action's.
  while (Clock::now() - last < kQuiet || (ready && b.ready_ms < 0)) {
    if (Clock::now() - wall0 > kGiveUp) {
      b.settled = false;
      break;
    }
    const ClockState before = clock_state();
    events.clear();
    const auto turn0 = Clock::now();
    if (dispatcher->processEvents(QEventLoop::AllEvents)) {
      last = Clock::now();
      const double took = std::chrono::duration<double, std::milli>(last - turn0).count();
      if (turn0 - pass_end >= kStretchGap) {
        stretch0 = turn0;
        stretch_works = false;
      }
      pass_end = last;
      const bool paint = events.only_paint();
      const bool motion = paint ? after_tick : events.only_tick() && clock_state() != before;
      if (turns_asked)
        std::fprintf(stderr, "  turn at %7.1f ms: %6.1f ms%s%s\n",
                     std::chrono::duration<double, std::milli>(turn0 - wall0).count(), took,
                     paint ? " paint" : "", motion ? " motion" : "");
      if (motion) {
        ++b.motion_turns;
      } else {
        b.pass_ms = std::max(b.pass_ms, took);
        stretch_works = true;
        last_work = last;
        last_cpu = thread_cpu_ms();
        if (read_threads) b.threads = thread_times();
        ++b.turns;
      }
      if (stretch_works)
        b.turn_ms = std::max(b.turn_ms, std::chrono::duration<double, std::milli>(last - stretch0).count());
      if (!paint) after_tick = motion;
      check_ready();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  b.wall_ms = std::chrono::duration<double, std::milli>(last_work - wall0).count();
  b.still_ms = std::chrono::duration<double, std::milli>(last - wall0).count();
  b.cpu_ms = last_cpu - cpu0;
  return b;
}

void settle() { (void)run_to_idle(Clock::now(), thread_cpu_ms()); }

// `input` and the window's work it causes, to idle: the profile's events on meanwhile. With
// `ready`, also the time until it first holds after a turn: what the action shows is there.
template <class Input>
Busy act(const char* action, Input&& input, const std::function<bool()>& ready = {}) {
  const bool threads = threads_asked;
  const ThreadTimes threads0 = threads ? thread_times() : ThreadTimes{};
  perf_control.enable();
  const auto wall0 = Clock::now();
  const double cpu0 = thread_cpu_ms();
  input();
  Busy b = run_to_idle(wall0, cpu0, threads, ready);
  perf_control.disable();
  if (threads) print_thread_times(action, threads0, b.threads, b.wall_ms);
  return b;
}

struct Totals {
  double cpu = 0, longest_cpu = 0, still = 0, longest_turn = 0, longest_pass = 0, idle = 0, longest_ready = 0;
  int turns = 0, motion_turns = 0, runs = 0;
  void add(const Busy& b) {
    idle += b.wall_ms;
    longest_ready = std::max(longest_ready, b.ready_ms);
    cpu += b.cpu_ms;
    longest_cpu = std::max(longest_cpu, b.cpu_ms);
    longest_turn = std::max(longest_turn, b.turn_ms);
    longest_pass = std::max(longest_pass, b.pass_ms);
    still += b.still_ms;
    turns += b.turns;
    motion_turns += b.motion_turns;
    ++runs;
  }
  void report(benchmark::State& state) const {
    const double n = std::max(runs, 1);
    state.counters["thread_cpu_ms"] = cpu / n;
    state.counters["max_thread_cpu_ms"] = longest_cpu;
    state.counters["max_turn_ms"] = longest_turn;
    state.counters["max_pass_ms"] = longest_pass;
    state.counters["idle_ms"] = idle / n;
    if (longest_ready > 0) state.counters["max_ready_ms"] = longest_ready;
    state.counters["busy_turns"] = turns / n;
    state.counters["motion_turns"] = motion_turns / n;
    state.counters["still_ms"] = still / n;
  }
};

// What a person waits for: until what the action shows is on screen, else until idle.
double shown_s(const Busy& b) { return (b.ready_ms >= 0 ? b.ready_ms : b.wall_ms) / 1e3; }

// The longest a window action may take at the size: 50 ms at M, 100 ms at L.
void report_goal(benchmark::State& state, testing::Seed seed) {
  state.counters["goal_ms"] = seed == testing::Seed::L ? 100 : 50;
}

template <class Body>
void in_window(benchmark::State& state, testing::Seed seed, Body&& body) {
  bool ran = false;
  const testing::Ended end = page_open_harness(seed).run([&](testing::Running& app) {
    if (!app.wait_for_startup()) return;
    ran = true;
    body(app);
  });
  if (!end.clean() || !ran) state.SkipWithError("the window did not come up");
}

std::vector<vek::app::ui::toolkit::View*> shown_cards(testing::Running& app) {
  std::vector<vek::app::ui::toolkit::View*> out;
  for (auto* v : app.window().findChildren<vek::app::ui::toolkit::View*>(QStringLiteral("tag-card")))
    if (v->isVisible()) out.push_back(v);
  return out;
}

// The cards in the visible part of the Tags page's scroll area: how many, and how many of
// them still wait for their body.
struct CardsInView {
  int shown = 0;
  int waiting = 0;
};
CardsInView cards_in_view(testing::Running& app) {
  CardsInView out;
  for (auto* card : shown_cards(app)) {
    auto* area = qobject_cast<QScrollArea*>(card->parentWidget());
    for (QWidget* p = card->parentWidget(); p && !area; p = p->parentWidget())
      area = qobject_cast<QScrollArea*>(p);
    if (!area) continue;
    const QRect place(card->mapTo(area->viewport(), QPoint(0, 0)), card->size());
    if (!place.intersects(area->viewport()->rect())) continue;
    ++out.shown;
    if (!card->findChild<QWidget*>(QStringLiteral("tag-card-body"))) ++out.waiting;
  }
  return out;
}

void BM_FirstTagsToIdle(benchmark::State& state, testing::Seed seed) {
  Totals totals;
  double in_view = 0;
  int built_ahead = 0;    // runs whose Tags page was built while the window idled
  uint64_t computed = 0;  // cards whose figures the visit computed
  for (auto _ : state) {
    std::string failed = "the window did not come up";
    Busy b;
    CardsInView cards;
    const testing::Ended end = page_open_harness(seed).run([&](testing::Running& app) {
      if (!app.wait_for_startup()) return;
      const state::AppState& s = app.state();
      if (s.nav.current_view.get_untracked() != state::View::Overview) app.open(state::View::Overview);
      // As a person comes to it: after the pages built ahead while the window idled.
      if (!app.wait_until([&] { return s.nav.warmup_done.get_untracked(); })) {
        failed = "the pages were not built ahead";
        return;
      }
      settle();
      if (app.window().findChild<QWidget*>(QStringLiteral("tags-page"))) ++built_ahead;
      const uint64_t cards0 = vek::app::tags::tag_cards_computed();
      b = act(
          "g t",
          [&] {
            QTest::keyClick(&app.window(), Qt::Key_G);
            QTest::keyClick(&app.window(), Qt::Key_T);
          },
          [&] {
            if (s.nav.current_view.get_untracked() != state::View::Tags) return false;
            const CardsInView now = cards_in_view(app);
            return now.shown > 0 && now.waiting == 0;
          });
      computed += vek::app::tags::tag_cards_computed() - cards0;
      cards = cards_in_view(app);
      if (!b.settled || s.nav.current_view.get_untracked() != state::View::Tags || cards.shown == 0 ||
          cards.waiting != 0) {
        std::fprintf(stderr, "page open bench: g t settled %d, on %s, %d cards in view, %d without figures\n",
                     b.settled, std::string(state::view_name(s.nav.current_view.get_untracked())).c_str(),
                     cards.shown, cards.waiting);
        failed = "g t did not settle on the Tags page with its cards in view built";
        return;
      }
      failed.clear();
    });
    if (!end.clean() || !failed.empty()) {
      state.SkipWithError(failed.empty() ? "the run did not end cleanly" : failed.c_str());
      return;
    }
    state.SetIterationTime(shown_s(b));
    totals.add(b);
    in_view += cards.shown;
  }
  totals.report(state);
  report_goal(state, seed);
  state.counters["cards_in_view"] = in_view / std::max(totals.runs, 1);
  state.counters["built_ahead"] = built_ahead;
  state.counters["cards_computed"] = static_cast<double>(computed) / std::max(totals.runs, 1);
}

void BM_TagCardClickToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    const state::AppState& s = app.state();
    Totals totals;
    size_t next = 0;
    uint64_t computed_cards = 0;  // after the click: the list left computes none
    for (auto _ : state) {
      app.open(state::View::Tags);
      if (!app.wait_until([&] { return !shown_cards(app).empty(); })) {
        state.SkipWithError("no tag card was shown");
        return;
      }
      settle();
      const auto cards = shown_cards(app);
      auto* card = cards[next++ % cards.size()];
      const std::string tag = card->property("tag_id").toString().toStdString();
      QWidget* name = card->findChild<QWidget*>(QStringLiteral("tag-card-name"));
      QWidget* target = name ? name : card;
      const uint64_t cards0 = vek::app::tags::tag_cards_computed();
      const Busy b = act("a tag's card",
                         [&] { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); });
      computed_cards += vek::app::tags::tag_cards_computed() - cards0;
      const auto selected = s.subject.selected_tag.get_untracked();
      if (!b.settled || s.nav.current_view.get_untracked() != state::View::Tag || !selected ||
          selected->str() != tag) {
        std::fprintf(stderr, "page open bench: card %s clicked, settled %d, on %s showing %s\n", tag.c_str(),
                     b.settled, std::string(state::view_name(s.nav.current_view.get_untracked())).c_str(),
                     selected ? selected->str().c_str() : "none");
        state.SkipWithError("the click did not settle on the tag's page");
        return;
      }
      state.SetIterationTime(b.wall_ms / 1e3);
      totals.add(b);
    }
    totals.report(state);
    report_goal(state, seed);
    state.counters["cards_computed"] = static_cast<double>(computed_cards) / std::max<double>(totals.runs, 1);
  });
}

// The security's page showing `ticker` with its first screen built: its research in, and no
// card in the scroll area's view still holding a placeholder for its body.
bool security_shown(testing::Running& app, const std::string& ticker) {
  const state::AppState& s = app.state();
  const auto open = s.subject.open_security.get_untracked();
  if (s.nav.current_view.get_untracked() != state::View::Security || !open || open->symbol != ticker ||
      s.loaded.security_research_awaited.get_untracked())
    return false;
  auto* area = app.window().findChild<QScrollArea*>(QStringLiteral("security-scroll"));
  if (!area || !area->isVisible()) return false;
  for (QWidget* w : area->findChildren<QWidget*>(QStringLiteral("module-placeholder"))) {
    if (!w->isVisible()) continue;
    const QRect place(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
    if (place.intersects(area->viewport()->rect())) return false;
  }
  return true;
}

QLineEdit* palette_editor(testing::Running& app) {
  return app.window().findChild<QLineEdit*>(QStringLiteral("palette-editor"));
}

// Ctrl+K on the window and `text` typed into the palette, to idle; false when the palette
// did not open with its field focused.
bool palette_typed(testing::Running& app, const QString& text) {
  const state::AppState& s = app.state();
  QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
  if (!app.wait_until([&] {
        QLineEdit* e = palette_editor(app);
        return s.nav.palette_open.get_untracked() && e && e->hasFocus();
      }))
    return false;
  QTest::keyClicks(palette_editor(app), text);
  settle();
  return true;
}

void BM_PaletteSecurityToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    const state::AppState& s = app.state();
    std::vector<std::string> tickers;
    for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked())
      if (!row.ticker.empty() && std::find(tickers.begin(), tickers.end(), row.ticker) == tickers.end())
        tickers.push_back(row.ticker);
    if (tickers.empty()) {
      state.SkipWithError("no holding has a ticker");
      return;
    }
    Totals totals;
    size_t next = 0;
    for (auto _ : state) {
      app.open(state::View::Holdings);
      settle();
      const std::string ticker = tickers[next++ % tickers.size()];
      if (!palette_typed(app, QString::fromStdString(ticker))) {
        state.SkipWithError("the palette did not open");
        return;
      }
      const Busy b = act(
          "Return in the palette", [&] { QTest::keyClick(palette_editor(app), Qt::Key_Return); },
          [&] { return security_shown(app, ticker); });
      if (threads_asked) {
        int tables = 0, builds = 0;
        for (QWidget* w : app.window().findChildren<QWidget*>()) {
          const QVariant n = w->property("builds");
          if (!n.isValid() || !w->isVisible()) continue;
          ++tables;
          builds += n.toInt();
        }
        std::fprintf(stderr, "  tables shown %d, their builds %d\n", tables, builds);
      }
      const auto shown = s.subject.open_security.get_untracked();
      if (!b.settled || s.nav.current_view.get_untracked() != state::View::Security || !shown ||
          shown->symbol != ticker) {
        std::fprintf(stderr, "page open bench: %s typed, settled %d, on %s showing %s\n", ticker.c_str(),
                     b.settled, std::string(state::view_name(s.nav.current_view.get_untracked())).c_str(),
                     shown ? shown->symbol.c_str() : "none");
        state.SkipWithError("Return did not settle on the security's page");
        return;
      }
      state.SetIterationTime(shown_s(b));
      totals.add(b);
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// The base currency changed from the palette with the Holdings page shown, each iteration
// the other of two currencies: every position, transaction row and figure the window holds
// is built anew on the workers, and the window takes them in and measures the table's
// columns again. The headline is until the Holdings rows read in the new currency.
void BM_BaseCurrencyToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    if (!app.wait_until([&] { return !s.portfolio.holding_rows.get_untracked().empty(); })) {
      state.SkipWithError("no holding rows were shown");
      return;
    }
    settle();
    Totals totals;
    bool to_eur = true;
    for (auto _ : state) {
      const vek::core::Currency target = to_eur ? vek::core::Currency::EUR : vek::core::Currency::USD;
      const char* typed = to_eur ? "base currency eur" : "base currency usd";
      to_eur = !to_eur;
      if (!palette_typed(app, QString::fromLatin1(typed))) {
        state.SkipWithError("the palette did not open");
        return;
      }
      const Busy b = act(
          "a base currency", [&] { QTest::keyClick(palette_editor(app), Qt::Key_Return); },
          [&] {
            return s.portfolio.portfolio_snapshot.with_untracked(
                [&](const state::PortfolioSnapshot& p) { return p.base_currency == target; });
          });
      if (!b.settled || b.ready_ms < 0) {
        state.SkipWithError("the new base currency did not reach the window");
        return;
      }
      state.SetIterationTime(shown_s(b));
      totals.add(b);
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

BENCHMARK_CAPTURE(BM_FirstTagsToIdle, M, testing::Seed::M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstTagsToIdle, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// A key sequence as a person types it on the window, with no control focused.
void chord(testing::Running& app, Qt::Key first, Qt::Key second) {
  QTest::keyClick(&app.window(), first);
  QTest::keyClick(&app.window(), second);
}

// To idle after an unmeasured chord, and past the time-out its first key started: that
// timer fires once whatever came of the sequence, and would land in the next measurement.
void settle_after_chord(Clock::time_point chord_at) {
  settle();
  std::this_thread::sleep_until(chord_at + vek::app::window::kKeySequenceTimeout +
                                std::chrono::milliseconds(20));
  settle();
}

struct PageKey {
  state::View view;
  Qt::Key key;
};

// From the Overview, with every page built ahead and the window idle: false when it is not.
bool on_overview_at_rest(testing::Running& app) {
  const state::AppState& s = app.state();
  if (!app.wait_until([&] { return s.nav.warmup_done.get_untracked(); })) return false;
  settle();
  if (s.nav.current_view.get_untracked() != state::View::Overview) {
    const auto at = Clock::now();
    chord(app, Qt::Key_G, Qt::Key_O);
    settle_after_chord(at);
  }
  return s.nav.current_view.get_untracked() == state::View::Overview;
}

// `g <key>` to idle; false when it did not settle on the page.
bool switch_to(benchmark::State& state, testing::Running& app, PageKey to, Busy& b) {
  b = act(
      "a page switch", [&] { chord(app, Qt::Key_G, to.key); },
      [&] {
        return app.state().nav.current_view.get_untracked() == to.view &&
               vek::app::performance::derivations_in_flight() == 0;
      });
  const state::View now = app.state().nav.current_view.get_untracked();
  if (b.settled && now == to.view) return true;
  std::fprintf(stderr, "page open bench: g to %s, settled %d, on %s\n",
               std::string(state::view_name(to.view)).c_str(), b.settled,
               std::string(state::view_name(now)).c_str());
  state.SkipWithError("the keys did not settle on the page");
  return false;
}

// Each iteration starts the window again, so each switch is the page's first showing.
void BM_FirstSwitchToIdle(benchmark::State& state, testing::Seed seed, PageKey to) {
  Totals totals;
  for (auto _ : state) {
    bool ok = false;
    const testing::Ended end = page_open_harness(seed).run([&](testing::Running& app) {
      if (!app.wait_for_startup() || !on_overview_at_rest(app)) return;
      Busy b;
      if (!switch_to(state, app, to, b)) return;
      ok = true;
      state.SetIterationTime(shown_s(b));
      totals.add(b);
    });
    if (!end.clean() || !ok) {
      if (end.clean()) return;
      state.SkipWithError("the window did not come up");
      return;
    }
  }
  totals.report(state);
  report_goal(state, seed);
}

// One window: the page shown once, then each iteration back to the Overview and to it again.
void BM_SwitchAgainToIdle(benchmark::State& state, testing::Seed seed, PageKey to) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_overview_at_rest(app)) {
      state.SkipWithError("the Overview did not come to rest");
      return;
    }
    Busy b;
    if (!switch_to(state, app, to, b)) return;
    settle();
    Totals totals;
    for (auto _ : state) {
      const auto at = Clock::now();
      chord(app, Qt::Key_G, Qt::Key_O);
      settle_after_chord(at);
      if (!switch_to(state, app, to, b)) return;
      state.SetIterationTime(shown_s(b));
      totals.add(b);
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// Six keys into the notes search, each to idle, then the field emptied unmeasured; each
// iteration one word.
void BM_NotesSearchKeysToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    app.open(state::View::Notes);
    QLineEdit* field = nullptr;
    if (!app.wait_until([&] {
          auto* w = app.window().findChild<QWidget*>(QStringLiteral("note-list-search"));
          field = w ? w->findChild<QLineEdit*>() : nullptr;
          if (!field && w) field = qobject_cast<QLineEdit*>(w);
          return field && field->isVisible();
        })) {
      state.SkipWithError("the notes search was not shown");
      return;
    }
    settle();
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    settle();
    static const char* const kWords[] = {"market", "growth", "income", "energy", "rating", "margin"};
    Totals totals;
    double longest_wall = 0;
    size_t next = 0;
    for (auto _ : state) {
      const std::string word = kWords[next++ % std::size(kWords)];
      double wall = 0;
      for (char ch : word) {
        const auto wall0 = Clock::now();
        const double cpu0 = thread_cpu_ms();
        QTest::keyClick(field, ch);
        const Busy b = run_to_idle(wall0, cpu0);
        if (!b.settled) {
          state.SkipWithError("a key in the search did not settle");
          return;
        }
        wall += b.wall_ms;
        longest_wall = std::max(longest_wall, b.wall_ms);
        totals.add(b);
      }
      if (field->text().toStdString() != word) {
        std::fprintf(stderr, "page open bench: the search reads %s\n", field->text().toStdString().c_str());
        state.SkipWithError("the search did not take the keys");
        return;
      }
      state.SetIterationTime(wall / 1e3);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(field, Qt::Key_Backspace);
      settle();
    }
    totals.report(state);
    report_goal(state, seed);
    state.counters["max_key_wall_ms"] = longest_wall;
  });
}

// The start itself: each iteration a window started anew, every turn of its loop from the
// window shown until the start-up is done, every page was built ahead and the loop stayed
// empty (the Overview's first build and paint, each page built ahead, the snapshots the
// background cycles deliver). The iteration's time is until the pages were built ahead.
void BM_StartToPagesBuiltAhead(benchmark::State& state, testing::Seed seed) {
  using Phase = state::StartupState::Phase;
  Totals totals;
  for (auto _ : state) {
    bool ok = false;
    const testing::Ended end = page_open_harness(seed).run([&](testing::Running& app) {
      const state::AppState& s = app.state();
      const Busy b = act(
          "the start", [] {},
          [&] {
            const Phase phase = s.status.startup_state.get_untracked().phase;
            return (phase == Phase::Complete || phase == Phase::Failed) && s.nav.warmup_done.get_untracked();
          });
      if (!b.settled || s.status.startup_state.get_untracked().phase != Phase::Complete) return;
      ok = true;
      state.SetIterationTime(shown_s(b));
      totals.add(b);
    });
    if (!end.clean() || !ok) {
      state.SkipWithError("the start did not finish building the pages ahead");
      return;
    }
  }
  totals.report(state);
  report_goal(state, seed);
}

constexpr PageKey kHoldings{state::View::Holdings, Qt::Key_H};
constexpr PageKey kPerformance{state::View::Performance, Qt::Key_P};
constexpr PageKey kAllocation{state::View::Allocation, Qt::Key_A};

// The Performance page at MAX with its events shown: the Events chip pressed once on the
// first visit, then each iteration `g p` from the Overview to idle and the pointer moved to
// six places over the chart, each to idle. The longest turn is over every action of every
// iteration; the iteration's time is until the page's figures were shown plus its moves.
void BM_PerformanceEventsToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_overview_at_rest(app)) {
      state.SkipWithError("the Overview did not come to rest");
      return;
    }
    Busy b;
    if (!switch_to(state, app, kPerformance, b)) return;
    settle();
    QPointer<QWidget> chip = app.window().findChild<QWidget*>(QStringLiteral("performance-events-chip"));
    if (!chip) {
      state.SkipWithError("no Events chip");
      return;
    }
    const Busy on = act(
        "the Events chip", [&] { QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center()); },
        [] { return vek::app::performance::derivations_in_flight() == 0; });
    settle();
    // The chip is built again when it turns the events on: the one shown is another.
    QWidget* shown = nullptr;
    for (auto* w : app.window().findChildren<QWidget*>(QStringLiteral("performance-events-chip")))
      if (w->isVisible()) shown = w;
    if (!shown || shown == chip.data()) {
      state.SkipWithError("the Events chip did not turn the events on");
      return;
    }
    Totals opens, moves;
    moves.add(on);
    for (auto _ : state) {
      const auto at = Clock::now();
      chord(app, Qt::Key_G, Qt::Key_O);
      settle_after_chord(at);
      if (!switch_to(state, app, kPerformance, b)) return;
      opens.add(b);
      double wall = shown_s(b);
      auto* chart = app.window().findChild<QWidget*>(QStringLiteral("performance-chart"));
      if (!chart || !chart->isVisible()) {
        state.SkipWithError("no chart shown");
        return;
      }
      for (int i = 0; i < 6; ++i) {
        const QPoint to(chart->width() * (2 + i) / 10, chart->height() * (3 + i % 3) / 6);
        const Busy moved = act("a pointer move over the chart", [&] { QTest::mouseMove(chart, to); });
        if (!moved.settled) {
          state.SkipWithError("a pointer move did not settle");
          return;
        }
        moves.add(moved);
        wall += moved.wall_ms / 1e3;
      }
      state.SetIterationTime(wall);
    }
    opens.report(state);
    state.counters["open_max_turn_ms"] = opens.longest_turn;
    state.counters["move_max_turn_ms"] = moves.longest_turn;
    state.counters["max_turn_ms"] = std::max(opens.longest_turn, moves.longest_turn);
    state.counters["move_idle_ms"] = moves.idle / std::max(moves.runs, 1);
    report_goal(state, seed);
  });
}

BENCHMARK_CAPTURE(BM_TagCardClickToIdle, M, testing::Seed::M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_TagCardClickToIdle, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_PaletteSecurityToIdle, M, testing::Seed::M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_PaletteSecurityToIdle, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

BENCHMARK_CAPTURE(BM_StartToPagesBuiltAhead, M, testing::Seed::M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_StartToPagesBuiltAhead, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstSwitchToIdle, Holdings_M, testing::Seed::M, kHoldings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstSwitchToIdle, Holdings_L, testing::Seed::L, kHoldings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_SwitchAgainToIdle, Holdings_M, testing::Seed::M, kHoldings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_SwitchAgainToIdle, Holdings_L, testing::Seed::L, kHoldings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_FirstSwitchToIdle, Performance_M, testing::Seed::M, kPerformance)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstSwitchToIdle, Performance_L, testing::Seed::L, kPerformance)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PerformanceEventsToIdle, M, testing::Seed::M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PerformanceEventsToIdle, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstSwitchToIdle, Allocation_M, testing::Seed::M, kAllocation)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstSwitchToIdle, Allocation_L, testing::Seed::L, kAllocation)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_BaseCurrencyToIdle, M, testing::Seed::M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_BaseCurrencyToIdle, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_NotesSearchKeysToIdle, M, testing::Seed::M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_NotesSearchKeysToIdle, L, testing::Seed::L)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// --- the actions on the pages after their first showing ------------------------------------

// A wait for what an action's page shows before the action.
constexpr std::chrono::seconds kWait{30};

constexpr PageKey kTransactions{state::View::Transactions, Qt::Key_X};
constexpr PageKey kAccounts{state::View::Accounts, Qt::Key_N};
constexpr PageKey kNotes{state::View::Notes, Qt::Key_M};
constexpr PageKey kSettings{state::View::Settings, Qt::Key_S};
constexpr PageKey kOverview{state::View::Overview, Qt::Key_O};

QWidget* shown_named(QWidget& root, const QString& name) {
  return testing::find_shown(root, [&](QWidget& w) { return w.objectName() == name; });
}

std::vector<QWidget*> all_shown_named(QWidget& root, const QString& name) {
  std::vector<QWidget*> out;
  for (QWidget* w : root.findChildren<QWidget*>(name))
    if (w->isVisible()) out.push_back(w);
  return out;
}

// The shown label reading `text` under `root`.
QWidget* shown_label(QWidget& root, const QString& text) {
  return testing::find_shown(root, [&](QWidget& w) {
    auto* label = qobject_cast<vek::app::ui::toolkit::TextLabel*>(&w);
    return label && label->text() == text;
  });
}

void press(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// On `to` by its keys from the Overview, at rest.
bool on_page_at_rest(benchmark::State& state, testing::Running& app, PageKey to) {
  if (!on_overview_at_rest(app)) {
    state.SkipWithError("the Overview did not come to rest");
    return false;
  }
  if (to.view == state::View::Overview) return true;
  Busy b;
  if (!switch_to(state, app, to, b)) return false;
  settle();
  return true;
}

// Back to the Overview by `g o` from another page, each iteration: the grid shown again.
void BM_OverviewAgainToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_page_at_rest(state, app, kOverview)) return;
    Totals totals;
    const PageKey away[] = {kHoldings, kTransactions, kAccounts};
    size_t next = 0;
    for (auto _ : state) {
      const auto at = Clock::now();
      chord(app, Qt::Key_G, away[next++ % std::size(away)].key);
      settle_after_chord(at);
      Busy b;
      if (!switch_to(state, app, kOverview, b)) return;
      state.SetIterationTime(shown_s(b));
      totals.add(b);
      settle_after_chord(Clock::now());
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// Labels pressed in turn on a page, each to idle, the labels found under the shown widget of
// that name; the page reached by its keys, or for a security's page through the palette.
struct Presses {
  PageKey page;
  const char* within;
  std::vector<const char*> labels;
  bool on_security = false;  // the largest holding's page, opened from the palette
};

// The Overview's presets: the grid laid out with each preset's widgets.
const Presses kOverviewPresets{kOverview, "overview-presets", {"Focus", "Research", "Default"}};
// The Transactions layout and page size: flat and grouped, a thousand rows a page and back.
const Presses kTransactionsLayout{kTransactions, "transactions-page", {"Flat", "1000", "Grouped", "250"}};
// The Holdings layout.
const Presses kHoldingsLayout{kHoldings, "holdings-page", {"Flat", "Grouped"}};
// The Allocation page's charts and groupings.
const Presses kAllocationViews{
    kAllocation,
    "allocation-page",
    {"Bar", "Treemap", "Donut", "Sector", "Region", "Account Type", "Currency", "Asset Class"}};
// A security's research windows and periods: every card of the page follows them.
const Presses kSecurityChoices{
    kHoldings, "security-scroll", {"5Y", "Max", "Annual", "TTM", "1Y", "Quarterly", "3Y"}, true};

void BM_PressesToIdle(benchmark::State& state, testing::Seed seed, const Presses& presses) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_page_at_rest(state, app, presses.page)) return;
    if (presses.on_security) {
      const auto rows = app.state().portfolio.holding_rows.get_untracked();
      const std::string ticker = rows.empty() ? std::string() : rows.front().ticker;
      if (ticker.empty() || !palette_typed(app, QString::fromStdString(ticker))) {
        state.SkipWithError("the palette did not open on a holding");
        return;
      }
      QTest::keyClick(palette_editor(app), Qt::Key_Return);
      if (!app.wait_until([&] { return security_shown(app, ticker); }, kWait)) {
        state.SkipWithError("the security's page did not show");
        return;
      }
      settle();
    }
    const QString within = QString::fromLatin1(presses.within);
    Totals totals;
    size_t next = 0;
    for (auto _ : state) {
      const QString text = QString::fromLatin1(presses.labels[next++ % presses.labels.size()]);
      QWidget* label = nullptr;
      if (!app.wait_until(
              [&] {
                QWidget* root = shown_named(app.window(), within);
                return root && (label = shown_label(*root, text));
              },
              kWait)) {
        std::fprintf(stderr, "page open bench: no %s under %s\n", text.toStdString().c_str(), presses.within);
        state.SkipWithError("a label to press was not shown");
        return;
      }
      const Busy b = act("a press on a page", [&] { press(label); });
      if (!b.settled) {
        state.SkipWithError("a press did not settle");
        return;
      }
      state.SetIterationTime(b.wall_ms / 1e3);
      totals.add(b);
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// A press on each of the table's column headers in turn, each to idle: a column pressed
// again turns its order.
void BM_TableSortToIdle(benchmark::State& state, testing::Seed seed, PageKey page, const char* root_name) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_page_at_rest(state, app, page)) return;
    QWidget* root = nullptr;
    if (!app.wait_until(
            [&] {
              root = shown_named(app.window(), QString::fromLatin1(root_name));
              return root && !all_shown_named(*root, QStringLiteral("table-row")).empty();
            },
            kWait)) {
      state.SkipWithError("the table's rows were not shown");
      return;
    }
    settle();
    const size_t headers = all_shown_named(*root, QStringLiteral("table-header-cell")).size();
    if (headers == 0) {
      state.SkipWithError("no column header was shown");
      return;
    }
    Totals totals;
    size_t next = 0;
    for (auto _ : state) {
      // Found again each time: a sort may build the header anew.
      const auto cells = all_shown_named(*root, QStringLiteral("table-header-cell"));
      if (cells.empty()) {
        state.SkipWithError("the header went away");
        return;
      }
      QWidget* cell = cells[next++ % cells.size()];
      const Busy b = act("a column header", [&] { press(cell); });
      if (!b.settled) {
        state.SkipWithError("a sort did not settle");
        return;
      }
      state.SetIterationTime(b.wall_ms / 1e3);
      totals.add(b);
    }
    totals.report(state);
    report_goal(state, seed);
    state.counters["columns"] = static_cast<double>(headers);
  });
}

// Keys typed into the Transactions search, each to idle (the debounced load among its
// turns), then the field emptied, measured too; each iteration one word.
void BM_TransactionsSearchKeysToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_page_at_rest(state, app, kTransactions)) return;
    QLineEdit* field = nullptr;
    if (!app.wait_until(
            [&] {
              QWidget* bar = shown_named(app.window(), QStringLiteral("transactions-toolbar"));
              field = bar ? qobject_cast<QLineEdit*>(testing::find_shown(
                                *bar, [](QWidget& w) { return qobject_cast<QLineEdit*>(&w) != nullptr; }))
                          : nullptr;
              return field != nullptr;
            },
            kWait)) {
      state.SkipWithError("the transactions search was not shown");
      return;
    }
    press(field);
    settle();
    static const char* const kWords[] = {"xaa", "#theme", "company", "xb", "broker", "xac"};
    Totals totals;
    size_t next = 0;
    for (auto _ : state) {
      const std::string word = kWords[next++ % std::size(kWords)];
      double wall = 0;
      auto one_key = [&](const std::function<void()>& key) {
        const Busy b = act("a key in the transactions search", key);
        wall += b.wall_ms;
        totals.add(b);
        return b.settled;
      };
      for (char ch : word)
        if (!one_key([&] { QTest::keyClick(field, ch); })) {
          state.SkipWithError("a key in the search did not settle");
          return;
        }
      if (field->text().toStdString() != word) {
        state.SkipWithError("the search did not take the keys");
        return;
      }
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      if (!one_key([&] { QTest::keyClick(field, Qt::Key_Backspace); })) {
        state.SkipWithError("emptying the search did not settle");
        return;
      }
      state.SetIterationTime(wall / 1e3);
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// A press on a Holdings row opens its drawer; the headline is until the drawer names the
// position. Escape closes it unmeasured; each iteration another row.
void BM_HoldingsDrawerToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    const state::AppState& s = app.state();
    if (!on_page_at_rest(state, app, kHoldings)) return;
    Totals totals;
    size_t next = 0;
    for (auto _ : state) {
      std::vector<QWidget*> rows;
      if (!app.wait_until(
              [&] {
                rows = all_shown_named(app.window(), QStringLiteral("table-row"));
                return !rows.empty();
              },
              kWait)) {
        state.SkipWithError("no holdings row was shown");
        return;
      }
      QWidget* row = rows[next++ % std::min<size_t>(rows.size(), 8)];
      const Busy b = act(
          "a holdings row",
          [&] { QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, row->height() / 2)); },
          [&] {
            const auto target = s.overlays.holdings_drawer_target.get_untracked();
            const auto detail = s.loaded.position_detail.get_untracked();
            return target && detail && detail->security_id == target->second &&
                   shown_named(app.window(), QStringLiteral("holdings-drawer"));
          });
      if (!b.settled || b.ready_ms < 0) {
        state.SkipWithError("the drawer did not show the position");
        return;
      }
      state.SetIterationTime(shown_s(b));
      totals.add(b);
      QTest::keyClick(&app.window(), Qt::Key_Escape);
      settle();
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// The notes list shown beside the editor: the header's "Notes" pressed when a note took the
// page; false when no row came.
bool notes_list_shown(testing::Running& app) {
  if (!app.wait_until(
          [&] {
            return shown_named(app.window(), QStringLiteral("note-row")) ||
                   shown_named(app.window(), QStringLiteral("notes-header-section"));
          },
          kWait))
    return false;
  if (!shown_named(app.window(), QStringLiteral("note-row")))
    press(shown_named(app.window(), QStringLiteral("notes-header-section")));
  return app.wait_until([&] { return shown_named(app.window(), QStringLiteral("note-row")) != nullptr; },
                        kWait);
}

// A press on a note of the list opens it in the editor; each iteration another note.
void BM_NoteOpenToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_page_at_rest(state, app, kNotes)) return;
    if (!notes_list_shown(app)) {
      state.SkipWithError("the notes list was not shown");
      return;
    }
    settle();
    Totals totals;
    size_t next = 0;
    for (auto _ : state) {
      // The note opened last covers the list in a window this narrow.
      if (!notes_list_shown(app)) {
        state.SkipWithError("the notes list was not shown");
        return;
      }
      settle();
      const std::vector<QWidget*> rows = all_shown_named(app.window(), QStringLiteral("note-row"));
      if (rows.size() < 2) {
        state.SkipWithError("the notes list was not shown");
        return;
      }
      QWidget* row = rows[next++ % std::min<size_t>(rows.size(), 6)];
      const QString id = row->property("note_id").toString();
      const Busy b = act("a note of the list", [&] { press(row); });
      const auto open = app.state().notes.selected_note.get_untracked();
      if (!b.settled || !open || QString::fromStdString(open->str()) != id) {
        state.SkipWithError("the press did not open the note");
        return;
      }
      state.SetIterationTime(b.wall_ms / 1e3);
      totals.add(b);
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// A note made long (about 60,000 characters of paragraphs and lists, pasted unmeasured), then
// keys typed at its end, each to idle (the autosave among them); each iteration one word.
void BM_LongNoteTypingToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_page_at_rest(state, app, kNotes)) return;
    QWidget* row = nullptr;
    if (!notes_list_shown(app) || !(row = shown_named(app.window(), QStringLiteral("note-row")))) {
      state.SkipWithError("the notes list was not shown");
      return;
    }
    press(row);
    vek::app::ui::notes::MarkdownEditorView* editor = nullptr;
    if (!app.wait_until(
            [&] {
              return (editor = qobject_cast<vek::app::ui::notes::MarkdownEditorView*>(
                          shown_named(app.window(), QStringLiteral("note-body"))));
            },
            kWait)) {
      state.SkipWithError("the note's editor was not shown");
      return;
    }
    settle();
    QString body;
    for (int i = 0; body.size() < 60'000; ++i)
      body += QStringLiteral(
                  "## Section %1\n\nRevenue grew in the quarter while margins held; the thesis "
                  "stands on **pricing** and the backlog.\n\n- point one\n- point two\n\n")
                  .arg(i);
    QGuiApplication::clipboard()->setText(body);
    press(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    settle();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    settle();
    if (editor->text().size() < static_cast<size_t>(body.size())) {
      state.SkipWithError("the long body was not pasted");
      return;
    }
    static const char* const kWords[] = {" market", " growth", " income", " energy"};
    Totals totals;
    size_t next = 0;
    for (auto _ : state) {
      double wall = 0;
      for (char ch : std::string(kWords[next++ % std::size(kWords)])) {
        const Busy b = act("a key in a long note", [&] { QTest::keyClick(editor, ch); });
        if (!b.settled) {
          state.SkipWithError("a key in the note did not settle");
          return;
        }
        wall += b.wall_ms;
        totals.add(b);
      }
      state.SetIterationTime(wall / 1e3);
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// From one security's page to the next by the palette, three holdings in turn, so each page
// after the first three is a second or third visit; the headline is until the first screen
// shows the new security.
void BM_SecurityRevisitToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    const state::AppState& s = app.state();
    std::vector<std::string> tickers;
    for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked())
      if (!row.ticker.empty() && std::find(tickers.begin(), tickers.end(), row.ticker) == tickers.end())
        tickers.push_back(row.ticker);
    if (tickers.size() < 3) {
      state.SkipWithError("fewer than three holdings have a ticker");
      return;
    }
    tickers.resize(3);
    auto visit = [&](const std::string& ticker, Busy& b) {
      if (!palette_typed(app, QString::fromStdString(ticker))) return false;
      b = act(
          "Return in the palette on a security's page",
          [&] { QTest::keyClick(palette_editor(app), Qt::Key_Return); },
          [&] { return security_shown(app, ticker); });
      return b.settled && security_shown(app, ticker);
    };
    Busy b;
    if (!visit(tickers[0], b)) {
      state.SkipWithError("the first security's page did not show");
      return;
    }
    settle();
    Totals totals;
    size_t next = 1;
    for (auto _ : state) {
      if (!visit(tickers[next++ % tickers.size()], b)) {
        state.SkipWithError("Return did not settle on the security's page");
        return;
      }
      state.SetIterationTime(shown_s(b));
      totals.add(b);
      settle();
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// The Settings page's sections pressed in turn in its list, each to idle.
void BM_SettingsSectionsToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_page_at_rest(state, app, kSettings)) return;
    std::vector<QString> sections;
    for (QWidget* w : app.window().findChildren<QWidget*>())
      if (w->isVisible() && w->objectName().startsWith(QStringLiteral("settings-nav-")) &&
          w->objectName() != QStringLiteral("settings-nav-dot") &&
          w->objectName() != QStringLiteral("settings-nav-list") &&
          std::find(sections.begin(), sections.end(), w->objectName()) == sections.end())
        sections.push_back(w->objectName());
    if (sections.size() < 2) {
      state.SkipWithError("the settings' sections were not listed");
      return;
    }
    Totals totals;
    size_t next = 1;
    for (auto _ : state) {
      QWidget* item = shown_named(app.window(), sections[next++ % sections.size()]);
      if (!item) {
        state.SkipWithError("a settings section went from the list");
        return;
      }
      const Busy b = act("a settings section", [&] { press(item); });
      if (!b.settled) {
        state.SkipWithError("a settings section did not settle");
        return;
      }
      state.SetIterationTime(b.wall_ms / 1e3);
      totals.add(b);
    }
    totals.report(state);
    report_goal(state, seed);
    state.counters["sections"] = static_cast<double>(sections.size());
  });
}

// The drawings of the chart's first pane.
std::vector<vek::core::Drawing> first_pane_drawings(const state::AppState& s) {
  const auto id = s.chart.current_workspace.get_untracked();
  if (!id) return {};
  return s.chart.workspaces.with_untracked(
      [&](const std::map<vek::core::WorkspaceId, vek::core::ChartWorkspace>& map) {
        const auto it = map.find(*id);
        return it == map.end() || it->second.panes.empty() ? std::vector<vek::core::Drawing>{}
                                                           : it->second.panes[0].drawings;
      });
}

// The shown pane overlay once its plot is laid out over loaded bars.
vek::app::ui::chart::DrawingOverlay* ready_overlay(QWidget& window) {
  for (auto* o : window.findChildren<vek::app::ui::chart::DrawingOverlay*>(QStringLiteral("pane-drawings"))) {
    if (!o->isVisible()) continue;
    const auto spec = o->overlay().spec.get_untracked();
    if (o->overlay().transform.get_untracked() && spec && !spec->series.empty() && spec->series[0].points &&
        spec->series[0].points->size() > 20)
      return o;
  }
  return nullptr;
}

// A trend line drawn on a held security's chart (unmeasured); then each iteration the line
// pressed to select it, Delete, and the undo key, the two keys each to idle: the headline is
// until the pane's drawings read so.
void BM_DrawingDeleteUndoToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    const state::AppState& s = app.state();
    const auto rows = s.portfolio.holding_rows.get_untracked();
    if (rows.empty() || !on_page_at_rest(state, app, kOverview)) return;
    const std::string ticker = rows.front().ticker;
    const auto at = Clock::now();
    chord(app, Qt::Key_G, Qt::Key_C);
    settle_after_chord(at);
    s.chart.symbol_request.set(ticker);
    if (!app.wait_until([&] { return ready_overlay(app.window()) != nullptr; }, kWait)) {
      state.SkipWithError("the chart did not show the security");
      return;
    }
    settle();
    // The trend-line tool, as its key sets it, and two presses on the plot.
    s.chart.drawing_tool.set(1);
    settle();
    auto* overlay = ready_overlay(app.window());
    auto* chart =
        overlay ? overlay->parentWidget()->findChild<QWidget*>(QStringLiteral("pane-chart")) : nullptr;
    if (!chart) {
      state.SkipWithError("no pane chart");
      return;
    }
    const auto t = *overlay->overlay().transform.get_untracked();
    const QPoint a(static_cast<int>(t.left + (t.right - t.left) * 0.3),
                   static_cast<int>(t.top + (t.bottom - t.top) * 0.4));
    const QPoint b(static_cast<int>(t.left + (t.right - t.left) * 0.6),
                   static_cast<int>(t.top + (t.bottom - t.top) * 0.6));
    const size_t before = first_pane_drawings(s).size();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, b);
    if (!app.wait_until([&] { return first_pane_drawings(s).size() == before + 1; }, kWait)) {
      state.SkipWithError("the line was not drawn");
      return;
    }
    s.chart.drawing_tool.set(0);
    settle();
    const QPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    Totals totals;
    for (auto _ : state) {
      overlay = ready_overlay(app.window());
      if (!overlay) {
        state.SkipWithError("the pane went away");
        return;
      }
      QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, mid);
      settle();
      const Busy gone = act(
          "Delete on a selected drawing", [&] { QTest::keyClick(&app.window(), Qt::Key_Delete); },
          [&] { return first_pane_drawings(s).size() == before; });
      const Busy back = act(
          "the undo key", [&] { QTest::keyClick(&app.window(), Qt::Key_Z, Qt::ControlModifier); },
          [&] { return first_pane_drawings(s).size() == before + 1; });
      if (!gone.settled || gone.ready_ms < 0 || !back.settled || back.ready_ms < 0) {
        state.SkipWithError("the drawing was not deleted and brought back");
        return;
      }
      state.SetIterationTime(shown_s(gone) + shown_s(back));
      totals.add(gone);
      totals.add(back);
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

// Keys typed into the palette, each to idle, then Escape unmeasured; each iteration one query.
void BM_PaletteSearchKeysToIdle(benchmark::State& state, testing::Seed seed) {
  in_window(state, seed, [&](testing::Running& app) {
    if (!on_page_at_rest(state, app, kHoldings)) return;
    static const char* const kQueries[] = {"apple", "settings", "energy", ">theme", "note", "base"};
    Totals totals;
    size_t next = 0;
    for (auto _ : state) {
      if (!palette_typed(app, QString())) {
        state.SkipWithError("the palette did not open");
        return;
      }
      double wall = 0;
      for (char ch : std::string(kQueries[next++ % std::size(kQueries)])) {
        const Busy b = act("a key in the palette", [&] { QTest::keyClick(palette_editor(app), ch); });
        if (!b.settled) {
          state.SkipWithError("a key in the palette did not settle");
          return;
        }
        wall += b.wall_ms;
        totals.add(b);
      }
      state.SetIterationTime(wall / 1e3);
      QTest::keyClick(palette_editor(app), Qt::Key_Escape);
      settle();
    }
    totals.report(state);
    report_goal(state, seed);
  });
}

#define VEK_WINDOW_BENCH(fn, name, iterations, ...) \
  BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)          \
      ->UseManualTime()                             \
      ->Unit(benchmark::kMillisecond)               \
      ->Iterations(iterations)

VEK_WINDOW_BENCH(BM_FirstSwitchToIdle, Transactions_M, 3, testing::Seed::M, kTransactions);
VEK_WINDOW_BENCH(BM_FirstSwitchToIdle, Transactions_L, 3, testing::Seed::L, kTransactions);
VEK_WINDOW_BENCH(BM_SwitchAgainToIdle, Transactions_M, 8, testing::Seed::M, kTransactions);
VEK_WINDOW_BENCH(BM_SwitchAgainToIdle, Transactions_L, 8, testing::Seed::L, kTransactions);
VEK_WINDOW_BENCH(BM_TableSortToIdle, Transactions_M, 16, testing::Seed::M, kTransactions,
                 "transactions-page");
VEK_WINDOW_BENCH(BM_TableSortToIdle, Transactions_L, 16, testing::Seed::L, kTransactions,
                 "transactions-page");
VEK_WINDOW_BENCH(BM_TransactionsSearchKeysToIdle, M, 4, testing::Seed::M);
VEK_WINDOW_BENCH(BM_TransactionsSearchKeysToIdle, L, 4, testing::Seed::L);
VEK_WINDOW_BENCH(BM_PressesToIdle, TransactionsLayout_M, 8, testing::Seed::M, kTransactionsLayout);
VEK_WINDOW_BENCH(BM_PressesToIdle, TransactionsLayout_L, 8, testing::Seed::L, kTransactionsLayout);
VEK_WINDOW_BENCH(BM_TableSortToIdle, Holdings_M, 16, testing::Seed::M, kHoldings, "holdings-page");
VEK_WINDOW_BENCH(BM_TableSortToIdle, Holdings_L, 16, testing::Seed::L, kHoldings, "holdings-page");
VEK_WINDOW_BENCH(BM_PressesToIdle, HoldingsLayout_M, 6, testing::Seed::M, kHoldingsLayout);
VEK_WINDOW_BENCH(BM_PressesToIdle, HoldingsLayout_L, 6, testing::Seed::L, kHoldingsLayout);
VEK_WINDOW_BENCH(BM_HoldingsDrawerToIdle, M, 6, testing::Seed::M);
VEK_WINDOW_BENCH(BM_HoldingsDrawerToIdle, L, 6, testing::Seed::L);
VEK_WINDOW_BENCH(BM_FirstSwitchToIdle, Accounts_M, 3, testing::Seed::M, kAccounts);
VEK_WINDOW_BENCH(BM_FirstSwitchToIdle, Accounts_L, 3, testing::Seed::L, kAccounts);
VEK_WINDOW_BENCH(BM_SwitchAgainToIdle, Accounts_M, 8, testing::Seed::M, kAccounts);
VEK_WINDOW_BENCH(BM_SwitchAgainToIdle, Accounts_L, 8, testing::Seed::L, kAccounts);
VEK_WINDOW_BENCH(BM_PressesToIdle, AllocationViews_M, 8, testing::Seed::M, kAllocationViews);
VEK_WINDOW_BENCH(BM_PressesToIdle, AllocationViews_L, 8, testing::Seed::L, kAllocationViews);
VEK_WINDOW_BENCH(BM_FirstSwitchToIdle, Notes_M, 3, testing::Seed::M, kNotes);
VEK_WINDOW_BENCH(BM_FirstSwitchToIdle, Notes_L, 3, testing::Seed::L, kNotes);
VEK_WINDOW_BENCH(BM_NoteOpenToIdle, M, 6, testing::Seed::M);
VEK_WINDOW_BENCH(BM_NoteOpenToIdle, L, 6, testing::Seed::L);
VEK_WINDOW_BENCH(BM_LongNoteTypingToIdle, M, 3, testing::Seed::M);
VEK_WINDOW_BENCH(BM_LongNoteTypingToIdle, L, 3, testing::Seed::L);
VEK_WINDOW_BENCH(BM_SecurityRevisitToIdle, M, 6, testing::Seed::M);
VEK_WINDOW_BENCH(BM_SecurityRevisitToIdle, L, 6, testing::Seed::L);
VEK_WINDOW_BENCH(BM_PressesToIdle, SecurityChoices_M, 14, testing::Seed::M, kSecurityChoices);
VEK_WINDOW_BENCH(BM_PressesToIdle, SecurityChoices_L, 14, testing::Seed::L, kSecurityChoices);
VEK_WINDOW_BENCH(BM_FirstSwitchToIdle, Settings_M, 3, testing::Seed::M, kSettings);
VEK_WINDOW_BENCH(BM_FirstSwitchToIdle, Settings_L, 3, testing::Seed::L, kSettings);
VEK_WINDOW_BENCH(BM_SettingsSectionsToIdle, M, 10, testing::Seed::M);
VEK_WINDOW_BENCH(BM_SettingsSectionsToIdle, L, 10, testing::Seed::L);
VEK_WINDOW_BENCH(BM_OverviewAgainToIdle, M, 6, testing::Seed::M);
VEK_WINDOW_BENCH(BM_OverviewAgainToIdle, L, 6, testing::Seed::L);
VEK_WINDOW_BENCH(BM_PressesToIdle, OverviewPresets_M, 9, testing::Seed::M, kOverviewPresets);
VEK_WINDOW_BENCH(BM_PressesToIdle, OverviewPresets_L, 9, testing::Seed::L, kOverviewPresets);
VEK_WINDOW_BENCH(BM_DrawingDeleteUndoToIdle, M, 6, testing::Seed::M);
VEK_WINDOW_BENCH(BM_DrawingDeleteUndoToIdle, L, 6, testing::Seed::L);
VEK_WINDOW_BENCH(BM_PaletteSearchKeysToIdle, M, 4, testing::Seed::M);
VEK_WINDOW_BENCH(BM_PaletteSearchKeysToIdle, L, 4, testing::Seed::L);

}  // namespace
