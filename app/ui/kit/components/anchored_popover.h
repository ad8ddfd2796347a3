#pragma once
// The anchored popover: a card opened next to a small control, above a full-window layer
// that catches clicks. A click outside the card or Escape closes it; the click goes no
// further, so nothing under the layer is pressed. The card starts at its estimated place
// and moves to the flip-and-clamp place once its size is known, following later changes of
// its size beyond half a pixel.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/select.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

struct AnchoredPopoverSpec {
  app::components::PopoverOptions options;
  double width = 160;  // the card's minimum width
  // Builds the content; `close` closes this popover.
  std::function<QWidget*(std::function<void()> close)> content;
  std::function<void()> on_close;
};

// Opens the popover for the anchor, or closes it when `open` already holds its overlay.
void toggle_anchored_popover(QWidget* anchor, reactive::Signal<std::optional<toolkit::OverlayId>> open,
                             AnchoredPopoverSpec spec);

// Closes the popover an anchor opened when the anchor moves in the window (its panel
// scrolled, the page laid out anew) or goes away; a child of the anchor, it lives as long.
class AnchorWatch final : public QObject {
 public:
  AnchorWatch(QWidget* anchor, app::components::AnchorTrack track);
  ~AnchorWatch() override;
  // Called once the popover is open; watches the ancestors the anchor has by then.
  void opened();
  // Records where the anchor is now; a move from there closes an open popover.
  void follow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> anchor_;
  app::components::AnchorTrack track_;
  QPointer<toolkit::OverlayHost> host_;
  std::optional<toolkit::OverlayId> last_;
};

}  // namespace vek::app::ui::components
