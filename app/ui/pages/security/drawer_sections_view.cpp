/*
 * Assembles the security drawer from reactive sections. Most pair a key function, whose signal
 * reads decide when the section is rebuilt, with a content function that turns the key into
 * widgets or returns null to hide the section. Control starts in drawer_contents, which chooses
 * the holding signal, the range and the close action for each drawer, and hands them to
 * drawer_column. That function stacks the header sections and a body host, which picks a lots or a
 * snapshots body by drawer kind. State is shared only through the signals in AppState and
 * DrawerInputs, so callbacks that run later capture both by value.
 */
#include "app/ui/pages/security/drawer_sections_view.h"

#include <utility>
#include <vector>

#include "app/logic/kit/charts/column_chart.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/security/drawer_bodies.h"
#include "app/logic/pages/security/key_stats.h"
#include "app/logic/pages/security/period_returns.h"
#include "app/logic/window/frame/drawers.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/ui/kit/charts/column_chart_view.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/security/drawer_bodies_view.h"
#include "app/ui/pages/security/drawer_price_view.h"
#include "app/ui/pages/security/research/valuation_history_view.h"
#include "app/ui/pages/security/tiles_view.h"
#include "app/ui/window/frame/drawer_view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "core/money_fmt.h"
#include "core/money_fmt_compact.h"
#include "data/clock.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// Falls back to the shared system clock when there is no current UI context or when the context
// carries no clock, so the age captions can be built in either case.
const data::Clock& drawer_clock() {
  if (const auto* c = ui_context::current(); c && c->clock) return *c->clock;
  return *data::SystemClock::shared();
}

// The overview cached for the holding's symbol, read with both signals.
std::shared_ptr<const core::CompanyOverview> holding_overview(
    const state::AppState& s, const state::Signal<app::security::DrawerHolding>& holding) {
  // An absent holding is turned into an empty symbol, which ends the function before the overview
  // cache is read. The holding read is already tracked by then, so the key runs again once a
  // holding arrives and reads the cache in that run.
  const std::string symbol =
      holding.with([](const app::security::DrawerHolding& h) { return h ? h->ticker : std::string(); });
  if (symbol.empty()) return nullptr;
  return s.loaded.overviews.with(
      [&](const state::OverviewCache& c) { return app::security::cached_overview(c, symbol); });
}

ui::toolkit::TextLabel* heading(const std::string& text) {
  return ui::toolkit::label(text, app::security::drawer_heading_style);
}

// Without a title it still returns a column with two empty labels, never null, so section_host
// does not hide the title while the holding is absent.
QWidget* drawer_title(const std::optional<app::security::DrawerTitle>& title) {
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(2); });
  column->setObjectName(QStringLiteral("drawer-title"));
  column->add(ui::toolkit::label(title ? title->symbol : "", app::security::drawer_ticker_style));
  column->add(ui::toolkit::label(title ? title->name : "", app::security::drawer_name_style));
  return column;
}

// The section hides in two cases: no date at all, or a date for which earnings_days_ahead gives no
// day count. The current day is read while the content is built, which section_host does
// untracked, so a new day does not by itself rebuild the line.
QWidget* earnings_section(const std::optional<core::Date>& date) {
  if (!date) return nullptr;
  const std::optional<int64_t> days = app::security::earnings_days_ahead(*date, ui_context::today());
  if (!days) return nullptr;
  View* row = ui::toolkit::box(Axis::Row, [] { return app::security::drawer_stack_style(0); });
  row->setObjectName(QStringLiteral("drawer-earnings"));
  row->add(ui::components::name_date_caption(std::string("Earnings"), *date, *days));
  row->add(ui::toolkit::grow_spacer());
  return row;
}

