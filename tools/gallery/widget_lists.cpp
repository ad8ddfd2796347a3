// The overview's listing cards on the seeded M portfolio: tags with exposure and day bars
// and without tags; income with upcoming and reported events, only reported ones and none;
// activity at two heights and with every kind's badge; market rows with sparklines, with
// names, with a symbol without data, and the session line open and closed; then a strip
// with amounts hidden.
#include <QCoreApplication>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/events_list.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "data/clock.h"
#include "tools/gallery/overview_card_rows.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace widget_lists_sheet {

using data::config::WidgetPref;
using data::config::WidgetSize;
namespace logic = app::overview_grid;
using logic::ops::list_value;
using logic::ops::text_value;

// Wraps a bool as a JSON value. Both fields are needed: without the kind the value wouldn't be
// read as a boolean.
core::json::Value flag(bool on) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::Bool;
  v.boolean = on;
  return v;
}

// Takes the date from the app's own clock when a context with a clock exists, and from the system
// clock otherwise. Sample events are placed relative to this date, so they keep their distance
// from "today" whenever the sheet is drawn. The null checks run left to right, so a missing
// context is never dereferenced.
core::Date today() {
  const ui_context::UiContext* ui = ui_context::current();
  return data::local_calendar_date(ui && ui->clock ? ui->clock->wall() : std::chrono::system_clock::now());
}

// Goes through a day count so that month and year ends come out right: January 5 with n = -9 gives
// December 27. Negative n moves back.
core::Date days_from(core::Date d, int n) {
  return core::Date{std::chrono::sys_days(d) + std::chrono::days(n)};
}

// Builds an earnings event. A null actual or estimate leaves that figure unset, which is different
// from zero. The strings must be valid decimals, because the parse result is unwrapped without a
// check.
state::ChartEvent earnings(core::Date date, bool upcoming, const char* actual = nullptr,
                           const char* estimate = nullptr) {
  state::ChartEvent e;
  e.kind = state::ChartEvent::Kind::Earnings;
  e.date = date;
  e.upcoming = upcoming;
  if (actual) e.eps_actual = core::Decimal::parse(actual).value();
  if (estimate) e.eps_estimate = core::Decimal::parse(estimate).value();
  return e;
}

// A filing has a form name and no earnings figures. upcoming is left at its default, and an empty
// form is allowed; one of the samples uses it.
state::ChartEvent filing(core::Date date, const char* form) {
  state::ChartEvent e;
  e.kind = state::ChartEvent::Kind::Filing;
  e.date = date;
  e.form = form;
  return e;
}

// Events for the first held symbols: upcoming earnings and recent reports and filings.
state::MarketEventMap sample_events(const std::vector<std::string>& held) {
  // The result is a shared map keyed by symbol, filled by position in held. What each position
  // gets is fixed, so the order of held decides which symbol shows which case.
  auto map = std::make_shared<std::map<std::string, state::MarketEventsEntry>>();
  const core::Date t = today();
  const auto add = [&](size_t i, std::vector<state::ChartEvent> events) {
    // Positions past the end of held are skipped, so a portfolio with fewer than five symbols just
    // yields fewer samples. emplace() keeps the first entry for a key, which is why held should
    // not contain duplicates.
    if (i < held.size()) map->emplace(held[i], state::MarketEventsEntry{held[i], std::move(events)});
  };
  // The fullest case: a report from 20 days ago with 1.52 against an estimate of 1.48, plus one
  // due in 6 days.
  add(0, {earnings(days_from(t, -20), false, "1.52", "1.48"), earnings(days_from(t, 6), true)});
  add(1, {filing(days_from(t, -9), "10-Q"), earnings(days_from(t, 24), true)});
  // A past report with neither figure, beside a recent filing.
  add(2, {filing(days_from(t, -2), "8-K"), earnings(days_from(t, -51), false)});
  // Due in 41 days, so together with the 6 and 24 day events it lies inside the 90 day horizon
  // used by one income card. The older report has an actual figure but no estimate.
  add(3, {earnings(days_from(t, 41), true), earnings(days_from(t, -70), false, "0.87")});
  add(4, {filing(days_from(t, -30), "")});
  return map;
}

