#pragma once
// The window's ways into the background loop: request channels with many senders and one
// reader that takes without waiting, and the one-shot gate the first cycle waits for.
// Nothing here holds a thread: the reader leaves a callback that the next send (or the
// last sender going) runs.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/logic/services/workers/history_queue.h"
#include "core/result.h"

namespace vek::app::background {

using services::SendError;

template <class T>
class RequestChannel;

// A sending end; copies count as senders, and the reader learns when the last one goes.
template <class T>
class ChannelSender {
 public:
  ChannelSender(const ChannelSender& o) : channel_(o.channel_) { attach(); }
  ChannelSender(ChannelSender&& o) noexcept : channel_(std::move(o.channel_)) {}
  ChannelSender& operator=(ChannelSender o) noexcept {
    std::swap(channel_, o.channel_);
    return *this;
  }
  ~ChannelSender() { detach(); }

  // Never waits: a bounded channel that is full refuses at once.
  Result<Unit, SendError> try_send(T value) const { return channel_->push(std::move(value)); }

 private:
  friend class RequestChannel<T>;
  explicit ChannelSender(std::shared_ptr<RequestChannel<T>> c) : channel_(std::move(c)) { attach(); }
  void attach() { channel_->add_sender(); }
  void detach() {
    if (channel_) channel_->remove_sender();
  }
  std::shared_ptr<RequestChannel<T>> channel_;
};

// The channel and its reading end. A capacity of 0 means unbounded.
template <class T>
class RequestChannel : public std::enable_shared_from_this<RequestChannel<T>> {
 public:
  static std::shared_ptr<RequestChannel> make(size_t capacity = 0) {
    return std::shared_ptr<RequestChannel>(new RequestChannel(capacity));
  }
  ChannelSender<T> sender() { return ChannelSender<T>(this->shared_from_this()); }

  std::optional<T> try_take() {
    std::lock_guard lock(mu_);
    if (items_.empty()) return std::nullopt;
    T v = std::move(items_.front());
    items_.pop_front();
    return v;
  }
  std::vector<T> take_all() {
    std::lock_guard lock(mu_);
    std::vector<T> out(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
    items_.clear();
    return out;
  }
  // True once every sender is gone.
  bool closed() const {
    std::lock_guard lock(mu_);
    return senders_ == 0;
  }
  // Runs `ready` once: at once when a message waits, else after the next send or as the
  // last sender goes. A later call replaces an earlier one not yet run.
  void when_ready(std::function<void()> ready) {
    {
      std::lock_guard lock(mu_);
      if (items_.empty()) {
        ready_ = std::move(ready);
        return;
      }
    }
    ready();
  }

 private:
  friend class ChannelSender<T>;
  explicit RequestChannel(size_t capacity) : capacity_(capacity) {}

  Result<Unit, SendError> push(T value) {
    std::function<void()> ready;
    {
      std::lock_guard lock(mu_);
      if (senders_ == 0) return Err(SendError::Closed);
      if (capacity_ != 0 && items_.size() >= capacity_) return Err(SendError::Full);
      items_.push_back(std::move(value));
      ready = std::exchange(ready_, nullptr);
    }
    if (ready) ready();
    return Unit{};
  }
  void add_sender() {
    std::lock_guard lock(mu_);
    ++senders_;
  }
  void remove_sender() {
    std::function<void()> ready;
    {
      std::lock_guard lock(mu_);
      if (--senders_ == 0) ready = std::exchange(ready_, nullptr);
    }
    if (ready) ready();
  }

  const size_t capacity_;
  mutable std::mutex mu_;
  std::deque<T> items_;
  size_t senders_ = 0;
  std::function<void()> ready_;
};

// Signalled once by start-up; a callback left before that runs on the signalling thread.
class StartGate {
 public:
  void signal() {
    std::vector<std::function<void()>> waiting;
    {
      std::lock_guard lock(mu_);
      if (open_) return;
      open_ = true;
      waiting = std::exchange(waiting_, {});
    }
    for (auto& f : waiting) f();
  }
  // Runs `f` at once when already signalled.
  void when_open(std::function<void()> f) {
    {
      std::lock_guard lock(mu_);
      if (!open_) {
        waiting_.push_back(std::move(f));
        return;
      }
    }
    f();
  }

 private:
  std::mutex mu_;
  bool open_ = false;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace vek::app::background
