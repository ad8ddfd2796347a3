#pragma once
// The allocation page's breakdown panels (sector, region, account type, custom, currency):
// a title row, the chart with its trail beside the bucket table, each panel with its own
// drill path, open rows and detail choices, kept while it is hidden.

#include <QWidget>

#include "app/logic/pages/allocation/memos.h"
#include "app/ui/pages/allocation/chart_hosts_view.h"

namespace vek::app::ui::allocation {

struct PanelInputs {
  lc::BreakdownInputs data;
  reactive::Signal<bool> hidden;  // the page compares accounts
  ChartSignals charts;
  reactive::Signal<double> page_width;
  reactive::Signal<uint8_t> network_state;  // the window's: 2 offline
};

// The body that fills the free height.
toolkit::View* measured_body(QWidget* content);
// The chart column (growing 1.5, at least 360) and the table column (at least 340) in a
// wrapping row: too narrow for both puts the table under the chart.
toolkit::View* chart_table_split(QWidget* chart_column, QWidget* table_column);
// The card of header row and bucket rows; its height goes to `measured`.
QWidget* bucket_table(const std::string& first_column,
                      reactive::Signal<std::vector<lc::AllocationSlice>> slices, lc::ExpandedRows expanded,
                      reactive::Signal<double> measured);

QWidget* sector_panel(const PanelInputs& in, reactive::Signal<size_t> chart_kind);
// Scheme 2 region, 3 account type, 4 custom or 5 currency, always a donut.
QWidget* scheme_panel(const PanelInputs& in, lc::AllocationScheme scheme);

}  // namespace vek::app::ui::allocation
