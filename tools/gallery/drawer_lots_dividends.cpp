// The drawer's lots and dividends blocks at the drawer's 480 px: lots in two accounts by
// FIFO and by LIFO, amounts hidden, fourteen dividends and none, the notes block, the two
// bodies (snapshot flag off and on; held and not held) and a narrow column.

#include <chrono>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/dividends_view.h"
#include "app/ui/pages/security/drawer_bodies_view.h"
#include "app/ui/pages/security/lots_view.h"
#include "bench/app/logic/drawer_fixture.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace drawer_lots_dividends_sheet {

using app::theme::Length;
using app::theme::StyleRecord;
using core::TransactionKind;
using namespace std::chrono;

core::Date ymd(int y, unsigned m, unsigned d) { return core::Date{year{y}, month{m}, day{d}}; }

// The sign of the amount is the caller's job: purchases in these fixtures are negative, sales and
// dividends positive.
core::Transaction trade(TransactionKind kind, core::Date date, const char* quantity, const char* amount) {
  // The counter lives across calls, so ids go on from g1 without repeating, even when several
  // blocks build their own two accounts.
  static int next = 0;
  core::Transaction t;
  t.id = core::TransactionId("g" + std::to_string(++next));
  t.kind = kind;
  t.trade_date = date;
  t.quantity = core::Decimal::parse(quantity).value();
  t.amount = core::Money{core::Decimal::parse(amount).value(), core::Currency::USD};
  return t;
}

// Two accounts bought in steps and trimmed, with a quarterly dividend in the first.
state::PositionDetail two_accounts(int dividends) {
  state::PositionDetail d;
  d.security_id = "ACME";
  d.ticker = "ACME";
  d.name = "Acme Corp.";
  // One closing price, 182.40 on the last day of 2025, is all the price data this position has.
  // The trades and dividends of the sheet fall before it.
  core::PriceBar bar;
  bar.ts = core::Instant(sys_days(ymd(2025, 12, 31)));
  bar.close = core::Decimal::parse("182.40").value();
  d.bars.push_back(bar);
  state::PositionAccount taxable;
  taxable.account_id = "acct-taxable";
  taxable.label = "Taxable Brokerage";
  // The sale stands last although it was made before the third purchase. On 2024-02-20 just the
  // lots of 40 and 25 exist: FIFO takes the 20 from the first and leaves 20, 25 and 10.5, while
  // LIFO takes them from the second and leaves 40, 5 and 10.5. Both add up to 55.5.
  taxable.transactions = {trade(TransactionKind::Buy, ymd(2021, 3, 15), "40", "-4820.00"),
                          trade(TransactionKind::Buy, ymd(2023, 6, 1), "25", "-5125.50"),
                          trade(TransactionKind::Buy, ymd(2025, 12, 10), "10.5", "-1995.00"),
                          trade(TransactionKind::Sell, ymd(2024, 2, 20), "20", "3300.00")};
  // Payments are 91 days apart, oldest first. The second falls on 2022-12-15, and with 14 the last
  // falls 1183 days after the first, on 2025-12-11. Zero adds none.
  for (int i = 0; i < dividends; ++i) {
    const auto day = sys_days(ymd(2022, 9, 15)) + std::chrono::days(91 * i);
    // The quantity is zero because a cash dividend changes no share count.
    taxable.transactions.push_back(trade(TransactionKind::Dividend, core::Date{day}, "0", "18.20"));
  }
  state::PositionAccount ira;
  ira.account_id = "acct-ira";
  ira.label = "Roth IRA";
  // Here the sale comes after both purchases: FIFO leaves 12 and 5, LIFO leaves 15 and 2. Either
  // way 17 shares remain, so the methods differ in lots and not in the total.
  ira.transactions = {trade(TransactionKind::Buy, ymd(2020, 11, 2), "15", "-1650.00"),
                      trade(TransactionKind::Buy, ymd(2025, 11, 20), "5", "-985.00"),
                      trade(TransactionKind::Sell, ymd(2025, 12, 1), "3", "560.00")};
  d.accounts = {taxable, ira};
  return d;
}

