/*
 * Reads the environment variables through which a test steers a run. Hooks that change sealing,
 * save waits, retries or callbacks take effect only when VEK_TEST_HOOKS is defined;
 * quit_when_shown and hold_before read theirs in every build.
 */
#include "app/logic/startup/test_hooks.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/logic/pages/notes/note_commit.h"
#include "app/logic/startup/quit_signals.h"
#include "data/busy_wait.h"
#include "data/encrypt.h"

namespace vek::app::startup::test_hooks {

// Presence alone counts, so a variable set to empty text also turns this on.
bool quit_when_shown() { return std::getenv(kQuitWhenShown) != nullptr; }

std::string_view leave_out_callbacks() {
#ifndef VEK_TEST_HOOKS
  return {};
#else
  // The view points into the environment's own storage and holds only while the variable is left
  // unchanged.
  const char* value = std::getenv(kLeaveOutCallbacks);
  return value ? std::string_view(value) : std::string_view{};
#endif
}

void pin_scrypt_work_factor() {
#ifndef VEK_TEST_HOOKS
  // A build for people never lets the environment weaken how their files are sealed.
  return;
#else
  const char* value = std::getenv(kScryptWorkFactor);
  if (!value) return;
  char* end = nullptr;
  const long log_n = std::strtol(value, &end, 10);
  // The whole text must be a number: "12x" or empty text changes nothing, while 0 is raised to 1
  // and 99 lowered to 63.
  if (end == value || *end != '\0') return;
  data::at_rest::pin_scrypt_work_factor(static_cast<int>(std::clamp(log_n, 1L, 63L)));
#endif
}

void pin_save_waits() {
#ifdef VEK_TEST_HOOKS
  const char* value = std::getenv(kShortSaveWaits);
  char* end = nullptr;
  const long ms = value ? std::strtol(value, &end, 10) : 0;
  // A single number serves both waits: "200" gives 200 and 200, "200,50" gives 200 and a retry of
  // 50.
  long retry_ms = ms;
  if (value && end != value && *end == ',') {
    const char* retry = end + 1;
    retry_ms = std::strtol(retry, &end, 10);
    if (end == retry) retry_ms = 0;
  }
  // Unset or malformed text resets both pins, so values from an earlier call do not linger.
  if (!value || end == value || *end != '\0' || ms < 1 || retry_ms < 1) {
    data::sql::pin_busy_timeout_ms(0);
    notes::pin_save_waits({});
    return;
  }
  const int wait = static_cast<int>(std::min(ms, 60'000L));
  data::sql::pin_busy_timeout_ms(wait);
  notes::pin_save_waits(
      {std::chrono::milliseconds(wait), std::chrono::milliseconds(std::min(retry_ms, 60'000L))});
#endif
}

std::optional<std::chrono::milliseconds> held_retry_for() {
#ifndef VEK_TEST_HOOKS
  return std::nullopt;
#else
  const char* value = std::getenv(kHeldRetry);
  if (!value) return std::nullopt;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || ms < 1) return std::nullopt;
  return std::chrono::milliseconds(std::min(ms, 60'000L));
#endif
}

void hold_before(std::string_view step) {
  const char* wanted = std::getenv(kHoldBefore);
  if (!wanted || step != wanted) return;
  // Flushed before the wait, so whoever reads stderr learns that the step was reached while the
  // run is still held.
  std::fprintf(stderr, "test hold: %s\n", wanted);
  std::fflush(stderr);
  if (quit_signals::fd() < 0) return;
  // Only polled, so what arrives stays there for the descriptor's reader; an interrupted poll
  // starts its 60 seconds anew.
  pollfd p{quit_signals::fd(), POLLIN, 0};
  // Bounded, so a variable left set never stops a run for good.
  while (::poll(&p, 1, 60'000) < 0 && errno == EINTR) {}
}

}  // namespace vek::app::startup::test_hooks
