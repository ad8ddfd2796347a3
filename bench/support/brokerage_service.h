#pragma once
// A brokerage service on loopback for the sync benchmarks, and a clock whose waits return at
// once, so a sync is timed without the rate limiter's pauses and those pauses are counted apart.

#include <chrono>
#include <memory>
#include <mutex>

#include "data/clock.h"

namespace vek::bench {

// Time runs on, moved ahead by every wait asked of it, which returns at once; `skipped` is
// what the real limiter would have added to the real time spent.
class SkippedWaits final : public data::Clock {
 public:
  TimePoint now() const override;
  std::chrono::system_clock::time_point wall() const override { return std::chrono::system_clock::now(); }
  data::Wake sleep_until(TimePoint until, const data::CancelToken* cancel = nullptr) const override;
  std::chrono::nanoseconds skipped() const;

 private:
  mutable std::mutex mu_;
  mutable std::chrono::nanoseconds skipped_{0};
};

// One authorization with `accounts` linked accounts of 20 positions and `activities`
// activities each (paged by 1000), served on 127.0.0.1 until dropped.
class FakeBrokerage {
 public:
  FakeBrokerage(int accounts, int activities);
  ~FakeBrokerage();
  FakeBrokerage(const FakeBrokerage&) = delete;
  FakeBrokerage& operator=(const FakeBrokerage&) = delete;

  int port() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace vek::bench
