/*
 * Waiting is a chain of timer callbacks: a failed try books the next poll and returns, and the
 * booked callback keeps the shared Waiter alive until `then` is called.
 */
#include "app/logic/services/workers/write_gate.h"

#include <utility>

#include "log/log.h"

namespace vek::app::services {

namespace {

struct Waiter {
  data::RuntimeHandle runtime;
  WriteGateHandle gate;
  std::function<void(WriteGateGuard)> then;
  data::Clock::TimePoint start;
};

void poll(std::shared_ptr<Waiter> w) {
  if (w->gate->try_take()) {
    w->then(WriteGateGuard(w->gate, true));
    return;
  }
  const data::Clock& clock = w->runtime.clock();
  const auto now = clock.now();
  // The try comes first, so a gate freed late is still taken; at exactly 60 s one more poll is
  // booked.
  if (now - w->start > kWriteGateLimit) {
    log::warn("vek", "proceeding without the write gate after 60s");
    w->then(WriteGateGuard(w->gate, false));
    return;
  }
  clock.call_at(w->runtime.io(), now + kWriteGatePoll, [w] { poll(w); });
}

}  // namespace

void acquire_write_gate(const data::RuntimeHandle& runtime, WriteGateHandle gate,
                        std::function<void(WriteGateGuard)> then) {
  poll(std::make_shared<Waiter>(Waiter{runtime, std::move(gate), std::move(then), runtime.clock().now()}));
}

}  // namespace vek::app::services
