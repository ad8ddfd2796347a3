#pragma once
// A layer of the main window: a view the window's overlay host stacks at its z order, placed
// by the placement part of its style (absolute insets, size, translation) within the window
// and again whenever the window is resized; the rest of the style looks after the view
// itself, a style that hides it included. A layer that stays for the whole run takes no
// key or click while its style hides it.

#include <functional>

#include "app/logic/kit/theme/style_record.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::frame {

// `style` runs in a binding of the layer's scope; the overlay record's z order stacks it.
// `id`, when given, receives the overlay's id.
toolkit::View* add_layer(QWidget* window, toolkit::Axis axis, std::function<app::theme::StyleRecord()> style,
                         toolkit::OverlaySpec spec, toolkit::OverlayId* id = nullptr);

// The record without what places it in the window (position, insets, z order, translation).
app::theme::StyleRecord without_placement(app::theme::StyleRecord style);

}  // namespace vek::app::ui::frame
