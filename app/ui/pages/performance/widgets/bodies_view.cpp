/*
 * Turns ready-made widget data into widget trees for flows, movers and dividends. Each body first
 * returns a centred message if it has nothing to show, then puts a row of summary tiles above its
 * chart or lists. Texts, colours and fractions come from logic helpers, and the code here only
 * arranges them. The data are passed by reference and used during the build, so anything a later
 * callback needs is copied into that callback.
 */
#include "app/ui/pages/performance/widgets/bodies_view.h"

#include <QBoxLayout>
#include <QSizePolicy>
#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/charts/column_chart_view.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::performance::widgets {

namespace {
using core::theme::ThemeToken;
using ui::toolkit::Axis;
using ui::toolkit::View;

// A label whose text reads from the end of its box.
ui::toolkit::TextLabel* end_label(std::string_view text, std::function<theme::StyleRecord()> style) {
  // The alignment acts inside the label's own box, so amounts line up at the right edge only if
  // the style gives the labels of a column equal widths.
  auto* l = ui::toolkit::label(text, std::move(style));
  l->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// One line of a list: name, bar, percentage, gain. The tone is chosen once from the return and the
// side of the list, but theme::color is called inside the style functions, so the colour is looked
// up again each time a style is evaluated.
QWidget* mover_row(const Mover& m, bool gainers, reactive::Signal<bool> hidden, double scale) {
  const ThemeToken token = mover_tone(m.window_return, gainers);
  View* row = ui::toolkit::box(Axis::Row, list_row_style);
  row->setObjectName(QStringLiteral("mover-row"));
  row->add(ui::toolkit::label(m.name, mover_symbol_style));
  View* track = ui::toolkit::box(Axis::Row, mover_track_style);
  const double fraction = bar_fraction(m.window_return, scale);
  // The fill must be added before the spacer, because the stretch factors below address them by
  // position: 0 is the fill, 1 the rest.
  track->add(ui::toolkit::box(Axis::Row,
                              [token, fraction] { return mover_fill_style(theme::color(token), fraction); }));
  track->add(ui::toolkit::grow_spacer());
  // The fill's share of the track: its percent width as the two boxes' stretch.
  if (auto* l = qobject_cast<QBoxLayout*>(track->layout())) {
    // Stretch factors are integers, so the fraction is scaled to thousandths. A fraction of 0.25
    // gives 250 to 750, and 0.3336 rounds to 334 to 666; the two always add up to 1000.
    const int fill = static_cast<int>(std::lround(fraction * 1000));
    l->setStretch(0, fill);
    l->setStretch(1, 1000 - fill);
  }
  row->add(track);
  row->add(end_label(mover_percent_text(m.window_return, gainers),
                     [token] { return mover_percent_style(theme::color(token)); }));
  auto* gain = end_label("", mover_gain_style);
  gain->setObjectName(QStringLiteral("mover-gain"));
  // The liveness test comes first so that a signal whose scope has ended is not read; it then
  // counts as false. The amount and currency are copied because `m` belongs to data that may be
  // gone when the text is next computed.
  ui::toolkit::bind_text(gain, [hidden, value = m.value_change, currency = m.currency] {
    return mover_gain_text(value, hidden.is_alive() && hidden.get(), currency);
  });
  row->add(gain);
  return row;
}

QWidget* mover_list(std::string_view title, const std::vector<Mover>& movers, bool gainers,
                    reactive::Signal<bool> hidden) {
  View* column = ui::toolkit::box(Axis::Column, mover_column_style);
  column->setObjectName(gainers ? QStringLiteral("gainers") : QStringLiteral("losers"));
  column->add(section_header(title));
  View* rows = ui::toolkit::box(Axis::Column, full_width_column_style);
  // One scale is worked out from the whole list and given to every row, which makes bars
  // comparable within a list. Gainers and losers each get their own, so bars of equal length on
  // the two sides need not stand for equal returns.
  const double scale = bar_scale(movers);
  for (const Mover& m : movers) rows->add(mover_row(m, gainers, hidden, scale));
  column->add(rows);
  // Comes after the rows to take the column's leftover height, so that a short list stays at the
  // top.
  column->add(ui::toolkit::box(Axis::Column, column_filler_style));
  return column;
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

// Serves for a body without data as well as for a chart whose amounts are hidden.
View* empty_message(std::string_view text) {
  View* box = ui::toolkit::box(Axis::Column, empty_message_box_style);
  box->setObjectName(QStringLiteral("widget-empty"));
  auto* l = ui::toolkit::label(text, empty_message_style);
  l->set_alignment(Qt::AlignHCenter | Qt::AlignVCenter);
  box->add(l);
  return box;
}

QWidget* section_header(std::string_view title) {
  auto* l = ui::toolkit::label(section_header_text(title), section_header_style);
  l->setObjectName(QStringLiteral("section-header"));
  return l;
}

View* summary_tile(const Tile& tile) {
  View* box = ui::toolkit::box(Axis::Column, summary_tile_style);
  box->setObjectName(QStringLiteral("summary-tile"));
  box->add(ui::toolkit::label(tile.title, theme::caption_secondary_style));
  // The style function keeps its own copy of the tile, as it is evaluated again after the caller's
  // tile may have gone.
  auto* value = ui::toolkit::label(tile.value, [tile] { return tile_value_style(tile.value, tile); });
  value->setObjectName(QStringLiteral("tile-value"));
  box->add(value);
  return box;
}

View* tile_row(const std::vector<Tile>& tiles) {
  View* row = ui::toolkit::box(Axis::Flow, tile_row_style);
  row->setObjectName(QStringLiteral("tile-row"));
  for (const Tile& t : tiles) row->add(summary_tile(t));
  return row;
}

// `style` is a plain function pointer, so a lambda with captures cannot be passed. The chart is
// taken by value and moved into the view.
View* column_chart_box(charts::ColumnChart chart, theme::StyleRecord (*style)()) {
  View* area = ui::toolkit::box(Axis::Column, style);
  area->setObjectName(QStringLiteral("widget-chart"));
  auto* view = new ui::charts::ColumnChartView(std::move(chart));
  // Expanding in both directions lets the chart fill the area box, whose size is set by `style`.
  view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  area->add(view);
  return area;
}

// The emptiness test looks at the months, not the amounts. With hidden amounts the tiles remain
// and only the chart gives way to a message, so the chart is not even computed.
QWidget* flows_body(const FlowsData& data) {
  if (data.months.empty()) return empty_message(kNoFlows);
  View* column = ui::toolkit::box(Axis::Column, body_column_style);
  column->setObjectName(QStringLiteral("flows-body"));
  column->add(tile_row(flows_tiles(data)));
  if (data.amounts_hidden) {
    column->add(empty_message(kChartHidden));
  } else {
    column->add(column_chart_box(flows_chart(data), chart_area_style));
  }
  return column;
}

// The message appears only if both lists are empty. With three gainers and no losers both columns
// are built, and the losers column has just its header. The hidden flag is passed on unread as a
// signal, down to the gain cells that follow it.
QWidget* movers_body(const MoversData& data, reactive::Signal<bool> amounts_hidden) {
  if (data.gainers.empty() && data.losers.empty()) return empty_message(movers_empty_text(data));
  View* column = ui::toolkit::box(Axis::Column, body_column_style);
  column->setObjectName(QStringLiteral("movers-body"));
  column->add(tile_row(movers_tiles(data)));
  View* lists = ui::toolkit::box(Axis::Row, movers_lists_row_style);
  lists->add(mover_list("Gainers", data.gainers, true, amounts_hidden));
  lists->add(mover_list("Losers", data.losers, false, amounts_hidden));
  column->add(lists);
  return column;
}

// Hiding the amounts replaces the chart alone; the list of top payers stays beside it, and its
// amounts pass through money_text with the same flag.
QWidget* dividends_body(const DividendsData& data) {
  if (data.months.empty()) return empty_message(kNoDividends);
  View* column = ui::toolkit::box(Axis::Column, body_column_style);
  column->setObjectName(QStringLiteral("dividends-body"));
  column->add(tile_row(dividends_tiles(data)));
  View* content = ui::toolkit::box(Axis::Row, dividends_content_row_style);
  if (data.amounts_hidden) {
    content->add(empty_message(kChartHidden));
  } else {
    content->add(column_chart_box(dividends_chart(data), income_chart_style));
  }
  View* payers = ui::toolkit::box(Axis::Column, no_shrink_style);
  payers->setObjectName(QStringLiteral("top-payers"));
  payers->add(section_header("Top payers"));
  View* rows = ui::toolkit::box(Axis::Column, payer_rows_style);
  // Rows keep the order of the data; no sorting or limit is applied here. Each entry is a pair of
  // name and amount.
  for (const PayerIncome& p : data.top_payers) {
    View* row = ui::toolkit::box(Axis::Row, list_row_style);
    row->setObjectName(QStringLiteral("payer-row"));
    row->add(ui::toolkit::label(p.first, theme::caption_emphasis_primary_style));
    row->add(ui::toolkit::grow_spacer());
    row->add(end_label(money_text(p.second, false, data.amounts_hidden, data.currency), payer_amount_style));
    rows->add(row);
  }
  payers->add(rows);
  payers->add(ui::toolkit::box(Axis::Column, column_filler_style));
  content->add(payers);
  column->add(content);
  return column;
}

}  // namespace vek::app::performance::widgets
