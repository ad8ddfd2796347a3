#include "data/runtime.h"

#include <pthread.h>

#include <exception>

namespace vek::data {

std::shared_ptr<const Clock> SystemClock::shared() {
  static const auto clock = std::make_shared<const SystemClock>();
  return clock;
}

vek::Result<std::unique_ptr<Runtime>, DataError> Runtime::create(RuntimeOptions options) {
  std::unique_ptr<Runtime> rt(new Runtime());
  size_t n = options.workers ? options.workers : std::max(1u, std::thread::hardware_concurrency());
  rt->clock_ = options.clock ? options.clock : SystemClock::shared();
  try {
    rt->io_ = std::make_shared<asio::io_context>(static_cast<int>(n));
    rt->guard_ = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(
        asio::make_work_guard(*rt->io_));
    for (size_t i = 0; i < n; ++i) {
      rt->workers_.emplace_back([io = rt->io_, i, on_exception = options.on_job_exception] {
        std::string name = "vek-worker-" + std::to_string(i);
        ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
        while (true) {
          if (!on_exception) {
            io->run();
            return;
          }
          try {
            io->run();
            return;
          } catch (...) {
            on_exception(std::current_exception());
          }
        }
      });
    }
  } catch (const std::exception& e) {
    // Threads already started must not outlive a half-built runtime.
    rt->shutdown();
    return vek::Err{DataError::other(std::string("the worker threads could not start: ") + e.what())};
  }
  return rt;
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
  guard_.reset();
  if (io_) io_->stop();
  for (auto& t : workers_) {
    if (t.joinable()) t.join();
  }
  workers_.clear();
}

}  // namespace vek::data