// Makes a repeatable zigzag of daily points for a sparkline. Times are seconds, 86400 apart,
// counted from zero. The sign of step sets the direction of the drift, so a negative step gives a
// falling line.
state::SharedSeries wave(double start, double step, int points) {
  auto s = std::make_shared<std::vector<state::SeriesPoint>>();
  double v = start;
  for (int i = 0; i < points; ++i) {
    // The remainder walks through 0, 2, 4, 1, 3, so the first term adds up to nothing over five
    // points and only the 0.3 * step drift remains. With start 500 and step 1.2 the first point is
    // 500 - 2.4 + 0.36 = 497.96 and the thirtieth is 500 + 30 * 0.36 = 510.8.
    v += step * ((i * 7 % 5) - 2) + step * 0.3;
    s->push_back({i * 86400, v});
  }
  return s;
}

state::MarketSnapshotMap sample_quotes() {
  // The entries cover a rise, a fall and a change of exactly zero. The last one has a quote but a
  // null series, so a row must cope with having no sparkline.
  auto map = std::make_shared<std::map<std::string, state::MarketSnapshotEntry>>();
  (*map)["SPY"] = {0.84, "SPY", "SPDR S&P 500 ETF Trust", "512.30", std::nullopt, wave(500, 1.2, 30)};
  (*map)["QQQ"] = {1.31, "QQQ", "Invesco QQQ Trust", "438.05", std::nullopt, wave(420, 1.5, 30)};
  (*map)["^VIX"] = {-3.42, "^VIX", "CBOE Volatility Index", "14.21", std::nullopt, wave(16, -0.2, 30)};
  (*map)["^TNX"] = {0.0, "^TNX", "Treasury Yield 10 Years", "4.19", std::nullopt, wave(4.2, 0.01, 30)};
  (*map)["GLD"] = {-0.27, "GLD", "SPDR Gold Shares", "190.12", std::nullopt, nullptr};
  return map;
}

// Every kind of row the activity card draws.
std::vector<state::TransactionRow> every_kind() {
  using K = core::TransactionKind;
  // One entry for each badge. The direction is -1 for money out, 1 for money in and 0 for the
  // split, which moves no cash and shows a dash as its amount. Rows without a security have an
  // empty symbol, and a null subtype means none.
  const struct {
    K kind;
    const char* label;
    const char* symbol;
    const char* amount;
    int8_t direction;
    const char* subtype;
  } kinds[] = {
      {K::Buy, "Buy", "AAPL", "-$1,902.50", -1, nullptr},
      {K::Sell, "Sell", "MSFT", "+$4,120.00", 1, nullptr},
      {K::Dividend, "Div", "VTI", "+$84.12", 1, "QUALIFIED"},
      {K::Interest, "Int", "", "+$3.10", 1, nullptr},
      {K::Fee, "Fee", "", "-$9.99", -1, nullptr},
      {K::Split, "Split", "NVDA", "\u2014", 0, nullptr},
      {K::Transfer, "Xfer", "", "+$2,500.00", 1, nullptr},
  };
  std::vector<state::TransactionRow> rows;
  // Counts down from 28, so the seven rows run from December 28 to December 22, newest first, each
  // on its own day.
  int day = 28;
  for (const auto& k : kinds) {
    state::TransactionRow r;
    // The id uses the day before it is decremented further down, so the row with id "28" is also
    // dated the 28th and ids don't repeat.
    r.id = std::to_string(day);
    r.kind = k.kind;
    r.kind_label = k.label;
    r.symbol = k.symbol;
    r.amount_text = k.amount;
    r.direction = k.direction;
    // Assigned only when present, since building a string from a null pointer is undefined
    // behaviour.
    if (k.subtype) r.subtype = k.subtype;
    r.quantity_text = "12";
    r.price_text = "$158.54";
    r.trade_date = core::Date{std::chrono::year(2025), std::chrono::December, std::chrono::day(day--)};
    rows.push_back(std::move(r));
  }
  return rows;
}

// Draws the session dot and label for two fixed moments, so both states appear together and the
// picture doesn't depend on when it is taken.
toolkit::View* session_states() {
  using namespace std::chrono;
  auto* row = new toolkit::View(toolkit::Axis::Row);
  app::theme::StyleRecord s;
  s.column_gap = 28;
  s.align_items = app::theme::AlignItems::Center;
  row->set_layer(0, s);
  // Eastern standard time is five hours behind UTC, so the hour gets 5 added: 10:15 becomes 15:15
  // UTC and 16:00 becomes 21:00 UTC. The offset holds for this winter date only; a summer date
  // would need 4.
  const auto at = [](int h, int m) {
    // Friday 2026-01-09 in Eastern standard time.
    return core::Instant(sys_days(year{2026} / January / day{9})) + hours{h + 5} + minutes{m};
  };
  // 16:00 is the closing minute itself, so the second case checks that the end of the session
  // already counts as closed.
  for (const auto& [caption, instant] : {std::pair{"session open (Fri 10:15 ET)", at(10, 15)},
                                         std::pair{"session closed (Fri 16:00 ET)", at(16, 0)}}) {
    auto* line = new toolkit::View(toolkit::Axis::Row);
    app::theme::StyleRecord ls;
    ls.column_gap = 6;
    ls.align_items = app::theme::AlignItems::Center;
    line->set_layer(0, ls);
    // A plain copy is made because a structured binding can't be captured by a lambda before
    // C++20. The lambdas then hold the instant by value, so they stay valid after the loop moves
    // on.
    const core::Instant fixed = instant;
    line->add(overview_grid::market_session_dot([fixed] { return fixed; }));
    line->add(overview_grid::market_session_label([fixed] { return fixed; }));
    row->add(captioned(QString::fromUtf8(caption), line));
  }
  return row;
}