// The width is captured by value because the style function is kept by the box and can run after
// this call has returned.
toolkit::View* boxed(QWidget* content, double width) {
  toolkit::View* f = toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord s;
    s.width = Length::px(width);
    s.padding = {14, 14, 14, 14};
    s.background = app::theme::color(core::theme::ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderDefault));
    return s;
  });
  f->add(content);
  return f;
}

// Panel and list get the same method signal, so a choice made in the panel reaches the list.
// Running in the page's scope ties both signals to the page.
QWidget* lots_block(toolkit::View& page, core::LotMethod method, double width = 480) {
  return page.scope().run([&] {
    auto holding = reactive::create_signal<app::security::DrawerHolding>(two_accounts(0));
    auto m = reactive::create_signal(method);
    auto* column = toolkit::box(toolkit::Axis::Column, [] { return app::security::drawer_stack_style(0); });
    column->add(security::lots_panel(m));
    column->add(security::lots_list(holding, m));
    return boxed(column, width);
  });
}

QWidget* dividends_block(toolkit::View& page, int dividends, double width = 480) {
  return page.scope().run([&] {
    auto holding = reactive::create_signal<app::security::DrawerHolding>(two_accounts(dividends));
    return boxed(security::dividends_section(holding), width);
  });
}

// Built on the first call and then shared, so the data set is generated once for all the bodies.
// The reference stays valid until the program ends, and callers that need a change copy from it.
const bench::DrawerFixture& fixture() {
  static const bench::DrawerFixture f = bench::drawer_fixture(vek::bench::generate(vek::bench::Size::M));
  return f;
}

// A new state is made on each call, so one body's range or notes do not leak into another, while
// the underlying fixture is the same.
state::AppState seeded_state(toolkit::View& page) {
  const bench::DrawerFixture& f = fixture();
  const state::AppState s = page.scope().run([] { return state::AppState::create_empty(); });
  s.loaded.position_detail.set(f.detail);
  s.loaded.overviews.set(f.overviews);
  s.loaded.fundamentals_periods.set(f.periods);
  core::UserEvent first;
  first.id = core::UserEventId("ue-gallery-1");
  first.event_date = ymd(2025, 11, 3);
  first.title = "Thesis check after the quarter";
  first.body = "Margins held up; the buyback continues.";
  // The link uses the ticker as the security id, the same text notes() passes to notes_section, so
  // the notes are found under it.
  first.links = {core::NoteLinkTarget::security(core::SecurityId(f.detail.ticker))};
  // Copying the first note carries its link over; the id, date, title and body are then replaced.
  core::UserEvent second = first;
  second.id = core::UserEventId("ue-gallery-2");
  second.event_date = ymd(2025, 6, 12);
  second.title = "Position sizing";
  second.body = "Keep it under a tenth of the portfolio.";
  s.subject.notes.set({first, second});
  return s;
}

QWidget* body(toolkit::View& page, app::security::DrawerKind kind, bool snapshot_mode, bool held) {
  const bench::DrawerFixture& f = fixture();
  const state::AppState s = seeded_state(page);
  return page.scope().run([&] {
    security::DrawerInputs in;
    in.kind = kind;
    // A copy, so that clearing the accounts for the case of a security not held leaves the shared
    // fixture whole for later bodies.
    state::PositionDetail detail = f.detail;
    if (!held) detail.accounts.clear();
    in.holding = reactive::create_signal<app::security::DrawerHolding>(detail);
    in.range = s.holdings.holdings_drawer_range;
    in.close = [] {};
    // The flag is captured by value, as the drawer keeps this function after the parameter is
    // gone.
    in.snapshot_mode = [snapshot_mode] { return snapshot_mode; };
    // The body with snapshots goes to the holdings kind; the security kind gets the one with lots,
    // whatever the flag says.
    QWidget* b = kind == app::security::DrawerKind::Holdings
                     ? security::drawer_body_with_snapshots(s, in, true)
                     : security::drawer_body_with_lots(s, in, true);
    return boxed(b, 480);
  });
}

