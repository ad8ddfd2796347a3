#pragma once
// The notes of one security: the card of one note (a click opens it on the Notes page) and
// the notes module's list of them, with its placeholders. Built once from its inputs; the
// module rebuilds the list when the selection or the notes change.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/logic/pages/security/security_notes.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

ui::toolkit::View* note_card(const app::security::LinkedNote& linked,
                             const reactive::Signal<state::TagColorMap>& tags,
                             const std::optional<app::security::NoteAuthorship>& authorship,
                             const app::security::NoteOpenSignals& open);

struct NotesPanelInput {
  std::optional<std::string> symbol;  // the upper-cased ticker; none: nothing selected
  std::span<const core::UserEvent> notes;
  app::security::SecurityTagIds security_tags;
  reactive::Signal<state::TagColorMap> tags;
  std::function<std::optional<app::security::NoteAuthorship>(const core::UserEvent&)> authorship;
  app::security::NoteOpenSignals open;
};
// "No security selected.", "No notes linked to this security yet." or the cards.
ui::toolkit::View* notes_panel(const NotesPanelInput& input);

}  // namespace vek::app::ui::security
