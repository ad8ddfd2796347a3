#pragma once
// The Overview page: the dashboard (title row with the date line and the preset switcher,
// the widget grid in a centred column inside a scroll area, the floating customizing
// banner and the gallery and options layers) and the welcome panel, each built once (the
// welcome the first time the portfolio is empty) and switched by style as it becomes empty
// or not.

#include <QWidget>

#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

class QScrollArea;

namespace vek::app::ui::sortable {
class CardStrip;
}

namespace vek::app::ui::overview_grid {

class WidgetGrid;

// What a caller may reach of a built dashboard (tests, the gallery).
struct LayoutParts {
  WidgetGrid* grid = nullptr;
  QScrollArea* scroll = nullptr;
  toolkit::View* banner = nullptr;
  toolkit::View* options_layer = nullptr;
  toolkit::View* gallery_layer = nullptr;
  app::overview_grid::OverviewCtx ctx;
  toolkit::View* header = nullptr;
  sortable::CardStrip* metric_strip = nullptr;
};

// The dashboard; built once per window and kept while other pages show.
QWidget* layout_view(const state::AppState& s, const app::overview_grid::PageMenus& menus = {},
                     LayoutParts* parts = nullptr);

// The Overview page's two faces over the portfolio's emptiness.
QWidget* overview_page(const state::AppState& s, const app::overview_grid::PageMenus& menus = {},
                       LayoutParts* parts = nullptr);

}  // namespace vek::app::ui::overview_grid
