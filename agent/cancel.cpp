/*
 * Implements cancellation as shared token states that hold callbacks, and completion as a count of
 * live senders. A child token registers a callback on its parent, so a cancel travels down to
 * children and never up. Callbacks run and are destroyed outside the state's lock, so they may use
 * the same token again.
 */
#include "agent/cancel.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace vek::agent {

namespace cancel_detail {

struct TokenState {
  std::mutex mu;
  bool cancelled = false;
  uint64_t next_id = 1;
  std::map<uint64_t, std::function<void()>> callbacks;
  // A child's link to its parent, dropped with the child.
  CancelRegistration parent;
};

namespace {

void cancel_state(TokenState& s) {
  std::map<uint64_t, std::function<void()>> run;
  {
    std::lock_guard lock(s.mu);
    if (s.cancelled) return;
    s.cancelled = true;
    // Emptying the map under the lock hands each callback to one cancel only; a second cancel
    // returns at once, even while these still run.
    run.swap(s.callbacks);
  }
  for (auto& [id, f] : run) f();
}

}  // namespace
}  // namespace cancel_detail

CancelRegistration::CancelRegistration(CancelRegistration&& o) noexcept
    : state_(std::move(o.state_)), id_(std::exchange(o.id_, 0)) {}

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& o) noexcept {
  if (this != &o) {
    reset();
    state_ = std::move(o.state_);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

CancelRegistration::~CancelRegistration() { reset(); }

void CancelRegistration::reset() {
  // After a cancel has taken the callbacks nothing is found here, and reset does not wait for one
  // still running.
  if (auto s = state_.lock()) {
    std::function<void()> drop;  // destroyed outside the lock: it may own other tokens
    {
      std::lock_guard lock(s->mu);
      if (auto it = s->callbacks.find(id_); it != s->callbacks.end()) {
        drop = std::move(it->second);
        s->callbacks.erase(it);
      }
    }
  }
  state_.reset();
  id_ = 0;
}

CancelToken::CancelToken() : state_(std::make_shared<cancel_detail::TokenState>()) {}

CancelToken CancelToken::child() const {
  auto c = std::make_shared<cancel_detail::TokenState>();
  // The parent's map owns the callback, so a strong pointer would keep a dropped child alive as
  // long as its registration.
  std::weak_ptr<cancel_detail::TokenState> weak = c;
  c->parent = on_cancel([weak] {
    if (auto s = weak.lock()) cancel_detail::cancel_state(*s);
  });
  return CancelToken(std::move(c));
}

void CancelToken::cancel() const { cancel_detail::cancel_state(*state_); }

bool CancelToken::cancelled() const {
  std::lock_guard lock(state_->mu);
  return state_->cancelled;
}

CancelRegistration CancelToken::on_cancel(std::function<void()> f) const {
  {
    std::lock_guard lock(state_->mu);
    if (!state_->cancelled) {
      uint64_t id = state_->next_id++;
      state_->callbacks.emplace(id, std::move(f));
      return CancelRegistration(state_, id);
    }
  }
  // Already cancelled, so f runs now on the caller's thread; a child made from a cancelled token
  // is therefore cancelled from the start.
  f();
  return {};
}

struct CompletionReceiver::State {
  std::mutex mu;
  std::condition_variable cv;
  size_t senders = 0;
};

CompletionReceiver::CompletionReceiver() : state_(std::make_shared<State>()) {}

CompletionSender CompletionReceiver::sender() const {
  {
    std::lock_guard lock(state_->mu);
    ++state_->senders;
  }
  // The deleter is the sender's end: it runs when the last copy of this sender goes.
  std::shared_ptr<State> s = state_;
  // The null pointer still has a reference count: copies of it count as one sender, while two
  // sender() calls count as two.
  return CompletionSender(std::shared_ptr<void>(nullptr, [s](void*) {
    std::lock_guard lock(s->mu);
    if (--s->senders == 0) s->cv.notify_all();
  }));
}

bool CompletionReceiver::wait_for(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mu);
  // Returns true at once if no sender was taken yet, so take them before waiting; false means the
  // timeout passed with one still held.
  return state_->cv.wait_for(lock, timeout, [&] { return state_->senders == 0; });
}

}  // namespace vek::agent
