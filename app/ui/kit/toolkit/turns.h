#pragma once
// Work done over turns of the event loop: a long list shows its first rows with the frame
// around it and the rest a few at a time after, so no one turn holds the window. Every such
// run shares one queue and each turn takes one step from its front, so runs going at once
// take turns with each other instead of all stepping in the same turn.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::toolkit {

// Runs `step` at a later turn of the event loop, after the steps queued before it, one
// step a turn; a step whose `owner` has gone by then is dropped without using a turn.
void on_later_turn(QObject* owner, std::function<void()> step);
// How many steps wait for a later turn (those of owners gone included), a paint or a rest:
// what a harness waits on to see every run ended.
size_t later_turns_pending();

// Runs `step` once `ms` have passed and the thread has been free for the last of them (work
// that came meanwhile does not count as rest), counted among the steps pending until then;
// dropped when `owner` goes first.
void after_rest(QObject* owner, int ms, std::function<void()> step);

// Runs `step` at a later turn once the window around `widget` has painted next, so what the
// turn before showed is on screen first: at a later turn at once while that window is not on
// screen, and after a short wait when no paint comes. With `rest_ms`, that long after the
// paint instead, the thread free for the last of them: so input that came during the work before
// and the display server go first, and the next part never runs on in the same stretch.
// Dropped when `widget` goes first.
void after_next_paint(QWidget* widget, std::function<void()> step, int rest_ms = 0);

namespace turns_detail {

struct Run {
  QPointer<View> host;
  reactive::Scope scope;
  size_t count = 0;
  size_t per_turn = 1;
  size_t next = 0;
  std::function<QWidget*(size_t)> build;
};

inline void step(const std::shared_ptr<Run>& run, size_t n) {
  if (!run->host || !run->scope.is_alive()) return;
  const size_t end = std::min(run->count, run->next + n);
  add_in_one_pass(run->host, [&] {
    run->scope.run([&] {
      reactive::untrack([&] {
        for (; run->next < end; ++run->next)
          if (QWidget* child = run->build(run->next)) run->host->add(child);
      });
    });
  });
  // The step goes with the host, so a list taken down mid-way builds no more.
  if (run->next < run->count) on_later_turn(run->host.data(), [run] { step(run, run->per_turn); });
}

}  // namespace turns_detail

// Adds `count` children to `host` in order, each made by `build(i)` in the host's scope,
// untracked: the first `first` at once, then `per_turn` at each later turn.
inline void add_over_turns(View* host, size_t count, size_t first, size_t per_turn,
                           std::function<QWidget*(size_t)> build) {
  auto run = std::make_shared<turns_detail::Run>();
  run->host = host;
  run->scope = host->scope();
  run->count = count;
  run->per_turn = std::max<size_t>(per_turn, 1);
  run->build = std::move(build);
  turns_detail::step(run, first);
}

// A budget raised at each later turn of the event loop (after the frame before it is laid out
// and painted): `first` to begin with, then `next(budget, total())` a turn, until it is
// `every`. It stops raising once `owner` is gone. Call it in the scope that owns the signal.
inline reactive::Signal<size_t> budget_over_turns(size_t first, size_t every, std::function<size_t()> total,
                                                  std::function<size_t(size_t, size_t)> next,
                                                  QObject* owner) {
  const auto budget = reactive::create_signal(first);
  QPointer<QObject> guard(owner);
  reactive::create_effect([budget, every, total = std::move(total), next = std::move(next), guard] {
    if (budget.get() == every || !guard) return;
    const size_t count = total();
    on_later_turn(guard, [budget, count, next] {
      if (budget.is_alive()) budget.set(next(budget.get_untracked(), count));
    });
  });
  return budget;
}

}  // namespace vek::app::ui::toolkit
