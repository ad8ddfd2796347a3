#pragma once
// A second start on the data folder is refused and asks the running one to show its window,
// by setting the times of the folder's lock file: the window watching that file comes back
// from minimised and to the front, as far as the window manager lets a program raise itself.

#include <QObject>
#include <QWidget>
#include <filesystem>
#include <memory>

namespace vek::app::ui::startup {

// The watch lives as long as what it returns.
std::unique_ptr<QObject> watch_raise_requests(QWidget& window, const std::filesystem::path& lock_file);

}  // namespace vek::app::ui::startup
