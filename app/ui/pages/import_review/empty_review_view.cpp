/*
 * Fills the shared empty-state panel with the review's icon, title and message, and appends an
 * import button when there is a command to run.
 */
#include "app/ui/pages/import_review/empty_review_view.h"

#include <string>

#include "app/logic/pages/import_review/empty_review.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/components/tooltips.h"
#include "core/keymap/keymap.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

toolkit::View* empty_review_view(const state::Slot<void()>& import_command) {
  components::EmptyStateSpec spec;
  spec.icon_svg = std::string(logic::kEmptyIcon);
  spec.title = std::string(logic::kEmptyTitle);
  spec.message = std::string(logic::kEmptyMessage);
  toolkit::View* panel = components::empty_state(std::move(spec));
  panel->setObjectName(QStringLiteral("import-review-empty"));
  // Two things can be absent, the slot itself and the function in it, and the order matters: the
  // slot is tested before it is dereferenced. In either case the panel stays without a button, so
  // there is none that does nothing when clicked.
  if (import_command && *import_command) {
    // The primary action with the import command's key cap beside it.
    components::ButtonSpec button;
    button.label = std::string(logic::kImportStatementLabel);
    button.on_click = import_command;
    button.variant = components::ButtonVariant::Primary;
    button.size = components::ButtonSize::Medium;
    panel->add(components::with_shortcut_hint(
        components::button(std::move(button)),
        core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::ImportCsv)));
  }
  return panel;
}

}  // namespace vek::app::ui::import_review
