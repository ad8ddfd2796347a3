// The tags widget's body: the held tags page by page, each row a colour dot, the name, the
// held member count, a bar and the day change; a click opens the tag's page.
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/overview_grid/list_derivations.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/tags_widget.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/overview_grid/paged_list_view.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"

namespace vek::app::ui::overview_grid {

namespace {
using toolkit::box;
using toolkit::label;
using Token = core::theme::ThemeToken;

// Builds one row for page_of_rows, which tags_page calls with this function. The style and click
// lambdas run long after this call returns, so they copy what they need out of the row (colour,
// tone, id) instead of keeping a reference to it.
QWidget* tag_list_row(const logic::TagListContext& c, const logic::TagListRow& row) {
  auto* r = box(toolkit::Axis::Row, logic::tag_row_style);
  r->setObjectName(QStringLiteral("overview-tag-row"));
  auto* dot = box(toolkit::Axis::Row, [colour = row.colour] { return logic::tag_dot_style(colour); });
  r->add(dot);
  r->add(label(row.name, logic::tag_name_style));
  r->add(label(std::to_string(row.member_count), logic::tag_count_style));
  auto* bar = box(toolkit::Axis::Row, logic::tag_bar_box_style);
  const bool exposure = c.exposure_bars;
  // The span is worked out once from the row and the shared context, while the colour source runs
  // again with the theme. With exposure bars the fill is the tag's own colour. Otherwise the sign
  // of the day change picks it, and a change of exactly 0 counts as up.
  bar->add(bar_track(
      logic::tag_bar_span(row, c),
      [exposure, colour = row.colour, up = row.day_change >= 0] {
        if (exposure) return colour;
        return app::theme::color(up ? Token::TextPositive : Token::TextNegative);
      },
      4));
  r->add(bar);
  r->add(
      label(row.change_text, [tone = logic::tag_change_tone(row)] { return logic::tag_change_style(tone); }));
  r->set_on_click([s = c.state, id = row.id] {
    logic::open_tag_from_widget(s, id);
    return toolkit::EventFlow::Stop;
  });
  return r;
}

// Matches the page builder signature that paged_list calls; the unnamed size_t is not needed here.
QWidget* tags_page(const std::vector<logic::TagListRow>& rows, const logic::TagListContext& c, size_t,
                   uint32_t page, uint32_t page_size, uint32_t row_height) {
  return page_of_rows<logic::TagListRow, logic::TagListContext>(rows, c, page, page_size, row_height,
                                                                tag_list_row);
}
}  // namespace

QWidget* tags_list(const state::AppState& s, const logic::TagListResult& result, const std::string& show,
                   double height) {
  if (result.rows.empty()) {
    auto* empty = box(toolkit::Axis::Column, logic::full_width_box_style);
    empty->add(widget_empty_label(std::string(logic::kNoTagsYet)));
    return empty;
  }
  // One context serves all pages, so the largest change is the whole result's and not that of the
  // page on show.
  logic::TagListContext c;
  c.largest_change = result.largest_change;
  // Any value other than "exp" gives day change bars.
  c.exposure_bars = show == "exp";
  c.state = s;
  return paged_list<logic::TagListRow, logic::TagListContext>(result.rows, std::move(c), height, tags_page);
}

WidgetBody tags_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref) {
  const state::AppState s = ctx.state;
  // The two options act apart: sort goes to the derivation of the rows, show only to their drawing
  // and the subtitle. Rows sorted by "name" can therefore still carry exposure bars.
  const std::string sort = logic::widget_option_text(pref.options, "sort", "exp");
  const std::string show = logic::widget_option_text(pref.options, "show", "exp");
  const double height = logic::body_height(pref.size);
  auto* body = box(toolkit::Axis::Column, logic::keyed_body_style);
  body->setObjectName(QStringLiteral("overview-tags-body"));
  // Built on a worker again when the tags, their members or colours, the holdings, the
  // base or the theme move.
  auto rows = reactive::create_signal(logic::TagListHandle{});
  // Fills the signal created above, which starts with an empty handle so the body has something to
  // read before the first answer.
  logic::tag_rows_effect(ctx, sort, rows);
  toolkit::dyn_child(body, [s, rows, show, height]() -> QWidget* {
    const logic::TagListHandle r = rows.get();
    // An empty handle means no answer yet and draws the blank box. A handle whose rows are empty
    // is an answer, and tags_list shows its message for it.
    if (!r) return pending_body();
    return tags_list(s, *r, show, height);
  });
  return {std::nullopt, [show] { return std::string(logic::tags_subtitle(show)); }, nullptr, body};
}

}  // namespace vek::app::ui::overview_grid
