#pragma once
// The desktop behind the platform interfaces: links and files handed to the desktop's
// opener, the file manager asked to show a file, the save and open dialogs and the clipboard.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/platform/opener.h"

namespace vek::app::ui::platform {

namespace logic = app::platform;

// Runs the desktop's opener (xdg-open) with the target as its one argument, never through a
// shell, and waits for it to hand the target over. A path goes as a local-file URL.
class DesktopOpener final : public logic::Opener {
 public:
  explicit DesktopOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  Result<Unit, logic::OpenError> open(const logic::OpenTarget& target) override;
  // Asks the file manager over the session bus to show the file selected; without one that
  // answers, opens the folder holding it.
  Result<Unit, logic::OpenError> reveal(const std::filesystem::path& path) override;

 private:
  Result<Unit, logic::OpenError> run(const QString& url);
  std::string program_;
};

class DialogFileChooser final : public logic::FileChooser {
 public:
  explicit DialogFileChooser(QWidget* parent) : parent_(parent) {}
  std::optional<std::filesystem::path> save_file(const std::string& default_name) override;
  std::optional<std::filesystem::path> save_panel(const logic::FilePanel& panel) override;
  std::optional<std::filesystem::path> open_panel(const logic::FilePanel& panel) override;
  std::optional<std::filesystem::path> folder_panel(const logic::FilePanel& panel) override;

 private:
  QPointer<QWidget> parent_;
};

// The application's clipboard; call on the UI thread.
class SystemClipboard final : public logic::Clipboard {
 public:
  logic::ClipboardOutcome set_text(const std::string& text) override;
};

}  // namespace vek::app::ui::platform
