#pragma once
// The quick capture dialog's content: "Note title", the plain body box, the links with
// "+ Link", the date field, the error line and "Cancel" "Save". Its state is made with it
// and dropped when the window's request is cleared.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/notes/quick_capture.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/notes/editor/note_editor_dialog.h"
#include "app/ui/pages/notes/link_chips_view.h"
#include "app/ui/pages/notes/link_picker_view.h"

namespace vek::app::ui::notes {

struct QuickCaptureProps {
  std::vector<core::NoteLinkTarget> links;  // the request's
  core::Date date{};
  app::notes::QuickCaptureHost host;
  LinkPickerSources link_picker_context;
  TagList tags;
  AccountList accounts;
  bool focus_title = true;  // the title takes the focus once shown
};

struct QuickCaptureView {
  toolkit::View* view = nullptr;
  app::notes::QuickCapture state;
};

QuickCaptureView quick_capture_view(QuickCaptureProps props);

// The window's builder for the dialog, given the request (its links and date).
using QuickCaptureDialog =
    std::function<QWidget*(const state::QuickCaptureRequest& request, std::function<void()> close)>;
// Alt+Enter leaves the draft in `draft` and asks for the note editor on a new note.
QuickCaptureDialog quick_capture_dialog(const state::PortfolioState& portfolio,
                                        const state::OverlayState& overlays,
                                        const state::SubjectState& subject,
                                        std::shared_ptr<state::SharedHandles> shared, DraftSlot draft);

}  // namespace vek::app::ui::notes
