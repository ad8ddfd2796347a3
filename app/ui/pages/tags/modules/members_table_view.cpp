/*
 * Turns the table's inputs into rows whose cells share one signal holding the column fit.
 * members_table works out the stats and the width each column needs, creates the fit, and then
 * builds header and rows, because the cells' style closures read it. A new width of the outer view
 * gives a new fit, and the cells restyle in place. Selection and open member are signals of the
 * caller: a click on a row sets the open member, and a nav slot ties both to the keyboard.
 */
#include "app/ui/pages/tags/modules/members_table_view.h"

#include <QPointer>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/components/sparkline.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/tags/modules/module_styles.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/components/table/column_strip.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "core/num_fmt.h"

namespace vek::app::ui::tags {

namespace {
namespace toolkit = ui::toolkit;
using core::theme::ThemeToken;
using toolkit::Axis;
using toolkit::View;

// Size of the first batch when the caller asks for rows over several turns: of 120 members, 10
// come first and 110 are left for later.
constexpr size_t kRowsFirst = 10;

using Fit = reactive::Signal<app::tags::MembersFit>;

// A cell of the column, as wide as the fit makes it and gone when the fit leaves it out.
View* cell(size_t column, const Fit& fit) {
  return toolkit::box(Axis::Row,
                      [column, fit] { return app::tags::members_column_style(fit.get(), column); });
}

// A cell of text alone is one view with the cell's place and the text's look, painting its
// line where a box of the column's width would put the label: a table has hundreds of them.
toolkit::TextLabel* text_cell(std::string_view text, size_t column, const Fit& fit,
                              std::function<app::theme::StyleRecord()> look) {
  // The fit is read inside the closure, so a new fit restyles the cell. The text's look is layered
  // over the column's place, in that order.
  toolkit::TextLabel* cell = toolkit::label(text, [column, fit, look = std::move(look)] {
    return app::theme::layered(app::tags::members_column_style(fit.get(), column), look());
  });
  // Header and value cells both come through here, so a column's heading and its figures share one
  // alignment.
  cell->set_alignment((app::tags::members_columns()[column].left ? Qt::AlignLeft : Qt::AlignRight) |
                      Qt::AlignVCenter);
  cell->set_hugs_text(true);
  return cell;
}

View* sparkline_cell(const state::SharedSeries& series, const Fit& fit) {
  View* box = cell(2, fit);
  std::shared_ptr<const app::components::SparkSeries> points = app::tags::thirty_day_points(series);
  // Without points the bare cell is returned, not left out, so the columns after it keep their
  // places.
  if (!points) return box;
  const core::theme::Color colour = app::theme::color(
      app::tags::series_rising(*points) ? ThemeToken::TextPositive : ThemeToken::TextNegative);
  // The frame and data signals are created in the cell's scope so that they last as long as the
  // view reading them.
  box->scope().run([&] {
    auto frame =
        reactive::create_signal(app::components::BoxFrame{nullptr, app::tags::kMembersSparkWidth, 20});
    View* holder = ui::components::sized_box(frame);
    auto data = reactive::create_signal(app::components::SparklineData{points, colour});
    auto* spark = new ui::components::SparklineView(data, holder);
    // The size repeats the one in the frame signal above; the two must be changed together.
    spark->setFixedSize(static_cast<int>(app::tags::kMembersSparkWidth), 20);
    box->add(holder);
  });
  return box;
}

View* range_cell(const app::tags::MemberStats& stats, const Fit& fit) {
  View* box = cell(9, fit);
  // An unknown range shows the no-figure text, since there is no position to put a dot at.
  if (!stats.range_known) {
    box->add(toolkit::label(app::tags::kNoFigure, app::theme::body_secondary_style));
    return box;
  }
  View* track = toolkit::box(Axis::Row, app::tags::range_track_style);
  View* dot_row =
      toolkit::box(Axis::Row, [p = stats.range_position] { return app::tags::range_dot_row_style(p); });
  dot_row->add(toolkit::box(Axis::Row, app::tags::range_dot_style));
  track->add(dot_row);
  box->add(track);
  return box;
}
}  // namespace

ui::toolkit::View* members_value_cell(const std::string& text, core::theme::Color colour, size_t column,
                                      const reactive::Signal<app::tags::MembersFit>& fit) {
  return text_cell(text, column, fit, [colour] { return app::tags::members_value_text_style(colour); });
}

ui::toolkit::View* members_header_cell(size_t column, const reactive::Signal<app::tags::MembersFit>& fit) {
  return text_cell(app::tags::members_columns()[column].label, column, fit,
                   app::theme::caption_secondary_style);
}

// Cells must be added in column order: ticker, name, sparkline at 2, figures at 3 to 8, range at
// 9, figures at 10 to 12. Each takes its width from its own number while its place comes from the
// order of adding, so a swapped pair would stand under the wrong headings.
ui::toolkit::View* members_table_row(const app::tags::MemberStats& stats, const app::tags::MemberRow& row,
                                     const state::SharedSeries& series, size_t index,
                                     const reactive::Signal<app::tags::MembersFit>& fit,
                                     const reactive::Signal<std::optional<size_t>>& selected,
                                     const reactive::Signal<std::optional<state::SecurityTarget>>& open) {
  using T = ThemeToken;
  // The row reads the selection in its style, so moving it needs no rebuild. If the caller's
  // signal has ended, the row is styled as if nothing were selected.
  View* line = toolkit::box(Axis::Row, [selected, index] {
    return app::tags::member_row_style(selected.is_alive() ? selected.get() : std::nullopt, index);
  });
  // The scrolling effect in members_table finds a row by this name and index, so the two spellings
  // must stay the same.
  line->setObjectName(QStringLiteral("tag-member-row-%1").arg(index));

  View* ticker = cell(app::tags::kTickerColumn, fit);
  ticker->add(toolkit::label(row.ticker, app::tags::member_ticker_style));
  if (row.held) ticker->add(toolkit::label("HELD", app::tags::held_badge_style));
  line->add(ticker);
  line->add(toolkit::label(
      row.name, [fit] { return app::tags::members_column_style(fit.get(), app::tags::kNameColumn); }));
  line->add(sparkline_cell(series, fit));

  // Whether amounts are hidden, and the two text colours, are settled once at build; the cells
  // hold finished values.
  const app::tags::MemberCellTexts texts = app::tags::member_cell_texts(row, visibility::amounts_hidden());
  const core::theme::Color primary = app::theme::color(T::TextPrimary);
  const core::theme::Color secondary = app::theme::color(T::TextSecondary);
  line->add(members_value_cell(texts.last, primary, 3, fit));
  // A masked, missing or zero day change keeps no gain or loss colour.
  const auto day = [&](const std::string& text) {
    // The amount and the percentage are judged separately, so when just one of them is masked the
    // other still takes its tone.
    const bool no_move = text == visibility::kMask || text == core::num_fmt::kNoFigure;
    return no_move ? secondary : app::theme::color(app::theme::figure_tone(text, row.day_up));
  };
  line->add(members_value_cell(texts.day_change, day(texts.day_change), 4, fit));
  line->add(members_value_cell(texts.day_change_pct, day(texts.day_change_pct), 5, fit));
  line->add(members_value_cell(stats.pe_text, secondary, 6, fit));
  line->add(members_value_cell(stats.market_cap_text, secondary, 7, fit));
  line->add(members_value_cell(stats.yield_text, secondary, 8, fit));
  line->add(range_cell(stats, fit));
  line->add(members_value_cell(texts.quantity, primary, 10, fit));
  line->add(members_value_cell(texts.market_value, primary, 11, fit));
  line->add(members_value_cell(texts.weight, secondary, 12, fit));

  // The target is copied into the click, and the signal is checked first because it belongs to the
  // caller and may end before the row.
  line->set_on_click([open, target = state::SecurityTarget{row.key, row.ticker, row.name}] {
    if (open.is_alive()) open.set(target);
    return app::components::EventFlow::Stop;
  });
  return line;
}

QWidget* members_table(const MembersTableInputs& in) {
  // Places are worked out over all the rows first, because the stats of every single member are
  // computed from them.
  const app::tags::MemberPlaces places = app::tags::member_places(in.rows, in.overviews);
  auto stats = std::make_shared<std::vector<app::tags::MemberStats>>();
  stats->reserve(in.rows.size());
  // Stats are pushed in row order, so one index names the same member in both lists; the row
  // builder below relies on that.
  for (const app::tags::MemberRow& row : in.rows)
    stats->push_back(app::tags::member_stats(row, in.overviews, in.quotes, places));
  // Widths are measured with the same hidden-amounts setting the rows use, as a masked text can
  // differ in width from the figure it replaces.
  const app::tags::MembersWidths needs = app::tags::members_needs(
      in.rows, *stats, visibility::amounts_hidden(), ui::components::table::text_measure());

  // Its least width is its own (1 px), not its columns': it takes its card's width and fits
  // its columns to that, so it never widens the card.
  View* outer = toolkit::box(Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.min_width = app::theme::Length::px(1);
    return s;
  });
  View* table = toolkit::box(Axis::Column, app::tags::members_table_style);
  table->setObjectName(QStringLiteral("tag-members-table"));
  outer->add(table);
  // Every column at its own width until the first layout gives the table its card's width;
  // then the cells take the fit's widths, and the rows are never built again for a width.
  const Fit fit = outer->scope().run([&] {
    return reactive::create_signal(app::tags::members_fit(needs, std::numeric_limits<double>::infinity()));
  });
  toolkit::watch_width(outer, [fit, needs](double width) {
    // The comparison is written so that a width that is not a number is dropped along with zero
    // and negative ones. The signal lives in the outer view's scope and may already be gone.
    if (!fit.is_alive() || !(width > 0)) return;
    app::tags::MembersFit next = app::tags::members_fit(needs, width);
    // An unchanged fit is not written, which keeps a small resize from restyling all the cells.
    if (next != fit.get_untracked()) fit.set(std::move(next));
  });
  View* header = toolkit::box(Axis::Row, app::tags::members_header_style);
  for (size_t i = 0; i < app::tags::kMembersColumns; ++i) header->add(members_header_cell(i, fit));
  table->add(header);
  auto* rows = new View(Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  rows->set_layer(0, full);
  // Rows may be built after this call has returned, when the caller's inputs can be gone, so the
  // builder holds shared copies of the inputs and the stats.
  auto shared = std::make_shared<const MembersTableInputs>(in);
  const size_t first = in.over_turns ? kRowsFirst : in.rows.size();
  toolkit::add_over_turns(rows, in.rows.size(), first, in.rows.size(), [shared, stats, fit](size_t i) {
    const app::tags::MemberRow& row = shared->rows[i];
    // A member without a series still gets its row; a null series is passed on to the sparkline
    // cell.
    auto series = shared->series.find(row.key);
    return members_table_row((*stats)[i], row, series == shared->series.end() ? nullptr : series->second, i,
                             fit, shared->selected, shared->open_member);
  });
  table->add(rows);
  // Without a nav slot the table has neither keyboard handling nor scrolling to the selected row.
  if (in.nav_slot) {
    table->scope().run([&] {
      const app::components::table::NavRegistration registration = app::components::table::keyboard_nav(
          *in.nav_slot,
          app::tags::members_nav(in.selected, app::tags::activation_list(in.rows), in.open_member),
          in.current_view, state::View::Tag);
      // The registration is given back when the table's scope ends, so the slot does not keep a
      // table that is gone.
      reactive::on_cleanup([registration] { app::components::table::release_nav(registration); });
      // The member the keys walk to is brought into view in every area around the table; not
      // when the table is built again under a kept selection, which would pull the page back.
      reactive::create_effect(
          [selected = in.selected, table = QPointer<QWidget>(table), built = std::make_shared<bool>(false)] {
            // The selection must be read before any return: the first run stops at the next line,
            // and without this read it would subscribe to nothing and not run again.
            const std::optional<size_t> at = selected.is_alive() ? selected.get() : std::nullopt;
            // The exchange stands first so that the first run sets the flag even with no
            // selection. Built under selection 3, the table stays put; a move to 4 then finds the
            // flag set and scrolls to row 4.
            if (!std::exchange(*built, true) || !at || !table) return;
            QWidget* row = table->findChild<QWidget*>(QStringLiteral("tag-member-row-%1").arg(*at));
            // The row can be absent while later turns are still to come, say row 40 when 10 are
            // built; then nothing scrolls.
            if (row) toolkit::scroll_into_view(row, 0, 8);
          });
    });
  }
  return outer;
}

}  // namespace vek::app::ui::tags
