#include "app/ui/kit/toolkit/overlay_host.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>

namespace vek::app::ui::toolkit {

OverlayHost::OverlayHost(QWidget* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("vek-overlay-host"));
  window->installEventFilter(this);
}

OverlayHost* OverlayHost::find(QWidget* window) {
  if (!window) return nullptr;
  return window->findChild<OverlayHost*>(QStringLiteral("vek-overlay-host"), Qt::FindDirectChildrenOnly);
}

OverlayHost* OverlayHost::of(QWidget* window) {
  if (OverlayHost* host = find(window)) return host;
  return new OverlayHost(window);
}

OverlayId OverlayHost::add(QWidget* view, OverlaySpec spec) {
  const OverlayId id = next_id_++;
  view->setParent(window_);
  if (spec.fill_window) view->setGeometry(window_->rect());
  entries_.push_back(Entry{id, view, std::move(spec), next_order_++});
  restack();
  view->show();
  return id;
}

void OverlayHost::remove(OverlayId id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == entries_.end()) return;
  QPointer<QWidget> view = it->view;
  entries_.erase(it);
  if (view) view->hide();
  // Deleted on the next pass: the caller may be running inside the overlay's own handler.
  QTimer::singleShot(0, this, [view] {
    if (view) delete view.data();
  });
}

bool OverlayHost::contains(OverlayId id) const {
  return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
}

namespace {
bool below(const OverlayHost::Entry* a, const OverlayHost::Entry* b) {
  return a->spec.z != b->spec.z ? a->spec.z < b->spec.z : a->order < b->order;
}
}  // namespace

const OverlayHost::Entry* OverlayHost::topmost() const {
  const std::vector<const Entry*> shown = stacked();
  return shown.empty() ? nullptr : shown.front();
}

std::vector<const OverlayHost::Entry*> OverlayHost::stacked() const {
  std::vector<const Entry*> out;
  for (const Entry& e : entries_) {
    if (e.view && !e.view->isHidden()) out.push_back(&e);
  }
  std::stable_sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) { return below(b, a); });
  return out;
}

void OverlayHost::restack() {
  std::vector<const Entry*> order;
  for (const Entry& e : entries_) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), below);
  for (const Entry* e : order) {
    if (e->view) e->view->raise();
  }
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    for (const Entry& e : entries_) {
      if (e.spec.fill_window && e.view) e.view->setGeometry(window_->rect());
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vek::app::ui::toolkit
