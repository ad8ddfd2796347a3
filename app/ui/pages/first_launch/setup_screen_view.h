#pragma once
// The first-launch setup screen as the window's topmost layer: a card with the four
// start-up steps over the whole window, swallowing every click while it shows or fades.

#include <QWidget>

#include "app/logic/pages/first_launch/setup_screen.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::first_launch {

// Builds the layer over `window` and starts the screen's timers on a first launch.
toolkit::View* install_setup_screen(QWidget* window, const app::first_launch::SetupScreen& screen,
                                    const app::first_launch::Timers& timers);

}  // namespace vek::app::ui::first_launch