QWidget* tag_chips_section(const state::AppState& s, const std::optional<app::security::TagChipsKey>& key) {
  if (!key) return nullptr;
  // The chips wrap among themselves; "+ Tag" follows them, on a further line
  // when none is left.
  View* row = ui::toolkit::box(Axis::Flow, [] { return app::security::drawer_wrap_row_style(6); });
  row->setObjectName(QStringLiteral("drawer-tags"));
  // The chips receive the tag and colour signals themselves; the key supplies only the security's
  // id. The handler copies the state because a click comes long after this function has returned.
  row->add(security_tags(key->security_id, s.subject.symbol_tags, s.subject.tag_colors,
                         [s](const core::TagId& tag) { window::open_tag_page(s, tag, state::View::Tags); }));
  auto* add = ui::toolkit::label("+ Tag", app::security::add_tag_control_style);
  add->setObjectName(QStringLiteral("drawer-add-tag"));
  // The target is fixed when the row is built. That is enough because the host builds a new row,
  // with a new target, whenever the holding signal behind the key changes.
  add->set_on_click([s, target = state::SecurityTarget{key->security_id, key->symbol, ""}] {
    s.nav.tag_picker_target.set(target);
    return app::components::EventFlow::Stop;
  });
  row->add(add);
  return row;
}

QWidget* valuation_section(const std::optional<app::security::ValuationKey>& key) {
  if (!key) return nullptr;
  View* rows = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(2); });
  // The number of decimals is worked out once over all the histories and passed to each row, so
  // the rows agree in precision. Working it out per row would let neighbouring multiples show
  // different numbers of places.
  const uint32_t places = app::security::research::history_places(key->histories);
  for (const app::security::valuation::MultipleHistoryRow& row : key->histories)
    rows->add(research::valuation_vs_history(row, app::security::kValuationWindowLabel, places));
  View* block = titled_block_with_age("Valuation", key->fetched_at, drawer_clock(), rows);
  block->setObjectName(QStringLiteral("drawer-valuation"));
  return block;
}

QWidget* ownership_section(const std::optional<app::security::OwnershipKey>& key) {
  if (!key) return nullptr;
  View* block = titled_block_with_age("Ownership", key->fetched_at, drawer_clock(),
                                      ui::toolkit::label(key->line, app::theme::caption_primary_style));
  block->setObjectName(QStringLiteral("drawer-ownership"));
  return block;
}

