#include "app/ui/startup/raise_requests.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "data/at_rest.h"
#include "log/log.h"

namespace vek::app::ui::startup {

namespace {
constexpr std::chrono::milliseconds kPutBackDelay{1000};
}  // namespace

std::unique_ptr<QObject> watch_raise_requests(QWidget& window, const std::filesystem::path& lock_file) {
  auto watcher = std::make_unique<QFileSystemWatcher>();
  const QString path = QString::fromStdString(lock_file.string());
  if (!watcher->addPath(path)) {
    vek::log::warn("vek::startup",
                   "a second start cannot bring this window forward: the lock file is not watched",
                   {{"path", lock_file.string()}});
    return watcher;
  }
  // The file watched: another one under its name (this one removed or replaced, while the
  // run still holds it open) is watched instead and is no request; one removed is put back
  // for later starts to touch.
  auto watched =
      std::make_shared<std::optional<data::at_rest::BlobIdentity>>(data::at_rest::file_identity(lock_file));
  QObject::connect(
      watcher.get(), &QFileSystemWatcher::fileChanged, &window,
      [&window, w = watcher.get(), path, lock_file, watched] {
        const auto now = data::at_rest::file_identity(lock_file);
        if (!now || !*watched || now->device != (*watched)->device || now->inode != (*watched)->inode) {
          w->removePath(path);
          if (now) {
            w->addPath(path);
            *watched = now;
            return;
          }
          // Put back a moment later: a removal of the folder's files still under way has
          // taken the database by then, and the file is left out.
          QTimer::singleShot(kPutBackDelay, w, [w, path, lock_file, watched] {
            if (!data::at_rest::file_identity(lock_file) && !data::at_rest::put_back_lock_file(lock_file))
              return;
            w->addPath(path);
            *watched = data::at_rest::file_identity(lock_file);
          });
          return;
        }
        if (window.isMinimized()) window.showNormal();
        window.raise();
        window.activateWindow();
        vek::log::info("vek::startup", "another start asked for this window");
      });
  return watcher;
}

}  // namespace vek::app::ui::startup
