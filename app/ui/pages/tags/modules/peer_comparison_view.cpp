/*
 * Builds the parts of a card that compares a tag's members, from state read through signals. In
 * the body, a memo gathers the inputs with tracked reads and computes the comparison from them; a
 * child builder turns that result and a wide flag into tabs, table and scatter. The flag follows a
 * width signal fed by the host's width watch. The export menu gathers its inputs through the same
 * function, but untracked, while the caption does its own reading of tags and quotes.
 */
#include "app/ui/pages/tags/modules/peer_comparison_view.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/peers/comparison.h"
#include "app/logic/window/peers/peer_editor.h"
#include "app/logic/window/peers/peer_styles.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/window/peers/peers_view.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::tags {

namespace {
namespace toolkit = ui::toolkit;
using toolkit::Axis;
using toolkit::View;

app::theme::StyleRecord peer_full_width() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  return s;
}

// The read is tracked, so a memo or binding that calls this runs again on a new snapshot, even one
// whose quotes are the same. Reading through `with` takes out the quote rows without copying the
// snapshot around them.
app::tags::QuoteRows quotes_of(const state::AppState& s) {
  return s.portfolio.portfolio_snapshot.with([](const state::PortfolioSnapshot& p) { return p.quote_rows; });
}
}  // namespace

// The body's memo depends on the signals read here and on no others, because it runs comps_of
// untracked. A new input to the comparison therefore has to be read in this function, or its
// changes won't reach the card.
app::tags::CompsInputs comps_inputs(const state::AppState& s, const core::TagId& tag,
                                    const reactive::Signal<core::CompTemplate>& tmpl) {
  app::tags::CompsInputs in;
  in.tag = tag;
  in.membership = s.subject.symbol_tags.get();
  in.quotes = quotes_of(s);
  in.overviews = s.loaded.overviews.get();
  in.periods = s.loaded.fundamentals_periods.get();
  // A closure can hold this signal after its owner has gone; a default template then takes its
  // place, so that a dead signal isn't read.
  in.choice.tmpl = tmpl.is_alive() ? tmpl.get() : core::CompTemplate{};
  in.choice.x = peers::stored_x_metric(s.layout.scatter_x.get());
  in.choice.y = peers::stored_y_metric(s.layout.scatter_y.get());
  return in;
}

ui::toolkit::View* peer_comparison_content(const std::optional<app::tags::TagComps>& comps,
                                           reactive::Signal<core::CompTemplate> tmpl, bool wide,
                                           const std::function<void(const std::string&)>& open) {
  // No comparison and a comparison without rows are different cases: the first gives one line of
  // text and no tabs, the second keeps the tabs and the scatter and replaces just the table.
  if (!comps) return security::placeholder_label(std::string(kNoComparableMembers));
  View* table_side = toolkit::box(Axis::Column, app::theme::column_8_style);
  table_side->add(peers::template_tabs(tmpl));
  if (comps->table.rows.empty())
    table_side->add(security::placeholder_label(std::string(kNoMemberFundamentals)));
  else
    table_side->add(peers::comp_table_view(comps->table, comps->table.rows.size() > 1, open, std::nullopt));
  View* scatter = peers::scatter_section(comps->scatter_points, comps->x_metric, comps->y_metric, open);

  if (!wide) {
    View* column = toolkit::box(Axis::Column, peers::comparison_column_style);
    column->setObjectName(QStringLiteral("tag-comps-narrow"));
    column->add(table_side);
    column->add(scatter);
    return column;
  }
  View* row = toolkit::box(Axis::Row, peers::comparison_row_style);
  row->setObjectName(QStringLiteral("tag-comps-wide"));
  View* left = toolkit::box(Axis::Column, peers::table_side_style);
  left->add(table_side);
  View* right = toolkit::box(Axis::Column, peers::scatter_side_style);
  right->add(scatter);
  row->add(left);
  row->add(right);
  return row;
}

ui::toolkit::View* peer_comparison_body(const state::AppState& s, const core::TagId& tag,
                                        reactive::Signal<core::CompTemplate> tmpl) {
  View* host = toolkit::box(Axis::Column, peer_full_width);
  host->setObjectName(QStringLiteral("tag-comps-body"));
  reactive::Signal<double> width;
  reactive::Signal<bool> wide;
  reactive::Memo<std::optional<app::tags::TagComps>> comps;
  // The signals and the memo are created in the host's scope, so they belong to the host and not
  // to whatever scope the caller runs in. The handles are declared outside because the closures
  // below copy them.
  host->scope().run([&] {
    width = reactive::create_signal(0.0);
    wide = reactive::create_signal(false);
    // The first content is built before the body is measured: crossing 1000 px rebuilds it.
    reactive::create_effect([width, wide] { peers::update_wide_flag(wide, width.get()); });
    // Built again only when the comparison differs: overviews, periods or quotes that leave
    // it as it was (read again, or of other securities) build nothing.
    comps = reactive::create_memo<std::optional<app::tags::TagComps>>([s, tag, tmpl] {
      const app::tags::CompsInputs in = comps_inputs(s, tag, tmpl);
      return reactive::untrack([&] { return app::tags::comps_of(in); });
    });
  });
  toolkit::dyn_child(host, [s, tmpl, wide, comps]() -> QWidget* {
    // These two reads are what rebuilds the content. Signals read while the views are being built
    // fall inside `untrack` and don't count.
    const std::optional<app::tags::TagComps> now = comps.get();
    const bool now_wide = wide.get();
    return reactive::untrack([&]() -> QWidget* {
      // The ticker is looked up in the snapshot as it stands at the click. The content may be
      // older than that, since new quotes that leave the comparison equal don't rebuild it.
      auto open = [s](const std::string& ticker) {
        s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& p) {
          app::tags::open_member_security(s.subject.selected_security, p.quote_rows, ticker);
        });
      };
      return peer_comparison_content(now, tmpl, now_wide, open);
    });
  });
  toolkit::watch_width(host, [width](double w) { peers::track_width(width, 0, w); });
  return host;
}

ui::toolkit::View* peer_comparison_caption(const state::AppState& s, const core::TagId& tag) {
  toolkit::TextLabel* caption = toolkit::label("", app::theme::caption_secondary_style);
  caption->setObjectName(QStringLiteral("tag-comps-caption"));
  toolkit::bind_text(caption, [s, tag] {
    const app::tags::QuoteRows quotes = quotes_of(s);
    return app::tags::comps_caption(app::tags::comps_member_count(tag, s.subject.symbol_tags.get(), quotes));
  });
  return caption;
}

ui::toolkit::View* comps_table_menu(const state::AppState& s, const core::TagId& tag,
                                    reactive::Signal<core::CompTemplate> tmpl) {
  View* menu = ui::components::table_menu(
      s.prefs.config, "tag comps",
      [s, tag, tmpl] {
        // The comparison is worked out when the menu calls this, from the tag, template and axes
        // of that moment; `untrack` keeps the caller from subscribing to them.
        return reactive::untrack([&] { return app::tags::tag_comps_export(comps_inputs(s, tag, tmpl)); });
      },
      s.shared ? s.shared->file_chooser : nullptr);
  menu->setObjectName(QStringLiteral("tag-comps-export"));
  return menu;
}

}  // namespace vek::app::ui::tags