// The style function sets the size of the outer box, and the expanding policy on both axes lets
// the chart fill it. The style is a plain function pointer, so a lambda with captures cannot be
// passed here.
View* chart_box(app::charts::ColumnChart chart, app::theme::StyleRecord (*style)()) {
  View* area = ui::toolkit::box(Axis::Column, style);
  auto* view = new ui::charts::ColumnChartView(std::move(chart));
  view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  area->add(view);
  return area;
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

// Only the title sits in a section host. The spacer and the "Close" button are built once and stay
// in place when the title changes.
View* drawer_header(state::Signal<app::security::DrawerHolding> holding, std::function<void()> close,
                    std::optional<state::Signal<std::vector<core::Security>>> securities) {
  View* row = ui::toolkit::box(Axis::Row, app::security::drawer_header_row_style);
  row->setObjectName(QStringLiteral("drawer-header"));
  row->add(section_host<std::optional<app::security::DrawerTitle>>(
      [holding, securities] {
        // With the records given, both signals are read inside the key, so a renamed security
        // rebuilds the title even if the holding stays the same. Without them the title depends on
        // the holding alone.
        return holding.with([&](const app::security::DrawerHolding& h) {
          if (!securities) return app::security::drawer_title_key(h);
          return securities->with([&](const std::vector<core::Security>& all) {
            return app::security::drawer_title_named_now(h, all);
          });
        });
      },
      drawer_title));
  row->add(ui::toolkit::grow_spacer());
  auto* button = ui::toolkit::label("Close", app::security::drawer_close_style);
  button->setObjectName(QStringLiteral("drawer-close"));
  button->set_on_click([close = std::move(close)] {
    // The callback may be empty, and calling an empty std::function throws, so the click is simply
    // consumed in that case.
    if (close) close();
    return app::components::EventFlow::Stop;
  });
  row->add(button);
  return row;
}

View* drawer_range_switch(state::Signal<state::DrawerRange> range) {
  View* row = ui::toolkit::box(Axis::Row, app::security::drawer_range_row_style);
  row->setObjectName(QStringLiteral("drawer-range-switch"));
  for (const state::DrawerRange code : app::security::kDrawerRangeChoices) {
    // The chips are built once, and the selection lives only in this style function, which reads
    // the range. With 5Y selected, the 5Y chip compares 5Y with 5Y and the 1Y chip compares 5Y
    // with 1Y. A new range therefore restyles the chips without building them again.
    auto* chip = ui::toolkit::label(app::security::drawer_range_label(code), [range, code] {
      return app::security::range_chip_style(app::security::drawer_range_code(range.get()),
                                             app::security::drawer_range_code(code));
    });
    // The label is part of the object name, so the 5Y chip is named "drawer-range-5Y". Changing a
    // label also changes the name by which the chip can be found.
    chip->setObjectName(QStringLiteral("drawer-range-") +
                        ui::toolkit::text_of(app::security::drawer_range_label(code)));
    chip->set_on_click([range, code] {
      app::security::select_drawer_range(range, code);
      return app::components::EventFlow::Stop;
    });
    row->add(chip);
  }
  row->add(ui::toolkit::grow_spacer());
  return row;
}

QWidget* company_profile_body(const std::optional<core::CompanyOverview>& overview) {
  if (!overview) return nullptr;
  const core::CompanyOverview& o = *overview;
  // Only the fields that are present are appended, so a missing sector leaves no gap and the
  // industry moves up to be the first tile.
  StatPairs profile;
  if (o.sector) profile.emplace_back("Sector", *o.sector);
  if (o.industry) profile.emplace_back("Industry", *o.industry);
  if (o.employees)
    profile.emplace_back("Employees",
                         core::money_fmt::group_thousands(core::Decimal::from_u64(*o.employees)));
  const StatPairs metrics = app::security::drawer_metrics(o);
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(10); });
  column->setObjectName(QStringLiteral("drawer-profile"));
  column->add(titled_block("Profile", stat_tile_grid(profile)));
  column->add(titled_block("Metrics", stat_tile_grid(metrics)));
  if (o.description && !o.description->empty()) {
    // The shared paragraph style is taken as a local record and then changed: full width gives the
    // text a bound to wrap against, and wrapping lets a long description grow downwards.
    column->add(ui::toolkit::label(*o.description, [] {
      app::theme::StyleRecord st = app::security::company_paragraph_style();
      st.width = app::theme::Length::percent(100);
      st.text_overflow = app::theme::TextOverflow::Wrap;
      return st;
    }));
  }
  return column;
}

// The heading and the details link stand outside the section host, so they stay visible when there
// is no overview and the profile is hidden.
View* company_card(const state::AppState& s, const DrawerInputs& in) {
  View* card = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(10); });
  card->setObjectName(QStringLiteral("drawer-company"));
  card->add(heading("Company"));
  card->add(section_host<std::optional<core::CompanyOverview>>(
      [s, holding = in.holding] {
        const auto overview = holding_overview(s, holding);
        // The periods cache is read on each run, even when no overview was found, so newly loaded
        // periods run the key again.
        const state::PeriodsCache periods = s.loaded.fundamentals_periods.get();
        return holding.with([&](const app::security::DrawerHolding& h) {
          return app::security::company_overview_key(h, overview.get(), periods);
        });
      },
      company_profile_body));
  auto* link = ui::toolkit::label("View full details \u2192", app::security::details_link_style);
  link->setObjectName(QStringLiteral("drawer-full-details"));
  // The holding is read at the click, untracked, so the link opens the security shown at that
  // moment and not the one present when the card was built. The return view is computed once, as
  // the drawer's kind does not change.
  link->set_on_click(
      [s, holding = in.holding, close = in.close, back = app::security::drawer_return_view(in.kind)] {
        app::security::open_full_details(s, holding.get_untracked(), close, back);
        return app::components::EventFlow::Stop;
      });
  card->add(link);
  return card;
}

