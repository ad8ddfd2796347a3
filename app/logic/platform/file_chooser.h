#pragma once
// The platform's save dialog, behind an interface so exports run headless in tests.

#include <filesystem>
#include <optional>
#include <string>

namespace vek::app::platform {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Asks where to save, with `default_name` filled in; none when the user cancels.
  virtual std::optional<std::filesystem::path> save_file(const std::string& default_name) = 0;
};

}  // namespace vek::app::platform
