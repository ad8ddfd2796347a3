#pragma once
// The pages' parts of the window's frame (the sidebar, the dated-positions editor, the chart
// calendar's layer, the update's relaunch, a holding's history), handed to the frame by
// start-up so the frame names no page.

#include "app/ui/window/frame/window_frame.h"

namespace vek::app::ui::startup {

frame::FramePages frame_pages();

}  // namespace vek::app::ui::startup
