// The income card: the annual income and yield on cost over the held securities' events,
// page by page; an event's click opens its security.
#include <QByteArray>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/events_list.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/pages/overview_grid/paged_list_view.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "data/clock.h"

namespace vek::app::ui::overview_grid {

namespace {
using toolkit::box;
using toolkit::label;

// Without a current UI context a null clock is passed on, so the function can also be called
// outside a running interface.
std::chrono::system_clock::time_point events_wall_now() {
  const ui_context::UiContext* ui = ui_context::current();
  return data::wall_of(ui ? ui->clock.get() : nullptr);
}

// The one flag chooses both the drawing and its style, so the two can't disagree.
QWidget* event_badge(bool filing) {
  auto* badge = box(toolkit::Axis::Row, logic::event_badge_style);
  const std::string_view svg = logic::event_icon_svg(filing);
  auto* icon = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(icon, [filing] { return logic::event_icon_style(filing); });
  badge->add(icon);
  return badge;
}

// An item is either an event or a section heading. A null from event_row_of is taken to mean a
// heading, and std::get throws if the item holds anything else, so a third kind of item would need
// its own branch before this one.
QWidget* event_list_row(const state::AppState& s, const logic::EventListItem& item) {
  const logic::EventRow* row = logic::event_row_of(item);
  if (!row) {
    auto* heading = label(std::get<logic::SectionHeader>(item).text, logic::event_header_style);
    heading->setObjectName(QStringLiteral("overview-event-heading"));
    return heading;
  }
  auto* r = box(toolkit::Axis::Row, logic::security_row_style);
  r->setObjectName(QStringLiteral("overview-event-row"));
  r->add(event_badge(row->filing));
  r->add(symbol_cell(row->ticker, 46));
  r->add(widget_secondary_label(row->text));
  r->add(label(logic::month_day_text(row->date), logic::event_date_style));
  // The ticker is copied because row points into the item, which the handler may outlive.
  r->set_on_click([s, ticker = row->ticker] {
    logic::open_security_from_widget(s, ticker, "");
    return toolkit::EventFlow::Stop;
  });
  return r;
}

// Headings are list items like the events, so each one uses up a place on its page.
QWidget* events_page(const std::vector<logic::EventListItem>& items, const state::AppState& s, size_t,
                     uint32_t page, uint32_t page_size, uint32_t row_height) {
  return page_of_rows<logic::EventListItem, state::AppState>(items, s, page, page_size, row_height,
                                                             event_list_row);
}

// The caption is fixed, while the value function is moved into the binding and supplies the text
// each time it runs.
QWidget* figure(std::string_view caption, std::function<std::string()> value) {
  auto* column = box(toolkit::Axis::Column, logic::income_figure_style);
  column->add(label(caption, logic::income_caption_style));
  auto* shown = label("", logic::income_value_style);
  toolkit::bind_text(shown, std::move(value));
  column->add(shown);
  return column;
}
}  // namespace

QWidget* events_list(const state::AppState& s, const logic::EventWindow& window, double height,
                     core::Date today) {
  // All reads are untracked, so building the list subscribes to nothing. Renewal is left to the
  // fingerprint in income_widget.
  std::vector<logic::EventListItem> items = reactive::untrack([&] {
    return s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& p) {
      return logic::event_list_items(p.positions, s.loaded.market_events.get_untracked(), today, window);
    });
  });
  // An empty window returns its message before any pager is built.
  if (items.empty()) {
    auto* empty = box(toolkit::Axis::Column, logic::full_width_box_style);
    empty->setObjectName(QStringLiteral("overview-events-empty"));
    empty->add(widget_empty_label(std::string(logic::kNoEventsInWindow)));
    return empty;
  }
  // The list is moved into the pager and must not be used here afterwards.
  return paged_list<logic::EventListItem, state::AppState>(std::move(items), s, height, events_page);
}

// The card has two ways of staying current. The figures at the top change in place through their
// text bindings, while the events section is rebuilt as a whole, so a new income figure alone does
// not need a new list.
WidgetBody income_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref) {
  const state::AppState s = ctx.state;
  const logic::EventWindow window = logic::income_event_window(pref.options);
  const double height = logic::income_list_height(pref.size);

  auto* body = box(toolkit::Axis::Column, logic::income_body_style);
  body->setObjectName(QStringLiteral("overview-income-body"));
  auto* figures = box(toolkit::Axis::Row, logic::income_figures_row_style);
  const auto snapshot = s.portfolio.portfolio_snapshot;
  // The tooltip wraps the finished figure and has its own function, which reads the income window
  // from the snapshot and not the amount.
  figures->add(ui::components::hint_tooltip(
      figure(logic::kAnnualIncomeCaption,
             [snapshot] {
               return visibility::mask_amount(snapshot.with(
                   [](const state::PortfolioSnapshot& p) { return p.realized.annual_income_text; }));
             }),
      [snapshot] {
        return snapshot.with(
            [](const state::PortfolioSnapshot& p) { return p.realized.annual_income_window; });
      }));
  figures->add(figure(logic::kYieldOnCostCaption, [snapshot] {
    return snapshot.with([](const state::PortfolioSnapshot& p) {
      // The cost basis is passed on only when the cost text exists and the totals are known.
      // Otherwise nullopt goes in, so that an incomplete cost is not used as the divisor of a
      // yield.
      const bool known = p.texts.cost && p.totals.known;
      return logic::yield_on_cost_text(p.realized.annual_income,
                                       known ? std::optional(p.totals.cost_basis) : std::nullopt);
    });
  }));
  body->add(figures);

  auto* section = box(toolkit::Axis::Column, logic::events_section_style);
  section->setObjectName(QStringLiteral("overview-events-section"));
  auto fingerprint = reactive::create_signal<uint64_t>(0);
  // Positions and market events are both read with tracking, so a change in either recomputes the
  // fingerprint. These are the same two inputs events_list reads untracked; another input added
  // there has to be added here too.
  toolkit::derive<uint64_t>(section, fingerprint, [snapshot, events = s.loaded.market_events] {
    const state::MarketEventMap map = events.get();
    return snapshot.with(
        [&](const state::PortfolioSnapshot& p) { return logic::events_fingerprint(p.positions, map); });
  });
  // The fingerprint is tracked only as a trigger. Today's date is worked out anew on each rebuild
  // and passed down, so one build uses a single date throughout.
  toolkit::dyn_child(section, [s, window, height, fingerprint]() -> QWidget* {
    fingerprint.track();
    return events_list(s, window, height, data::local_calendar_date(events_wall_now()));
  });
  body->add(section);
  return {std::nullopt, {}, nullptr, body};
}

}  // namespace vek::app::ui::overview_grid
