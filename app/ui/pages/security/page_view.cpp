/*
 * Builds the security page's widget tree once and wires it to the app state, so that later changes
 * arrive through signals. security_page creates the page state inside the root's reactive scope,
 * fills one scrolling column with the header block, research bar, return tiles and module stack,
 * then lays the compact header over it. The column's measured header height and scroll offset flow
 * back into the page state, while a flag from that state drives the compact header. Regions that
 * rebuild read what they depend on first and build under untrack, so that signals read during the
 * build do not trigger further rebuilds.
 */
#include "app/ui/pages/security/page_view.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/security/header_block.h"
#include "app/logic/pages/security/key_stats.h"
#include "app/logic/pages/security/page_frame.h"
#include "app/logic/pages/security/research/financials_export.h"
#include "app/logic/pages/security/research_bar.h"
#include "app/logic/window/modules/module_stack.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/security/compact_header_view.h"
#include "app/ui/pages/security/header_stats_view.h"
#include "app/ui/pages/security/key_stats_view.h"
#include "app/ui/pages/security/module_bodies_view.h"
#include "app/ui/pages/security/page_header_view.h"
#include "app/ui/pages/security/price_chart_view.h"
#include "app/ui/pages/security/research/documents_view.h"
#include "app/ui/pages/security/research/financials_view.h"
#include "app/ui/pages/security/research/margins_card_view.h"
#include "app/ui/pages/security/research_bar_view.h"
#include "app/ui/pages/security/valuation_module_view.h"
#include "app/ui/window/modules/module_stack_view.h"
#include "app/ui/window/peers/peers_view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "core/unicode.h"

namespace vek::app::ui::security {

namespace {
using app::theme::Length;
using app::theme::StyleRecord;
using ui::toolkit::Axis;
using ui::toolkit::View;
using ModuleSpec = ui::modules::ModuleSpec;

// The first screen's cards: the price chart under the header.
constexpr size_t kCardBodiesAtOnce = 1;

// Sets both gaps from one number; hosts with a single child pass 0, the content column and the
// header block 20.
StyleRecord full_width(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

// Matters once the row is wider than the content column's cap: in a row 1800 px wide the 1480 px
// column gets 160 px on either side.
StyleRecord centring_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.justify_content = app::theme::JustifyContent::Center;
  return s;
}

// The column fills its row up to the cap and stops growing there, which leaves the spare width for
// the row to share out.
StyleRecord content_column_style() {
  StyleRecord s = full_width(20);
  s.max_width = Length::px(1480);
  s.padding = {28, 28, 28, 28};
  return s;
}

// The page's root: the scrolling body fills it; the compact header's layer lies
// over its top edge, as wide as the page and as high as its content (nothing
// while hidden).
class PageRoot final : public View {
 public:
  PageRoot() : View(Axis::Column) {}

  // The overlay becomes a child of the root without going through add(), so no layout places it
  // and place() has to. Qt hides a widget when its parent is set, hence the show() at the end.
  void set_overlay(QWidget* overlay) {
    overlay_ = overlay;
    overlay->setParent(this);
    overlay->installEventFilter(this);
    place();
    overlay->show();
  }

 protected:
  // The overlay's width is set by hand, so it has to be set again whenever the page's width
  // changes.
  void resizeEvent(QResizeEvent* event) override {
    View::resizeEvent(event);
    place();
  }
  // Content that appears, goes or wraps in the overlay changes its height without resizing the
  // page; the layout request is the sign of that. The event is still handed to the base filter.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == overlay_ && event->type() == QEvent::LayoutRequest) place();
    return View::eventFilter(watched, event);
  }

 private:
  // Asks for the height at the page's width where the content wraps, else takes the size hint. A
  // widget without a layout hints -1, which max turns into 0. Raising it each time keeps it above
  // the scrolling body, its sibling.
  void place() {
    if (!overlay_) return;
    const int h =
        overlay_->hasHeightForWidth() ? overlay_->heightForWidth(width()) : overlay_->sizeHint().height();
    overlay_->setGeometry(0, 0, width(), std::max(0, h));
    overlay_->raise();
  }

