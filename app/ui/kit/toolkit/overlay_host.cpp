/*
 * Keeps the overlays of one widget in a list, draws them in z order, and reports to the focus code
 * whenever one shows, hides or is removed. The host is a named child of its widget, so later
 * lookups find the same one. Adding a view reparents it, sizes it if it fills the window, restacks
 * and shows it; from then on the event filter follows its showing and hiding. A static list of
 * hosts lets the overlays of nested hosts be merged into one order for a top-level window.
 */
#include "app/ui/kit/toolkit/overlay_host.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "app/ui/kit/toolkit/overlay_focus.h"

namespace vek::app::ui::toolkit {

namespace {
// Every host alive, so a window's are found without walking its widgets.
std::vector<QPointer<OverlayHost>>& all_hosts() {
  static std::vector<QPointer<OverlayHost>> hosts;
  return hosts;
}
}  // namespace

OverlayHost::OverlayHost(QWidget* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("vek-overlay-host"));
  window->installEventFilter(this);
  auto& hosts = all_hosts();
  // Destroyed hosts leave null pointers that are swept out only here, so readers of the list must
  // still check for null.
  std::erase_if(hosts, [](const QPointer<OverlayHost>& h) { return h.isNull(); });
  hosts.emplace_back(this);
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
  // Stacked while still hidden, since setParent hides the view, so it appears already in its
  // place.
  restack();
  // Its showing and hiding open and close it for the focus.
  view->installEventFilter(this);
  view->show();
  return id;
}

void OverlayHost::remove(OverlayId id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == entries_.end()) return;
  QPointer<QWidget> view = it->view;
  entries_.erase(it);
  if (view) {
    // The filter goes first, so this hide does not report a change of its own; the one report
    // follows below, with the entry already gone.
    view->removeEventFilter(this);
    view->hide();
  }
  changed();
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

// The pointers lead into entries_, so they hold only until the next add or remove.
std::vector<const OverlayHost::Entry*> OverlayHost::stacked() const {
  std::vector<const Entry*> out;
  for (const Entry& e : entries_) {
    if (e.view && !e.view->isHidden()) out.push_back(&e);
  }
  // With the arguments swapped the highest comes first: z 5 order 0, z 0 order 1 and z 5 order 2
  // come out as orders 2, 0, 1.
  std::stable_sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) { return below(b, a); });
  return out;
}

std::vector<const OverlayHost::Entry*> OverlayHost::stacked_in(const QWidget* window) {
  struct Placed {
    const Entry* entry;
    int depth;  // of the host's widget under the window
  };
  std::vector<Placed> placed;
  for (const QPointer<OverlayHost>& host : all_hosts()) {
    if (!host || !host->window_ || host->window_->window() != window) continue;
    int depth = 0;
    // Counts the parent steps up to the window: 0 for the window's own host, 2 for one on a
    // grandchild.
    for (const QWidget* w = host->window_; w && w != window; w = w->parentWidget()) ++depth;
    for (const Entry* e : host->stacked()) placed.push_back({e, depth});
  }
  // Each host's own order is kept: its list is already topmost first.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.entry->spec.z != b.entry->spec.z ? a.entry->spec.z > b.entry->spec.z : a.depth < b.depth;
  });
  std::vector<const Entry*> out;
  out.reserve(placed.size());
  for (const Placed& p : placed) out.push_back(p.entry);
  return out;
}

void OverlayHost::changed(QWidget* shown) { overlays_changed(window_, shown); }

void OverlayHost::restack() {
  std::vector<const Entry*> order;
  for (const Entry& e : entries_) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), below);
  // Each raise puts a view above its siblings, so going from lowest to highest leaves the topmost
  // raised last. Hidden views are raised too, ready for when they show.
  for (const Entry* e : order) {
    if (e->view) e->view->raise();
  }
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    for (const Entry& e : entries_) {
      if (e.spec.fill_window && e.view) e.view->setGeometry(window_->rect());
    }
  } else if (watched != window_ && watched->isWidgetType()) {
    // A layer that stays for the whole run opens and closes by showing and hiding.
    if (event->type() == QEvent::ShowToParent) changed(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::HideToParent) changed();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vek::app::ui::toolkit
