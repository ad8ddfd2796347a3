#pragma once
// The row buttons of the inspector's Objects tab and of the pane legend's indicator chips:
// each takes the pane's current list from its getter, changes one entry of a copy and hands
// the copy to the apply action. An entry gone meanwhile changes nothing.

#include <cstddef>
#include <functional>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "core/chart/drawing.h"
#include "core/chart/indicator.h"

namespace vek::app::objects {

using Indicators = std::vector<core::IndicatorInstance>;
using Drawings = std::vector<core::Drawing>;

components::EventFlow remove_indicator(const std::function<Indicators()>& get,
                                       const std::function<void(const Indicators&)>& apply, size_t index);
// "Show" / "Hide", and a legend chip's click.
components::EventFlow toggle_indicator(const std::function<Indicators()>& get,
                                       const std::function<void(const Indicators&)>& apply, size_t index);
// "Lock" / "Unlock" of the drawing with the id.
components::EventFlow toggle_drawing_lock(const std::function<Drawings()>& get,
                                          const std::function<void(const Drawings&)>& apply,
                                          const core::DrawingId& id);
// "Show" / "Hide" of the drawing with the id (the first, should two share it).
components::EventFlow toggle_drawing_hidden(const std::function<Drawings()>& get,
                                            const std::function<void(const Drawings&)>& apply,
                                            const core::DrawingId& id);

}  // namespace vek::app::objects
