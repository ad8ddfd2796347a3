#pragma once
// One thread for the deadlines of every tool call in the process: a call registers what
// to do when its time is up and withdraws it when it finishes first.

#include <chrono>
#include <cstdint>
#include <functional>

namespace vek::agent::server {

using DeadlineId = uint64_t;

// Runs `expire` on the deadline thread at `at` (steady clock) unless withdrawn first.
// `expire` must not block.
DeadlineId set_deadline(std::chrono::steady_clock::time_point at, std::function<void()> expire);
// Withdraws a deadline that has not fired; nothing when it already has.
void withdraw_deadline(DeadlineId id);

}  // namespace vek::agent::server
