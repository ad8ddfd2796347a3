#pragma once
// Logging for the libraries: a target, a level and a message, with optional named fields.
// The start-up code decides where records go and which targets pass; libraries only write.
// Keeps spdlog out of the headers.
//
// Targets name the library and the module: "vek_core::lots", "vek_data::repo",
// "vek_agent::socket", and "vek::<module>" for the application itself. Each file names its
// target once, as `constexpr std::string_view kLogTarget`.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek::log {

enum class Level { Trace, Debug, Info, Warn, Error, Off };

using Field = std::pair<std::string_view, std::string>;

struct Record {
  Level level;
  std::string target;
  std::string message;
  std::vector<std::pair<std::string, std::string>> fields;
};

// True when a record of this level and target would be written.
bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

inline void trace(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  write(Level::Trace, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  write(Level::Debug, target, message, fields);
}
inline void info(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  write(Level::Info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  write(Level::Warn, target, message, fields);
}
inline void error(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  write(Level::Error, target, message, fields);
}

// Where records go once they pass the filter. The default prints to standard error;
// start-up installs the real one.
using Sink = std::function<void(const Record&)>;
void set_sink(Sink sink);
// Decides which records pass; the default passes Info and above.
using Gate = std::function<bool(Level, std::string_view target)>;
void set_filter(Gate gate);

// Collects every record written while it lives, whatever the filter says (for tests).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::vector<Record> records() const;
  // Records whose message contains the text.
  size_t count(std::string_view message_part) const;
};

}  // namespace vek::log
