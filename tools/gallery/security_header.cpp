// The security page's header block: loading, loaded and held in two accounts, not held, no
// price bars, a foreign listing, amounts hidden, earnings in three days, a trail with two
// history entries, the period returns loading, ready and absent, and the header at 700 px.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/security/breadcrumb.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/page_header_view.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace security_header_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::dec;
using core::theme::ThemeToken;
namespace sec = app::security;

// A page-coloured panel of a fixed width, as the header sits on the page.
toolkit::View* panel(double width) {
  // The width is captured by value, so the style function does not depend on the parameter after
  // panel returns.
  return toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord s;
    s.width = Length::px(width);
    s.row_gap = 12;
    s.column_gap = 12;
    s.set_padding(20, 16);
    s.background = app::theme::color(ThemeToken::BgPrimary);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
}

// The numbers are parsed from the same strings that are shown, so the two cannot drift apart:
// "$22,680.00" is both value_text and the source of value. The weight is kept as text only.
app::state::PositionRow row(const char* account, const char* qty, const char* value, const char* cost,
                            const char* weight) {
  app::state::PositionRow r;
  r.security_id = "AAPL";
  r.symbol = "AAPL";
  r.account_name = account;
  r.quantity = core::money_fmt::parse_number_text(qty);
  r.quantity_text = qty;
  r.value_text = value;
  r.cost_text = cost;
  r.value = core::money_fmt::parse_number_text(value);
  r.priced = true;
  r.cost = core::money_fmt::parse_number_text(cost);
  r.weight_text = weight;
  return r;
}

// Leaves the currency and the earnings summary unset; the foreign and earnings states below fill
// them in on their own copies.
core::CompanyOverview apple() {
  core::CompanyOverview o;
  o.symbol = "AAPL";
  o.name = "Apple Inc.";
  o.exchange = "NasdaqGS";
  o.sector = "Technology";
  o.website = "https://www.apple.com";
  o.prev_close = dec("187.10");
  return o;
}

// The base that most states start from. It is returned by value, so each caller changes its own
// copy and must reset whatever its state should not have.
sec::HeaderSnapshot loaded() {
  sec::HeaderSnapshot s;
  s.overview = apple();
  s.selection = sec::SecurityRef{"AAPL", "Apple Inc.", std::nullopt};
  s.held_key = "AAPL";
  // The values follow from the last close of 189.00: 120 × 189.00 = 22,680.00 and 35.5 × 189.00 =
  // 6,709.50. A new close or quantity needs new value texts here.
  s.held_rows = {row("Brokerage", "120", "$22,680.00", "$15,400.00", "14.2%"),
                 row("Roth IRA", "35.5", "$6,709.50", "$5,100.25", "4.2%")};
  s.price_state = sec::PriceState::Known;
  s.last_close = dec("189.00");
  // A fraction, not a percentage: (189.00 − 187.10) / 187.10 is about 0.01015, against the
  // previous close that apple() sets.
  s.day_change = dec("0.01015");
  return s;
}

// The signals the headers read tags from, created once per sheet and handed to each header, so a
// change to one would reach them all.
struct Tags {
  reactive::Signal<app::state::SymbolTagMap> members;
  reactive::Signal<app::state::TagColorMap> looks;
  reactive::Signal<std::optional<app::state::SecurityTarget>> picker;
};

// Membership lists hold only ids; names and colours are looked up in the other map, so an id used
// in members needs an entry in looks. AAPL alone has tags, and the picker starts with no target.
Tags tags() {
  using app::state::TagLook;
  auto looks = std::make_shared<std::unordered_map<core::TagId, TagLook>>();
  (*looks)[core::TagId("tag-1")] = {"Core", core::TagColor::Blue};
  (*looks)[core::TagId("tag-2")] = {"Dividend", core::TagColor::Green};
  auto members = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  (*members)[core::SecurityId("AAPL")] = std::make_shared<const std::vector<core::TagId>>(
      std::vector<core::TagId>{core::TagId("tag-1"), core::TagId("tag-2")});
  return {reactive::create_signal<app::state::SymbolTagMap>(members),
          reactive::create_signal<app::state::TagColorMap>(looks),
          reactive::create_signal(std::optional<app::state::SecurityTarget>())};
}

// A fixed day instead of the system clock, so the pictures do not change from run to run and the
// earnings date below stays three days ahead.
core::Date today() { return std::chrono::year(2026) / 3 / 10; }

toolkit::View* header(const sec::HeaderSnapshot& snap, const Tags& t, double width) {
  auto* p = panel(width);
  // The second argument is filled by position, so its order has to follow the declaration of the
  // type it initialises.
  p->add(security::page_header(snap, {t.members, t.looks, {}, t.picker, nullptr, today()}));
  return p;
}

// The two lists pair up by position. Between them they cover a gain on both sides, a loss beside a
// gain (-3.2 and 24), and a missing figure beside a real zero, which must not be mistaken for each
// other.
sec::PeriodReturnsInput ready_returns() {
  sec::PeriodReturnsReady r;
  r.security = {dec("8.25"), dec("21.5"), dec("-3.2"), std::nullopt};
  r.comparison = {dec("4.1"), dec("18.75"), dec("24"), dec("0")};
  r.symbol = "AAPL";
  r.comparison_symbol = "SPY";
  return r;
}

}  // namespace security_header_parts
}  // namespace

