/*
 * Assembles the holdings page from a toolbar, a line that tells how old the figures are, and the
 * table. holdings_page owns the timer and its two counters, one for the ages and one for the
 * spinners, and builds what lies beneath again only when the holdings config changes.
 * holdings_table turns that config into columns, cells and callbacks for the generic table view,
 * with effects that carry rows, growth figures and trend lines from the app state into signals of
 * its own. The table's sort and selected row go the other way, into the shared holdings state.
 */
#include "app/ui/pages/holdings/holdings_page_view.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/holdings/holdings_actions.h"
#include "app/logic/pages/holdings/holdings_filters.h"
#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/pages/holdings/holdings_sort.h"
#include "app/logic/pages/holdings/holdings_table.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/components/filter_bar.h"
#include "app/ui/kit/components/layout_switch_view.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/holdings/holdings_cells_view.h"
#include "app/ui/pages/holdings/holdings_filters_view.h"
#include "app/ui/pages/holdings/saved_views_view.h"
#include "core/currency.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::ui::holdings {

namespace {
namespace toolkit = ui::toolkit;
namespace table = app::components::table;
namespace tv = ui::components::table;
using app::theme::Length;
using app::theme::StyleRecord;
using core::theme::ThemeToken;
using state::HoldingRow;

// The spinner moves ten frames a second while a refresh runs; otherwise the ages need a
// new text once a second.
constexpr int kBusyTickMs = 100;
constexpr int kIdleTickMs = 1000;

StyleRecord page_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  // A flex item doesn't shrink below its content's size by default. Zero minimums lift that limit,
  // so a long or wide table has to fit the page and doesn't push it past the window.
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  return s;
}

StyleRecord freshness_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = app::theme::Edges{6, 24, 4, 24};
  s.align_items = app::theme::AlignItems::Center;
  // Keeps the line at its full height when the table below asks for more room than there is.
  s.flex_shrink = 0;
  return s;
}

StyleRecord separator_style() {
  StyleRecord s = app::theme::caption_secondary_style();
  s.set_padding(6, 0);
  return s;
}

StyleRecord refresh_label_style() {
  StyleRecord s;
  s.font_size = app::theme::body_primary_style().font_size;
  return s;
}

// Makes a new list at each call, with the ids as strings. It is called as a tooltip opens, so the
// copying is paid for by a hover and not by each row built.
std::vector<app::components::SnapshotEntry> snapshot_entries(const state::AppState& s) {
  return s.portfolio.portfolio_snapshot.with_untracked([](const state::PortfolioSnapshot& snap) {
    std::vector<app::components::SnapshotEntry> out;
    out.reserve(snap.holding_snapshots.size());
    for (const auto& h : snap.holding_snapshots)
      out.push_back({h.security_id.str(), h.account_id.str(), h.as_of});
    return out;
  });
}

// The cost basis of a row kept as dated snapshots tells when it was recorded, read from the
// stored snapshots each time the tooltip opens: a snapshot saved since the row was built counts.
HoldingsCell snapshot_cost_cell(HoldingsCell cell, const state::AppState& s) {
  return [cell = std::move(cell), s](HoldingRowSignal row) -> QWidget* {
    QWidget* view = cell(row);
    // One reading when the cell is built decides whether there is a tooltip, and fixes the
    // security and account it asks about. Rows from another source get the inner cell back
    // unwrapped.
    const HoldingRow now = row.get_untracked();
    if (now.source != "snapshot") return view;
    return ui::components::hint_tooltip(
        view, std::function<std::string()>([s, security = now.security_id, account = now.account_id] {
          return app::components::snapshot_tooltip_text(security, account, snapshot_entries(s));
        }));
  };
}

// Every position's quote is refetched while a refresh runs.
reactive::Signal<app::holdings::RefreshingQuotes> refreshing_quotes(const state::AppState& s) {
  auto out = reactive::create_signal(app::holdings::RefreshingQuotes{});
  reactive::create_effect([busy = s.status.prices_refreshing, out] {
    const app::holdings::RefreshingQuotes now{busy.get(), {}};
    // Writes only a real change, so a repeated value wakes no cell. The untracked read keeps the
    // effect from depending on the signal it sets.
    if (out.get_untracked() != now) out.set(now);
  });
  return out;
}