  // Turns null if the overlay is deleted first, and place() then returns early.
  QPointer<QWidget> overlay_;
};

// The page's two mode chips over the margins mode.
View* margins_mode_chips(reactive::Signal<app::security::MarginsMode> mode) {
  View* row = ui::toolkit::box(Axis::Row, app::security::bar_chip_group_style);
  for (const auto& [label, value] : {std::pair{"Trend", app::security::MarginsMode::Trend},
                                     std::pair{"Overlay", app::security::MarginsMode::Overlay}}) {
    // Both chips read and write the one signal, so choosing Overlay also clears Trend without the
    // chips knowing of each other.
    View* chip = bar_chip(
        label, [mode, value] { return mode.get() == value; }, [mode, value] { mode.set(value); });
    row->add(chip);
  }
  return row;
}

// What the margins card shows, as values.
struct MarginsInputs {
  // Stays empty when nothing is selected, no cache has arrived or the cache has no entry for the
  // symbol.
  std::vector<core::FundamentalPeriod> periods;
  std::optional<core::CompanyOverview> overview;
  // The raw setting, like freq below; margins_body caps both before turning them into enums.
  uint8_t window = 0;
  uint8_t freq = 0;
  bool overlay = false;
  // Lets the memo compare contents: a copy of the same periods from a new cache counts as equal,
  // and the card stays as it is.
  friend bool operator==(const MarginsInputs&, const MarginsInputs&) = default;
};

// Runs inside the memo, so the signals read here decide when the inputs are worked out again. They
// are read before the lookup, whatever it finds, so a symbol missing from the cache now is still
// picked up when a later cache brings it.
MarginsInputs margins_inputs(const state::AppState& s,
                             const reactive::Signal<app::security::MarginsMode>& mode) {
  MarginsInputs in;
  const std::optional<app::security::SecurityRef> selected = app::security::selected_ref(s);
  const auto research = s.loaded.security_research.get();
  const state::PeriodsCache periods = s.loaded.fundamentals_periods.get();
  in.window = s.layout.security_price_range.get();
  in.freq = s.layout.security_statement_freq.get();
  in.overlay = mode.get() == app::security::MarginsMode::Overlay;
  in.overview = app::security::overview_for_selected(selected, research.get());
  // The symbol is upper-cased for the lookup, so a selection of "abc" finds the entry "ABC".
  if (periods && selected)
    if (auto it = periods->find(core::unicode::ascii_upper(selected->symbol)); it != periods->end())
      in.periods = it->second;
  return in;
}

// The margins card over the selection's periods and overview and the research
// controls, built again only when one of them changes: a peer's periods
// arriving replace the whole cache and hand this security the same list anew.
View* margins_body(const state::AppState& s, reactive::Signal<app::security::MarginsMode> mode) {
  auto* host = ui::toolkit::box(Axis::Column, [] { return full_width(0); });
  // Created in the host's scope, so the memo lives as long as the card's host and not just for
  // this call.
  const auto inputs = host->scope().run(
      [&] { return reactive::create_memo<MarginsInputs>([s, mode] { return margins_inputs(s, mode); }); });
  // Depends on the memo alone. Reading the app state directly here would bring back the rebuild on
  // every cache replacement.
  ui::toolkit::dyn_child(host, [s, inputs]() -> QWidget* {
    const MarginsInputs now = inputs.get();
    return reactive::untrack([&]() -> QWidget* {
      research::MarginsCardInput input;
      input.periods = now.periods;
      // Points into the local copy, so it holds only until this lambda returns.
      input.overview = now.overview ? &*now.overview : nullptr;
      // The stored byte is capped before the cast, so a value past the last kind falls back to it:
      // 9 becomes 4 here, and 9 becomes 2 for the cadence below.
      input.window =
          core::ValuationWindow(static_cast<core::ValuationWindow::Kind>(std::min<uint8_t>(now.window, 4)));
      input.cadence = static_cast<core::Cadence>(std::min<uint8_t>(now.freq, 2));
      input.overlay = now.overlay;
      input.table_context =
          app::components::ContextMenuHost{s.overlays.context_menu_items, s.overlays.context_menu_position};
      return research::margins_card(input);
    });
  });
  return host;
}

// The modules whose bodies exist; the stack gives the others no place.
std::vector<ModuleSpec> module_specs(const state::AppState& s, const app::security::PageState& page,
                                     const std::shared_ptr<app::platform::Opener>& opener,
                                     const std::shared_ptr<const data::Clock>& clock) {
  // The output keeps the order of page_modules(), not that of the branches, which only match a
  // module's id to its builders. The builders run after this function has returned, so they
  // capture their signals and shared pointers by value.
  std::vector<ModuleSpec> out;
  for (const app::security::PageModule& m : app::security::page_modules()) {
    ModuleSpec spec;
    spec.id = std::string(m.id);
    spec.title = std::string(m.title);
    spec.span = m.span;
    spec.stretch_body = m.stretch_body;
    spec.least_width = m.least_width;
    spec.body_height = m.body_height;
    if (m.id == "growth_margins") {
      spec.header_controls =
          ui::modules::view_builder([mode = page.margins_mode] { return margins_mode_chips(mode); });
      spec.body = ui::modules::view_builder([s, mode = page.margins_mode] { return margins_body(s, mode); });
    } else if (m.id == "key_stats") {
      spec.body = ui::modules::view_builder(
          [s] { return key_stats_module([s] { return app::security::key_stats_snapshot(s); }); });
    } else if (m.id == "about") {
      spec.body = ui::modules::view_builder([s, opener] { return about_module(s, opener); });
    } else if (m.id == "valuation") {
      spec.header_controls =
          ui::modules::view_builder([s, page] { return valuation::module_header(s, page); });
      spec.body =
          ui::modules::view_builder([s, page, opener] { return valuation::module_body(s, page, opener); });
    } else if (m.id == "estimates") {
      spec.body = ui::modules::view_builder([s] { return estimates_body(s); });
    } else if (m.id == "ownership") {
      spec.header_controls =
          ui::modules::view_builder([tab = page.ownership_tab] { return ownership_tabs(tab); });
      spec.body = ui::modules::view_builder([s, tab = page.ownership_tab] { return ownership_body(s, tab); });
    } else if (m.id == "notes") {
      spec.header_controls =
          ui::modules::view_builder([s, clock] { return research_notes::header_actions(s, clock); });
      spec.body = ui::modules::view_builder([s] { return notes_body(s); });
    } else if (m.id == "activity") {
      spec.body = ui::modules::view_builder([s] { return activity_body(s); });
    } else if (m.id == "filings") {
      // Filings brings its own accessory, so the general badge further down is not put in its
      // place.
      spec.header_accessory = ui::modules::view_builder([s] { return filings::badge_slot(s); });
      spec.header_controls =
          ui::modules::view_builder([family = page.filings_filter] { return filings::family_chips(family); });
      spec.body =
          ui::modules::view_builder([s, family = page.filings_filter, limit = page.filings_limit, opener] {
            return filings::module_body(s, family, limit, opener);
          });
    } else if (m.id == "financials") {
      // The export is passed as a function, so the CSV is made from the state at the time of the
      // call. Without shared services the file chooser is null.
      spec.header_controls = ui::modules::view_builder([s, table = page.financials_table] {
        return financials::module_header({table, s.prefs.config,
                                          [s] { return app::security::financials::export_csv(s); },
                                          s.shared ? s.shared->file_chooser : nullptr});
      });
      spec.body = ui::modules::view_builder([s, table = page.financials_table, opener] {
        return financials::module_body({[s] { return app::security::financials::snapshot(s); },
                                        s.layout.financials_metrics, table,
                                        app::components::ContextMenuHost{s.overlays.context_menu_items,
                                                                         s.overlays.context_menu_position},
                                        opener, nullptr});
      });
    } else if (m.id == "peers") {
      spec.header_controls =
          ui::modules::view_builder([s, tmpl = page.comp_template] { return peers::table_menu(s, tmpl); });
      spec.body =
          ui::modules::view_builder([s, tmpl = page.comp_template] { return peers::peers_body(s, tmpl); });
    } else if (m.id == "chart") {
      spec.header_controls = ui::modules::view_builder([s, page] {
        return price_chart_header(page.has_trades, page.trade_markers, s.layout.security_chart_range);
      });
      // The date is passed as a function that reads the clock at each call, unlike the header's
      // date, which is taken once when the page is built.
      spec.body = ui::modules::view_builder([s, page, clock] {
        return price_chart_body({s.loaded.security_research, s.layout.security_chart_range,
                                 s.subject.open_security, s.portfolio.transaction_rows, page.security_id,
                                 page.trade_markers, s.status.network_state, s.portfolio.securities,
                                 s.portfolio.base_currency,
                                 [clock] { return data::local_calendar_date(clock->wall()); }});
      });
    } else {
      // Leaves before the badge, the wait and the push, so an id without a branch gives no spec at
      // all. A module added to page_modules() needs a branch here to appear.
      continue;
    }
    if (!spec.header_accessory) spec.header_accessory = badges::module_badge(m.id, s, clock);
    // The bodies that read the open security's research wait for it: opening another holding
    // builds each of them once, not with the holding before's research and again with its own.
    if (m.id != "notes" && m.id != "activity")
      spec.waits = [awaited = s.loaded.security_research_awaited] { return awaited.get().has_value(); };
    out.push_back(std::move(spec));
  }
  return out;
}
}  // namespace

