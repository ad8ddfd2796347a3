#pragma once
// Cancellation shared by the agent server's tasks: cancelling a token reaches every
// child made from it, and runs the callbacks registered on them once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace vek::agent {

namespace cancel_detail {
struct TokenState;
}

// Removes its callback when dropped, so a finished task leaves nothing behind.
class CancelRegistration {
 public:
  CancelRegistration() = default;
  CancelRegistration(std::weak_ptr<cancel_detail::TokenState> state, uint64_t id)
      : state_(std::move(state)), id_(id) {}
  CancelRegistration(CancelRegistration&& o) noexcept;
  CancelRegistration& operator=(CancelRegistration&& o) noexcept;
  CancelRegistration(const CancelRegistration&) = delete;
  CancelRegistration& operator=(const CancelRegistration&) = delete;
  ~CancelRegistration();
  void reset();

 private:
  std::weak_ptr<cancel_detail::TokenState> state_;
  uint64_t id_ = 0;
};

// A cheap copy; copies share one state.
class CancelToken {
 public:
  CancelToken();

  // A token cancelled together with this one (and on its own).
  CancelToken child() const;
  void cancel() const;
  bool cancelled() const;
  // Runs `f` once on cancellation, on the cancelling thread; at once when already
  // cancelled. `f` must not drop the registration it belongs to.
  [[nodiscard]] CancelRegistration on_cancel(std::function<void()> f) const;

 private:
  explicit CancelToken(std::shared_ptr<cancel_detail::TokenState> state) : state_(std::move(state)) {}
  std::shared_ptr<cancel_detail::TokenState> state_;
};

// The receiving end completes once every sender has been dropped.
class CompletionSender {
 public:
  CompletionSender() = default;

 private:
  friend class CompletionReceiver;
  explicit CompletionSender(std::shared_ptr<void> hold) : hold_(std::move(hold)) {}
  std::shared_ptr<void> hold_;
};

class CompletionReceiver {
 public:
  CompletionReceiver();
  CompletionSender sender() const;
  // Waits until no sender is left; false when `timeout` passed first.
  bool wait_for(std::chrono::milliseconds timeout) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vek::agent
