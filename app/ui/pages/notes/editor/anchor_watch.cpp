/*
 * Follows the place of a control in its window and closes or reopens the popover that hangs on it.
 * Showing the control installs the filter on its ancestors and finds the overlay host; from then
 * on a move of any of them leads to one comparison of the old and new origin. The open id, origin
 * and size are signals of another scope, so they are checked for being alive before use. The link
 * pill at the end is a ready pairing of such a watch with the link picker.
 */
#include "app/ui/pages/notes/editor/anchor_watch.h"

#include <QEvent>
#include <QWidget>
#include <utility>

#include "app/logic/pages/notes/editor/editor_styles.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::notes {

AnchorWatch::AnchorWatch(QWidget* anchor, app::components::AnchorTrack track, std::function<void()> reopen,
                         std::function<void()> on_shown)
    : QObject(anchor),
      anchor_(anchor),
      track_(std::move(track)),
      reopen_(std::move(reopen)),
      on_shown_(std::move(on_shown)) {
  anchor->installEventFilter(this);
}

AnchorWatch::~AnchorWatch() { close_shown(); }

void AnchorWatch::close_shown() {
  // Once the id's scope has ended there is nothing left to read, and the popover would stay. That
  // is why add_link_pill calls this from the scope's cleanup and does not rely on the destructor.
  if (!track_.open.is_alive()) return;
  const auto id = track_.open.get_untracked();
  if (!id) return;
  if (!host_ && anchor_) host_ = toolkit::OverlayHost::find(anchor_->window());
  if (host_) host_->remove(*id);
  track_.open.set(std::nullopt);
}

void AnchorWatch::watch_ancestors() {
  if (!anchor_) return;
  host_ = toolkit::OverlayHost::of(anchor_->window());
  // Stops below the window itself, whose move carries control and popover along together.
  // Repeating this at each show is fine: Qt keeps one entry for a filter installed twice, and new
  // ancestors are picked up.
  for (QWidget* w = anchor_->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    w->installEventFilter(this);
}

void AnchorWatch::follow() {
  if (!anchor_ || !anchor_->isVisible()) return;
  // Window coordinates, so a parent's move shows here like the control's own.
  const QPoint at = anchor_->mapTo(anchor_->window(), QPoint(0, 0));
  QPointer<toolkit::OverlayHost> host = host_;
  auto remove = [host](uint64_t id) {
    if (host) host->remove(id);
  };
  if (reopen_) {
    app::components::follow_origin(track_, {double(at.x()), double(at.y())}, track_.open, remove, reopen_);
    return;
  }
  // The new origin is stored even when nothing closes, so the next move is measured from here.
  // From (100, 40) to (100, 41) is one pixel, more than half, and closes; the same point again
  // does not.
  if (!track_.origin.is_alive()) return;
  const app::components::PopoverPoint before = track_.origin.get_untracked();
  track_.origin.set({double(at.x()), double(at.y())});
  if (app::components::popover_moved(before, {double(at.x()), double(at.y())}))
    app::components::close_overlay(track_.open, remove);
}

bool AnchorWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // The order matters: the host is found, then the origin recorded, and only then may on_shown
      // open a popover that needs both.
      if (watched == anchor_) {
        watch_ancestors();
        follow();
        if (on_shown_) on_shown_();
      }
      break;
    case QEvent::Move: follow(); break;
    case QEvent::Resize:
      if (watched == anchor_ && track_.size.is_alive())
        app::components::track_size(track_, {double(anchor_->width()), double(anchor_->height())});
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

toolkit::TextLabel* add_link_pill(const QString& name, toolkit::View* owner, LinkPickerSources sources,
                                  app::notes::LinkList links) {
  auto* pill = toolkit::label("+ Link", app::notes::pill_style);
  pill->setObjectName(name);
  app::components::AnchorTrack track;
  // The signals belong to the owner's scope, not the pill's, so the cleanup below can still read
  // the id.
  owner->scope().run([&] {
    track = {reactive::create_signal(app::components::PopoverPoint{}),
             reactive::create_signal(app::components::PopoverSize{}),
             reactive::create_signal(std::optional<uint64_t>())};
  });
  QPointer<AnchorWatch> watch(new AnchorWatch(pill, track));
  owner->scope().run([&] {
    // The watch is the pill's child and may be gone first, hence the guarded pointer.
    reactive::on_cleanup([watch] {
      if (watch) watch->close_shown();
    });
  });
  QPointer<toolkit::TextLabel> guard(pill);
  pill->set_on_click([guard, track, sources = std::move(sources), links = std::move(links)] {
    if (guard) toggle_link_picker(guard, track.open, sources, links, false);
    return toolkit::EventFlow::Stop;
  });
  return pill;
}

}  // namespace vek::app::ui::notes
