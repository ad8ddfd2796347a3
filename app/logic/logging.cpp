#include "app/logic/logging.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <memory>

namespace vek::app::logging {

namespace logging_detail {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<vek::log::Level> parse_level(std::string_view s) {
  std::string lower;
  for (char c : s) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  using vek::log::Level;
  if (lower == "trace") return Level::Trace;
  if (lower == "debug") return Level::Debug;
  if (lower == "info") return Level::Info;
  if (lower == "warn") return Level::Warn;
  if (lower == "error") return Level::Error;
  if (lower == "off") return Level::Off;
  return std::nullopt;
}

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// `prefix` is the target itself or one of its parents.
bool covers(std::string_view prefix, std::string_view target) {
  if (!target.starts_with(prefix)) return false;
  return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

spdlog::level::level_enum to_spdlog(vek::log::Level l) {
  using vek::log::Level;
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

}  // namespace logging_detail

bool Filter::allows(vek::log::Level level, std::string_view target) const {
  if (level == vek::log::Level::Off) return false;
  const Directive* best = nullptr;
  const Directive* global = nullptr;
  for (const auto& d : directives) {
    if (d.target.empty()) {
      global = &d;
    } else if (logging_detail::covers(d.target, target) && (!best || d.target.size() >= best->target.size())) {
      best = &d;
    }
  }
  const Directive* rule = best ? best : global;
  vek::log::Level threshold = rule ? rule->level : vek::log::Level::Error;
  return threshold != vek::log::Level::Off && level >= threshold;
}

Filter default_filter() {
  using vek::log::Level;
  return Filter{{{"", Level::Warn}, {"vek", Level::Info}, {"qt::text", Level::Error}}};
}

std::optional<Filter> parse_filter(std::string_view text) {
  Filter f;
  while (true) {
    size_t comma = text.find(',');
    std::string_view part = logging_detail::trim(text.substr(0, comma));
    if (!part.empty()) {
      size_t eq = part.find('=');
      if (eq == std::string_view::npos) {
        if (auto level = logging_detail::parse_level(part)) {
          f.directives.push_back({"", *level});
        } else if (logging_detail::valid_target(part)) {
          f.directives.push_back({std::string(part), vek::log::Level::Trace});
        } else {
          return std::nullopt;
        }
      } else {
        std::string_view target = logging_detail::trim(part.substr(0, eq));
        auto level = logging_detail::parse_level(logging_detail::trim(part.substr(eq + 1)));
        if (!level || !logging_detail::valid_target(target)) return std::nullopt;
        f.directives.push_back({std::string(target), *level});
      }
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return f;
}

Filter filter_from(const char* value) {
  if (!value) return default_filter();
  auto parsed = parse_filter(value);
  return parsed ? *parsed : default_filter();
}

bool colour_wanted(const char* no_color_value) { return !no_color_value || no_color_value[0] == '\0'; }

bool install(Filter filter, bool colour) {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return false;
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(colour ? spdlog::color_mode::automatic
                                                                           : spdlog::color_mode::never);
  auto logger = std::make_shared<spdlog::logger>("vek", sink);
  logger->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %v", spdlog::pattern_time_type::utc);
  logger->set_level(spdlog::level::trace);
  logger->flush_on(spdlog::level::warn);
  vek::log::set_filter([filter = std::move(filter)](vek::log::Level level, std::string_view target) {
    return filter.allows(level, target);
  });
  vek::log::set_sink([logger](const vek::log::Record& r) {
    std::string line = r.target + ": " + r.message;
    for (const auto& [k, v] : r.fields) {
      line += ' ';
      line += k;
      line += '=';
      line += v;
    }
    logger->log(logging_detail::to_spdlog(r.level), "{}", line);
  });
  return true;
}

}  // namespace vek::app::logging
