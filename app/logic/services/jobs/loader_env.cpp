/*
 * Throttles network attempts with one last-attempt time per key behind a mutex, and gives the
 * loaders their timing and benchmark helpers.
 */
#include "app/logic/services/jobs/loader_env.h"

#include "app/logic/support/config/config.h"

namespace vek::app::jobs {

bool FetchThrottle::throttled_locked(const std::string& key, TimePoint now) const {
  auto it = last_.find(key);
  if (it == last_.end()) return false;
  // The window's end is open: with the default 1800 s, a key tried 1799 s ago is throttled and one
  // tried 1800 s ago is not. Callers already hold mu_, which must not be locked twice.
  return it->second > now || now - it->second < window_;
}

bool FetchThrottle::try_begin(const std::string& key, TimePoint now) {
  std::lock_guard lock(mu_);
  if (throttled_locked(key, now)) return false;
  last_[key] = now;
  return true;
}

bool FetchThrottle::throttled(const std::string& key, TimePoint now) const {
  std::lock_guard lock(mu_);
  return throttled_locked(key, now);
}

void FetchThrottle::mark(const std::string& key, TimePoint now) {
  std::lock_guard lock(mu_);
  last_[key] = now;
}

void record_since(perf::PerfMetric& timer, const data::Clock& clock, data::Clock::TimePoint start) {
  perf::record(timer, perf::elapsed_ms(start, clock.now()));
}

std::string LoaderEnv::benchmark() const {
  return benchmark_symbol ? benchmark_symbol() : config::load_benchmark_symbol();
}

}  // namespace vek::app::jobs
