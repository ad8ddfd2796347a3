/*
 * Stacks four regions in a column: breadcrumb, page header, statistics bar and period returns.
 * Three of them are dynamic children that first read a snapshot with tracking on and then build
 * their widgets untracked, so only what the snapshot reads causes a rebuild. The statistics bar is
 * added once and gets its values through a signal of texts instead.
 */
#include "app/ui/views/security/header_block_view.h"

#include <utility>

#include "app/logic/ui_context/ui_context.h"
#include "app/logic/views/security/header_block.h"
#include "app/ui/toolkit/bindings.h"
#include "app/ui/views/security/header_stats_view.h"
#include "app/ui/views/security/page_header_view.h"

namespace vek::app::security {

namespace {
namespace header_block_view_detail {

theme::StyleRecord block_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.max_width = theme::Length::px(1480);
  s.padding = {24, 28, 24, 28};
  s.row_gap = 16;
  s.column_gap = 16;
  return s;
}

}  // namespace header_block_view_detail
}  // namespace

ui::toolkit::View* security_header_block(const state::AppState& s, std::shared_ptr<platform::Opener> opener,
                                         std::shared_ptr<const data::Clock> clock) {
  using ui::toolkit::Axis;
  using ui::toolkit::View;
  View* block = ui::toolkit::box(Axis::Column, header_block_view_detail::block_style);
  block->setObjectName(QStringLiteral("security-header-block"));

  auto* crumbs = new View(Axis::Column);
  ui::toolkit::dyn_child(crumbs, [s] {
    const BreadcrumbState key = breadcrumb_state(s);
    return static_cast<QWidget*>(
        reactive::untrack([&] { return breadcrumb_trail(breadcrumb_signals(s), key); }));
  });
  block->add(crumbs);

  auto* header = new View(Axis::Column);
  // The opener is moved in because no other region needs it; the clock is copied, as the
  // statistics below use it too.
  ui::toolkit::dyn_child(header, [s, opener = std::move(opener), clock] {
    const HeaderSnapshot snap = header_snapshot(s);
    return static_cast<QWidget*>(reactive::untrack([&] {
      // The date is taken in the untracked part, so the header shows the day of its last rebuild.
      HeaderContext ctx{s.subject.symbol_tags,
                        s.subject.tag_colors,
                        [s](const core::TagId& tag) { open_tag_page(s, tag); },
                        s.nav.tag_picker_target,
                        opener,
                        data::local_calendar_date(clock->wall())};
      return page_header(snap, ctx);
    }));
  });
  block->add(header);

  // The statistics texts change only when the map does, so equal recomputations wake no tile.
  HeaderStatsState stats;
  // The signal and the grid are made in the block's scope and so end with the block. The empty
  // cleanup is there for its capture, which holds the token while the scope keeps it.
  block->scope().run([&] {
    stats.texts = reactive::create_signal(StatTexts());
    auto token = std::make_shared<int>(0);
    reactive::on_cleanup([token] {});
    const ui_context::UiContext* ui = ui_context::current();
    stats.grid = *customize::surface_grid_context(s, "security.header", false,
                                                  animation::Deferral{ui ? ui->scheduler : nullptr, token});
  });
  // Supplies the texts, which start out empty, from the state and the clock's local date.
  ui::toolkit::derive<StatTexts>(block, stats.texts, [s, clock] {
    return header_stat_values(s, data::local_calendar_date(clock->wall()));
  });
  // Has to follow the scope block above, which sets both members of stats.
  block->add(header_stats_bar(stats, true, true, s.layout.header_stats_minimized));

  auto* returns = new View(Axis::Column);
  ui::toolkit::dyn_child(returns, [s] {
    const PeriodReturnsInput input = period_returns_input(s);
    return static_cast<QWidget*>(reactive::untrack([&] { return period_returns_card(input); }));
  });
  block->add(returns);
  return block;
}

}  // namespace vek::app::security
