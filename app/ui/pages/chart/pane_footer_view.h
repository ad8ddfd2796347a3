#pragma once
// The pane footer by width class (presets with the date inputs, presets with the start
// date's calendar button, or the compact range button with its range menu), and the Y-axis
// scale control with its menu of the three scales.

#include <QWidget>
#include <functional>

#include "app/logic/pages/chart/pane_model.h"
#include "app/logic/pages/chart/shell/range_panel.h"
#include "app/ui/pages/chart/shell/range_panel_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::chart {

struct FooterContext {
  app::chart_pane::PaneModel v;
  app::chart_shell::RangeCallback on_range;  // (pane or -1, range, broadcast)
  app::chart_shell::PresetContext presets;   // this pane, and the broadcast answer
  DateRowInputs date_row;
};

QWidget* pane_footer(const FooterContext& ctx, app::chart_pane::PaneWidthClass width_class);
// The current range's label and "▾"; a click opens or closes the range menu under it.
QWidget* range_button(const FooterContext& ctx);
// The eight presets in one bordered group.
QWidget* range_preset_row(const FooterContext& ctx);

// "LIN", "%" or "LOG": a click opens the 150 px menu; choosing a scale hands it on.
QWidget* scale_control(const app::chart_pane::PaneModel& v,
                       std::function<void(size_t, core::Normalize)> on_select);
// The menu's three rows, the current one marked; a pick hands it on, then closes.
QWidget* scale_menu(size_t pane_index, core::Normalize current,
                    std::function<void(size_t, core::Normalize)> on_select, std::function<void()> close);

}  // namespace vek::app::ui::chart
