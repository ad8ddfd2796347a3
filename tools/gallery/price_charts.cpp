// The price history charts on the seeded M portfolio's largest holding: the security page's
// module at 1M, 1Y and MAX with its trades pinned, at MAX from bars stored as traded across
// a split, with the note under it, with Events off, loading, offline and
// without history; the drawer's chart at 5Y; the drawer's headline flashing up and down
// (on the frozen clock, values at rest), with a currency pill, and its placeholder; 52-week
// bars at 0, 50 and 100 %; and both charts narrow.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/drawer_price_view.h"
#include "app/ui/pages/security/price_chart_view.h"
#include "bench/app/logic/drawer_fixture.h"
#include "core/split_adjust.h"
#include "core/unicode.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace price_charts_sheet {

using app::security::PriceChartRange;
using app::theme::Length;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// Generated on the first call and then shared by every chart on the sheet. It is const, so a
// helper that wants other bars works on its own copy.
const bench::DrawerFixture& fixture() {
  static const bench::DrawerFixture f = bench::drawer_fixture(vek::bench::generate(vek::bench::Size::M));
  return f;
}

// Flattens the holding's transactions into ledger rows, account by account, so the result is not
// sorted by date across accounts. The account id comes from the enclosing account; the other
// values come from the transaction itself.
std::vector<state::TransactionRow> fixture_rows() {
  std::vector<state::TransactionRow> rows;
  for (const state::PositionAccount& a : fixture().detail.accounts)
    for (const core::Transaction& t : a.transactions) {
      state::TransactionRow r;
      r.id = t.id.str();
      r.account_id = a.account_id;
      r.security_id = t.security_id.str();
      r.kind = t.kind;
      r.trade_date = t.trade_date;
      r.quantity = t.quantity;
      r.price = t.price.amount;
      r.amount = t.amount.amount;
      rows.push_back(std::move(r));
    }
  return rows;
}

toolkit::View* card(double width) {
  return toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord s;
    s.width = Length::px(width);
    s.row_gap = 10;
    s.set_padding(12, 12);
    s.background = app::theme::color(T::BgSurface);
    s.set_border(1, app::theme::color(T::BorderDefault));
    s.radius = 8;
    // Without this a row short of space could shrink the card, and the chart would no longer be
    // shown at the width its caption states.
    s.flex_shrink = 0;
    return s;
  });
}

// Absent leaves the research pointer null. The other three create the record, but only Loaded
// copies the bars into it and only Loading marks the prices as pending, so NoBars is a finished
// answer with nothing in it.
enum class Detail : uint8_t { Loaded, Loading, Absent, NoBars };

// The defaults describe the plain loaded one-year chart, so a case names just what differs.
// Designated initializers must follow the order of the fields: range before splits, detail before
// network.
struct PageCase {
  Detail detail = Detail::Loaded;
  PriceChartRange range = PriceChartRange::OneYear;
  bool markers = true;
  uint8_t network = 0;
  double width = 560;
  bool splits = false;  // bars stored as traded across a split the ledger holds
};

// The fixture's bars as a source without adjusted closes stores them across a 3:1 split in
// their middle, with the split the ledger holds.
std::pair<std::vector<core::PriceBar>, core::split_adjust::Splits> as_traded_across_a_split() {
  std::vector<core::PriceBar> bars = fixture().detail.bars;
  // Also guards the index below, which needs at least one bar.
  if (bars.empty()) return {};
  // The split falls on the date of the middle bar; with five bars that is index 2.
  const core::Date day = core::utc_date(bars[bars.size() / 2].ts);
  for (core::PriceBar& b : bars) {
    b.adjclose.reset();
    // Strictly before the split day the close is tripled, so 100 is stored as 300; the day itself
    // and later bars keep their close. Together with the cleared adjusted closes, this leaves the
    // split entry as the only hint that the jump is not a real fall in price.
    if (core::utc_date(b.ts) < day) b.close = b.close * core::Decimal(3);
  }
  return {std::move(bars), {{day, core::Decimal(3)}}};
}

