#pragma once
// A note read, not edited: the header (colour dot, title, "Edit", the delete control), the
// date line, who generated it, its links as chips, the rendered body and its attachments.
// Built once from the note as it is; the host rebuilds it for another note. Only the looks,
// the column's width limit and the delete question follow changes afterwards. The body is
// parsed on a worker when one is given and built a slice at a time as it arrives: the frame
// shows at once, a long note's text follows.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/logic/window/state/signals.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/notes/attachment_views.h"
#include "app/ui/pages/notes/delete_note_control.h"
#include "app/ui/pages/notes/link_chips_view.h"
#include "core/note.h"
#include "data/repo/notes.h"
#include "reactive/reactive.h"

namespace vek::app::platform {
class Opener;
}

namespace vek::app::ui::notes {

struct ReadingViewProps {
  std::optional<reactive::Signal<bool>> readable_width;  // none: always at most 860 wide
  core::UserEvent note;
  std::optional<data::repo::AgentNoteOrigin> provenance;
  std::shared_ptr<const std::function<void()>>
      on_edit;                        // "Edit" and a double click on the body; none: no "Edit"
  std::optional<std::string> notice;  // a line under the header saying why
  TagList tags;
  AccountList accounts;
  DeleteNote on_delete;  // none: no delete control
  OpenAttachment open_attachment;
  std::shared_ptr<app::platform::Opener> opener;           // the body's web links
  state::Slot<void(state::OffThreadWork)> run_off_thread;  // none: the body is parsed at once
};

// The whole view in a scroll area that fills its place.
toolkit::View* reading_view(ReadingViewProps props);

}  // namespace vek::app::ui::notes
