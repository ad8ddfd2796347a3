#pragma once
// A note's attachments as the editor panel shows them (full-width rows) and as the
// properties panel does (chips), each with its name to open it and "×" to remove it; the
// lists keyed by attachment id. An attachment's error shows on the editor's error line.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/view.h"
#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::ui::notes {

using AttachmentList = reactive::Signal<std::vector<core::NoteAttachment>>;
// Opens an attachment: whether it is a file, and its target.
using OpenAttachment = std::function<void(bool is_file, const std::string& target)>;

// The chips in a wrapping row and the rows in a full-width column, one view per id.
toolkit::View* attachment_chips(AttachmentList list, OpenAttachment open);
toolkit::View* attachment_rows(AttachmentList list, OpenAttachment open);

}  // namespace vek::app::ui::notes