QWidget* page_chart(toolkit::View& page, const PageCase& c) {
  const bench::DrawerFixture& f = fixture();
  // The signals are created inside the page's scope, which ties them to the page. The lambda may
  // capture by reference because its result is returned from this very call.
  return page.scope().run([&]() -> QWidget* {
    app::security::PriceChartInputs in;
    std::shared_ptr<state::SecurityResearch> research;
    if (c.detail != Detail::Absent) {
      research = std::make_shared<state::SecurityResearch>();
      // The lookup uses the ticker in upper case. A ticker without an entry leaves the overview at
      // its default.
      if (auto it = f.overviews->find(core::unicode::ascii_upper(f.detail.ticker)); it != f.overviews->end())
        research->overview = it->second;
      if (c.detail == Detail::Loaded) research->prices = f.detail.bars;
      // Replaces the bars assigned just above and adds the matching splits. The two must come from
      // the same call, since the split date is taken from those bars.
      if (c.splits) std::tie(research->prices, research->splits) = as_traded_across_a_split();
      research->prices_pending = c.detail == Detail::Loading;
    }
    // The record is complete before it goes into the signal. From here on it is seen as const, and
    // a later write through research would not notify the signal's readers.
    in.detail = reactive::create_signal(std::shared_ptr<const state::SecurityResearch>(research));
    in.range = reactive::create_signal(c.range);
    in.selected = reactive::create_signal(std::optional<state::RecentSecurity>(
        state::RecentSecurity{f.detail.ticker, f.detail.name, f.detail.security_id}));
    in.transactions = reactive::create_signal(state::TransactionRows(fixture_rows()));
    in.security_id = reactive::create_signal(std::optional<std::string>(f.detail.security_id));
    in.trade_markers = reactive::create_signal(c.markers);
    in.network_state = reactive::create_signal(c.network);
    toolkit::View* box = card(c.width);
    // The header gets the same trade_markers and range signals that the body reads through in, so
    // a change made in the header reaches the chart.
    box->add(security::price_chart_header(reactive::create_signal(true), in.trade_markers, in.range));
    box->add(security::price_chart_body(in));
    return box;
  });
}

QWidget* drawer_chart(toolkit::View& page, PriceChartRange range, double width) {
  return page.scope().run([&]() -> QWidget* {
    toolkit::View* box = card(width);
    // The drawer chart takes the whole holding as one input, where page_chart hands over separate
    // signals for research, ledger rows and selection.
    auto holding = reactive::create_signal(app::security::DrawerHolding(fixture().detail));
    box->add(security::drawer_price_chart(holding, reactive::create_signal(range),
                                          reactive::create_signal(uint8_t{0})));
    return box;
  });
}

// The headline after one refresh moved the last close by `step` (none: the close stays).
QWidget* headline(toolkit::View& page, std::optional<const char*> step, core::Currency display,
                  bool with_holding = true) {
  return page.scope().run([&]() -> QWidget* {
    toolkit::View* box = card(300);
    // A copy, because a bar may be appended below and the shared fixture has to stay as it is.
    state::PositionDetail d = fixture().detail;
    auto holding = reactive::create_signal(with_holding ? app::security::DrawerHolding(d)
                                                        : app::security::DrawerHolding());
    // The headline is built on the original holding first. The second value set below then arrives
    // as a change, which is what the flash needs; with the extra bar already in place there would
    // be nothing to compare with.
    box->add(security::price_headline_host(holding, reactive::create_signal(display)));
    if (step && with_holding) {
      // Needs at least one bar in the fixture. The new bar repeats the last one a day later, with
      // only its close moved: a last close of 100 and a step of "-3" give 97.
      core::PriceBar next = d.bars.back();
      next.ts += std::chrono::hours(24);
      next.close = next.close + core::Decimal::parse(*step).value();
      d.bars.push_back(next);
      holding.set(app::security::DrawerHolding(d));
    }
    return box;
  });
}

QWidget* week52(toolkit::View& page, const char* last) {
  return page.scope().run([&]() -> QWidget* {
    toolkit::View* box = card(300);
    // The range runs from 80 to 120, so a last price of 100 lies at (100 - 80) / (120 - 80) = 50
    // %, while 80 and 120 are the two ends.
    box->add(security::week52_range_bar(app::security::Week52Key{
        core::Decimal(80), core::Decimal(120), core::Decimal::parse(last).value(), core::Currency::USD}));
    return box;
  });
}

}  // namespace price_charts_sheet
}  // namespace