// The characters of every currency's sign: a new base currency's figures hold its own.
std::u16string currency_sign_characters() {
  std::u16string out;
  for (const core::Currency c : core::all_currencies()) {
    const std::string_view sign = core::symbol(c);
    // The header has no step: next_scalar moves i past the character it reads, and that is what
    // ends the loop.
    for (size_t i = 0; i < sign.size();) {
      const int32_t u = core::unicode::next_scalar(sign, i);
      // Keeps characters that fit one UTF-16 unit, each of them once. The euro sign goes in as
      // 0x20AC; a sign such as C$ read after $ adds only the C.
      if (u > 0 && u <= 0xFFFF && out.find(static_cast<char16_t>(u)) == std::u16string::npos)
        out.push_back(static_cast<char16_t>(u));
    }
  }
  // Signs before a figure, and the dash of a figure not known.
  for (const char16_t c : std::u16string_view(u"\u2212+-\u2014%"))
    if (out.find(c) == std::u16string::npos) out.push_back(c);
  return out;
}

// Sets no height, so the trend line keeps the struct's default of 24 px.
SparklineCellSettings sparkline_settings(const core::config::HoldingsConfig& config) {
  SparklineCellSettings out;
  out.width = config.sparkline.width_px;
  out.days = std::max<size_t>(config.sparkline.days, 1);
  out.color = config.sparkline.color;
  out.show_tooltip = config.sparkline.show_tooltip;
  return out;
}

QWidget* toolbar(const state::AppState& s, reactive::Signal<uint64_t> frames) {
  namespace c = ui::components;
  auto* row = toolkit::box(toolkit::Axis::Row, app::components::page_toolbar_style);
  row->setObjectName(QStringLiteral("holdings-toolbar"));
  std::vector<c::FilterAction> actions;
  // Both builders ignore the bool they are given, so the switch and the refresh button come out
  // the same for either value.
  actions.push_back(
      {[flat = s.holdings.flat_view](bool) -> QWidget* { return ui::components::view_mode_switch(flat); },
       false});
  actions.push_back({[s, frames](bool) -> QWidget* { return holdings_refresh_button(s, frames); }, false});
  row->add(c::filter_bar(
      c::FilterItems{[s] { return holdings_filter_items(s, [s] { return saved_views_section(s); }); }},
      std::move(actions)));
  return row;
}
}  // namespace

QWidget* holdings_refresh_button(const state::AppState& s, reactive::Signal<uint64_t> frames) {
  auto* button = toolkit::box(toolkit::Axis::Row, app::theme::ghost_pill_button_style);
  button->setObjectName(QStringLiteral("holdings-refresh"));
  auto* text = toolkit::label("", refresh_label_style);
  // The label covers part of the button. With the mouse passing through it, the box beneath gets
  // the hover and the click wherever they fall.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind_text(text, [frames, busy = s.status.prices_refreshing] {
    return app::holdings::refresh_button_label(frames.get(), busy.get());
  });
  button->add(text);
  // A click during a refresh is swallowed, so a second one can't be started from here. The weak
  // pointer keeps the button from holding the shared handles alive, and the callback is looked up
  // at the click, so one installed after the page was built still works. With the handles gone or
  // the callback unset, the click does nothing.
  button->set_on_click([busy = s.status.prices_refreshing, shared = std::weak_ptr(s.shared)] {
    if (busy.get_untracked()) return toolkit::EventFlow::Stop;
    if (auto handles = shared.lock()) {
      if (const auto& refresh = handles->callbacks.price_sync.refresh_prices; refresh && *refresh)
        (*refresh)();
    }
    return toolkit::EventFlow::Stop;
  });
  return ui::components::hint_tooltip(button, "Fetch fresh quotes for every holding");
}