// Loads samples into the seeded state, builds contexts over three states, then grabs the main page
// and the strip in turn. Everything reactive is made under one child scope, and the images are
// stacked once the window is done.
QImage shoot(const std::string& theme) {
  QImage main_part, hidden_part;
  real_window(
      testing::Seed::M, app::state::View::Overview, QSize(1280, 820), theme, [&](testing::Running& app) {
        const state::AppState& s = app.state();
        reactive::Scope scope = reactive::Scope::root().child();
        // Collects the held symbols in position order, each once and without blanks. A symbol held
        // in two accounts has two positions, and a repeat would use up one of the five sample
        // slots without adding a card row.
        const std::vector<std::string> held =
            s.portfolio.portfolio_snapshot.with_untracked([](const state::PortfolioSnapshot& p) {
              std::vector<std::string> out;
              for (const state::PositionRow& r : p.positions)
                if (!r.symbol.empty() && std::find(out.begin(), out.end(), r.symbol) == out.end())
                  out.push_back(r.symbol);
              return out;
            });
        // The samples are set before any context or card is created, so the cards are built with
        // them in place rather than refreshed later.
        s.loaded.market_events.set(sample_events(held));
        s.loaded.market_snapshots.set(sample_quotes());
        const logic::OverviewCtx ctx = scope.run([&] { return logic::make_overview_ctx(s); });
        // Kept as a named local so that the state lasts as long as the cards built on it; they are
        // deleted before the callback ends.
        const state::AppState empty = scope.run([] { return state::AppState::create_empty(); });
        const logic::OverviewCtx empty_ctx = scope.run([&] { return logic::make_overview_ctx(empty); });
        // A separate state holds only the handmade transactions, so each badge appears whatever
        // the seeded portfolio contains, and the seeded activity stays untouched for the other
        // cards.
        const state::AppState kinds = scope.run([] { return state::AppState::create_empty(); });
        kinds.portfolio.transaction_rows.set(every_kind());
        const logic::OverviewCtx kinds_ctx = scope.run([&] { return logic::make_overview_ctx(kinds); });
        int n = 0;
        const auto id = [&n] { return "l" + std::to_string(++n); };
        // Two of these are there for their gaps: GLD has a quote without a series, and ZZZZ has no
        // entry in the sample quotes at all.
        const std::vector<std::string> market = {"SPY", "QQQ", "^VIX", "^TNX", "GLD", "ZZZZ"};

        auto* page = scope.run([] { return overview_page_column(); });
        scope.run([&] {
          // Makes a titled section, lets fill put cards into its column, then adds it to the page.
          // fill runs at once, which is why the callbacks below can capture by reference and use
          // the short-lived cards object.
          const auto add_section = [&](const QString& title, auto&& fill) {
            auto* sec = section(title);
            auto* column = overview_card_column();
            OverviewCardRows cards(column);
            fill(cards);
            sec->add(column);
            page->add(sec);
          };
          add_section(QStringLiteral("Tags"), [&](OverviewCardRows& cards) {
            cards.add(overview_card(ctx,
                                    overview_pref(id(), "tags", WidgetSize::M, {{"show", text_value("exp")}}),
                                    false, QStringLiteral("exposure bars, by exposure · M")));
            cards.add(overview_card(ctx,
                                    overview_pref(id(), "tags", WidgetSize::M,
                                                  {{"show", text_value("day")}, {"sort", text_value("day")}}),
                                    false, QStringLiteral("day bars, by day change · M")));
            cards.add(
                overview_card(ctx, overview_pref(id(), "tags", WidgetSize::L, {{"sort", text_value("name")}}),
                              false, QStringLiteral("by name · L")));
            // Built on the empty context, where there is nothing to group by tag.
            cards.add(overview_card(empty_ctx, overview_pref(id(), "tags", WidgetSize::S), false,
                                    QStringLiteral("no tags · S")));
          });
          add_section(QStringLiteral("Income & events"), [&](OverviewCardRows& cards) {
            cards.add(overview_card(ctx, overview_pref(id(), "income", WidgetSize::M), false,
                                    QStringLiteral("upcoming and recent · M")));
            // The horizon is handed over as text, not as a number.
            cards.add(overview_card(
                ctx, overview_pref(id(), "income", WidgetSize::L, {{"horizon", text_value("90")}}), false,
                QStringLiteral("next 90 days · L")));
            // A horizon of -1 leaves out what is still to come, so this card is left with past
            // events.
            cards.add(overview_card(
                ctx, overview_pref(id(), "income", WidgetSize::T, {{"horizon", text_value("-1")}}), false,
                QStringLiteral("only reported · T")));
            // None of the sample events is of this type, so the filter leaves the list empty even
            // though the state has events.
            cards.add(overview_card(
                ctx, overview_pref(id(), "income", WidgetSize::S, {{"types", list_value({"D"})}}), false,
                QStringLiteral("no events (only \"D\") · S")));
          });
          add_section(QStringLiteral("Activity"), [&](OverviewCardRows& cards) {
            cards.add(overview_card(ctx, overview_pref(id(), "activity", WidgetSize::M), false,
                                    QStringLiteral("latest transactions · M")));
            // Uses the handmade rows; the card before it reads the seeded transactions and the one
            // after it has none.
            cards.add(overview_card(kinds_ctx, overview_pref(id(), "activity", WidgetSize::L), false,
                                    QStringLiteral("every badge · L")));
            cards.add(overview_card(empty_ctx, overview_pref(id(), "activity", WidgetSize::S), false,
                                    QStringLiteral("no transactions · S")));
          });
          add_section(QStringLiteral("Market snapshot"), [&](OverviewCardRows& cards) {
            cards.add(overview_card(
                ctx, overview_pref(id(), "market", WidgetSize::M, {{"symbols", list_value(market)}}), false,
                QStringLiteral("sparklines, pager · M")));
            // Same symbols as the card above with only the sparkline switched off, so the two can
            // be compared row by row.
            cards.add(overview_card(ctx,
                                    overview_pref(id(), "market", WidgetSize::M,
                                                  {{"symbols", list_value(market)}, {"spark", flag(false)}}),
                                    false, QStringLiteral("names, sparklines off · M")));
            cards.add(overview_card(
                ctx, overview_pref(id(), "market", WidgetSize::L, {{"symbols", list_value(market)}}), false,
                QStringLiteral("a symbol without data · L")));
            cards.add(overview_card(ctx, overview_pref(id(), "market", WidgetSize::S), false,
                                    QStringLiteral("no symbols · S")));
          });
          // Called inside scope.run(), so the dot and label bindings belong to the scope that is
          // disposed at the end.
          page->add(session_states());
        });
        main_part = grab_overview_sheet(page);

        // Changed after the main grab, since the first page is still bound to this state. It is
        // reset once the strip has been grabbed.
        s.prefs.hide_amounts.set(true);
        auto* strip = scope.run([&] {
          auto* hidden = overview_page_column();
          auto* sec = section(QStringLiteral("Amounts hidden"));
          auto* column = overview_card_column();
          OverviewCardRows cards(column);
          cards.add(overview_card(kinds_ctx, overview_pref(id(), "activity", WidgetSize::L), false,
                                  QStringLiteral("every badge · L")));
          cards.add(overview_card(ctx, overview_pref(id(), "income", WidgetSize::L), false,
                                  QStringLiteral("income · L")));
          sec->add(column);
          hidden->add(sec);
          return hidden;
        });
        // The grab also waits for derived bodies, so the strip must be fully built before this
        // point.
        hidden_part = grab_overview_sheet(strip);
        s.prefs.hide_amounts.set(false);
        // Neither page has a parent, so both are deleted here, before dispose() ends the signals
        // and effects they depend on.
        delete page;
        delete strip;
        scope.dispose();
      });
  return stacked_parts(main_part, hidden_part);
}

}  // namespace widget_lists_sheet
}  // namespace

// The size is not used, as the sheet sets its own width and grows to fit its cards.
QImage widget_lists_shot(QSize, const std::string& theme) { return widget_lists_sheet::shoot(theme); }

}  // namespace vek::app::ui::gallery
