#pragma once
// The widget gallery on real widgets: nothing while closed; open, a dimmed backdrop that
// closes it and the panel of the catalog's cards over the page's right edge, whose presses
// stay in the panel.

#include "app/logic/pages/overview_grid/gallery.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::overview_grid {

toolkit::View* widget_gallery(const state::AppState& s, const app::overview_grid::GalleryInput& input);

}  // namespace vek::app::ui::overview_grid
