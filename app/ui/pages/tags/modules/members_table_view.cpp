#include "app/ui/pages/tags/modules/members_table_view.h"

#include <memory>
#include <utility>

#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/components/sparkline.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/tags/modules/module_styles.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/tags/detail/tag_detail_view.h"
#include "core/num_fmt.h"

namespace vek::app::tags {

namespace {
namespace members_table_view_detail {

namespace toolkit = ui::toolkit;
using core::theme::ThemeToken;
using toolkit::Axis;
using toolkit::View;

constexpr size_t kRowsFirst = 20;
constexpr size_t kRowsPerTurn = 20;

View* cell(double width, bool end) {
  return toolkit::box(Axis::Row, [width, end] { return members_cell_style(width, end); });
}

View* sparkline_cell(const state::SharedSeries& series) {
  View* box = cell(72, false);
  std::shared_ptr<const components::SparkSeries> points = thirty_day_points(series);
  if (!points) return box;
  const core::theme::Color colour =
      theme::color(series_rising(*points) ? ThemeToken::TextPositive : ThemeToken::TextNegative);
  box->scope().run([&] {
    auto frame = reactive::create_signal(components::BoxFrame{nullptr, 64, 20});
    View* holder = ui::components::sized_box(frame);
    auto data = reactive::create_signal(components::SparklineData{points, colour});
    auto* spark = new ui::components::SparklineView(data, holder);
    spark->setFixedSize(64, 20);
    box->add(holder);
  });
  return box;
}

View* range_cell(const MemberStats& stats) {
  View* box = cell(80, true);
  if (!stats.range_known) {
    box->add(toolkit::label(kNoFigure, theme::body_secondary_style));
    return box;
  }
  View* track = toolkit::box(Axis::Row, range_track_style);
  View* dot_row = toolkit::box(Axis::Row, [p = stats.range_position] { return range_dot_row_style(p); });
  dot_row->add(toolkit::box(Axis::Row, range_dot_style));
  track->add(dot_row);
  box->add(track);
  return box;
}

}  // namespace members_table_view_detail
}  // namespace

ui::toolkit::View* members_value_cell(const std::string& text, core::theme::Color colour, double width) {
  namespace d = members_table_view_detail;
  d::View* box = d::cell(width, true);
  box->add(d::toolkit::label(text, [colour] { return members_value_text_style(colour); }));
  return box;
}

ui::toolkit::View* members_header_cell(std::string_view label, bool left, double width) {
  namespace d = members_table_view_detail;
  d::View* box = d::cell(width, !left);
  box->add(d::toolkit::label(label, theme::caption_secondary_style));
  return box;
}

ui::toolkit::View* members_table_row(const MemberStats& stats, const MemberRow& row,
                                     const state::SharedSeries& series, size_t index,
                                     const reactive::Signal<std::optional<size_t>>& selected,
                                     const reactive::Signal<std::optional<state::SecurityTarget>>& open) {
  namespace d = members_table_view_detail;
  using T = d::ThemeToken;
  d::View* line = d::toolkit::box(d::Axis::Row, [selected, index] {
    return member_row_style(selected.is_alive() ? selected.get() : std::nullopt, index);
  });
  line->setObjectName(QStringLiteral("tag-member-row-%1").arg(index));

  d::View* ticker = d::toolkit::box(d::Axis::Row, members_ticker_cell_style);
  ticker->add(d::toolkit::label(row.ticker, member_ticker_style));
  if (row.held) ticker->add(d::toolkit::label("HELD", held_badge_style));
  line->add(ticker);
  line->add(d::toolkit::label(row.name, member_name_style));
  line->add(d::sparkline_cell(series));

  const MemberCellTexts texts = member_cell_texts(row, visibility::amounts_hidden());
  const core::theme::Color primary = theme::color(T::TextPrimary);
  const core::theme::Color secondary = theme::color(T::TextSecondary);
  const core::theme::Color day = theme::color(row.day_up ? T::TextPositive : T::TextNegative);
  const auto& columns = members_columns();
  line->add(members_value_cell(texts.last, primary, columns[3].width));
  // A masked or missing day change keeps no gain or loss colour.
  const bool no_move = texts.day_change == visibility::kMask || texts.day_change == core::num_fmt::kNoFigure;
  line->add(members_value_cell(texts.day_change, no_move ? secondary : day, columns[4].width));
  const bool no_percent = texts.day_change_pct == core::num_fmt::kNoFigure;
  line->add(members_value_cell(texts.day_change_pct, no_percent ? secondary : day, columns[5].width));
  line->add(members_value_cell(stats.pe_text, secondary, columns[6].width));
  line->add(members_value_cell(stats.market_cap_text, secondary, columns[7].width));
  line->add(members_value_cell(stats.yield_text, secondary, columns[8].width));
  line->add(d::range_cell(stats));
  line->add(members_value_cell(texts.quantity, primary, columns[10].width));
  line->add(members_value_cell(texts.market_value, primary, columns[11].width));
  line->add(members_value_cell(texts.weight, secondary, columns[12].width));

  line->set_on_click([open, target = state::SecurityTarget{row.key, row.ticker, row.name}] {
    if (open.is_alive()) open.set(target);
    return components::EventFlow::Stop;
  });
  return line;
}

QWidget* members_table(const MembersTableInputs& in) {
  namespace d = members_table_view_detail;
  d::View* table = d::toolkit::box(d::Axis::Column, members_table_style);
  table->setObjectName(QStringLiteral("tag-members-table"));
  d::View* header = d::toolkit::box(d::Axis::Row, members_header_style);
  for (const MembersColumn& c : members_columns()) header->add(members_header_cell(c.label, c.left, c.width));
  table->add(header);
  auto* rows = new d::View(d::Axis::Column);
  theme::StyleRecord full;
  full.width = theme::Length::percent(100);
  rows->set_layer(0, full);
  auto shared = std::make_shared<const MembersTableInputs>(in);
  const size_t first = in.over_turns ? d::kRowsFirst : in.rows.size();
  const MemberPlaces places = member_places(in.rows, in.overviews);
  d::toolkit::add_over_turns(rows, in.rows.size(), first, d::kRowsPerTurn, [shared, places](size_t i) {
    const MemberRow& row = shared->rows[i];
    auto series = shared->series.find(row.key);
    return members_table_row(member_stats(row, shared->overviews, shared->quotes, places), row,
                             series == shared->series.end() ? nullptr : series->second, i, shared->selected,
                             shared->open_member);
  });
  table->add(rows);
  QWidget* scroll = side_scroll(table);
  if (in.nav_slot) {
    table->scope().run([&] {
      const components::table::NavRegistration registration = components::table::keyboard_nav(
          *in.nav_slot, members_nav(in.selected, activation_list(in.rows), in.open_member), in.current_view,
          state::View::Tag);
      reactive::on_cleanup([registration] { components::table::release_nav(registration); });
    });
  }
  return scroll;
}

}  // namespace vek::app::tags