QWidget* return_chips(const std::optional<core::split_adjust::PriceReturns>& returns) {
  if (!returns) return nullptr;
  View* row = ui::toolkit::box(Axis::Row, [] { return app::security::drawer_wrap_row_style(8); });
  for (const auto& [label, value] : app::security::return_chip_entries(returns->returns))
    row->add(return_tile(label, value));
  View* block = titled_block(app::security::price_returns_heading(returns->to, data::local_today()), row);
  block->setObjectName(QStringLiteral("drawer-returns"));
  return block;
}

// Two kinds of emptiness are kept apart. Without a key the whole section is hidden; with a key
// whose rows give no quarter columns, the titled block still appears, with its age and a message
// in place of the chart.
QWidget* quarterly_financials_section(const std::optional<app::security::QuarterlyFinancialsKey>& key) {
  if (!key) return nullptr;
  const std::vector<app::security::QuarterColumn> columns = app::security::latest_quarter_columns(key->rows);
  QWidget* body = nullptr;
  if (columns.empty()) {
    body = placeholder_label("No quarterly data reported for this security");
  } else {
    body = chart_box(app::security::quarterly_financials_chart(*key, columns),
                     app::security::chart_box_120_style);
  }
  View* block = titled_block_with_age("Financials", key->fetched_at, drawer_clock(), body);
  block->setObjectName(QStringLiteral("drawer-financials"));
  return block;
}

// An overview with an empty earnings history is treated like a missing one, so no empty chart
// frame is shown.
QWidget* revenue_vs_earnings_section(const std::optional<core::CompanyOverview>& overview) {
  if (!overview || overview->earnings_history.empty()) return nullptr;
  View* block = titled_block(
      "Revenue vs Earnings",
      chart_box(app::security::revenue_earnings_chart(*overview), app::security::chart_box_140_style));
  block->setObjectName(QStringLiteral("drawer-revenue-earnings"));
  return block;
}

View* drawer_column(const state::AppState& s, const DrawerInputs& in) {
  const auto holding = in.holding;
  // Turns a function of holding and overview into a key callback that tracks both the holding and
  // the overview cache. The shared pointer in the local keeps the overview alive only for the
  // duration of the call, so key_of must return values and not keep the raw pointer.
  auto overview_key = [s, holding](auto key_of) {
    return [s, holding, key_of] {
      const auto overview = holding_overview(s, holding);
      return holding.with([&](const app::security::DrawerHolding& h) { return key_of(h, overview.get()); });
    };
  };

  View* column = ui::toolkit::box(Axis::Column, window::drawer_column_style);
  column->setObjectName(QStringLiteral("drawer-column"));
  column->add(drawer_header(holding, in.close, s.portfolio.securities));
  column->add(price_headline_host(holding, s.portfolio.base_currency));
  column->add(section_host<std::optional<core::Date>>(overview_key(app::security::next_earnings_key),
                                                      earnings_section));
  column->add(section_host<std::optional<app::security::TagChipsKey>>(
      [s, holding] {
        // The tags and colours are read before the holding is examined, so a change to either
        // rebuilds the chips even if the holding has not changed.
        const auto tags = s.subject.symbol_tags.get();
        const auto colors = s.subject.tag_colors.get();
        return holding.with([&](const app::security::DrawerHolding& h) {
          return app::security::tag_chips_key(h, tags, colors);
        });
      },
      [s](const std::optional<app::security::TagChipsKey>& key) { return tag_chips_section(s, key); }));
  column->add(section_host<std::optional<app::security::Week52Key>>(
      overview_key(app::security::week52_range_key), week52_range_bar));
  column->add(drawer_range_switch(in.range));

  // The window hands its loader over after the drawers are built; it is looked
  // up per request.
  app::security::install_valuation_fetch(
      holding, std::make_shared<const std::function<void(const state::FundamentalsRequest&)>>(
                   [shared = s.shared](const state::FundamentalsRequest& r) {
                     // The loader is looked up in the shared state at each request. A request made
                     // before it has been set is dropped without an error.
                     if (const auto& fetch = shared->callbacks.reads.request_fundamentals) (*fetch)(r);
                   }));
  // The body is built again only when the holding's readiness changes.
  const reactive::Memo<bool> ready =
      reactive::create_memo<bool>([holding] { return holding.with(app::security::drawer_ready); });
  auto* body_host = new View(Axis::Column);
  body_host->setObjectName(QStringLiteral("drawer-body"));
  ui::toolkit::bind(body_host, [] { return app::security::drawer_stack_style(0); });
  ui::toolkit::dyn_child(body_host, [s, in, ready]() -> QWidget* {
    // This read must stay outside untrack, since it is the body's only trigger. The builders below
    // read many signals; if those were tracked, one change in any of them would tear down and
    // rebuild the whole body.
    const bool is_ready = ready.get();
    return reactive::untrack([&]() -> QWidget* {
      return in.kind == app::security::DrawerKind::Holdings ? drawer_body_with_snapshots(s, in, is_ready)
                                                            : drawer_body_with_lots(s, in, is_ready);
    });
  });
  column->add(body_host);
  return column;
}

