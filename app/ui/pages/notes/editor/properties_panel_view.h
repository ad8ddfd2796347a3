#pragma once
// The note's properties as the full editor shows them, one row each: Date (with the end
// date while "range" is on), Links (chips, suggestions, "+ Link" with its 340 px picker),
// Attachments (chips, "+ URL", "+ File") with the web-address line under it, and Color.
// Every edit is a write to the editor's signals.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/notes/link_chips.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/notes/attachment_views.h"
#include "app/ui/pages/notes/link_chips_view.h"
#include "app/ui/pages/notes/link_picker_view.h"

namespace vek::app::ui::notes {

struct PropertiesPanelArgs {
  reactive::Signal<std::string> date_text;
  reactive::Signal<std::string> end_date_text;
  reactive::Signal<bool> has_end_date;
  std::function<void()> on_date_escape;
  app::notes::LinkList links;
  TagList tags;
  AccountList accounts;
  std::vector<app::notes::LinkSuggestion> suggestions;
  LinkPickerSources link_picker_context;
  reactive::Signal<bool> link_picker_open;
  std::string note_id;
  AttachmentList attachments;
  reactive::Signal<std::string> url_text;
  reactive::Signal<bool> url_entry_open;
  reactive::Signal<std::optional<std::string>> attachment_error;
  reactive::Signal<std::optional<uint8_t>> color;
  // What "+ File" and a click on an attachment use.
  std::shared_ptr<app::platform::FileChooser> file_chooser;
  app::notes::VaultDir vault;
  OpenAttachment open_attachment;
};

toolkit::View* properties_panel(PropertiesPanelArgs args);

// The eight colour swatches and the automatic one (14 px, ringed while chosen).
toolkit::View* colour_swatches(reactive::Signal<std::optional<uint8_t>> color);

}  // namespace vek::app::ui::notes
