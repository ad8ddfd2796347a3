#include "log/log.h"

#include <cstdio>
#include <mutex>

namespace vek::log {

namespace {

struct LogState {
  std::mutex mu;
  Sink sink;
  Gate filter;
  std::vector<Record>* capture = nullptr;
};

LogState& state() {
  static LogState s;
  return s;
}

const char* level_name(Level l) {
  switch (l) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
    case Level::Off: return "OFF";
  }
  return "";
}

void default_sink(const Record& r) {
  std::string line = std::string(level_name(r.level)) + " " + r.target + ": " + r.message;
  for (const auto& [k, v] : r.fields) line += " " + k + "=" + v;
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

bool enabled(Level level, std::string_view target) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  if (s.capture) return true;
  if (s.filter) return s.filter(level, target);
  return level >= Level::Info && level != Level::Off;
}

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
  auto& s = state();
  Sink sink;
  Record r{level, std::string(target), std::string(message), {}};
  for (const auto& [k, v] : fields) r.fields.emplace_back(std::string(k), v);
  {
    std::lock_guard lock(s.mu);
    if (s.capture) s.capture->push_back(r);
    bool pass = s.filter ? s.filter(level, target) : (level >= Level::Info && level != Level::Off);
    if (!pass) return;
    sink = s.sink;
  }
  if (sink)
    sink(r);
  else
    default_sink(r);
}

void set_sink(Sink sink) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.sink = std::move(sink);
}

void set_filter(Gate filter) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.filter = std::move(filter);
}

namespace {
std::vector<Record>& capture_buffer() {
  static std::vector<Record> buf;
  return buf;
}
}  // namespace

Capture::Capture() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  capture_buffer().clear();
  s.capture = &capture_buffer();
}

Capture::~Capture() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.capture = nullptr;
}

std::vector<Record> Capture::records() const {
  auto& s = state();
  std::lock_guard lock(s.mu);
  return capture_buffer();
}

size_t Capture::count(std::string_view part) const {
  size_t n = 0;
  for (const auto& r : records())
    if (r.message.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace vek::log