// Every chart gets signals of its own, so changing the range of one leaves the others alone. Only
// the fixture behind them is shared.
void price_charts_sheet(toolkit::View& page) {
  namespace d = price_charts_sheet;
  using app::security::PriceChartRange;
  using d::Detail;
  page.add(section(QStringLiteral("Security page")));
  auto* charts = flow(24, 24, app::theme::AlignItems::Start);
  charts->add(
      captioned(QStringLiteral("1M with pins"), d::page_chart(page, {.range = PriceChartRange::OneMonth})));
  // Empty braces take all the defaults: loaded, one year, markers on.
  charts->add(captioned(QStringLiteral("1Y with pins"), d::page_chart(page, {})));
  charts->add(
      captioned(QStringLiteral("MAX with pins"), d::page_chart(page, {.range = PriceChartRange::Max})));
  charts->add(captioned(QStringLiteral("MAX, bars stored as traded across a 3:1 split"),
                        d::page_chart(page, {.range = PriceChartRange::Max, .splits = true})));
  charts->add(captioned(QStringLiteral("Events off"), d::page_chart(page, {.markers = false})));
  charts->add(captioned(QStringLiteral("loading"), d::page_chart(page, {.detail = Detail::Loading})));
  charts->add(captioned(QStringLiteral("offline, nothing loaded"),
                        d::page_chart(page, {.detail = Detail::Absent, .network = app::security::kOffline})));
  charts->add(captioned(QStringLiteral("no history"), d::page_chart(page, {.detail = Detail::NoBars})));
  page.add(charts);

  page.add(section(QStringLiteral("Drawer")));
  auto* drawer = flow(24, 24, app::theme::AlignItems::Start);
  drawer->add(
      captioned(QStringLiteral("chart at 5Y"), d::drawer_chart(page, PriceChartRange::FiveYears, 452)));
  // Values land at once; the flash keeps its first frame on the frozen clock.
  const ui_context::UiContext* installed = ui_context::current();
  // Saved as a copy and not as the pointer, because installing another context may change what the
  // pointer refers to. If none was installed, a default context stands in and is what gets
  // installed afterwards.
  const ui_context::UiContext saved = installed ? *installed : ui_context::UiContext{};
  ui_context::UiContext still = saved;
  animation::MotionPrefs prefs;
  prefs.enabled = false;
  // Only the motion preferences differ from the saved context; the rest carries over.
  still.motion = reactive::create_signal(prefs);
  // Has to happen before the headlines are built, so that they are created and stepped with motion
  // off.
  ui_context::install(still);
  auto* headlines = flow(16, 16, app::theme::AlignItems::Start, false);
  headlines->add(captioned(QStringLiteral("flash up"), d::headline(page, "2.5", core::Currency::USD)));
  headlines->add(captioned(QStringLiteral("flash down"), d::headline(page, "-3", core::Currency::USD)));
  headlines->add(captioned(QStringLiteral("currency pill (EUR display)"),
                           d::headline(page, std::nullopt, core::Currency::EUR)));
  headlines->add(
      captioned(QStringLiteral("no holding"), d::headline(page, std::nullopt, core::Currency::USD, false)));
  // Puts the earlier context back before anything else is built, so the still setting covers the
  // headlines alone.
  ui_context::install(saved);
  drawer->add(headlines);
  auto* bars = flow(16, 16, app::theme::AlignItems::Start, false);
  bars->add(captioned(QStringLiteral("52-week at 0 %"), d::week52(page, "80")));
  bars->add(captioned(QStringLiteral("52-week at 50 %"), d::week52(page, "100")));
  bars->add(captioned(QStringLiteral("52-week at 100 %"), d::week52(page, "120")));
  drawer->add(bars);
  page.add(drawer);

  page.add(section(QStringLiteral("Narrow")));
  auto* narrow = flow(24, 24, app::theme::AlignItems::Start);
  // Only the width differs from the one-year chart above, which makes the two directly comparable.
  narrow->add(captioned(QStringLiteral("page chart, 320 wide"), d::page_chart(page, {.width = 320})));
  narrow->add(
      captioned(QStringLiteral("drawer chart, 260 wide"), d::drawer_chart(page, PriceChartRange::Max, 260)));
  page.add(narrow);
}

}  // namespace vek::app::ui::gallery