QWidget* notes(toolkit::View& page) {
  const state::AppState s = seeded_state(page);
  return page.scope().run([&] {
    QWidget* section = security::notes_section(s, fixture().detail.ticker);
    // The section can be null, in which case an empty view takes its place and the caption still
    // has a box under it.
    return boxed(section ? section : new toolkit::View, 480);
  });
}

QWidget* loading(toolkit::View& page) {
  const state::AppState s = seeded_state(page);
  return page.scope().run([&] {
    security::DrawerInputs in;
    // The state's own signal is used directly here, since nothing in this case alters the holding.
    // The false passed below is what marks the body as not ready.
    in.holding = s.loaded.position_detail;
    in.range = s.holdings.holdings_drawer_range;
    return boxed(security::drawer_body_with_lots(s, in, false), 480);
  });
}

}  // namespace drawer_lots_dividends_sheet
}  // namespace

void drawer_lots_dividends_sheet(toolkit::View& page) {
  namespace d = drawer_lots_dividends_sheet;
  auto* blocks = flow(24, 24, app::theme::AlignItems::Start);
  blocks->add(
      captioned(QStringLiteral("lots by FIFO, two accounts"), d::lots_block(page, core::LotMethod::Fifo)));
  blocks->add(
      captioned(QStringLiteral("lots by LIFO, two accounts"), d::lots_block(page, core::LotMethod::Lifo)));
  // The context is copied before the masked one replaces it. If none was installed, a default one
  // is saved and is what stays installed afterwards.
  const ui_context::UiContext* installed = ui_context::current();
  const ui_context::UiContext saved = installed ? *installed : ui_context::UiContext{};
  ui_context::UiContext masked = saved;
  // Made in the page's scope, the flag lasts as long as the page whose views read it.
  masked.hide_amounts = page.scope().run([] { return reactive::create_signal(true); });
  ui_context::install(masked);
  // This block and the next have to be built between the two installs, as the masked context is
  // current just there.
  blocks->add(captioned(QStringLiteral("amounts hidden"), d::lots_block(page, core::LotMethod::Fifo)));
  blocks->add(captioned(QStringLiteral("14 dividends, amounts hidden"), d::dividends_block(page, 14)));
  ui_context::install(saved);
  // The same 14 payments as in the masked block, now under the restored context, so the two can be
  // compared.
  blocks->add(captioned(QStringLiteral("14 dividends: the newest 12 listed"), d::dividends_block(page, 14)));
  blocks->add(captioned(QStringLiteral("no dividends"), d::dividends_block(page, 0)));
  blocks->add(captioned(QStringLiteral("notes linked to the security"), d::notes(page)));
  blocks->add(captioned(QStringLiteral("narrow: 440 px, the drawer's content"),
                        d::lots_block(page, core::LotMethod::Fifo, 440)));
  blocks->add(captioned(QStringLiteral("narrow dividends"), d::dividends_block(page, 3, 440)));
  page.add(blocks);
  // A second row keeps the tall bodies apart from the small blocks above.
  auto* bodies = flow(24, 24, app::theme::AlignItems::Start);
  bodies->add(captioned(QStringLiteral("holdings drawer body: lots and dividends"),
                        d::body(page, app::security::DrawerKind::Holdings, false, true)));
  bodies->add(captioned(QStringLiteral("holdings drawer body: snapshot history"),
                        d::body(page, app::security::DrawerKind::Holdings, true, true)));
  bodies->add(captioned(QStringLiteral("security drawer body: held"),
                        d::body(page, app::security::DrawerKind::Security, false, true)));
  bodies->add(captioned(QStringLiteral("security drawer body: not held"),
                        d::body(page, app::security::DrawerKind::Security, false, false)));
  bodies->add(captioned(QStringLiteral("not ready: the loading bar"), d::loading(page)));
  page.add(bodies);
}

}  // namespace vek::app::ui::gallery
