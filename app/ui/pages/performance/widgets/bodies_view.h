#pragma once
// The performance widgets' bodies and the pieces they share. A body is built from its data
// and rebuilt whole when the data change; only the movers' gain cells follow the hidden
// flag in place.

#include <QWidget>
#include <string>
#include <vector>

#include "app/logic/pages/performance/widgets/bodies.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::performance::widgets {

// The centred muted message that fills the body.
ui::toolkit::View* empty_message(std::string_view text);
// The title upper-cased.
QWidget* section_header(std::string_view title);
// The title above the value.
ui::toolkit::View* summary_tile(const Tile& tile);
// The tiles in a wrapping row.
ui::toolkit::View* tile_row(const std::vector<Tile>& tiles);
// The chart in its area box (`style`).
ui::toolkit::View* column_chart_box(charts::ColumnChart chart, theme::StyleRecord (*style)());

QWidget* flows_body(const FlowsData& data);
QWidget* movers_body(const MoversData& data, reactive::Signal<bool> amounts_hidden);
QWidget* dividends_body(const DividendsData& data);

}  // namespace vek::app::performance::widgets