ui::toolkit::View* about_module(const state::AppState& s, std::shared_ptr<app::platform::Opener> opener) {
  auto* region = ui::toolkit::box(Axis::Column, [] { return full_width(0); });
  region->setObjectName(QStringLiteral("about-module"));
  ui::toolkit::dyn_child(region, [s, opener = std::move(opener)]() -> QWidget* {
    // Selection and research are read outside untrack, so a change in either brings this region up
    // again, from the placeholder to the profile or back.
    const std::optional<core::CompanyOverview> overview = app::security::overview_for_selected(
        app::security::selected_ref(s), s.loaded.security_research.get().get());
    return reactive::untrack([&]() -> QWidget* {
      if (!overview) return placeholder_label(std::string(app::security::kLoadingCompanyProfile));
      return company_profile(*overview, opener);
    });
  });
  return region;
}

QWidget* security_page(const state::AppState& s, std::shared_ptr<app::platform::Opener> opener,
                       std::shared_ptr<const data::Clock> clock) {
  // The caller receives a widget without a parent; the column, the scroll area and the overlay all
  // end up below it.
  auto* root = new PageRoot;
  root->setObjectName(QStringLiteral("security-page"));
  ui::toolkit::bind(root, app::theme::full_width_surface_style);

  const core::Date today = data::local_calendar_date(clock->wall());
  // Declared out here because the sections below use them, but filled inside the root's scope, so
  // that the signals made there last as long as the page.
  app::security::PageState page;
  std::optional<app::modules::ModuleStackContext> stack;
  // Handed to both the statistics bar and the compact header, so the two work from the same texts
  // and grid.
  HeaderStatsState stats;
  root->scope().run([&] {
    page = app::security::make_page_state(s, today);
    // Deferred menu work of the page stops once the page has gone.
    auto token = std::make_shared<int>(0);
    // The cleanup does no work when it runs; its capture holds the token after the local pointer
    // has ended with this block, until the scope lets it go.
    reactive::on_cleanup([token] {});
    const ui_context::UiContext* ui = ui_context::current();
    const app::animation::Deferral later{ui ? ui->scheduler : nullptr, token};
    stack = app::modules::surface_stack_context(s, "security.modules", s.subject.module_focus, later);
    stats.texts = page.stat_texts;
    stats.grid = *app::customize::surface_grid_context(s, "security.header", false, later);
  });

  View* column = ui::toolkit::box(Axis::Column, content_column_style);
  column->setObjectName(QStringLiteral("security-content"));

  // The header block: its height decides when the compact header shows.
  View* block = ui::toolkit::box(Axis::Column, [] { return full_width(20); });
  block->setObjectName(QStringLiteral("security-header-block"));
  auto* crumbs = new View(Axis::Column);
  ui::toolkit::dyn_child(crumbs, [s] {
    // The state is the tracked read: the trail is built anew when it changes, not when a signal
    // handed to the trail does.
    const app::security::BreadcrumbState key = app::security::breadcrumb_state(s);
    return static_cast<QWidget*>(
        reactive::untrack([&] { return breadcrumb_trail(app::security::breadcrumb_signals(s), key); }));
  });
  block->add(crumbs);
  // The header and the period returns are built once and follow their snapshots, which
  // change only when what they show does: the research, the portfolio's snapshot and the
  // securities arrive anew while the page shows, often with this security's figures as they
  // were, and another security opened changes the texts in place.
  auto* header = new View(Axis::Column);
  const auto header_input = header->scope().run([&] {
    return reactive::create_memo<app::security::HeaderSnapshot>(
        [s] { return app::security::header_snapshot(s); });
  });
  header->add(header->scope().run([&] {
    const HeaderContext ctx{s.subject.symbol_tags,
                            s.subject.tag_colors,
                            [s](const core::TagId& tag) { app::security::open_tag_page(s, tag); },
                            s.nav.tag_picker_target,
                            opener,
                            today};
    return page_header(header_input, ctx);
  }));
  block->add(header);
  block->add(header_stats_bar(stats, true, true, s.layout.header_stats_minimized));
  // Measured rather than fixed, since the statistics can be minimized and texts can change the
  // block's height. The width is ignored.
  ui::toolkit::watch_size(
      block, [height = page.header_height](double, double h) { app::security::track_height(height, h); });
  column->add(block);

  // The bar needs the stack's menu. Without a stack context, both the bar and the modules are left
  // out, and the column ends with the returns.
  if (stack) column->add(research_bar(s, *stack->menu));

  auto* returns = new View(Axis::Column);
  returns->add(returns->scope().run([&] {
    return period_returns_card(reactive::create_memo<app::security::PeriodReturnsInput>(
        [s] { return app::security::period_returns_input(s); }));
  }));
  column->add(returns);

  // The first cards come with the page's frame, the rest together a turn after; another
  // security builds the first cards with its research and the rest after that has painted.
  if (stack)
    column->add(ui::modules::module_stack(
        "security.modules", *stack, module_specs(s, page, opener, clock), ui::modules::kAtItsWidth,
        kCardBodiesAtOnce, [open = s.subject.open_security] {
          // Reduces the open security to its upper-cased symbol, so a change of name alone gives
          // the same key; nothing open gives an empty one.
          return open.with([](const std::optional<state::RecentSecurity>& now) {
            return now ? core::unicode::ascii_upper(now->symbol) : std::string();
          });
        }));

  View* centring = ui::toolkit::box(Axis::Row, centring_row_style);
  centring->add(column);
  QScrollArea* body = ui::toolkit::transparent_scroll_area(centring);
  body->setObjectName(QStringLiteral("security-scroll"));
  // With the root as context object, Qt drops the connection when the root is destroyed.
  QObject::connect(
      body->verticalScrollBar(), &QScrollBar::valueChanged, root,
      [offset = page.scroll_offset](int value) { app::security::track_scroll_offset(offset, value); });
  // Another security opens at its top, not where the last one was left; its name arriving
  // later is the same security.
  root->scope().run([&] {
    const auto symbol_of = [](const std::optional<state::RecentSecurity>& open) {
      return open ? core::unicode::ascii_upper(open->symbol) : std::string();
    };
    // Starts at the symbol already open, read without tracking, so the effect's first run finds no
    // change and leaves the scroll position alone. It is shared because it must keep its value
    // from one run to the next.
    auto shown = std::make_shared<std::string>(symbol_of(s.subject.open_security.get_untracked()));
    reactive::create_effect(
        [open = s.subject.open_security, shown, symbol_of, bar = QPointer(body->verticalScrollBar())] {
          std::string now = symbol_of(open.get());
          if (now == *shown) return;
          *shown = std::move(now);
          // Moving the bar emits valueChanged, so the tracked offset follows through the
          // connection above.
          if (bar) bar->setValue(bar->minimum());
        });
  });
  root->add(body);

  auto* overlay = new View(Axis::Column);
  overlay->setObjectName(QStringLiteral("compact-header-layer"));
  CompactHeaderState band{[s] { return app::security::compact_header_snapshot(s); }, s.subject.symbol_tags,
                          s.subject.tag_colors,
                          [s](const core::TagId& tag) { app::security::open_tag_page(s, tag); }, stats};
  // Only the flag is tracked here. Each flip replaces the child, and the layer's layout request
  // then makes PageRoot fit its height.
  ui::toolkit::dyn_child(overlay, [band, shown = page.compact_shown] {
    const bool now = shown.get();
    return static_cast<QWidget*>(reactive::untrack([&] { return compact_header(band, now); }));
  });
  root->set_overlay(overlay);
  return root;
}

}  // namespace vek::app::ui::security