// Appends to a body that the caller owns, and the order of the calls is the order on screen. The
// sections follow their signals by themselves afterwards, so this must run once per body; a second
// call would add them all again.
void add_drawer_sections(View* body, const state::AppState& s, const DrawerInputs& in) {
  const auto holding = in.holding;
  auto overview_key = [s, holding](auto key_of) {
    return [s, holding, key_of] {
      const auto overview = holding_overview(s, holding);
      return holding.with([&](const app::security::DrawerHolding& h) { return key_of(h, overview.get()); });
    };
  };
  body->add(drawer_price_chart(holding, in.range, s.status.network_state));
  {
    // The notes come back only for another security or a new notes list.
    const reactive::Memo<app::security::NotesKey> notes =
        app::security::notes_key_memo(holding, s.subject.notes);
    // section_host rebuilds on each run of its key without comparing results, so the memo is
    // placed in front to filter out updates that leave the notes key equal. Reading the holding
    // here directly would rebuild the notes on each change of its data.
    View* host = section_host<app::security::NotesKey>(
        [notes] { return notes.get(); },
        [s, holding](const app::security::NotesKey&) {
          // The key's value is not used; it only decides when to rebuild. The ticker is read
          // afresh and untracked, and an absent holding is passed on as no ticker, not as an empty
          // one.
          return notes_section(
              s,
              holding.with_untracked([](const app::security::DrawerHolding& h) -> std::optional<std::string> {
                if (!h) return std::nullopt;
                return h->ticker;
              }));
        });
    host->setObjectName(QStringLiteral("drawer-notes"));
    body->add(host);
  }
  body->add(company_card(s, in));
  body->add(section_host<std::optional<app::security::ValuationKey>>(
      [s, holding] {
        const auto overview = holding_overview(s, holding);
        const state::PeriodsCache periods = s.loaded.fundamentals_periods.get();
        return holding.with([&](const app::security::DrawerHolding& h) {
          return app::security::valuation_history_key(h, overview.get(), periods);
        });
      },
      valuation_section));
  body->add(section_host<std::optional<app::security::OwnershipKey>>(
      overview_key(app::security::ownership_summary_key), ownership_section));
  body->add(section_host<std::optional<app::security::QuarterlyFinancialsKey>>(
      [s, holding] {
        const auto overview = holding_overview(s, holding);
        const state::PeriodsCache periods = s.loaded.fundamentals_periods.get();
        return holding.with([&](const app::security::DrawerHolding& h) {
          return app::security::quarterly_financials_key(h, overview.get(), periods);
        });
      },
      quarterly_financials_section));
  body->add(section_host<std::optional<core::split_adjust::PriceReturns>>(
      [holding] {
        // Only the holding is read here, so loading an overview or new periods leaves the return
        // tiles standing.
        return holding.with([](const app::security::DrawerHolding& h) {
          return app::security::trailing_returns_key(h, data::local_today());
        });
      },
      return_chips));
  body->add(section_host<std::optional<core::CompanyOverview>>(overview_key(app::security::matching_overview),
                                                               revenue_vs_earnings_section));
}

