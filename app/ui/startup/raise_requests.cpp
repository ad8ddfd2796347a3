#include "app/ui/startup/raise_requests.h"

#include <QFileSystemWatcher>
#include <QString>

#include "log/log.h"

namespace vek::app::ui::startup {

std::unique_ptr<QObject> watch_raise_requests(QWidget& window, const std::filesystem::path& lock_file) {
  auto watcher = std::make_unique<QFileSystemWatcher>();
  const QString path = QString::fromStdString(lock_file.string());
  if (!watcher->addPath(path)) {
    vek::log::warn("vek::startup",
                   "a second start cannot bring this window forward: the lock file is not watched",
                   {{"path", lock_file.string()}});
    return watcher;
  }
  QObject::connect(watcher.get(), &QFileSystemWatcher::fileChanged, &window,
                   [&window, w = watcher.get(), path] {
                     // A file replaced under the watch leaves it: watch the name again.
                     if (!w->files().contains(path)) w->addPath(path);
                     if (window.isMinimized()) window.showNormal();
                     window.raise();
                     window.activateWindow();
                     vek::log::info("vek::startup", "another start asked for this window");
                   });
  return watcher;
}

}  // namespace vek::app::ui::startup
