#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <memory>

#include "log/filter.h"

namespace vek::log {

namespace {

spdlog::level::level_enum to_spdlog(Level l) {
  switch (l) {
    case Level::Trace: return spdlog::level::trace;
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warn: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
    case Level::Off: return spdlog::level::off;
  }
  return spdlog::level::info;
}

}  // namespace

bool install_stderr_sink(Filter filter, bool colour) {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return false;
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(colour ? spdlog::color_mode::automatic
                                                                           : spdlog::color_mode::never);
  auto logger = std::make_shared<spdlog::logger>("vek", sink);
  logger->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %v", spdlog::pattern_time_type::utc);
  logger->set_level(spdlog::level::trace);
  logger->flush_on(spdlog::level::warn);
  set_filter([filter = std::move(filter)](Level level, std::string_view target) {
    return filter.allows(level, target);
  });
  set_sink([logger](const Record& r) {
    std::string line = r.target + ": " + r.message;
    for (const auto& [k, v] : r.fields) {
      line += ' ';
      line += k;
      line += '=';
      line += v;
    }
    logger->log(to_spdlog(r.level), "{}", line);
  });
  return true;
}

}  // namespace vek::log
