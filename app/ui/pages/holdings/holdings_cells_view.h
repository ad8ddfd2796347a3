#pragma once
// The holdings table's cells. Each follows its row's signal in place, so a kept row's new
// figures roll and flash in the cells already on screen: the value cell of the figure and
// text columns (with the "FX" badge for money a missing exchange rate blocks), the research
// figures, the tag chips, the 52-week bar and the trend line.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/pages/holdings/holdings_cells.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/ui/kit/components/table/data_row.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/config/sections.h"
#include "reactive/reactive.h"

namespace vek::app::ui::holdings {

using HoldingRowSignal = reactive::Signal<state::HoldingRow>;
using HoldingsCell = ui::components::table::LiveCellBuilder<state::HoldingRow>;
using SparklineCache = std::shared_ptr<const state::SparklineMap>;

// The trend column's settings as the table reads them once.
struct SparklineCellSettings {
  double width = 96;
  double height = 24;
  size_t days = 30;  // at least 1
  core::config::SparklineColor color = core::config::SparklineColor::Trend;
  bool show_tooltip = true;
};

// What the special cells read besides their row.
struct HoldingsCellInputs {
  reactive::Signal<state::OverviewCache> overviews;
  reactive::Signal<app::holdings::GrowthMap> growth;
  reactive::Signal<state::SymbolTagMap> symbol_tags;
  reactive::Signal<state::TagColorMap> tag_colors;
  reactive::Signal<std::string> search;  // a tag chip's click writes "#name" here
  reactive::Signal<SparklineCache> sparklines;
  SparklineCellSettings sparkline;
  std::optional<app::holdings::LiveQuote> live;  // the price and day-change columns' spinner
  // The table's rows, from which each research column takes its places; without them a
  // research cell writes its own figure alone.
  reactive::Signal<app::holdings::HoldingRows> rows;
  // Shared by every copy of the inputs, so the cells of one row roll together.
  std::shared_ptr<app::holdings::RowRolls> rolls = std::make_shared<app::holdings::RowRolls>();
};

// The cell of one column: the value cell for figures and texts, the special cells by id.
HoldingsCell holdings_cell(const app::holdings::HoldingsColumnSpec& spec, const HoldingsCellInputs& in);

// Without `rolls` the cell rolls on its own.
QWidget* holdings_value_cell(const app::holdings::HoldingsColumnSpec& spec, HoldingRowSignal row,
                             const std::optional<app::holdings::LiveQuote>& live,
                             const std::shared_ptr<app::holdings::RowRolls>& rolls = nullptr);
QWidget* fx_missing_badge(const app::holdings::HoldingsColumnSpec& spec, core::Currency currency);
// `places`: the column's (none: the cell's own figure alone).
QWidget* research_cell(const app::holdings::HoldingsColumnSpec& spec, HoldingRowSignal row,
                       reactive::Signal<state::OverviewCache> overviews,
                       reactive::Signal<app::holdings::GrowthMap> growth,
                       reactive::Memo<std::optional<uint32_t>> places);
QWidget* tags_cell(HoldingRowSignal row, reactive::Signal<state::SymbolTagMap> symbol_tags,
                   reactive::Signal<state::TagColorMap> tag_colors, reactive::Signal<std::string> search);
QWidget* range_position_cell(HoldingRowSignal row, reactive::Signal<state::OverviewCache> overviews);
QWidget* range_position_bar(std::optional<double> position);
// The account's dot and its label.
QWidget* account_cell(const app::holdings::HoldingsColumnSpec& spec, HoldingRowSignal row);
QWidget* sparkline_cell(const SparklineCellSettings& settings, HoldingRowSignal row,
                        reactive::Signal<SparklineCache> cache);

// A tooltip's body: the text in the tooltip look.
ui::toolkit::TextLabel* tooltip_label(std::string_view text);

// Cells built so far on this thread, for checks that a change kept the views it should.
uint64_t holdings_cells_built();

}  // namespace vek::app::ui::holdings