QWidget* holdings_freshness_line(const state::AppState& s, reactive::Signal<uint64_t> tick) {
  auto* row = toolkit::box(toolkit::Axis::Row, freshness_style);
  row->setObjectName(QStringLiteral("holdings-freshness"));
  row->add(saved_view_notice(s));
  // The spacer takes the free width, so the notice stays at the left and the two ages sit at the
  // right.
  row->add(toolkit::grow_spacer());
  auto* quotes = toolkit::label("", app::theme::caption_secondary_style);
  quotes->setObjectName(QStringLiteral("holdings-quotes-age"));
  // The age of the newest stored quote, never the time of the last attempt.
  toolkit::bind_text(quotes, [tick, snapshot = s.portfolio.portfolio_snapshot] {
    // Only the tick's change matters, not its value. The wall clock is no signal, so without this
    // the age would stand still until the next snapshot.
    tick.track();
    auto at = snapshot.with([](const state::PortfolioSnapshot& p) { return state::quotes_as_of_text(p); });
    return app::holdings::quotes_age_label(at, data::SystemClock().wall());
  });
  row->add(quotes);
  row->add(toolkit::label("\u00b7", separator_style));
  auto* holdings = toolkit::label("", app::theme::caption_secondary_style);
  holdings->setObjectName(QStringLiteral("holdings-holdings-age"));
  // Follows the tick for the same reason, but counts from the last brokerage sync, so the two ages
  // can differ widely.
  toolkit::bind_text(holdings, [tick, at = s.status.last_brokerage_sync_at] {
    tick.track();
    return app::holdings::holdings_age_label(at.get(), data::SystemClock().wall());
  });
  row->add(holdings);
  return row;
}

// Chooses between two views: one that offers to clear the filters when positions exist but none
// match, and one that offers the first steps when nothing is held. any_held is read tracked, so
// the choice is made again when it flips.
QWidget* holdings_empty_state(const state::AppState& s, reactive::Memo<bool> any_held) {
  // Positions the filters hide are no empty portfolio.
  if (any_held.get()) {
    auto* view = ui::components::empty_state(
        app::holdings::no_matching_holdings(std::make_shared<const std::function<void()>>(
            [h = s.holdings] { app::holdings::clear_every_holdings_filter(h); })));
    view->setObjectName(QStringLiteral("holdings-no-match"));
    return view;
  }
  app::components::EmptyStateSpec spec;
  spec.icon_svg = std::string(app::accounts::kBriefcaseSvg);
  spec.title = "No holdings yet";
  const bool linking = s.shared->brokerage_linking_configured;
  // Read when the state is built: start-up may install the import later.
  const app::components::Action import = s.shared->callbacks.statement_file.import_statement;
  spec.message = std::string(app::accounts::holdings_empty_message(linking));
  const auto to_accounts = std::make_shared<const std::function<void()>>(
      [view = s.nav.current_view] { view.set(state::View::Accounts); });
  std::vector<app::components::EmptyStateAction> actions;
  // Import counts as available only if the pointer is set and the function it holds can be called.
  // The Import step runs that action, and any other step leads to the Accounts view.
  for (const app::accounts::HoldingsStep step :
       app::accounts::holdings_empty_steps(linking, import && *import))
    actions.push_back({std::string(app::accounts::holdings_step_label(step)),
                       step == app::accounts::HoldingsStep::Import ? import : to_accounts});
  // The view has room for two buttons, filled in step order: no steps leave both unset, one sets
  // only the primary, and a third would not be shown.
  if (!actions.empty()) spec.primary = actions[0];
  if (actions.size() > 1) spec.secondary = actions[1];
  auto* view = ui::components::empty_state(std::move(spec));
  view->setObjectName(QStringLiteral("holdings-empty-state"));
  return view;
}

