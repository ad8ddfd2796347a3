#pragma once
// Keeps a popover with the control that opened it: the control's window position and size
// are recorded as they change (its own moves and its ancestors'); a move of more than half
// a pixel while the popover is shown closes it, or closes and reopens it in place; the
// control going away takes the popover with it.

#include <QObject>
#include <QPointer>
#include <functional>

#include "app/logic/kit/components/popovers.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/link_picker_view.h"

namespace vek::app::ui::notes {

class AnchorWatch final : public QObject {
 public:
  // `reopen` empty: a move closes. `on_shown`: the control was shown (a popover wanted
  // before it had a place can open now).
  AnchorWatch(QWidget* anchor, app::components::AnchorTrack track, std::function<void()> reopen = {},
              std::function<void()> on_shown = {});
  ~AnchorWatch() override;
  // Removes a shown popover and clears its id (the owner's scope ending calls it while the
  // id can still be read).
  void close_shown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  void watch_ancestors();

  QPointer<QWidget> anchor_;
  app::components::AnchorTrack track_;
  std::function<void()> reopen_;
  std::function<void()> on_shown_;
  QPointer<toolkit::OverlayHost> host_;
};

// "+ Link", named `name`: a click opens the link picker's 280 px popover at it, or closes
// it; a move of the pill, or the end of `owner`'s scope, closes it.
toolkit::TextLabel* add_link_pill(const QString& name, toolkit::View* owner, LinkPickerSources sources,
                                  app::notes::LinkList links);

}  // namespace vek::app::ui::notes
