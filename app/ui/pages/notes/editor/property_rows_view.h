#pragma once
// The pieces the note's properties are edited with: the labelled field (a caption above its
// value), the property row (icon and name in a 132 px column beside the value), the date
// field (text and a calendar popover 224 wide), the end date that exists only while the
// range is on, and the web-address entry with its "Add".

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/kit/toolkit/view.h"
#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::ui::notes {

toolkit::View* labeled_field(std::string_view caption, QWidget* value);
toolkit::View* property_row(std::string_view icon_svg, std::string_view name, QWidget* value);

// Escape in the text runs `on_escape`; a picked day replaces the text with "YYYY-MM-DD".
toolkit::View* date_field(reactive::Signal<std::string> text, std::function<void()> on_escape);
// "End date" around a date field while `has_end` holds, else nothing; rebuilt each time.
toolkit::View* end_date_property(reactive::Signal<bool> has_end, reactive::Signal<std::string> text,
                                 std::function<void()> on_escape);

struct UrlEntry {
  reactive::Signal<std::string> text;
  reactive::Signal<bool> open;
  reactive::Signal<std::vector<core::NoteAttachment>> attachments;
  reactive::Signal<std::optional<std::string>> error;
  // "+ URL", where the keys go on once the entry closes by a key.
  QPointer<QWidget> opener;
};
// "+ URL" in the style: a click opens the entry, or closes it when open.
toolkit::View* url_opener(reactive::Signal<bool> open, std::function<app::theme::StyleRecord()> style);
// The address field and "Add": the field takes the focus when it opens; Enter adds, Escape
// hides the entry and keeps the text, and either gives the focus back to the opener.
toolkit::View* url_entry_row(UrlEntry entry);
// The entry while it is open, rebuilt each time it opens; nothing while closed.
toolkit::View* url_entry_slot(UrlEntry entry);

}  // namespace vek::app::ui::notes
