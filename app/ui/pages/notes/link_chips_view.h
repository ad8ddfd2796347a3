#pragma once
// A links list as chips: one chip per distinct link in list order (its label fixed when it is
// built, "×" removing the link), the suggestions the list does not hold beside them, and the
// "+ File" button that attaches a file. Rows are keyed by link, so a chip whose link stays is
// left as it is.

#include <memory>
#include <vector>

#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/notes/link_chips.h"
#include "app/logic/pages/notes/link_styles.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/records.h"

namespace vek::app::platform {
class FileChooser;
}

namespace vek::app::ui::notes {

using TagList = reactive::Signal<std::vector<core::Tag>>;
using AccountList = reactive::Signal<std::vector<core::Account>>;
using app::notes::LinkChipLook;

toolkit::View* link_chip(const core::NoteLinkTarget& link, app::notes::LinkList links, TagList tags,
                         AccountList accounts, LinkChipLook look = LinkChipLook::Plain);
// The wrapping row of a list's chips: plain for a note's links, accent for the note list's filters.
toolkit::View* link_chips(app::notes::LinkList links, TagList tags, AccountList accounts,
                          LinkChipLook look = LinkChipLook::Plain);

toolkit::View* link_suggestion_chip(const app::notes::LinkSuggestion& suggestion, app::notes::LinkList links);
// The suggestions, fixed for the row's life, minus the links the list holds.
toolkit::View* link_suggestion_chips(app::notes::LinkList links,
                                     std::vector<app::notes::LinkSuggestion> suggestions);

// "+ File": the file chooser, the copy into the note's folder and the new attachment (or the
// error line); nothing without a chooser.
toolkit::View* add_file_button(app::notes::AttachmentEdit edit,
                               std::shared_ptr<app::platform::FileChooser> chooser,
                               app::notes::VaultDir vault);

}  // namespace vek::app::ui::notes
