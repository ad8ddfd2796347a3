#pragma once
// The rows of the note link picker: a click chooses the row's link and closes the picker,
// the pointer over a row highlights it.

#include <cstddef>
#include <functional>

#include "app/logic/kit/components/handlers.h"
#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

// A copy of the target to `choose`, then `close`. Stops.
components::EventFlow link_row_click(const core::NoteLinkTarget& target,
                                     const std::function<void(core::NoteLinkTarget)>& choose,
                                     const std::function<void()>& close);
// The row becomes the highlighted one; nothing is written when it already is. Continues.
components::EventFlow link_row_hover(reactive::Signal<size_t> highlighted, size_t index);

}  // namespace vek::app::notes
