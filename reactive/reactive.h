#pragma once
// Fine-grained reactivity for the window's state: signals hold values, effects re-run when
// a signal they read changes, memos are effects that store a derived value and notify only
// when it differs, triggers carry no value, batches defer effects until the outermost batch
// ends, and scopes own what is created in them and dispose it together.
//
// Rules the views rely on:
// - An effect runs once when it is created, then again after any signal it read in its last
//   run is set or notified. Dependencies are those of the last run only.
// - Queued effects run in the order they were created, each at most once per change, so a
//   memo always settles before the effects created after it that read it.
// - Setting a signal always notifies; a memo notifies only when its value changed.
// - An effect's own writes never queue it again.
// - Everything created while a scope is current (or while an effect runs) belongs to that
//   scope (or to that run) and is disposed with it; an effect disposes what its previous run
//   created before it runs again. Clean-ups run when their scope is disposed, child scopes
//   first, while the scope's own signals can still be read.
// - Reading or writing a disposed signal with get/with/set is a programming fault; the try_
//   forms answer nothing instead. A debug build (and every test) aborts on the fault, where it
//   is made; a release build refuses it and carries on (a read answers the type's empty
//   value, a write does nothing) after one report through `set_misuse_reporter`, because a
//   late pointer event over a page being taken down must not end the program.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "reactive/graph.h"

namespace vek::reactive {

template <class T>
class Signal {
 public:
  Signal() = default;

  T get() const {
    detail::track(id_);
    return get_untracked();
  }
  T get_untracked() const {
    if (auto* c = cell()) return c->value;
    return detail::refused_value<T>();
  }
  template <class F>
  decltype(auto) with(F&& f) const {
    detail::track(id_);
    return with_untracked(std::forward<F>(f));
  }
  template <class F>
  decltype(auto) with_untracked(F&& f) const {
    auto* c = cell();
    return f(c ? std::as_const(c->value) : detail::refused_value<T>());
  }
  std::optional<T> try_get() const {
    if (!detail::alive(id_)) return std::nullopt;
    return get();
  }

  void set(T value) const {
    auto* c = cell();
    if (!c) return;
    c->value = std::move(value);
    detail::notify(id_);
  }
  // Changes the value in place, then notifies.
  template <class F>
  void update(F&& f) const {
    auto* c = cell();
    if (!c) return;
    f(c->value);
    detail::notify(id_);
  }
  bool try_set(T value) const {
    if (!detail::alive(id_)) return false;
    set(std::move(value));
    return true;
  }
  template <class F>
  bool try_update(F&& f) const {
    if (!detail::alive(id_)) return false;
    update(std::forward<F>(f));
    return true;
  }

  void track() const { detail::track(id_); }
  void notify() const { detail::notify(id_); }
  bool is_alive() const { return detail::alive(id_); }
  void dispose() const { detail::dispose_node(id_); }

  friend bool operator==(const Signal&, const Signal&) = default;

 private:
  template <class U>
  friend Signal<U> create_signal(U);
  explicit Signal(detail::NodeId id) : id_(id) {}
  // Null when the signal is gone and the use was refused.
  detail::ValueOf<T>* cell() const { return static_cast<detail::ValueOf<T>*>(detail::value_of(id_)); }
  detail::NodeId id_;
};

template <class T>
Signal<T> create_signal(T initial) {
  return Signal<T>(detail::new_signal(std::make_unique<detail::ValueOf<T>>(std::move(initial))));
}

class Effect {
 public:
  Effect() = default;
  bool is_alive() const { return detail::alive(id_); }
  void dispose() const { detail::dispose_node(id_); }

 private:
  friend Effect create_effect(std::function<void()>);
  explicit Effect(detail::NodeId id) : id_(id) {}
  detail::NodeId id_;
};

inline Effect create_effect(std::function<void()> body) {
  return Effect(detail::new_effect(std::move(body)));
}

template <class T>
class Memo {
 public:
  Memo() = default;
  T get() const {
    detail::track(out_);
    return get_untracked();
  }
  T get_untracked() const {
    if (auto* c = cell()) return c->value;
    return detail::refused_value<T>();
  }
  template <class F>
  decltype(auto) with(F&& f) const {
    detail::track(out_);
    return with_untracked(std::forward<F>(f));
  }
  template <class F>
  decltype(auto) with_untracked(F&& f) const {
    auto* c = cell();
    return f(c ? std::as_const(c->value) : detail::refused_value<T>());
  }
  std::optional<T> try_get() const {
    if (!detail::alive(out_) || !detail::try_value_of(out_)) return std::nullopt;
    return get();
  }
  bool is_alive() const { return detail::alive(out_); }
  void dispose() const {
    detail::dispose_node(effect_);
    detail::dispose_node(out_);
  }

