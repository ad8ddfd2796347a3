#include "app/ui/startup/raise_requests.h"

#include <QFileSystemWatcher>
#include <QString>

#include "data/at_rest.h"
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
                   [&window, w = watcher.get(), path, lock_file] {
                     // A file removed under the watch is put back for later starts to touch;
                     // its removal is no request.
                     if (!data::at_rest::path_exists(lock_file)) {
                       if (data::at_rest::put_back_lock_file(lock_file)) w->addPath(path);
                       return;
                     }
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
