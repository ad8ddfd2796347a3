#include "app/ui/kit/toolkit/turns.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWindow>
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
      QTimer::singleShot(rest_ms_, this, [this, step = std::move(step)] {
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
    QTimer::singleShot(ms, this, [this] {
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