// Builds one table for one config; a new config means a new call. The order inside matters: the
// table state comes before the effects that write to it, the cell inputs are complete before the
// cells copy them, and the view config is moved into the table view at the very end.
ui::toolkit::View* holdings_table(const state::AppState& s, const core::config::HoldingsConfig& config,
                                  reactive::Signal<uint64_t> tick, reactive::Signal<uint64_t> frames) {
  auto* page = toolkit::box(toolkit::Axis::Column, page_style);
  page->scope().run([&] {
    const std::vector<app::holdings::HoldingsColumnSpec> specs =
        app::holdings::holdings_table_columns(config);
    table::TableState<HoldingRow> state =
        table::make_table_state<HoldingRow>({}, app::holdings::holdings_default_sort(config, specs));
    // The table groups by this copy, not by the shared flag, and layout_mirror_effect below links
    // the two. Starting from the current value lets the table open in the right layout.
    auto flat = reactive::create_signal(s.holdings.flat_view.get_untracked());
    auto growth = reactive::create_signal(app::holdings::GrowthMap{});
    // The rows reach the table through this effect and not straight from holding_rows, which gives
    // it the chance to work in account weights when the allocation mode is Account.
    app::holdings::account_weights_effect(s.portfolio.holding_rows, s.portfolio.portfolio_snapshot,
                                          state.rows,
                                          config.allocation_mode == core::config::AllocationMode::Account);
    app::holdings::growth_map_effect(s.loaded.fundamentals_periods, growth);
    // Publishes a signal that this scope owns, which is why the cleanup below has to take it back
    // when the table goes.
    s.holdings.sort_state.set(state.sort);
    const ui_context::UiContext* ctx = ui_context::current();
    // Hands over this table's own sort signal, so the clearing can tell whether it is still the
    // published one. When a config change replaces the table, the old one's cleanup must not wipe
    // what the new one has published. Without a UI context the scheduler is null.
    reactive::on_cleanup(
        [holdings = s.holdings, sort = state.sort, scheduler = ctx ? ctx->scheduler : nullptr] {
          app::holdings::schedule_clear_if_current(holdings, sort, scheduler);
        });
    app::holdings::layout_mirror_effect(s.holdings.flat_view, flat);
    app::holdings::selected_row_mirror_effect(state.selected, state.display_rows, s.holdings.selected_row);

    HoldingsCellInputs in;
    in.overviews = s.loaded.overviews;
    in.growth = growth;
    in.symbol_tags = s.subject.symbol_tags;
    in.tag_colors = s.subject.tag_colors;
    in.search = s.holdings.search_text;
    in.sparklines = reactive::create_signal(SparklineCache{});
    // Compares shared pointers, that is, which map it is and not what it holds. A snapshot that
    // changed in other ways but kept its map wakes no trend cell.
    reactive::create_effect([snapshot = s.portfolio.portfolio_snapshot, out = in.sparklines] {
      auto next = snapshot.with([](const state::PortfolioSnapshot& snap) { return snap.sparklines; });
      if (out.get_untracked() != next) out.set(std::move(next));
    });
    in.sparkline = sparkline_settings(config);
    // One refreshing signal is made for the whole table, and the live cells share it through their
    // copies of the inputs.
    in.live = app::holdings::LiveQuote{frames, refreshing_quotes(s)};
    // The full rows, not the displayed ones, so typing in the search field doesn't change how a
    // research column writes its figures.
    in.rows = state.rows;

    const app::holdings::HoldingsSortInputs sort_in{s.loaded.overviews, growth};
    std::vector<table::TableColumn<HoldingRow>> columns;
    tv::TableViewConfig<HoldingRow> c;
    // Columns and live cells are filled in step, entry n of one belonging to entry n of the other.
    // Skipping a spec in only one of them would put every later cell under the wrong header.
    for (const app::holdings::HoldingsColumnSpec& spec : specs) {
      table::TableColumn<HoldingRow> col;
      col.id = std::string(config::holdings_column_id(spec.column));
      col.title = spec.title;
      col.width = spec.width;
      col.flex = spec.flexible;
      col.least = spec.least;
      col.align_right = spec.right_aligned;
      col.sortable = spec.sortable;
      col.desc_first = spec.descending_first;
      col.sticky = spec.sticky;
      app::holdings::order_holdings_column(col, spec.column, sort_in);
      // Only measured columns say how wide they want to be. cell_want_of runs once for the column,
      // and the lambda applies its result to each row it is asked about.
      if (spec.measured) {
        col.want = [want = app::holdings::cell_want_of(spec)](const HoldingRow& row,
                                                              const table::MeasureWidth& measure) {
          return app::holdings::cell_want(want, row, measure);
        };
      }
      columns.push_back(std::move(col));
      HoldingsCell cell = holdings_cell(spec, in);
      if (spec.column == config::HoldingsColumn::CostBasis) cell = snapshot_cost_cell(std::move(cell), s);
      c.live_cells.push_back(std::move(cell));
    }
    c.table.columns = std::make_shared<const std::vector<table::TableColumn<HoldingRow>>>(std::move(columns));
    // Two keys with different jobs: the row key says which row it is, so its cells can be kept,
    // and the fingerprint says whether its content is still the same.
    c.table.row_key = app::holdings::holding_row_key;
    c.table.row_fingerprint = app::holdings::holding_row_content_key;
    c.table.grouping_on = [flat] { return !flat.get(); };
    c.table.display.filter = app::holdings::holdings_row_filter(s.portfolio, s.subject, s.holdings);
    // Asked once a row: read the lists in place, since copying them made a build quadratic.
    c.table.display.group_key = [s](const HoldingRow& row) {
      return s.portfolio.accounts.with_untracked([&](const std::vector<core::Account>& accounts) {
        return s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snap) {
          return std::pair(row.account_id, app::holdings::group_header_info(row, snap.accounts, accounts));
        });
      });
    };
    // A header's texts for the first row of each account only, not for each of its rows.
    c.table.display.group_id = [](const HoldingRow& row) { return row.account_id; };
    // Looked up by account id when a group's extra rows are wanted. The read is untracked, so it
    // does not tie the table to each change of the snapshot.
    c.table.display.group_extra = [s](const std::string& account_id) {
      return s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snap) {
        return app::holdings::cash_rows_for_account(account_id, snap.accounts);
      });
    };
    // The figures' wants read the row alone: the builder that makes a new list guesses
    // them, and the window measures only the rows that may be the widest.
    c.table.wants_ahead = [](const table::SharedList<HoldingRow>& rows) {
      return window::holding_wants_made_ahead(rows);
    };
    // The byte's value is never used; its address names this table as the owner of the guess. The
    // lambda keeps it allocated, so no other live table can have the same address.
    c.table.share_guess =
        [owner = std::make_shared<char>()](std::shared_ptr<const table::WantsGuess<HoldingRow>> guess) {
          window::share_holding_wants_guess(owner.get(), std::move(guess));
        };
    c.table.ahead_characters = currency_sign_characters();
    c.table.value_column = app::holdings::holdings_value_column(specs);
    c.table.row_height = 36;
    c.table.content_width = app::holdings::holdings_initial_width(specs);
    c.table.active_nav = s.nav.list_navigator;
    c.table.current_view = s.nav.current_view;
    c.table.nav_view = state::View::Holdings;
    c.table.double_click_activates = config.drawer.double_click_to_open;
    c.table.secondary_activate = true;
    // A plain click (or Enter) points the drawer at the position; with double-click opening
    // on, a double click opens the security; Command- or Control-click always does.
    c.table.on_activate = [nav = s.nav, overlays = s.overlays, subject = s.subject,
                           double_click = config.drawer.double_click_to_open,
                           drawer = config.drawer.enabled](const HoldingRow& row, bool as_chart) {
      // With double-click opening on, an activation counts as a request to open the security even
      // when as_chart is false. With it off, as_chart alone decides.
      app::holdings::activate_holding_row(nav, overlays, subject, row, as_chart || double_click, drawer);
    };
    c.table.on_walk = [overlays = s.overlays](const HoldingRow& row) {
      app::holdings::walk_holding_row(overlays, row);
    };
    // Whether any position is held, apart from the rows' own changes: the empty view is built
    // again when that flips, not at every price that moves a row.
    const auto any_held = reactive::create_memo<bool>([rows = s.portfolio.holding_rows] {
      return rows.with([](const state::HoldingRows& held) { return !held.empty(); });
    });
    c.empty_view = [s, any_held] { return holdings_empty_state(s, any_held); };
    c.lines_per_frame = app::holdings::kHoldingsLinesPerFrame;
    c.on_context_menu = [nav = s.nav, overlays = s.overlays, notes = s.notes](const HoldingRow& row,
                                                                              QPoint at) {
      app::holdings::holding_row_menu(nav, overlays, notes, row,
                                      state::WindowPoint{double(at.x()), double(at.y())});
    };

    // The order of these three calls is the order on screen, from top to bottom.
    page->add(toolbar(s, frames));
    page->add(holdings_freshness_line(s, tick));
    page->add(tv::table_view(std::move(c), state));
  });
  return page;
}

