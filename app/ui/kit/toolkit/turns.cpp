#include "app/ui/kit/toolkit/turns.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <deque>
#include <utility>

namespace vek::app::ui::toolkit {

namespace {

struct Pending {
  QPointer<QObject> owner;
  std::function<void()> step;
};

// The window's thread only: the steps waiting for a turn, and the application whose event
// loop holds the call that takes the next one (none while no call is posted).
struct TurnQueue {
  std::deque<Pending> steps;
  QPointer<QCoreApplication> posted_on;
  QPointer<QCoreApplication> watched;
};

TurnQueue& turn_queue() {
  static TurnQueue queue;
  return queue;
}

void take_turn();

void post_turn() {
  TurnQueue& q = turn_queue();
  QCoreApplication* app = QCoreApplication::instance();
  // An application gone with the call still posted never delivers it: post on the new one.
  if (!app || q.posted_on == app) return;
  q.posted_on = app;
  if (q.watched != app) {
    q.watched = app;
    // What the steps hold goes with the application, not after it at the program's exit.
    QObject::connect(app, &QObject::destroyed, [] { turn_queue().steps.clear(); });
  }
  QMetaObject::invokeMethod(
      app, [] { take_turn(); }, Qt::QueuedConnection);
}

void take_turn() {
  TurnQueue& q = turn_queue();
  q.posted_on = nullptr;
  while (!q.steps.empty()) {
    Pending next = std::move(q.steps.front());
    q.steps.pop_front();
    if (!next.owner) continue;
    next.step();
    break;
  }
  if (!q.steps.empty()) post_turn();
}

// The steps waiting for a paint before their turn.
size_t paint_waits = 0;

using Clock = std::chrono::steady_clock;

// When the window's thread last ended a pass of its loop that delivered anything: a rest is
// counted from there, so work that came in meanwhile (the answers a page's first screen asked
// for, a snapshot) does not use it up and the step never runs on from that work in one
// stretch. A pass starts where the one before ended; events mark a pass as one that worked.
class QuietWatch final : public QObject {
 public:
  explicit QuietWatch(QCoreApplication* app) : QObject(app) {
    app->installEventFilter(this);
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(app->thread())) {
      connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &QuietWatch::pass_starts);
      connect(loop, &QAbstractEventDispatcher::awake, this, &QuietWatch::pass_starts);
    }
  }
  // How long the thread has been free before the pass now running.
  std::chrono::milliseconds quiet() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_work_end_);
  }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    worked_ = true;
    return false;
  }

 private:
  void pass_starts() {
    if (!worked_) return;
    worked_ = false;
    last_work_end_ = Clock::now();
  }

  bool worked_ = false;
  Clock::time_point last_work_end_ = Clock::now();
};

QuietWatch* quiet_watch() {
  static QPointer<QuietWatch> watch;
  QCoreApplication* app = QCoreApplication::instance();
  if (!watch && app) watch = new QuietWatch(app);
  return watch;
}

// At most this much longer than asked a rest waits for the thread to be free, so a window
// busy without end still runs the step.
constexpr std::chrono::milliseconds kLongestRestDelay{200};

// Runs `step` once `ms` have passed and the thread has been free for the last of them (at
// most kQuietMs of them) before the pass it runs in; a timer on `context`.
constexpr std::chrono::milliseconds kQuietMs{8};
void after_quiet(QObject* context, int ms, std::function<void()> step,
                 Clock::time_point until = Clock::time_point{}) {
  if (until == Clock::time_point{}) until = Clock::now() + std::chrono::milliseconds(ms) + kLongestRestDelay;
  quiet_watch();
  QTimer::singleShot(ms, context, [context, ms, step = std::move(step), until]() mutable {
    const QuietWatch* watch = quiet_watch();
    const auto need = std::min(std::chrono::milliseconds(ms), kQuietMs);
    const auto had = watch ? watch->quiet() : need;
    if (had >= need || Clock::now() >= until) {
      step();
      return;
    }
    after_quiet(context, static_cast<int>((need - had).count()), std::move(step), until);
  });
}

// Waits for the window's next update request (its paint follows in the same turn), then hands
// the step to a later turn.
class PaintWait final : public QObject {
 public:
  PaintWait(QWidget* widget, std::function<void()> step, int rest_ms)
      : QObject(widget),
        widget_(widget),
        window_(widget->window()),
        step_(std::move(step)),
        rest_ms_(rest_ms) {
    ++paint_waits;
    window_->installEventFilter(this);
    // A window that repaints nothing after the change still lets the step run.
    QTimer::singleShot(kNoPaintMs, this, [this] { go(); });
  }
  ~PaintWait() override {
    if (step_ || resting_) --paint_waits;
  }
  PaintWait(const PaintWait&) = delete;
  PaintWait& operator=(const PaintWait&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest) go();
    return false;
  }

 private:
  static constexpr int kNoPaintMs = 100;

  void go() {
    if (!step_) return;
    if (window_) window_->removeEventFilter(this);
    if (rest_ms_ <= 0) {
      --paint_waits;
      on_later_turn(widget_, std::exchange(step_, nullptr));
      deleteLater();
      return;
    }
    // The rest starts once the paint is done, at the turn after it; the wait stays counted
    // until the step has run.
    resting_ = true;
    on_later_turn(this, [this, step = std::exchange(step_, nullptr)]() mutable {
      after_quiet(this, rest_ms_, [this, step = std::move(step)] {
        resting_ = false;
        --paint_waits;
        if (widget_) step();
        deleteLater();
      });
    });
  }

  QPointer<QWidget> widget_;
  QPointer<QWidget> window_;
  std::function<void()> step_;
  int rest_ms_ = 0;
  bool resting_ = false;
};

// A step waiting out its rest, kept with its owner so a step whose owner goes uncounts itself.
class RestWait final : public QObject {
 public:
  RestWait(QObject* owner, int ms, std::function<void()> step) : QObject(owner), step_(std::move(step)) {
    ++paint_waits;
    after_quiet(this, ms, [this] {
      --paint_waits;
      std::function<void()> step = std::exchange(step_, nullptr);
      deleteLater();
      step();
    });
  }
  ~RestWait() override {
    if (step_) --paint_waits;
  }
  RestWait(const RestWait&) = delete;
  RestWait& operator=(const RestWait&) = delete;

 private:
  std::function<void()> step_;
};

}  // namespace

void after_rest(QObject* owner, int ms, std::function<void()> step) {
  if (!owner) return;
  new RestWait(owner, ms, std::move(step));
}

void after_next_paint(QWidget* widget, std::function<void()> step, int rest_ms) {
  if (!widget) return;
  QWidget* window = widget->window();
  const QWindow* handle = window->windowHandle();
  if (window == widget || !window->isVisible() || !handle || !handle->isExposed()) {
    on_later_turn(widget, std::move(step));
    return;
  }
  new PaintWait(widget, std::move(step), rest_ms);
}

void on_later_turn(QObject* owner, std::function<void()> step) {
  if (!owner) return;
  turn_queue().steps.push_back({owner, std::move(step)});
  post_turn();
}

size_t later_turns_pending() { return turn_queue().steps.size() + paint_waits; }

}  // namespace vek::app::ui::toolkit
