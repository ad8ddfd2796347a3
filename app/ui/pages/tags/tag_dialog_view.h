#pragma once
// The tag dialog's form: its title, the name field (Enter saves) with the line that says why
// a name was refused, the eight colour swatches with "Auto", and Cancel and Save; it works
// on the page's dialog values and sends what Save makes of them to the tag edit launcher.

#include <vector>

#include "app/logic/pages/tags/handlers.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/tags/tag_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::tags {

// The form alone; the modal layer puts it on the modal card. The name field takes the
// focus once it shows; a name is checked against `tags` when saved.
ui::toolkit::View* tag_dialog(const app::tags::TagsPageState& page,
                              state::Signal<std::vector<core::Tag>> tags,
                              const app::tags::TagEditLauncher& edit);

}  // namespace vek::app::ui::tags