 private:
  template <class U, class Eq>
  friend Memo<U> create_memo(std::function<U()>, Eq);
  Memo(detail::NodeId out, detail::NodeId effect) : out_(out), effect_(effect) {}
  // Null when the memo is gone and the read was refused.
  detail::ValueOf<T>* cell() const {
    const bool gone = !detail::alive(out_);
    auto* v = detail::value_of(out_);
    if (!v && !gone) detail::fault("memo read during its own first computation");
    return static_cast<detail::ValueOf<T>*>(v);
  }
  detail::NodeId out_;
  detail::NodeId effect_;
};

// The memo computes at once; afterwards it recomputes when what it read changes, and its
// readers re-run only when `eq` says the new value differs from the stored one.
template <class T, class Eq = std::equal_to<T>>
Memo<T> create_memo(std::function<T()> compute, Eq eq = Eq{}) {
  detail::NodeId out = detail::new_signal(nullptr);
  detail::NodeId fx = detail::new_effect([out, compute = std::move(compute), eq]() {
    T next = compute();
    auto* cur = static_cast<detail::ValueOf<T>*>(detail::try_value_of(out));
    if (!detail::alive(out)) return;
    if (!cur) {
      detail::replace_value(out, std::make_unique<detail::ValueOf<T>>(std::move(next)));
    } else if (!eq(cur->value, next)) {
      cur->value = std::move(next);
      detail::notify(out);
    }
  });
  return Memo<T>(out, fx);
}

// A change notice without a value (wake-ups, "something changed").
class Trigger {
 public:
  Trigger() = default;
  void track() const { detail::track(id_); }
  void notify() const { detail::notify(id_); }
  bool try_notify() const {
    if (!detail::alive(id_)) return false;
    notify();
    return true;
  }
  bool is_alive() const { return detail::alive(id_); }

 private:
  friend Trigger create_trigger();
  explicit Trigger(detail::NodeId id) : id_(id) {}
  detail::NodeId id_;
};

inline Trigger create_trigger() { return Trigger(detail::new_signal(nullptr)); }

// Runs `f` with effects held back; each queued effect runs once when the outermost batch
// ends.
template <class F>
decltype(auto) batch(F&& f) {
  struct Guard {
    Guard() { detail::begin_batch(); }
    ~Guard() { detail::end_batch(); }
  } guard;
  return f();
}

// Runs `step` once every effect the current round made due has run, and those their runs
// made due: a step that must see all of a change's effects through, wherever they were made.
// Outside a round or a batch it runs at once. It runs untracked; what it changes runs in the
// same round.
inline void at_round_end(std::function<void()> step) { detail::at_round_end(std::move(step)); }

// Runs `f` without subscribing the running effect to what `f` reads.
template <class F>
decltype(auto) untrack(F&& f) {
  struct Guard {
    detail::NodeId prev = detail::swap_observer({});
    ~Guard() { detail::swap_observer(prev); }
  } guard;
  return f();
}

class Scope {
 public:
  Scope() = default;
  static Scope current() { return Scope(detail::current_scope()); }
  static Scope root() { return Scope(detail::root_scope()); }
  // A new scope owned by this one.
  Scope child() const { return Scope(detail::new_scope(id_)); }

  // Runs `f` with this scope current, so what `f` creates belongs to it.
  template <class F>
  decltype(auto) run(F&& f) const {
    struct Guard {
      detail::NodeId prev;
      ~Guard() { detail::enter_scope(prev); }
    } guard{detail::enter_scope(id_)};
    return f();
  }
  void dispose() const { detail::dispose_node(id_); }
  bool is_alive() const { return detail::alive(id_); }
  friend bool operator==(const Scope&, const Scope&) = default;

 private:
  explicit Scope(detail::NodeId id) : id_(id) {}
  detail::NodeId id_;
};

using detail::MisusePolicy;
inline MisusePolicy misuse_policy() { return detail::misuse_policy(); }
inline void set_misuse_policy(MisusePolicy policy) { detail::set_misuse_policy(policy); }
// Where refused misuse is reported (standard error when none is set).
inline void set_misuse_reporter(std::function<void(const char*)> report) {
  detail::set_misuse_reporter(std::move(report));
}

// Runs `fn` when the current scope (or the running effect's run) is disposed.
inline void on_cleanup(std::function<void()> fn) { detail::add_cleanup(std::move(fn)); }

}  // namespace vek::reactive
