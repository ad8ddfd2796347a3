#pragma once
// The pane legend: the strip over the plot's top-left corner (series rows with their value
// and change, the indicator chips, the overflow chip and the hide button on a translucent
// bar) and the "N ▸" pill that brings a hidden legend back.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/logic/pages/chart/pane_menu.h"
#include "app/logic/pages/chart/pane_model.h"
#include "reactive/reactive.h"

namespace vek::app::ui::chart {

struct LegendContext {
  app::chart_pane::PaneModel v;
  reactive::Signal<bool> legend_hidden;
  app::chart_pane::SettingWriter writer;
  // A row's menu; without an entries signal rows open none.
  std::optional<app::chart_pane::RowMenuSignals> row_menu;
  std::function<void(size_t, const core::PaneSubject&)> remove_subject;
  std::function<void(size_t, std::vector<core::IndicatorInstance>)> set_indicators;
};

// The strip and the pill, one of them shown as the legend flag says.
QWidget* legend_strip(const LegendContext& ctx);

// One series row, as the strip and the overflow popup show it: its value follows the
// crosshair while one is shown.
QWidget* symbol_change_row(const LegendContext& ctx, const app::chart_pane::LegendRow& row, uint32_t tick);

// The overflow popup's content: every row, one under another, then a chip for each line of
// the indicators, a click on one hiding or showing its indicator as in the strip.
QWidget* legend_overflow_list(const LegendContext& ctx, const std::vector<app::chart_pane::LegendRow>& rows,
                              const std::vector<core::IndicatorInstance>& indicators, uint32_t tick);

}  // namespace vek::app::ui::chart
