#pragma once
// The crash log: every fatal fault (an uncaught exception or `panic`, std::terminate, a fatal
// signal) and every panic caught higher up leaves a record in crashes.log, so a crash can be
// tied to the page that was on screen. A second panic on the main thread within 5 s of
// another ends the process at once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vek::app::panic_hook {

// clang 14, which clangd and clang-tidy run here, cannot build std::source_location over
// libstdc++ 12; the tools read a stand-in with the same members.
#if defined(__clang__) && !__has_builtin(__builtin_source_location)
struct SourceLocation {
  const char* file = "";
  unsigned line_number = 0, column_number = 0;
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE(),
                                          unsigned column = __builtin_COLUMN()) {
    return {file, line, column};
  }
  constexpr const char* file_name() const { return file; }
  constexpr unsigned line() const { return line_number; }
  constexpr unsigned column() const { return column_number; }
};
#else
using SourceLocation = std::source_location;
#endif

inline constexpr int64_t kCascadeWindowMs = 5000;
inline constexpr uint8_t kNoView = 255;

// A programming fault raised on purpose; carries where it was raised.
class Panic : public std::runtime_error {
 public:
  Panic(const std::string& message, SourceLocation where);
  const std::string& location() const { return location_; }

 private:
  std::string location_;
};

// Raises a Panic. Uncaught it ends the process through the terminate handler.
[[noreturn]] void panic(const std::string& message, SourceLocation where = SourceLocation::current());

struct PanicInfo {
  std::string payload;   // the message; "<non-string panic payload>" when there is none
  std::string location;  // "file:line:column"; empty when unknown
};

// What the exception in flight carries (call inside a catch block or the terminate handler).
PanicInfo info_from_exception(std::exception_ptr e);

struct CrashRecord {
  int64_t ts_ms = 0;
  bool cascade = false;
  std::string_view view;
  int64_t since_switch_ms = -1;
  std::string location;
  std::string payload;
  std::string backtrace;
};
std::string format_record(const CrashRecord& r);

// The page names of the view codes; "<unknown>" for 9 and above 13.
std::string_view view_name(unsigned code);

// Process-wide cells, lock-free.
void set_main_thread();
bool on_main_thread();
// The main window calls this on every page change.
void record_view_switch(uint8_t view_code);

// Where records go: `crash_dir`/crashes.log; none when absent.
void set_crash_dir(std::optional<std::filesystem::path> crash_dir);

// Installs the terminate handler and the fatal-signal handlers. Records go to
// `crash_dir`/crashes.log; with no folder nothing is written. Signal handlers only use
// async-signal-safe calls: the paths are prepared here.
void install(std::optional<std::filesystem::path> crash_dir);

// The hook body: logs "panic captured", appends the record, calls `previous`, and aborts on
// a main-thread cascade.
void on_panic(const PanicInfo& info, const std::function<void()>& previous);

// For a panic that the program catches and survives (for example one drain of the UI
// mailbox): recorded like any other, and it still counts towards a cascade.
void report_caught(const PanicInfo& info);

// Tests replace the wall clock (milliseconds since the epoch; null restores it) and start
// from a process that has seen no panic and no page switch.
void set_clock_for_tests(int64_t (*now_ms)());
void reset_for_tests();

}  // namespace vek::app::panic_hook
