/*
 * Hangs each question on its content as a named child object, so Qt deletes it with the content
 * and may_dismiss can find it by searching the dialog's children at any depth.
 */
#include "app/ui/kit/toolkit/dismiss_guard.h"

#include <utility>

namespace vek::app::ui::toolkit {

namespace {
class DismissGuard final : public QObject {
 public:
  DismissGuard(QWidget* content, std::function<bool()> may_close)
      : QObject(content), may_close(std::move(may_close)) {
    setObjectName(name());
  }
  static QString name() { return QStringLiteral("vek-dismiss-guard"); }
  std::function<bool()> may_close;
};
}  // namespace

void guard_dismissal(QWidget* content, std::function<bool()> may_close) {
  new DismissGuard(content, std::move(may_close));
}

bool may_dismiss(const QWidget* dialog) {
  if (!dialog) return true;
  for (QObject* found : dialog->findChildren<QObject*>(DismissGuard::name())) {
    const auto* guard = dynamic_cast<const DismissGuard*>(found);
    // The first refusal ends the search, so a second guard does not ask as well.
    if (guard && guard->may_close && !guard->may_close()) return false;
  }
  return true;
}

}  // namespace vek::app::ui::toolkit
