#pragma once
// A one-value broadcast: the sender replaces the value and advances a version; each
// receiver sees only the newest value, never a queue of old ones. A receiver can also
// learn that the last sender has gone, so a follower knows when to end.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vek::data {

// Lets one thread wait for a change of any of several values: each value it watches rings
// the bell when it is sent or its last sender goes.
class ChangeBell {
 public:
  uint64_t rings() const {
    std::lock_guard lock(mu_);
    return rings_;
  }
  void ring() {
    {
      std::lock_guard lock(mu_);
      ++rings_;
    }
    cv_.notify_all();
  }
  // Blocks until the bell has rung more than `seen` times.
  void wait_past(uint64_t seen) const {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return rings_ != seen; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  uint64_t rings_ = 0;
};

template <class T>
class LatestValue {
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    T value;
    uint64_t version = 0;
    int receivers = 0;
    int senders = 0;
    std::vector<std::shared_ptr<ChangeBell>> bells;
    explicit State(T v) : value(std::move(v)) {}
    void ring_bells() {
      for (const auto& b : bells) b->ring();
    }
  };

 public:
  class Receiver {
   public:
    Receiver(const Receiver& o) : state_(o.state_), seen_(o.seen_) { attach(); }
    Receiver& operator=(const Receiver& o) {
      if (this != &o) {
        detach();
        state_ = o.state_;
        seen_ = o.seen_;
        attach();
      }
      return *this;
    }
    ~Receiver() { detach(); }

    // A copy of the newest value; marks it seen.
    T borrow_and_update() {
      std::lock_guard lock(state_->mu);
      seen_ = state_->version;
      return state_->value;
    }
    T borrow() const {
      std::lock_guard lock(state_->mu);
      return state_->value;
    }
    uint64_t version() const {
      std::lock_guard lock(state_->mu);
      return state_->version;
    }
    bool has_changed() const {
      std::lock_guard lock(state_->mu);
      return state_->version != seen_;
    }
    // True once no sender is left.
    bool closed() const {
      std::lock_guard lock(state_->mu);
      return state_->senders == 0;
    }
    // Rings `bell` on every later send and when the last sender goes.
    void watch_with(std::shared_ptr<ChangeBell> bell) {
      std::lock_guard lock(state_->mu);
      state_->bells.push_back(std::move(bell));
    }
    // Waits until a value newer than the last one seen arrives; false on time-out.
    bool wait_changed(std::chrono::milliseconds timeout) {
      std::unique_lock lock(state_->mu);
      return state_->cv.wait_for(lock, timeout, [&] { return state_->version != seen_; });
    }
    // Blocks until a value newer than the last one seen arrives (Changed) or no sender is
    // left (Closed); an unseen value is reported before the end.
    enum class Next { Changed, Closed };
    Next wait_next() {
      std::unique_lock lock(state_->mu);
      state_->cv.wait(lock, [&] { return state_->version != seen_ || state_->senders == 0; });
      return state_->version != seen_ ? Next::Changed : Next::Closed;
    }

   private:
    friend class LatestValue;
    explicit Receiver(std::shared_ptr<State> s) : state_(std::move(s)) { attach(); }
    void attach() {
      std::lock_guard lock(state_->mu);
      ++state_->receivers;
    }
    void detach() {
      if (!state_) return;
      std::lock_guard lock(state_->mu);
      --state_->receivers;
    }
    std::shared_ptr<State> state_;
    uint64_t seen_ = 0;
  };

  class Sender {
   public:
    Sender(const Sender& o) : state_(o.state_) { attach(); }
    Sender(Sender&& o) noexcept : state_(std::move(o.state_)) {}
    Sender& operator=(Sender o) noexcept {
      std::swap(state_, o.state_);
      return *this;
    }
    ~Sender() { detach(); }

    // Publishes when at least one receiver exists; false (value dropped) otherwise.
    bool send(T value) {
      {
        std::lock_guard lock(state_->mu);
        if (state_->receivers == 0) return false;
        state_->value = std::move(value);
        ++state_->version;
        state_->ring_bells();
      }
      state_->cv.notify_all();
      return true;
    }

   private:
    friend class LatestValue;
    explicit Sender(std::shared_ptr<State> s) : state_(std::move(s)) { attach(); }
    void attach() {
      std::lock_guard lock(state_->mu);
      ++state_->senders;
    }
    // The last sender going wakes the receivers waiting for the next value.
    void detach() {
      if (!state_) return;
      {
        std::lock_guard lock(state_->mu);
        if (--state_->senders == 0) state_->ring_bells();
      }
      state_->cv.notify_all();
    }
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> make(T initial) {
    auto s = std::make_shared<State>(std::move(initial));
    return {Sender(s), Receiver(s)};
  }
};

}  // namespace vek::data
