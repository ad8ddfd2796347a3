/*
 * Turns made-up research, position rows and security records into the snapshots behind a
 * security's page, and checks the texts, states and colours read from them. The builders below
 * take prices and amounts as text, so a case reads like the screen it describes. Header and strip
 * tests pass that data through a snapshot function and then a text function, often comparing
 * several surfaces that must agree on one price. Breadcrumb tests work on signals instead: they
 * call a click handler and read back the selection, detail, history and view. Signals and effects
 * are created inside a reactive scope, which owns them until it is disposed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/security/breadcrumb.h"
#include "app/logic/pages/security/compact_header.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/header_block.h"
#include "app/logic/pages/security/page_header.h"
#include "app/logic/pages/security/period_returns.h"
#include "app/logic/pages/security/position_strip.h"
#include "app/logic/pages/security/price_headline.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/datetime.h"
#include "core/money_fmt.h"

namespace vek::app::security {
namespace {

using core::dec;
using core::Decimal;
using core::theme::ThemeToken;
using namespace std::chrono;

// Builds a daily bar stamped at midnight UTC of its date. That matters wherever a bar meets a
// quote: a quote at 20:00 on the same day is newer, and one at 00:00 is a tie. Without an adjusted
// price the adjclose field is left as a new bar has it.
core::PriceBar price_bar(core::Date date, const char* close,
                         std::optional<const char*> adjusted = std::nullopt) {
  core::PriceBar b;
  b.ts = time_point_cast<core::Instant::duration>(sys_days(date));
  b.close = dec(close);
  if (adjusted) b.adjclose = dec(*adjusted);
  return b;
}

// Fills in the symbol and name and nothing else. Previous close, exchange, currency and earnings
// stay at their defaults, so a test that depends on one of them sets it afterwards.
core::CompanyOverview overview_of(const char* symbol, const char* name = "Apple Inc.") {
  core::CompanyOverview o;
  o.symbol = symbol;
  o.name = name;
  return o;
}

// Builds a row whose figures are parsed from the same texts it displays, so the two cannot
// disagree unless a test changes one. The id doubles as the symbol, which makes it the key the
// rows are matched by.
state::PositionRow position_row(const char* id, const char* account, const char* qty, const char* value,
                                const char* cost, const char* weight) {
  state::PositionRow r;
  r.security_id = id;
  r.symbol = id;
  r.account_name = account;
  r.quantity = core::money_fmt::parse_number_text(qty);
  r.quantity_text = qty;
  r.value_text = value;
  r.cost_text = cost;
  // The figures beside the texts, as the snapshot writes both.
  r.value = core::money_fmt::parse_number_text(value);
  // Rows count as priced unless a test clears this. The flag separates a holding worth zero from
  // one with no price, since both can carry the text "$0.00".
  r.priced = true;
  // An empty cost leaves the figure unset, which means unknown. Parsing it to zero would instead
  // make the whole value a gain. An empty weight is skipped in the same way below.
  if (*cost) r.cost = core::money_fmt::parse_number_text(cost);
  r.weight_text = weight;
  if (*weight) r.weight_pct = core::money_fmt::parse_number_text(weight);
  return r;
}

// A selection as the page is opened with it: a symbol in whatever case it was typed, and the name
// known then, empty by default. The third member is left unset.
SecurityRef header_ref(const char* symbol, const char* name = "") {
  return SecurityRef{symbol, name, std::nullopt};
}

// --- snapshots ---------------------------------------------------------------------------

// The page was opened under the name its record had then; another program renames the
// record and the securities reload: with no fetched company name, both headers read the new one.
TEST(SecuritySnapshots, WithoutAnOverviewTheTitleIsTheRecordsNameAsItIsNow) {
  core::Security record;
  record.id = core::SecurityId("XHOM");
  record.ticker = "XHOM";
  record.name = "Renamed Holdings";
  // The vector holds a copy of the record, so clearing the record's name later does not reach it.
  // That is why the nameless case builds a second vector.
  const std::vector<core::Security> securities = {record};
  const SecurityRef opened = header_ref("XHOM", "Old Holdings");
  const HeaderSnapshot h = header_snapshot(opened, nullptr, {}, securities, core::Currency::USD, false);
  EXPECT_EQ(header_title(h), "Renamed Holdings");
  EXPECT_EQ(compact_display_name(
                compact_header_snapshot(opened, nullptr, {}, securities, core::Currency::USD, false)),
            "Renamed Holdings");
  // A record with no name leaves the name it was opened under.
  record.name.clear();
  const std::vector<core::Security> nameless = {record};
  EXPECT_EQ(header_title(header_snapshot(opened, nullptr, {}, nameless, core::Currency::USD, false)),
            "Old Holdings");
}

// Each case runs through the header, the compact header, the key stats and the overview lookup,
// which must agree on whether the stored research belongs to the selected security. The day change
// is a fraction of the earlier close: 110 after 100 gives 0.1. With a single bar, or an earlier
// bar at zero, the overview's previous close stands in: 125 against 100 gives 0.25, and 150
// against 200 gives -0.25. If that is missing or zero too, there is no change to show.
TEST(SecuritySnapshots, MatchingPriceStateAndDayChange) {
  const core::Date d1 = year(2026) / 3 / 2, d2 = year(2026) / 3 / 3;
  struct Case {
    const char* what;
    std::optional<SecurityRef> selected;
    std::string overview_symbol;
    std::string overview_name;
    std::optional<const char*> prev_close;
    std::vector<core::PriceBar> bars;
    PriceState state;
    std::optional<Decimal> change;
    // Unset in two different situations: the research belongs to another security or nothing is
    // selected, or the overview is loaded but its name is empty. The compact snapshot reports both
    // as no name.
    std::optional<std::string> compact_name;
  };
  const Case cases[] = {
      {"lower-case selection counts",
       header_ref("aapl"),
       "AAPL",
       "Apple Inc.",
       std::nullopt,
       {price_bar(d1, "100"), price_bar(d2, "110")},
       PriceState::Known,
       dec("0.1"),
       "Apple Inc."},
      {"stale detail of another security",
       header_ref("MSFT"),
       "AAPL",
       "Apple Inc.",
       std::nullopt,
       {price_bar(d1, "100"), price_bar(d2, "110")},
       PriceState::NotLoaded,
       std::nullopt,
       std::nullopt},
      {"no selection",
       std::nullopt,
       "AAPL",
       "Apple Inc.",
       std::nullopt,
       {price_bar(d2, "110")},
       PriceState::NotLoaded,
       std::nullopt,
       std::nullopt},
      {"no bars",
       header_ref("AAPL"),
       "AAPL",
       "Apple Inc.",
       "100",
       {},
       PriceState::NoBars,
       std::nullopt,
       "Apple Inc."},
      {"one bar uses the previous close",
       header_ref("AAPL"),
       "AAPL",
       "Apple Inc.",
       "100",
       {price_bar(d2, "125")},
       PriceState::Known,
       dec("0.25"),
       "Apple Inc."},
      {"one bar, zero previous close",
       header_ref("AAPL"),
       "AAPL",
       "Apple Inc.",
       "0",
       {price_bar(d2, "125")},
       PriceState::Known,
       std::nullopt,
       "Apple Inc."},
      {"one bar, no previous close",
       header_ref("AAPL"),
       "AAPL",
       "Apple Inc.",
       std::nullopt,
       {price_bar(d2, "125")},
       PriceState::Known,
       std::nullopt,
       "Apple Inc."},
      {"second-to-last close zero",
       header_ref("AAPL"),
       "AAPL",
       "Apple Inc.",
       "200",
       {price_bar(d1, "0"), price_bar(d2, "150")},
       PriceState::Known,
       dec("-0.25"),
       "Apple Inc."},
      {"empty name",
       header_ref("AAPL", "Typed"),
       "AAPL",
       "",
       std::nullopt,
       {price_bar(d2, "150")},
       PriceState::Known,
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state::SecurityResearch research;
    research.overview = overview_of(c.overview_symbol.c_str(), c.overview_name.c_str());
    // Left unset when the case gives none, so a missing previous close and one of zero are tested
    // as separate inputs. Both must avoid a division and end without a day change.
    if (c.prev_close) research.overview->prev_close = dec(*c.prev_close);
    research.prices = c.bars;
    const HeaderSnapshot h = header_snapshot(c.selected, &research, {}, {}, core::Currency::USD, false);
    EXPECT_EQ(h.price_state, c.state);
    EXPECT_EQ(h.day_change, c.change);
    // Having no bars is not the same as not being loaded: in the "no bars" case the overview still
    // comes through and just the price is absent.
    EXPECT_EQ(h.overview.has_value(), c.state != PriceState::NotLoaded);
    const CompactHeaderSnapshot compact =
        compact_header_snapshot(c.selected, &research, {}, {}, core::Currency::USD, false);
    EXPECT_EQ(compact.name, c.compact_name);
    EXPECT_EQ(compact.price_state, c.state);
    // The key stats take no rows or currency, but must use the same match between selection and
    // research. Otherwise figures of the security viewed before could stand under the new title.
    const KeyStatsSnapshot keys = key_stats_snapshot(c.selected, &research, nullptr);
    EXPECT_EQ(keys.overview.has_value(), c.state != PriceState::NotLoaded);
    EXPECT_EQ(overview_for_selected(c.selected, &research).has_value(), c.state != PriceState::NotLoaded);
  }
}

// One price wherever the security is read: the page's header and compact header, with or
// without a stored company overview, write what the drawer writes, in the currency the
// security is listed in; a record of another security's research counts for neither header.
TEST(SecuritySnapshots, TheHeadersWriteTheDrawersPriceWithOrWithoutAnOverview) {
  const core::Date d1 = year(2026) / 12 / 28, d2 = year(2026) / 12 / 29;
  // Places a quote at an hour of a day, in the same clock duration the bars use, so the two
  // timestamps compare directly.
  const auto at = [](core::Date d, hours h) {
    return time_point_cast<core::Instant::duration>(sys_days(d) + h);
  };
  core::Security record;
  record.id = core::SecurityId("sec-7203");
  record.ticker = "7203";
  record.name = "Toyoda Motor";
  record.currency = core::Currency::JPY;
  const std::vector<core::Security> securities = {record};
  const std::vector<state::PositionRow> rows = {
      position_row("sec-7203", "A", "100", "¥301,250", "¥250,000", "")};
  const std::vector<core::PriceBar> bars = {price_bar(d1, "2990"), price_bar(d2, "3012.5")};
  core::Quote quote;
  quote.security_id = record.id;
  // Twenty hours after the last bar's midnight stamp on the same date, so the quote is the newer
  // price in the cases that have both.
  quote.ts = at(d2, 20h);
  quote.last = dec("3020");
  quote.previous_close = dec("3000");
  // The expected changes come from whichever source wins. Bars give 3012.5 - 2990 = 22.5 over
  // 2990; the quote gives 3020 - 3000 = 20 over its own previous close of 3000. A quote's price is
  // therefore never measured against a bar's close here.
  struct Case {
    const char* what;
    bool overview;
    std::optional<core::Quote> quote;
    std::vector<core::PriceBar> bars;
    const char* price;
    std::optional<Decimal> change;
  };
  const Case cases[] = {
      {"bars, no overview", false, std::nullopt, bars, "¥3,012.5", dec("22.5").checked_div(dec("2990"))},
      {"bars and an overview", true, std::nullopt, bars, "¥3,012.5", dec("22.5").checked_div(dec("2990"))},
      {"a newer quote, no overview", false, quote, bars, "¥3,020", dec("20").checked_div(dec("3000"))},
      {"a newer quote and an overview", true, quote, bars, "¥3,020", dec("20").checked_div(dec("3000"))},
      {"only a quote, no overview", false, quote, {}, "¥3,020", dec("20").checked_div(dec("3000"))},
      {"neither", false, std::nullopt, {}, "—", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state::SecurityResearch research;
    // With no overview in some cases, the research needs a symbol of its own to be matched to the
    // selection. Other tests leave this empty and match through the overview's symbol.
    research.symbol = "7203";
    if (c.overview) {
      research.overview = overview_of("7203", "Toyoda Motor Corp.");
      research.overview->currency = core::Currency::JPY;
    }
    research.prices = c.bars;
    research.quote = c.quote;
    const SecurityRef ref = header_ref("7203", "Toyoda Motor");
    const HeaderSnapshot h = header_snapshot(ref, &research, rows, securities, core::Currency::JPY, false);
    const CompactHeaderSnapshot compact =
        compact_header_snapshot(ref, &research, rows, securities, core::Currency::JPY, false);
    // The drawer is filled from the same bars and quote as the research, but has its own type and
    // its own price function. Building it by hand lets the three surfaces be compared on identical
    // input.
    state::PositionDetail drawer;
    drawer.security_id = "sec-7203";
    drawer.ticker = "7203";
    drawer.currency = core::Currency::JPY;
    drawer.bars = c.bars;
    drawer.quote = c.quote;
    const std::optional<Decimal> drawn = last_close(drawer);

    EXPECT_EQ(header_price_text(h), c.price);
    // The compact header gives no text where the full header writes a dash, so the absent value is
    // mapped to the dash before comparing.
    EXPECT_EQ(compact_price_text(compact).value_or("—"), c.price);
    EXPECT_EQ(drawn ? drawer_money_text(drawer, *drawn) : "—", c.price);
    EXPECT_EQ(h.day_change, c.change);
    EXPECT_EQ(compact.day_change, c.change);
    EXPECT_EQ(headline_change(drawer), c.change);
    EXPECT_FALSE(header_currency_pill(h)) << "a yen price beside a yen base names no currency";

    // Research still on screen for the security opened before reads as not loaded.
    const HeaderSnapshot other =
        header_snapshot(header_ref("6758"), &research, rows, securities, core::Currency::JPY, false);
    EXPECT_EQ(other.price_state, PriceState::NotLoaded);
    EXPECT_EQ(header_price_text(other), "—");
  }
}

// The newest bar, newer than any quote, is the first after a 2:1 split the ledger holds: the
// header's day change is a dime down from the previous close in today's shares, not half.
TEST(SecuritySnapshots, ADayChangeFromTheBarsReadsAcrossASplitOnTheLastDay) {
  // The raw closes are 68.68 and 34.24. Halving the first for the 2:1 split gives 34.34 in today's
  // shares, so the change is 34.24 - 34.34 = -0.10 over 34.34.
  const core::Date d1 = year(2026) / 6 / 29, d2 = year(2026) / 6 / 30;
  state::SecurityResearch research;
  research.overview = overview_of("XAES", "Split Co");
  research.prices = {price_bar(d1, "68.68"), price_bar(d2, "34.24")};
  research.splits = {{d2, dec("2")}};
  const HeaderSnapshot h = header_snapshot(header_ref("XAES"), &research, {}, {}, core::Currency::USD, false);
  EXPECT_EQ(h.day_change, dec("-0.10").checked_div(dec("34.34")));
  // The same bars without the split on record must read as the plain fall, 34.24 - 68.68 = -34.44
  // over 68.68. This shows that the adjustment comes from the stored splits and is not guessed
  // from the size of the move.
  research.splits.clear();
  EXPECT_EQ(header_snapshot(header_ref("XAES"), &research, {}, {}, core::Currency::USD, false).day_change,
            dec("-34.44").checked_div(dec("68.68")));
}

TEST(SecuritySnapshots, HideFlagHeldRowsAndAdjustedCloseOnlyInReturns) {
  state::SecurityResearch research;
  research.overview = overview_of("AAPL");
  research.prices = {price_bar(year(2025) / 12 / 31, "100", "50"),
                     price_bar(year(2026) / 3 / 3, "120", "60")};
  // The MSFT row sits between the two AAPL rows, so the test shows both that other securities are
  // dropped and that the remaining rows keep their order: account B ends up second.
  const std::vector<state::PositionRow> rows = {position_row("AAPL", "A", "1", "$1.00", "", ""),
                                                position_row("MSFT", "A", "1", "$1.00", "", ""),
                                                position_row("AAPL", "B", "2", "$2.00", "", "")};
  const HeaderSnapshot shown =
      header_snapshot(header_ref("aapl"), &research, rows, {}, core::Currency::USD, false);
  const HeaderSnapshot hidden =
      header_snapshot(header_ref("aapl"), &research, rows, {}, core::Currency::USD, true);
  EXPECT_FALSE(shown.amounts_hidden);
  EXPECT_TRUE(hidden.amounts_hidden);
  // The hide flag takes part in the snapshot's equality. Anything that compares snapshots to
  // decide whether to redraw will therefore notice the flag changing while the figures stay the
  // same.
  EXPECT_NE(shown, hidden);
  // The selection was typed as "aapl", but the rows are looked up under the upper-cased key. The
  // strip tests rely on this key, because the strip matches it exactly.
  EXPECT_EQ(shown.held_key, "AAPL");
  ASSERT_EQ(shown.held_rows.size(), 2u);
  EXPECT_EQ(shown.held_rows[1].account_name, "B");
  // The header shows the plain close; the returns use the adjusted one (60 / 50 − 1).
  EXPECT_EQ(shown.last_close, dec("120"));
  // The year-to-date start is the close of 2025-12-31. Returns are written in percent, so the
  // result is 20, unlike the header's day change, which would write the same move as 0.2.
  const auto input = period_returns_input(&research, header_ref("AAPL"), year(2026) / 3 / 3);
  const auto* ready = std::get_if<PeriodReturnsReady>(&input);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->security.ytd, dec("20"));
}

TEST(SecuritySnapshots, KeyStatsFindPeriodsUnderTheUpperCasedSymbol) {
  state::SecurityResearch research;
  research.overview = overview_of("BRK.B");
  // The cache is a shared pointer to a map of periods by symbol. The entry is stored as "BRK.B"
  // and the selection below is "brk.b", so finding three periods proves that the lookup
  // upper-cases the symbol first.
  auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  (*periods)["BRK.B"].resize(3);
  const state::PeriodsCache cache = periods;
  const KeyStatsSnapshot keys = key_stats_snapshot(header_ref("brk.b"), &research, cache);
  ASSERT_TRUE(keys.periods);
  EXPECT_EQ(keys.periods->size(), 3u);
  EXPECT_TRUE(keys.overview);
}

// --- period returns -----------------------------------------------------------------------

TEST(SecurityPeriodReturns, StatesAndStartDates) {
  const core::Date as_of = year(2026) / 6 / 30;
  struct Case {
    const char* what;
    std::vector<core::PriceBar> own;
    std::vector<core::PriceBar> comparison;
    int state;  // 0 absent, 1 empty, 2 ready
    core::PeriodReturns security;
  };
  const Case cases[] = {
      {"three years of prices",
       {price_bar(year(2023) / 6 / 1, "50"), price_bar(year(2025) / 6 / 30, "80"),
        price_bar(year(2025) / 12 / 31, "50"), price_bar(as_of, "100")},
       {},
       2,
       {dec("100"), dec("25"), dec("100"), std::nullopt}},
      {"start exactly on the start date",
       {price_bar(year(2023) / 6 / 30, "50"), price_bar(as_of, "100")},
       {},
       2,
       {dec("100"), dec("100"), dec("100"), std::nullopt}},
      {"start price zero",
       {price_bar(year(2025) / 6 / 30, "0"), price_bar(as_of, "100")},
       {price_bar(year(2025) / 6 / 30, "0")},
       1,
       {}},
      {"comparison bars only", {}, {price_bar(year(2025) / 6 / 30, "100"), price_bar(as_of, "110")}, 2, {}},
      {"nothing at all", {}, {}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state::SecurityResearch research;
    research.prices = c.own;
    research.benchmark_prices = c.comparison;
    const PeriodReturnsInput input = period_returns_input(&research, header_ref(""), as_of);
    // Compares the position of the alternative in the variant, so the numbers in the table depend
    // on the order in which its types are declared. Reordering them means renumbering the cases.
    ASSERT_EQ(static_cast<int>(input.index()), c.state);
    if (const auto* ready = std::get_if<PeriodReturnsReady>(&input)) {
      // In the case with comparison bars alone this is a set of unset returns: the comparison's
      // figures are enough to make the input ready, and the security's own side stays blank.
      EXPECT_EQ(ready->security, c.security);
      EXPECT_EQ(ready->as_of, as_of);
      EXPECT_EQ(ready->symbol, "This");
      EXPECT_EQ(ready->comparison_symbol, "SPY");
    }
  }
  // Absent means there is no research object at all. An object that holds no prices gives the
  // empty state instead, as the last case of the table shows.
  EXPECT_TRUE(std::holds_alternative<PeriodReturnsAbsent>(
      period_returns_input(nullptr, std::nullopt, year(2026) / 6 / 30)));
}

// A tile names what it measures and, when it is not today's, the day of the close it reads:
// its "1Y" is the year back from today every range of that name spans.
TEST(SecurityPeriodReturns, ATileSaysTheDayOfTheCloseItReads) {
  const core::Date last = year(2026) / 6 / 30;
  EXPECT_EQ(period_return_title("1Y"), "1Y Price Return");
  // The note is empty when the close is today's. The year is written just when it differs from
  // today's year: June 30, 2026 read on December 31, 2026 has no year, and read on January 2, 2027
  // it does.
  EXPECT_EQ(period_return_close_note(last, last), "");
  EXPECT_EQ(period_return_close_note(last, year(2026) / 12 / 31), "Last close Jun 30");
  EXPECT_EQ(period_return_close_note(last, year(2027) / 1 / 2), "Last close Jun 30, 2026");
  EXPECT_EQ(price_returns_heading(last, year(2027) / 1 / 2), "Price returns \u00b7 last close Jun 30, 2026");
}

TEST(SecurityPeriodReturns, ThreeYearReturnNeedsTheFirstPointOnOrBeforeItsStart) {
  // The 3Y start is 2023-06-30: a history from the day after leaves 3Y out, 1Y and YTD in.
  state::SecurityResearch research;
  research.prices = {price_bar(year(2023) / 7 / 1, "40"), price_bar(year(2025) / 6 / 30, "80"),
                     price_bar(year(2025) / 12 / 31, "90"), price_bar(year(2026) / 6 / 30, "100")};
  const auto input = period_returns_input(&research, header_ref("X"), year(2026) / 6 / 30);
  // std::get throws if the input is not ready, which fails the test before any return is read. The
  // reference points into the input above, so that variable has to stay alive while it is used.
  const auto& r = std::get<PeriodReturnsReady>(input).security;
  EXPECT_TRUE(r.ytd && r.one_year);
  EXPECT_FALSE(r.three_year);
  EXPECT_FALSE(r.five_year);
  EXPECT_EQ(std::get<PeriodReturnsReady>(input).symbol, "X");
}

// --- held-position strip ------------------------------------------------------------------

class SecurityPositionStrip : public testing::UiContextTest {};

// Joins label and text so that one comparison covers both. The order is relied on by index in the
// tests below: 0 held, 1 value, 2 average cost, 3 cost, 4 gain, 5 weight, and 6 accounts, which
// appears when there are several rows.
std::vector<std::string> strip_texts_of(const std::vector<PositionStat>& stats) {
  std::vector<std::string> out;
  for (const auto& s : stats) out.push_back(s.label + "=" + s.text);
  return out;
}

// One price above and in the strip: the newer of the stored quote and the last bar, a tie
// to the quote the positions are valued at; a bar that wins moves the quote-valued rows.
TEST_F(SecurityPositionStrip, TheHeaderAndTheStripTakeTheNewerOfQuoteAndBar) {
  const core::Date d1 = year(2026) / 12 / 28, d2 = year(2026) / 12 / 29;
  // The hour offset may be negative: -24h from the first bar's date is midnight of the day before,
  // which makes a quote older than both bars.
  const auto at = [](core::Date d, hours h) {
    return time_point_cast<core::Instant::duration>(sys_days(d) + h);
  };
  struct Case {
    const char* what;
    std::optional<core::Quote> quote;
    std::vector<core::PriceBar> bars;
    PriceState state;
    const char* price;
    std::optional<Decimal> change;
    const char* value;  // the strip's, for 155 shares the quote valued at 227.48
    const char* gain;
  };
  // Currency is left unset unless a case gives one. A quote with no currency is accepted for the
  // security, while the case that names EUR is passed over in favour of the bars.
  const auto quote = [&](core::Instant ts, const char* last, std::optional<const char*> prev,
                         std::optional<core::Currency> currency = std::nullopt) {
    core::Quote q;
    q.security_id = core::SecurityId("AAPL");
    q.ts = ts;
    q.last = dec(last);
    if (prev) q.previous_close = dec(*prev);
    q.currency = currency;
    return q;
  };
  const std::vector<core::PriceBar> bars = {price_bar(d1, "150.00"), price_bar(d2, "151.10")};
  const std::optional<Decimal> bar_change = dec("1.10").checked_div(dec("150.00"));
  // The rows arrive valued at the quote: 155 × 227.48 = 35,259.40, a gain of 4,259.40 over the
  // 31,000 cost, or 13.74%. When the bar beats an older usable quote the rows move to 155 × 151.10
  // = 23,420.50, a loss of 7,579.50. When there is no quote, or its price is zero or in another
  // currency, the header reads the bar but the rows keep the value they came with.
  const Case cases[] = {
      {"a quote newer than the bars", quote(at(d2, 20h), "227.48", "220.00"), bars, PriceState::Known,
       "$227.48", dec("0.034"), "Value=$35,259.40", "Gain=+$4,259.40 (+13.74%)"},
      {"a quote as new as the last bar", quote(at(d2, 0h), "227.48", "220.00"), bars, PriceState::Known,
       "$227.48", dec("0.034"), "Value=$35,259.40", "Gain=+$4,259.40 (+13.74%)"},
      {"a quote without a previous close takes the overview's", quote(at(d2, 20h), "227.48", std::nullopt),
       bars, PriceState::Known, "$227.48", dec("0.1374"), "Value=$35,259.40", "Gain=+$4,259.40 (+13.74%)"},
      {"a quote and no bars",
       quote(at(d2, 20h), "227.48", "220.00"),
       {},
       PriceState::Known,
       "$227.48",
       dec("0.034"),
       "Value=$35,259.40",
       "Gain=+$4,259.40 (+13.74%)"},
      {"bars newer than the quote", quote(at(d1, -24h), "227.48", "220.00"), bars, PriceState::Known,
       "$151.10", bar_change, "Value=$23,420.50", "Gain=-$7,579.50 (-24.45%)"},
      {"a quote in another currency", quote(at(d2, 20h), "200.00", "190.00", core::Currency::EUR), bars,
       PriceState::Known, "$151.10", bar_change, "Value=$35,259.40", "Gain=+$4,259.40 (+13.74%)"},
      {"a placeholder quote", quote(at(d2, 20h), "0", std::nullopt), bars, PriceState::Known, "$151.10",
       bar_change, "Value=$35,259.40", "Gain=+$4,259.40 (+13.74%)"},
      {"no quote", std::nullopt, bars, PriceState::Known, "$151.10", bar_change, "Value=$35,259.40",
       "Gain=+$4,259.40 (+13.74%)"},
      {"neither",
       std::nullopt,
       {},
       PriceState::NoBars,
       "\u2014",
       std::nullopt,
       "Value=$35,259.40",
       "Gain=+$4,259.40 (+13.74%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state::SecurityResearch research;
    research.overview = overview_of("AAPL");
    // Differs from the quote's own previous close of 220 so that the source of a change can be
    // told apart: 7.48 / 220 is 0.034, and 27.48 / 200 is 0.1374.
    research.overview->prev_close = dec("200.00");
    research.prices = c.bars;
    research.quote = c.quote;
    std::vector<state::PositionRow> rows = {position_row("AAPL", "A", "155", "$35,259.40", "$31,000.00", "")};
    rows[0].value = dec("35259.40");
    rows[0].priced = true;
    // As the snapshot writes it: the gain is over the value of the shares with a cost.
    rows[0].basis_value = rows[0].value;
    const HeaderSnapshot h =
        header_snapshot(header_ref("AAPL"), &research, rows, {}, core::Currency::USD, false);
    EXPECT_EQ(h.price_state, c.state);
    EXPECT_EQ(header_price_text(h), c.price);
    EXPECT_EQ(h.day_change, c.change);
    // The strip is built from the rows inside the snapshot, not from the rows passed in. Those are
    // the ones moved to the winning price, so using the originals would show a value that does not
    // belong to the price above it.
    const auto stats = position_stats(h.held_rows, h.held_key, h.base_currency);
    ASSERT_TRUE(stats);
    EXPECT_EQ(strip_texts_of(*stats).at(1), c.value);
    EXPECT_EQ(strip_texts_of(*stats).at(4), c.gain);
    const CompactHeaderSnapshot compact =
        compact_header_snapshot(header_ref("AAPL"), &research, rows, {}, core::Currency::USD, false);
    EXPECT_EQ(compact.price_state, c.state);
    // Closes are compared just when a price is known; in the other case there is a state to
    // compare but no price to read.
    if (c.state == PriceState::Known) {
      EXPECT_EQ(compact.last_close, h.last_close);
    }
  }
}

// Totals come from the figures of the matching rows: 1,250 cost over 15 shares gives an average of
// 83.33, and 250 gained over 1,250 is 20%. The MSFT row has by far the largest value, so counting
// it by mistake would show in every total. Brokerage comes after IRA in the input and ahead of it
// in the result, because accounts are listed by value, largest first.
TEST_F(SecurityPositionStrip, TwoAccountsSumAndSortByValue) {
  const std::vector<state::PositionRow> rows = {
      position_row("AAPL", "IRA", "5", "$500.00", "$450.00", "4.5%"),
      position_row("MSFT", "IRA", "1", "$9,999.00", "$1.00", "50%"),
      position_row("AAPL", "Brokerage", "10", "$1,000.00", "$800.00", "12.3%")};
  const auto stats = position_stats(rows, "AAPL", core::Currency::USD);
  ASSERT_TRUE(stats);
  EXPECT_EQ(strip_texts_of(*stats),
            (std::vector<std::string>{"Held=15 sh", "Value=$1,500.00", "Avg cost=$83.33", "Cost=$1,250.00",
                                      "Gain=+$250.00 (+20.00%)", "Weight=16.8%",
                                      "Accounts=2 · Brokerage ($1,000.00) · IRA ($500.00)"}));
  EXPECT_EQ((*stats)[4].colour, ThemeToken::TextPositive);
  // A gain that reads zero is neutral, a loss under half a cent too.
  for (const char* cost : {"$1,000.00", "$1,000.004"}) {
    // With a cost of 1,000.004 the exact result is a loss of 0.004, which rounds to zero cents.
    // Sign and colour follow the rounded amount, so no minus sign or loss colour stands beside
    // "$0.00".
    const std::vector<state::PositionRow> one = {position_row("AAPL", "IRA", "10", "$1,000.00", cost, "")};
    const auto flat = position_stats(one, "AAPL", core::Currency::USD);
    ASSERT_TRUE(flat);
    EXPECT_EQ((*flat)[4].text, "$0.00 (0.00%)") << cost;
    EXPECT_EQ((*flat)[4].colour, ThemeToken::TextSecondary) << cost;
  }
  EXPECT_EQ((*stats)[0].mask, StatMask::Whole);
  EXPECT_EQ((*stats)[5].mask, StatMask::None);
  // The strip matches its key exactly and gives nothing when no row has it. Callers pass the
  // upper-cased held key from the header snapshot, not the symbol as typed.
  EXPECT_FALSE(position_stats(rows, "aapl", core::Currency::USD));
}

TEST_F(SecurityPositionStrip, EdgeCases) {
  struct Case {
    const char* what;
    std::vector<state::PositionRow> rows;
    std::vector<std::string> expected;
  };
  // Shares are summed before they are written: 959.5 + 0.5 reads "960", and 90,050 / 960 gives an
  // average cost of 93.80. A sum of zero shares has no average, so a dash replaces the division,
  // while its value of $0.00 is real and the gain is a full loss. An average under a dollar keeps
  // four decimals: 1 / 2.123456 reads "$0.4709". The accounts entry is missing wherever there is
  // one row.
  const Case cases[] = {
      {"equal values keep snapshot order",
       {position_row("X", "Zed", "1", "$100.00", "$100.00", "1%"),
        position_row("X", "Alpha", "1", "$100.00", "$100.00", "1%")},
       {"Held=2 sh", "Value=$200.00", "Avg cost=$100.00", "Cost=$200.00", "Gain=$0.00 (0.00%)", "Weight=2.0%",
        "Accounts=2 · Zed ($100.00) · Alpha ($100.00)"}},
      // No rate for its cost's currency: unknown, not a cost of 0 and the whole value gained.
      {"a cost not known",
       {position_row("X", "A", "3", "$30.00", "", "")},
       {"Held=3 sh", "Value=$30.00", "Avg cost=\u2014", "Cost=\u2014", "Gain=\u2014", "Weight=0.0%"}},
      {"quantities summing to zero",
       {position_row("X", "A", "0", "$0.00", "$5.00", "")},
       {"Held=0 sh", "Value=$0.00", "Avg cost=—", "Cost=$5.00", "Gain=-$5.00 (-100.00%)", "Weight=0.0%"}},
      {"fractional shares read at the places they carry, the weight rounded once",
       {position_row("X", "A", "2.123456", "$1.00", "$1.00", "12.3456%")},
       {"Held=2.123456 sh", "Value=$1.00", "Avg cost=$0.4709", "Cost=$1.00", "Gain=$0.00 (0.00%)",
        "Weight=12.3%"}},
      {"whole shares read whole however the ledger stored them",
       {position_row("X", "A", "959.5000", "$95,000.00", "$90,000.00", "1.0%"),
        position_row("X", "B", "0.50", "$50.00", "$50.00", "")},
       {"Held=960 sh", "Value=$95,050.00", "Avg cost=$93.80", "Cost=$90,050.00", "Gain=+$5,000.00 (+5.55%)",
        "Weight=1.0%", "Accounts=2 · A ($95,000.00) · B ($50.00)"}},
      {"a loss",
       {position_row("X", "A", "10", "$950.00", "$1,000.00", "1.0%")},
       {"Held=10 sh", "Value=$950.00", "Avg cost=$100.00", "Cost=$1,000.00", "Gain=-$50.00 (-5.00%)",
        "Weight=1.0%"}},
      {"the gain is the written value less the written cost, and each account reads its own value",
       {position_row("X", "A", "1", "$100.007", "$50.003", ""),
        position_row("X", "B", "1", "$200.007", "$50.003", "")},
       // 300.014 − 100.006 = 200.008 would read $200.01 beside $300.01 less $100.01; the percent
       // is the exact gain's. The accounts read as Holdings writes them, a cent over the value
       // beside them.
       {"Held=2 sh", "Value=$300.01", "Avg cost=$50.00", "Cost=$100.01", "Gain=+$200.00 (+200.00%)",
        "Weight=0.0%", "Accounts=2 · B ($200.01) · A ($100.01)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto stats = position_stats(c.rows, "X", core::Currency::USD);
    // Asserted before the dereference below, since the strip gives nothing for a key without rows.
    ASSERT_TRUE(stats);
    EXPECT_EQ(strip_texts_of(*stats), c.expected);
  }
  // With no rate into the base (a base just chosen, none stored yet), the snapshot writes a
  // value of nothing: read as zero, the holding would be worth nothing and its cost lost.
  {
    SCOPED_TRACE("no rate into the base currency");
    std::vector<state::PositionRow> unrated = {position_row("X", "A", "10", "", "", ""),
                                               position_row("X", "B", "5", "$500.00", "$400.00", "1%")};
    // One row without a rate makes the combined value, gain and weight unknown, although the other
    // is worth $500.00; a partial sum would pass for the whole. Shares need no rate and still add
    // up to 15. In the account list the unknown value comes last, with a dash.
    unrated[0].not_converted = true;
    const auto stats = position_stats(unrated, "X", core::Currency::USD);
    ASSERT_TRUE(stats);
    EXPECT_EQ(
        strip_texts_of(*stats),
        (std::vector<std::string>{"Held=15 sh", "Value=\u2014", "Avg cost=\u2014", "Cost=\u2014",
                                  "Gain=\u2014", "Weight=\u2014", "Accounts=2 · B ($500.00) · A (\u2014)"}));
    EXPECT_EQ((*stats)[4].colour, ThemeToken::TextPrimary) << "an unknown gain is neither";
    // Its cost converted (a rate for the cost's currency, none for the price's): the cost stands.
    unrated[0].cost = core::Decimal(700);
    // 700 + 400 = 1,100: once both costs are known the total returns, even though the first row
    // still has no value in the base currency.
    EXPECT_EQ(strip_texts_of(*position_stats(unrated, "X", core::Currency::USD)).at(3), "Cost=$1,100.00");
  }
  // No price (none stored, or zero): the snapshot values it at nothing and leaves it out of
  // the gain, as Holdings does; the strip reads its value and gain unknown, its cost as it is.
  {
    SCOPED_TRACE("no price");
    std::vector<state::PositionRow> unpriced = {position_row("X", "A", "10", "$0.00", "$700.00", "")};
    // This flag is what makes the "$0.00" unknown. The earlier case of zero shares carries the
    // same value text but counts as priced, so it shows $0.00 and a loss of 100% where this one
    // shows dashes. The cost does not depend on a price and still averages 700 / 10 = 70.
    unpriced[0].priced = false;
    EXPECT_EQ(strip_texts_of(*position_stats(unpriced, "X", core::Currency::USD)),
              (std::vector<std::string>{"Held=10 sh", "Value=\u2014", "Avg cost=$70.00", "Cost=$700.00",
                                        "Gain=\u2014", "Weight=\u2014"}));
  }
  // Picks the "a loss" case by its position in the table above. A case inserted before it shifts
  // the index, and the colour would then be checked on different rows.
  const auto loss = position_stats(cases[5].rows, "X", core::Currency::USD);
  EXPECT_EQ((*loss)[4].colour, ThemeToken::TextNegative);

  // Priced in dollars, valued in euros: the cost per share beside the dollar price says it is
  // in euros; in the price's own currency the label needs no code.
  std::vector<state::PositionRow> usd = {position_row("X", "A", "10", "€1,000.00", "€900.00", "")};
  // The base currency passed here is EUR while the row's price currency is left at its default.
  // The cost per share is 900 / 10 = 90 in both checks, so the label is the part that changes.
  const auto eur = position_stats(usd, "X", core::Currency::EUR);
  ASSERT_TRUE(eur);
  EXPECT_EQ(strip_texts_of(*eur).at(2), "Avg cost (EUR)=\u20ac90.00");
  usd[0].price_currency = core::Currency::EUR;
  EXPECT_EQ(strip_texts_of(*position_stats(usd, "X", core::Currency::EUR)).at(2), "Avg cost=\u20ac90.00");
}

// The rows show one decimal and so does the header, one weight at one rounding: rounded once
// from the sum of the exact weights, not added up from the rows' texts.
TEST_F(SecurityPositionStrip, WeightIsTheSumOfExactWeightsNotOfTheirTexts) {
  struct Case {
    const char* what;
    std::vector<const char*> exact;  // each account's percent of the portfolio
    const char* expected;
  };
  // Each case gives a different answer if the rounded texts are added up. Three rows of 0.46 write
  // "0.5%" each and would total 1.5, while the exact sum of 1.38 reads 1.4. Four rows of 0.04
  // write "0.0%" each and would total nothing, while 0.16 reads 0.2. In the single row 12.35
  // rounds up to 12.4.
  const Case cases[] = {
      // Nine rows of 0.4277…% write "0.4%" each: 3.6 from the texts, 3.85002 exactly.
      {"rounded down nine times",
       {"0.42778", "0.42778", "0.42778", "0.42778", "0.42778", "0.42778", "0.42778", "0.42778", "0.42778"},
       "Weight=3.9%"},
      {"rounded up", {"0.46", "0.46", "0.46"}, "Weight=1.4%"},
      {"too small for one decimal", {"0.04", "0.04", "0.04", "0.04"}, "Weight=0.2%"},
      // One account: the row's own text, which the Holdings table shows.
      {"one row", {"12.35"}, "Weight=12.4%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<state::PositionRow> rows;
    for (const char* pct : c.exact) {
      rows.push_back(position_row("X", "A", "1", "$1.00", "$1.00", ""));
      rows.back().weight_pct = dec(pct);
      // The text is written from the same number by the shared formatter, so the one-row check
      // below compares the strip with what a table row would show.
      rows.back().weight_text = core::money_fmt::weight_text(dec(pct));
    }
    const auto stats = position_stats(rows, "X", core::Currency::USD);
    ASSERT_TRUE(stats);
    EXPECT_EQ(strip_texts_of(*stats).at(5), c.expected);
    if (rows.size() == 1) {
      EXPECT_EQ("Weight=" + rows.front().weight_text, c.expected);
    }
  }
}

TEST_F(SecurityPositionStrip, SumsBeyondTheDecimalRangeReadAsDashes) {
  // Each value is the largest a Decimal can hold, so a row alone is valid and adding the two
  // overflows. The sum must become unknown, and so must the gain that depends on it. The costs are
  // small and still add up to $2.00.
  const std::string huge = "$" + Decimal::max_value().to_string();
  const std::vector<state::PositionRow> rows = {position_row("X", "A", "1", huge.c_str(), "$1.00", "1%"),
                                                position_row("X", "B", "1", huge.c_str(), "$1.00", "1%")};
  const auto stats = position_stats(rows, "X", core::Currency::USD);
  ASSERT_TRUE(stats);
  EXPECT_EQ((*stats)[1].text, "\u2014");
  EXPECT_EQ((*stats)[4].text, "\u2014");
  EXPECT_EQ((*stats)[3].text, "$2.00");
}

TEST_F(SecurityPositionStrip, HidingAmountsMasksByKindAndFollowsTheFlag) {
  const std::vector<state::PositionRow> rows = {
      position_row("X", "Brokerage", "10", "$1,000.00", "$800.00", "12.3%"),
      position_row("X", "IRA", "5", "$500.00", "$450.00", "4.5%")};
  // The statistics are copied out of the optional and, like the list below, captured by reference
  // in the effect. Both therefore have to outlive the calls to set() that make the effect run
  // again.
  const auto stats = *position_stats(rows, "X", core::Currency::USD);
  std::vector<std::string> seen;
  // The fixture's base supplies this scope and the hidden flag. Masking happens inside an effect,
  // so reading the flag there subscribes to it, and each set() below refreshes the list before the
  // next line reads it. The list is cleared first because a new run would otherwise append to the
  // old texts.
  scope.run([&] {
    reactive::create_effect([&] {
      seen.clear();
      for (const auto& s : stats) seen.push_back(masked_stat_text(s.text, s.mask));
    });
  });
  EXPECT_EQ(seen[0], "15 sh");
  hidden.set(true);
  // Masking depends on the kind of figure. Shares, value and costs disappear whole; the gain hides
  // its amount and keeps its percentage; the accounts keep their count and names; the weight is
  // left as it is, since it gives away no amount.
  EXPECT_EQ(seen, (std::vector<std::string>{"•••••", "•••••", "•••••", "•••••", "••••• (+20.00%)", "16.8%",
                                            "2 · Brokerage (•••••) · IRA (•••••)"}));
  hidden.set(false);
  EXPECT_EQ(seen[1], "$1,500.00");
}

// --- page header --------------------------------------------------------------------------

TEST(SecurityPageHeader, TitlesSubtitlesPricesAndPills) {
  struct Case {
    const char* what;
    std::optional<SecurityRef> selection;
    std::optional<core::CompanyOverview> overview;
    std::optional<core::Currency> listed;
    bool priced;
    std::string title, subtitle, price;
    std::optional<core::Currency> pill;
  };
  core::CompanyOverview apple = overview_of("AAPL");
  apple.exchange = "NasdaqGS";
  core::CompanyOverview no_name = overview_of("AAPL", "");
  // Set but empty, which is not the same as unset: here the subtitle keeps its separator and reads
  // ": AAPL", while the SAP overview has no exchange set and its subtitle is the symbol alone.
  no_name.exchange = "";
  core::CompanyOverview euro = overview_of("SAP", "SAP SE");
  euro.currency = core::Currency::EUR;
  const Case cases[] = {
      {"loaded", header_ref("AAPL", "Typed"), apple, std::nullopt, true, "Apple Inc.", "NasdaqGS: AAPL",
       "$123.45", std::nullopt},
      {"not loaded: navigated name", header_ref("AAPL", "Typed"), std::nullopt, std::nullopt, false, "Typed",
       "AAPL", "—", std::nullopt},
      {"empty name and exchange", header_ref("AAPL"), no_name, std::nullopt, true, "AAPL", ": AAPL",
       "$123.45", std::nullopt},
      {"foreign listing", header_ref("SAP"), euro, std::nullopt, true, "SAP SE", "SAP", "€123.45",
       core::Currency::EUR},
      {"not loaded: listed currency, no price", header_ref("SAP"), std::nullopt, core::Currency::EUR, false,
       "SAP", "SAP", "—", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeaderSnapshot snap;
    snap.selection = c.selection;
    snap.overview = c.overview;
    snap.listed_currency = c.listed;
    snap.price_state = c.priced ? PriceState::Known : PriceState::NotLoaded;
    // Set even in the cases that are not loaded. The price text must follow the state and write a
    // dash, not show a close that happens to be present.
    snap.last_close = dec("123.45");
    EXPECT_EQ(header_title(snap), c.title);
    EXPECT_EQ(header_subtitle(snap), c.subtitle);
    EXPECT_EQ(header_price_text(snap), c.price);
    EXPECT_EQ(header_currency_pill(snap), c.pill);
  }
  HeaderSnapshot listed;
  listed.selection = header_ref("SAP");
  listed.listed_currency = core::Currency::EUR;
  // The price currency is known from the listing alone, before any price is. The table's last case
  // has the same listing and expects no pill, because a pill needs a price to stand beside.
  EXPECT_EQ(header_price_currency(listed), core::Currency::EUR);
}

// Counts whole days from today to the next earnings date. Today itself is 0 and still has a
// caption, a date already past has none, and a date eight days ahead shows that the caption does
// not stop after a week.
TEST(SecurityPageHeader, EarningsCaptionCountsDaysFromToday) {
  const core::Date today = year(2026) / 3 / 10;
  struct Case {
    core::Date date;
    std::optional<int64_t> days;
  };
  const Case cases[] = {
      {year(2026) / 3 / 9, std::nullopt}, {today, 0}, {year(2026) / 3 / 17, 7}, {year(2026) / 3 / 18, 8}};
  for (const Case& c : cases) {
    HeaderSnapshot snap;
    snap.selection = header_ref("AAPL");
    snap.overview = overview_of("AAPL");
    // The summary is optional, so it is created first; assigning the date through an empty one
    // would be undefined behaviour.
    snap.overview->earnings = core::EarningsSummary{};
    snap.overview->earnings->next_earnings_date = c.date;
    const auto caption = header_earnings_caption(snap, today);
    EXPECT_EQ(caption ? std::optional<int64_t>(caption->days) : std::optional<int64_t>(), c.days);
  }
  // With no overview there is no earnings date to count to, so the caption is absent whatever
  // today is.
  HeaderSnapshot not_loaded;
  EXPECT_FALSE(header_earnings_caption(not_loaded, today));
}

TEST(SecurityPageHeader, BlankSymbolIsNotHeldAndAddTagNamesTheSecurity) {
  // Three spaces trim to an empty symbol. The row below has an empty id as well, and the two must
  // not be taken for a match: a blank selection is never held, even with rows present.
  HeaderSnapshot snap;
  snap.selection = header_ref("   ");
  snap.held_rows = {position_row("", "A", "1", "$1.00", "", "")};
  EXPECT_EQ(header_trimmed_symbol(snap), "");
  EXPECT_FALSE(header_held(snap));

  reactive::Scope scope = reactive::Scope::root().child();
  // The signal is created inside a child scope so that disposing the scope at the end of the test
  // releases it.
  auto target = scope.run([] { return reactive::create_signal(std::optional<state::SecurityTarget>()); });
  HeaderSnapshot held;
  held.selection = header_ref("aapl", "Apple");
  held.held_key = "AAPL";
  held.held_rows = {position_row("AAPL", "A", "1", "$1.00", "", "")};
  EXPECT_TRUE(header_held(held));
  add_tag_click(target, held);
  // The target carries the upper-case identifier found on the held row beside the symbol and name
  // as the page was opened with them. Starting from "aapl" keeps the two forms distinguishable.
  EXPECT_EQ(target.get_untracked(), (state::SecurityTarget{"AAPL", "aapl", "Apple"}));
  scope.dispose();
}

// --- breadcrumb ---------------------------------------------------------------------------

class SecurityBreadcrumb : public ::testing::Test {
 protected:
  // Starts each test with NVDA open, reached by way of AAPL and then MSFT. The signals are made
  // inside the scope because it owns them.
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      signals.selected = reactive::create_signal(
          std::optional<state::RecentSecurity>(state::RecentSecurity{"NVDA", "", {}}));
      // An empty research object and not a null pointer, so the tests can tell a handler that
      // clears the detail from one that leaves it alone.
      signals.detail = reactive::create_signal(std::make_shared<const state::SecurityResearch>());
      signals.history = reactive::create_signal(
          std::vector<state::RecentSecurity>{{"AAPL", "Apple Inc.", {}}, {"MSFT", "", {}}});
      signals.view = reactive::create_signal(state::View::Security);
    });
  }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
  BreadcrumbSignals signals;
};

// Four crumbs come from one origin, two history entries and the current security. An entry with a
// name reads "name (symbol)", and one without reads as its symbol.
TEST_F(SecurityBreadcrumb, CrumbsAndLabels) {
  BreadcrumbState st{state::View::Holdings, signals.history.get_untracked(),
                     signals.selected.get_untracked()};
  const auto crumbs = breadcrumb_crumbs(st);
  ASSERT_EQ(crumbs.size(), 4u);
  EXPECT_EQ(crumbs[0].text, "Holdings");
  EXPECT_EQ(crumbs[1].text, "Apple Inc. (AAPL)");
  EXPECT_EQ(crumbs[2].text, "MSFT");
  // The index counts within the history, not within the crumbs: MSFT is the third crumb but the
  // second entry. This is the number the click handler expects.
  EXPECT_EQ(crumbs[2].index, 1u);
  EXPECT_EQ(crumbs[3].kind, CrumbKind::Current);
  EXPECT_EQ(
      breadcrumb_crumbs({state::View::ImportReview, {}, state::RecentSecurity{"X", "", {}}}).front().text,
      "Import review");
}

// Clicking an entry opens it and keeps just the entries before it. For index 0 nothing comes
// before, so AAPL opens with an empty trail, and MSFT and NVDA are not kept as places to go back
// to.
TEST_F(SecurityBreadcrumb, HistoryClickAtIndexZeroEmptiesTheHistory) {
  breadcrumb_history_click(signals, 0);
  EXPECT_TRUE(signals.history.get_untracked().empty());
  EXPECT_EQ(signals.selected.get_untracked()->symbol, "AAPL");
  // The old research is dropped along with the selection, so NVDA's figures cannot appear under
  // AAPL while its own are loading.
  EXPECT_EQ(signals.detail.get_untracked(), nullptr);
  EXPECT_EQ(signals.view.get_untracked(), state::View::Security);
}

// A crumb drawn for a longer history can still be clicked after the history has shrunk. Index 1 is
// past the end of a one-entry trail, and the handler must leave every signal checked here
// untouched instead of reading out of range.
TEST_F(SecurityBreadcrumb, AHandlerOfALongerTrailDoesNothing) {
  signals.history.set({{"AAPL", "", {}}});
  // Kept to compare the pointer itself afterwards: equality of shared pointers means the same
  // object, so even an equal replacement would be noticed.
  const auto detail = signals.detail.get_untracked();
  breadcrumb_history_click(signals, 1);
  EXPECT_EQ(signals.history.get_untracked().size(), 1u);
  EXPECT_EQ(signals.selected.get_untracked()->symbol, "NVDA");
  EXPECT_EQ(signals.detail.get_untracked(), detail);
}

// Going back to the origin ends the whole visit: selection, research and trail are cleared
// together, so a security opened later starts without crumbs from this one.
TEST_F(SecurityBreadcrumb, OriginClickLeavesThePage) {
  breadcrumb_origin_click(signals, state::View::Holdings);
  EXPECT_FALSE(signals.selected.get_untracked());
  EXPECT_EQ(signals.detail.get_untracked(), nullptr);
  EXPECT_TRUE(signals.history.get_untracked().empty());
  EXPECT_EQ(signals.view.get_untracked(), state::View::Holdings);
}

// A record renamed after its page was opened (by this window or another program): the trail
// and the current crumb name it as the record is named now, as the title does; an entry with
// no record, or whose record has no name, keeps the name it was opened under.
TEST(SecurityBreadcrumbNames, EveryCrumbNamesItsRecordAsItIsNow) {
  reactive::Scope scope = reactive::Scope::root().child();
  // The state's signals are created inside the scope, as in the fixture above. This test has its
  // own scope because it needs the full application state, not the four breadcrumb signals.
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  const auto record = [](const char* id, std::optional<const char*> ticker, const char* name) {
    core::Security sec;
    sec.id = core::SecurityId(id);
    if (ticker) sec.ticker = *ticker;
    sec.name = name;
    return sec;
  };
  // The records cover the ways an entry can find its record. "xhom" and "BRK.B" match a ticker
  // without regard to case, the second one although its id is "BRKB"; "noname" and "idonly" have
  // no ticker to match and are found by id. "ZZZZ" below has no record at all.
  s.portfolio.securities.set({record("XHOM", "XHOM", "Renamed Holdings"),
                              record("BRKB", "brk.b", "Berkshire B"), record("NONAME", std::nullopt, ""),
                              record("IDONLY", std::nullopt, "By Id")});
  s.nav.security_return_view.set(state::View::Holdings);
  s.nav.security_history.set({{"xhom", "Old Holdings", {}},
                              {"BRK.B", "Berkshire", {}},
                              {"noname", "Kept Name", {}},
                              {"idonly", "", {}},
                              {"ZZZZ", "Unknown Co", {}}});
  s.subject.open_security.set(state::RecentSecurity{"XHOM", "Old Holdings", {}});
  std::vector<std::string> texts;
  // The last text comes from the open security and the first from the return view, with the
  // history between them. The symbol in brackets stays as the entry stores it, so the renamed
  // holding appears both as "(xhom)" and as "(XHOM)".
  for (const Crumb& c : breadcrumb_crumbs(breadcrumb_state(s))) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Holdings", "Renamed Holdings (xhom)", "Berkshire B (BRK.B)",
                                             "Kept Name (noname)", "By Id (idonly)", "Unknown Co (ZZZZ)",
                                             "Renamed Holdings (XHOM)"}));
  // The stored entries are left as they are: what the page loads by stays the same.
  EXPECT_EQ(s.subject.open_security.get_untracked()->name, "Old Holdings");
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::security
