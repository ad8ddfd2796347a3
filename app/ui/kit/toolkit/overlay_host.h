#pragma once
// The window's overlays: menus, popovers, dialogs and tooltips drawn inside the window above
// the page, so they appear in screenshots and take keys and clicks before the page does.
// Each overlay has an id and a z order; the highest z (the newest among equals) is the
// topmost. A hidden overlay (a layer that stays for the whole run and shows only while its
// state says so) takes part in nothing until it shows again. Removal takes it out of routing
// at once and deletes its view on the next pass of the event loop, so an overlay may remove
// itself from inside its own handler. The topmost overlay that takes keys or presses holds the
// window's focus while it shows (overlay_focus.h).

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/logic/kit/components/handlers.h"

class QKeyEvent;

namespace vek::app::ui::toolkit {

using OverlayId = uint64_t;

struct OverlaySpec {
  int z = 0;
  // Stretched over the whole window (backdrops, click catchers).
  bool fill_window = false;
  // A key press while this is the topmost overlay; none lets keys pass.
  std::function<app::components::EventFlow(const QKeyEvent&)> on_key;
  // A press outside the overlay's view while it is topmost; none lets presses pass.
  std::function<app::components::EventFlow()> on_outside_press;
};

class OverlayHost final : public QObject {
  Q_OBJECT

 public:
  // The host of `window`, made on first use.
  static OverlayHost* of(QWidget* window);
  // The host of `window` when it has one.
  static OverlayHost* find(QWidget* window);

  OverlayId add(QWidget* view, OverlaySpec spec);
  // Nothing when the id is unknown or already removed.
  void remove(OverlayId id);
  bool contains(OverlayId id) const;
  size_t size() const { return entries_.size(); }

  // The topmost shown overlay's view and handlers; none when no overlay shows.
  struct Entry {
    OverlayId id = 0;
    QPointer<QWidget> view;
    OverlaySpec spec;
    uint64_t order = 0;
  };
  const Entry* topmost() const;
  // The shown overlays, topmost first.
  std::vector<const Entry*> stacked() const;
  // The shown overlays of every host inside the top-level `window` (the window's own and its
  // content's), topmost first; at equal z an outer host's come first, drawn over the content.
  static std::vector<const Entry*> stacked_in(const QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit OverlayHost(QWidget* window);
  void restack();
  // What holds the window's focus may have changed: an overlay showed, hid or went.
  void changed(QWidget* shown = nullptr);

  QWidget* window_;
  std::vector<Entry> entries_;
  OverlayId next_id_ = 1;
  uint64_t next_order_ = 0;
};

}  // namespace vek::app::ui::toolkit
