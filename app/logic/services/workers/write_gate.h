#pragma once
// The one process-wide flag that keeps the portfolio writers apart (brokerage resync, demo
// load, statement import, the dated-position jobs). A resync or a demo load tries once; the
// dated-position jobs wait for it, polling every 100 ms on the runtime's timer without
// holding a thread, and after 60 s go on without it, leaving the flag to its holder.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "data/runtime.h"

namespace vek::app::services {

inline constexpr std::chrono::milliseconds kWriteGatePoll{100};
inline constexpr std::chrono::seconds kWriteGateLimit{60};

// 0 free, 1 taken.
struct WriteGate {
  std::atomic<uint8_t> flag{0};
  // One compare-and-swap from free to taken.
  bool try_take() {
    uint8_t expected = 0;
    return flag.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
  }
  void release() { flag.store(0, std::memory_order_release); }
};
using WriteGateHandle = std::shared_ptr<WriteGate>;

// Frees the gate when it goes, if it took it.
class WriteGateGuard {
 public:
  WriteGateGuard() = default;
  WriteGateGuard(WriteGateHandle gate, bool held) : gate_(std::move(gate)), held_(held) {}
  WriteGateGuard(WriteGateGuard&& other) noexcept
      : gate_(std::move(other.gate_)), held_(std::exchange(other.held_, false)) {}
  WriteGateGuard& operator=(WriteGateGuard&& other) noexcept {
    if (this != &other) {
      release();
      gate_ = std::move(other.gate_);
      held_ = std::exchange(other.held_, false);
    }
    return *this;
  }
  WriteGateGuard(const WriteGateGuard&) = delete;
  WriteGateGuard& operator=(const WriteGateGuard&) = delete;
  ~WriteGateGuard() { release(); }

  bool held() const { return held_; }
  void release() {
    if (held_) gate_->release();
    held_ = false;
  }

 private:
  WriteGateHandle gate_;
  bool held_ = false;
};

// Takes the gate and hands the guard to `then`: at once (on the calling thread) when it is
// free, else on a runtime worker once a poll finds it free, or with a guard that holds
// nothing once more than 60 s have passed since the first try (with the warning
// "proceeding without the write gate after 60s").
void acquire_write_gate(const data::RuntimeHandle& runtime, WriteGateHandle gate,
                        std::function<void(WriteGateGuard)> then);

}  // namespace vek::app::services