ui::frame::DrawerContents drawer_contents(const state::AppState& s, ui::frame::HoldingHistory history) {
  ui::frame::DrawerContents c;
  // Called with a target, this builds one column bound to that target's holding. The security
  // drawer below works differently: its callback receives a signal and swaps the column itself.
  c.holdings = [s, history](const window::HoldingTarget& target, state::Signal<bool>) -> QWidget* {
    DrawerInputs in;
    in.kind = app::security::DrawerKind::Holdings;
    in.holding = app::security::holding_data_for(s.loaded.position_detail, target.second);
    in.range = s.holdings.holdings_drawer_range;
    in.close = [s] { app::security::drawer_close(s, app::security::DrawerKind::Holdings); };
    // A holding kept by dated snapshots shows their history where the lots
    // would stand.
    const reactive::Memo<bool> snapshot_mode = reactive::create_memo<bool>([s] {
      // Both the snapshot and the drawer's current target are tracked, but the memo passes on only
      // the yes or no. A portfolio update that leaves the answer unchanged does not disturb its
      // readers.
      return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& p) {
        return window::drawer_target_listed(s.overlays.holdings_drawer_target.get(), p.holding_snapshots);
      });
    });
    // Reading through the memo keeps the call tracked for whoever makes it. The security drawer
    // leaves this function and the history unset, so code shared by both drawers must check the
    // function before calling it.
    in.snapshot_mode = [snapshot_mode] { return snapshot_mode.get(); };
    in.history = history;
    return drawer_column(s, in);
  };
  c.security = [s](state::Signal<std::optional<state::SecurityTarget>> target) -> QWidget* {
    auto* host = new View(Axis::Column);
    ui::toolkit::bind(host, [] { return app::security::drawer_stack_style(0); });
    // One column per security shown; it stays while the drawer slides out.
    const reactive::Memo<std::string> shown = host->scope().run([&] {
      // Holds the last id that was not empty, in shared storage because the memo's function is
      // const and cannot change its own captures. For targets A, none, A, B the memo yields A, A,
      // A, B, so the column is built twice, for A and for B, and closing the drawer does not blank
      // it.
      auto last = std::make_shared<std::string>();
      return reactive::create_memo<std::string>([target, last] {
        if (auto t = target.get()) *last = t->security_id;
        return *last;
      });
    });
    ui::toolkit::dyn_child(host, [s, shown]() -> QWidget* {
      const std::string id = shown.get();
      // The id is empty only until a first target arrives, unless a target itself carries an empty
      // id; nothing is built in either case.
      if (id.empty()) return nullptr;
      // The id above is the sole trigger. Signals read while the column is put together must not
      // replace the column, since its own hosts already follow them.
      return reactive::untrack([&] {
        DrawerInputs in;
        in.kind = app::security::DrawerKind::Security;
        in.holding = app::security::holding_data_for(s.loaded.position_detail_all, id);
        in.range = s.holdings.security_drawer_range;
        in.close = [s] { app::security::drawer_close(s, app::security::DrawerKind::Security); };
        return drawer_column(s, in);
      });
    });
    return host;
  };
  return c;
}

}  // namespace vek::app::ui::security