QWidget* holdings_page(const state::AppState& s) {
  auto* root = toolkit::box(toolkit::Axis::Column, page_style);
  root->setObjectName(QStringLiteral("holdings-page"));
  root->scope().run([&] {
    auto tick = reactive::create_signal<uint64_t>(0);
    // Kept apart from tick because it advances only while motion is allowed: reduced motion stops
    // the spinners, and the ages go on counting.
    auto frames = reactive::create_signal<uint64_t>(0);
    auto* timer = new QTimer(root);
    // The page's scope may end before its widget is deleted.
    QObject::connect(timer, &QTimer::timeout, root, [tick, frames] {
      if (!tick.is_alive()) return;
      tick.set(tick.get_untracked() + 1);
      // Looked up at each timeout, so a changed motion setting takes effect with the next one.
      // Without a context or a motion signal the default preferences apply.
      const auto* ui = app::ui_context::current();
      const app::animation::MotionPrefs motion =
          ui && ui->motion ? ui->motion->get_untracked() : app::animation::MotionPrefs{};
      if (motion.enabled && !motion.os_reduce_motion) frames.set(frames.get_untracked() + 1);
    });
    // The timer is a child of root and is deleted with it, possibly before the effect or the
    // cleanup has run for the last time. The guard turns null then, so both test it first.
    const QPointer<QTimer> guard(timer);
    // A page built ahead or left behind ticks not at all: it would wake the window each
    // second for texts nobody sees. Shown again, its ages are brought up to date at once.
    reactive::create_effect([guard, tick, busy = s.status.prices_refreshing, current = s.nav.current_view] {
      if (!guard) return;
      if (current.get() != state::View::Holdings) {
        guard->stop();
        return;
      }
      // Busy is read only past the check of the view, so a refresh that starts while another view
      // is open doesn't wake this effect. Coming back runs it again and picks the interval then.
      const int interval = busy.get() ? kBusyTickMs : kIdleTickMs;
      // An inactive timer means the page has just come into view, or has just been built in view;
      // a mere change of busy finds it running and adds no extra tick. Starting a running timer
      // restarts it, which is how it goes from 1000 ms to 100 and back.
      if (!guard->isActive()) reactive::untrack([&] { tick.set(tick.get_untracked() + 1); });
      guard->start(interval);
    });
    reactive::on_cleanup([guard] {
      if (guard) guard->stop();
    });
    // The table is built again only when the holdings settings change.
    auto config = reactive::create_memo<core::config::HoldingsConfig>(
        [s] { return app::holdings::holdings_config(s.prefs); });
    // The counters and the timer are made outside this child, so they carry on when a config
    // change replaces the table beneath them.
    toolkit::dyn_child(root, [s, config, tick, frames]() -> QWidget* {
      const core::config::HoldingsConfig now = config.get();
      return reactive::untrack([&] { return holdings_table(s, now, tick, frames); });
    });
  });
  return root;
}

}  // namespace vek::app::ui::holdings
