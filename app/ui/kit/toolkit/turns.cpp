#include "app/ui/kit/toolkit/turns.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <deque>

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

}  // namespace

void on_later_turn(QObject* owner, std::function<void()> step) {
  if (!owner) return;
  turn_queue().steps.push_back({owner, std::move(step)});
  post_turn();
}

size_t later_turns_pending() { return turn_queue().steps.size(); }

}  // namespace vek::app::ui::toolkit
