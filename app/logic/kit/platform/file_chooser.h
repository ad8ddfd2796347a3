#pragma once
// The platform's save and open dialogs, behind an interface so exports and imports run
// headless in tests.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vek::app::platform {

// A file type the dialog offers: "TOML" with {"toml"}, the extensions without their dots.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// What a save or open dialog shows.
struct FilePanel {
  std::string title;
  std::vector<FileFilter> filters;     // in the order offered, the first chosen; none: any file
  std::filesystem::path start_folder;  // empty: the home folder
  std::string suggested_name;          // save dialogs only; empty: none
};

// Where a dialog opens: the start folder, else the home folder, and the suggested name in it;
// never the folder the process happened to start in. Without a home a relative place stays.
std::filesystem::path dialog_start(const std::filesystem::path& start_folder,
                                   const std::string& suggested_name,
                                   const std::optional<std::filesystem::path>& home);

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Asks where to save, with `default_name` filled in; none when the user cancels.
  virtual std::optional<std::filesystem::path> save_file(const std::string& default_name) = 0;
  // The same with a title, a file type and a start folder; a chooser that has only the
  // plain dialog shows that.
  virtual std::optional<std::filesystem::path> save_panel(const FilePanel& panel) {
    return save_file(panel.suggested_name);
  }
  // Asks for one existing file to open; none when the user cancels. A chooser without an
  // open dialog answers as a cancel.
  virtual std::optional<std::filesystem::path> open_panel(const FilePanel& panel) {
    (void)panel;
    return std::nullopt;
  }
  // Asks for one existing folder (the panel's title and start folder); none when the user
  // cancels or the chooser has no folder dialog.
  virtual std::optional<std::filesystem::path> folder_panel(const FilePanel& panel) {
    (void)panel;
    return std::nullopt;
  }
};

}  // namespace vek::app::platform