void security_header_sheet(toolkit::View& page) {
  using namespace security_header_parts;
  const Tags t = tags();

  auto* states = section(QStringLiteral("Header"));
  auto* grid = flow(20, 14, app::theme::AlignItems::Start);
  // Only the selection and the held key are set. Overview, rows and prices keep their defaults,
  // which is what the header has before anything arrives.
  sec::HeaderSnapshot loading;
  loading.selection = sec::SecurityRef{"AAPL", "Apple Inc.", std::nullopt};
  loading.held_key = "AAPL";
  grid->add(captioned(QStringLiteral("loading"), header(loading, t, 900)));
  grid->add(captioned(QStringLiteral("loaded, held in two accounts"), header(loaded(), t, 900)));
  // The symbol stands in three places, the selection, the held key and the overview, and all three
  // have to change together. The rows are cleared because they belong to AAPL.
  sec::HeaderSnapshot not_held = loaded();
  not_held.held_rows.clear();
  not_held.selection->symbol = "MSFT";
  not_held.held_key = "MSFT";
  not_held.overview->name = "Microsoft Corporation";
  not_held.overview->symbol = "MSFT";
  grid->add(captioned(QStringLiteral("not held"), header(not_held, t, 900)));
  sec::HeaderSnapshot no_bars = loaded();
  // last_close keeps its 189.00 from loaded(), so it is price_state that says there are no bars.
  // The day change is dropped because it is derived from them.
  no_bars.price_state = sec::PriceState::NoBars;
  no_bars.day_change.reset();
  grid->add(captioned(QStringLiteral("no bars"), header(no_bars, t, 900)));
  // Starts from the state that is not held, so there are no rows to restate in euros.
  sec::HeaderSnapshot foreign = not_held;
  foreign.overview->name = "SAP SE";
  foreign.overview->symbol = "SAP";
  foreign.overview->exchange = "XETRA";
  foreign.overview->currency = core::Currency::EUR;
  foreign.overview->sector = "Technology";
  foreign.selection->symbol = "SAP";
  foreign.held_key = "SAP";
  foreign.last_close = dec("171.36");
  foreign.day_change = dec("-0.0084");
  grid->add(captioned(QStringLiteral("foreign currency (EUR on a USD base)"), header(foreign, t, 900)));
  // Amounts hidden: the strip's cells mask what they read while the flag is set.
  const app::ui_context::UiContext* installed = app::ui_context::current();
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  app::ui_context::UiContext masked = saved;
  // A new signal in the copied context. Writing true into the existing signal would also reach the
  // headers already built if they read it.
  masked.hide_amounts = reactive::create_signal(true);
  app::ui_context::install(masked);
  sec::HeaderSnapshot hidden = loaded();
  // The snapshot carries a flag of its own beside the one in the context, and this state sets
  // both.
  hidden.amounts_hidden = true;
  grid->add(captioned(QStringLiteral("amounts hidden"), header(hidden, t, 900)));
  // The earnings and narrow headers that follow are built with the saved context again.
  app::ui_context::install(saved);
  sec::HeaderSnapshot earnings = loaded();
  // The summary is optional and empty in apple(), so it has to be created before the date is
  // written through it.
  earnings.overview->earnings = core::EarningsSummary{};
  // 13 March less the 10 March of today() gives the three days in the caption.
  earnings.overview->earnings->next_earnings_date = std::chrono::year(2026) / 3 / 13;
  grid->add(captioned(QStringLiteral("earnings in 3 days"), header(earnings, t, 900)));
  grid->add(captioned(QStringLiteral("narrow 700 px"), header(loaded(), t, 700)));
  states->add(grid);
  page.add(states);

  auto* trail = section(QStringLiteral("Breadcrumb and period returns"));
  auto* rows = flow(20, 14, app::theme::AlignItems::Start);
  sec::BreadcrumbSignals signals{
      reactive::create_signal(std::optional<app::state::RecentSecurity>()),
      reactive::create_signal(std::shared_ptr<const app::state::SecurityResearch>()),
      reactive::create_signal(std::vector<app::state::RecentSecurity>()),
      reactive::create_signal(app::state::View::Security)};
  // NVDA has an empty name, as does AAPL in the second trail below, so the trail is also drawn
  // with nothing but a symbol to go by.
  const sec::BreadcrumbState two{app::state::View::Holdings,
                                 {{"MSFT", "Microsoft Corporation", {}}, {"NVDA", "", {}}},
                                 app::state::RecentSecurity{"AAPL", "Apple Inc.", {}}};
  auto* crumbs = panel(900);
  crumbs->add(security::breadcrumb_trail(signals, two));
  crumbs->add(security::breadcrumb_trail(
      signals, {app::state::View::Overview, {}, app::state::RecentSecurity{"AAPL", "", {}}}));
  rows->add(captioned(QStringLiteral("two history entries; none"), crumbs));
  auto* loading_returns = panel(900);
  // Absent means that no answer has come yet, while PeriodReturnsEmpty below is an answer without
  // returns. The two draw differently, so they are not interchangeable.
  loading_returns->add(security::period_returns_card(sec::PeriodReturnsAbsent{}));
  rows->add(captioned(QStringLiteral("returns loading"), loading_returns));
  auto* ready = panel(900);
  ready->add(security::period_returns_card(ready_returns()));
  rows->add(captioned(QStringLiteral("returns ready"), ready));
  auto* absent = panel(900);
  absent->add(security::period_returns_card(sec::PeriodReturnsEmpty{}));
  rows->add(captioned(QStringLiteral("returns absent (nothing shows)"), absent));
  auto* narrow = panel(700);
  narrow->add(security::period_returns_card(ready_returns()));
  rows->add(captioned(QStringLiteral("returns at 700 px"), narrow));
  trail->add(rows);
  page.add(trail);
}

}  // namespace vek::app::ui::gallery
