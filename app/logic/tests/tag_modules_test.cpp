// The tag page's modules without widgets: the members table's figures, cells and keys, the
// members' comparables and their CSV, the performance chart and the linked notes.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/tags/modules/comparables.h"
#include "app/logic/pages/tags/modules/members_table.h"
#include "app/logic/pages/tags/modules/price_chart.h"
#include "app/logic/pages/tags/modules/tag_notes.h"
#include "app/logic/tests/ui_context_fixture.h"

namespace vek::app::tags {
namespace {
namespace tag_modules_test {

using core::dec;
using Strings = std::vector<std::string>;
using namespace std::chrono;

// The key differs from the ticker on purpose: quotes are looked up by "sec-ABC" and overviews by
// "ABC", so a test that mixed the two would find nothing. The key is built before ticker is moved
// from, and the name is read back from r.ticker, so the order of these lines matters.
MemberRow row(std::string ticker, bool held = false) {
  MemberRow r;
  r.key = "sec-" + ticker;
  r.ticker = std::move(ticker);
  r.name = r.ticker + " Inc.";
  r.held = held;
  return r;
}

core::CompanyOverview overview(std::string symbol) {
  core::CompanyOverview o;
  // The symbol is copied, not moved, because the next line still reads it for the name.
  o.symbol = symbol;
  o.name = symbol + " Corp";
  return o;
}

TEST(MemberStats, ValuationTextsFromTheOverview) {
  core::CompanyOverview priced = overview("PE");
  // The multiple is rounded to one place, so 24.456 reads 24.5×. The row is "pe" and the map key
  // "PE", so the lookup has to upper-case the ticker as well.
  priced.pe_ratio = dec("24.456");
  const CompanyOverviews one_pe = {{"PE", priced}};
  EXPECT_EQ(member_stats(row("pe"), one_pe, {}, member_places({row("pe")}, one_pe)).pe_text, "24.5\u00d7");

  core::CompanyOverview only_yield = overview("ABC");
  // The yield is a fraction, not a percentage: 0.031 reads 3.1%. With no finer yield in the column
  // one decimal is enough, unlike the two decimals of the next test.
  only_yield.dividend_yield = dec("0.031");
  const CompanyOverviews one_yield = {{"ABC", only_yield}};
  const MemberStats stats = member_stats(row("abc"), one_yield, {}, member_places({row("abc")}, one_yield));
  EXPECT_EQ(stats.pe_text, "\u2014");
  EXPECT_EQ(stats.market_cap_text, "\u2014");
  EXPECT_EQ(stats.yield_text, "3.1%");  // the lower-case ticker finds the upper-case entry

  // Without an overview each of the three texts is a dash and the range is unknown with position
  // 0. Default places will do, since there is no figure to write with them.
  const MemberStats none = member_stats(row("ZZZ"), one_yield, {}, {});
  EXPECT_EQ(none, (MemberStats{false, 0, "\u2014", "\u2014", "\u2014"}));
}

// The precision belongs to the column, not to the cell. 1.35% needs two decimals, so 1.3% is
// written 1.30% and 2% is written 2.00%. The multiples keep one place, so 32.14 reads 32.1×. A
// negative multiple reads "n/m", while an absent figure reads as a dash.
TEST(MemberStats, ThePeAndYieldColumnsWriteEveryMemberAtOnePrecision) {
  struct Member {
    const char* ticker;
    std::optional<const char*> pe;
    std::optional<const char*> yield;
    const char* pe_text;
    const char* yield_text;
  };
  const std::vector<Member> members = {
      {"XAAA", "12", "0.013", "12.0\u00d7", "1.30%"},
      {"XAAB", "32.14", "0.0135", "32.1\u00d7", "1.35%"},
      {"XAAC", "-4", "0.02", "n/m", "2.00%"},
      {"XAAD", std::nullopt, std::nullopt, "\u2014", "\u2014"},
  };
  CompanyOverviews overviews;
  std::vector<MemberRow> rows;
  for (const Member& m : members) {
    core::CompanyOverview o = overview(m.ticker);
    if (m.pe) o.pe_ratio = dec(*m.pe);
    if (m.yield) o.dividend_yield = dec(*m.yield);
    overviews.emplace(m.ticker, o);
    rows.push_back(row(m.ticker));
  }
  // The places are worked out once over all the rows and then handed to each member's call.
  // Working them out row by row would let 1.3% stand beside 1.35%.
  const MemberPlaces places = member_places(rows, overviews);
  for (size_t i = 0; i < members.size(); ++i) {
    const MemberStats stats = member_stats(rows[i], overviews, {}, places);
    EXPECT_EQ(stats.pe_text, members[i].pe_text) << members[i].ticker;
    EXPECT_EQ(stats.yield_text, members[i].yield_text) << members[i].ticker;
  }
  // Whole multiples alone keep their place too: 12.0× beside 14.0×, as on the tag card.
  EXPECT_EQ(member_places({rows[0]}, {{"XAAA", overviews.at("XAAA")}}).pe, 1u);
}

// The columns' needs, measured: 7 px a byte in any style, so each need is its widest text.
TEST(MembersFit, EachColumnNeedsItsWidestTextAndTheTickerItsBadge) {
  // The width counts bytes and ignores the style, so the expected needs below can be worked out by
  // hand without a font.
  const components::table::MeasureWidth measure = [](std::string_view text, const theme::StyleRecord&) {
    return 7.0 * static_cast<double>(text.size());
  };
  MemberRow held = row("LRCX", true);
  held.market_value = "€1,234,567.89";  // 15 bytes: "€" is three
  held.quantity = "12";
  // "ASMLW" is the longer ticker, 35 px against 28, but it is not held and has no badge. The
  // column's need therefore comes from "LRCX" with its badge, 74 px in all.
  MemberRow plain = row("ASMLW");
  plain.last = "CHF 1,234.50";
  MemberStats stats;
  stats.market_cap_text = "CHF 195.32B";
  // The stats run parallel to the rows: the first belongs to LRCX and the empty one to ASMLW.
  const MembersWidths needs = members_needs({held, plain}, {stats, MemberStats{}}, false, measure);
  // "LRCX" 28 and its badge: "HELD" 28, its padding 10, border 2 and the gap 6.
  EXPECT_EQ(needs[kTickerColumn], 28 + 28 + 10 + 2 + 6);
  // The name column asks for a fixed least width instead of its widest text, since it is the
  // column that gives way when room runs out.
  EXPECT_EQ(needs[kNameColumn], kMembersNameLeast);
  EXPECT_EQ(needs[3], 7 * 12);  // "CHF 1,234.50"
  EXPECT_EQ(needs[7], 7 * 11);
  EXPECT_EQ(needs[11], 7 * 15);
  EXPECT_EQ(needs[10], 7 * 3);  // the header "Qty" is wider than "12"
  // The sparkline and range columns are drawn, so their needs are constants and not measured
  // texts.
  EXPECT_EQ(needs[2], kMembersSparkWidth);
  EXPECT_EQ(needs[9], kMembersRangeWidth);
  // Hidden amounts are measured as they show: masked.
  const MembersWidths hidden = members_needs({held}, {stats}, true, measure);
  // The mask replaces the 15 bytes of the market value in the measurement, so the column's need
  // does not follow the length of the hidden amount.
  EXPECT_EQ(hidden[11], 7.0 * std::string(visibility::kMask).size());
}

// At every width the row fits: all columns at their own widths where there is room, else at
// their needs, the least needed leaving first; ticker and name always stay.
TEST(MembersFit, TheRowFitsEveryWidthAndColumnsLeaveLeastNeededFirst) {
  MembersWidths needs{};
  for (size_t i = 0; i < kMembersColumns; ++i) needs[i] = 50;
  needs[kTickerColumn] = 80;
  needs[kNameColumn] = kMembersNameLeast;
  needs[11] = 130;  // a market value wider than its column's own 120
  // The columns in the order they leave, the first to go first: 2 is the sparkline and 3 the last
  // price. The ticker and the name are not listed, which leaves eleven of the thirteen.
  const size_t leave_order[] = {2, 8, 9, 6, 7, 4, 10, 12, 11, 5, 3};

  // With room to spare each column takes the larger of its own width and its need, so column 11
  // gets 130 and not its usual 120. The space left over is not shared out among the columns.
  const MembersFit wide = members_fit(needs, 1500);
  for (size_t i = 0; i < kMembersColumns; ++i) {
    EXPECT_TRUE(wide.shown[i]) << i;
    EXPECT_EQ(wide.widths[i], std::max(members_columns()[i].width, needs[i])) << i;
  }
  EXPECT_LE(members_row_width(wide), 1500);

  for (double available : {1300.0, 1000.0, 800.0, 600.0, 420.0, 300.0, 200.0}) {
    SCOPED_TRACE(available);
    const MembersFit fit = members_fit(needs, available);
    EXPECT_LE(members_row_width(fit), available);
    EXPECT_TRUE(fit.shown[kTickerColumn] && fit.shown[kNameColumn]);
    // Shown columns are a tail of the order: none shows while a more needed one has left.
    bool left = true;
    // left stays true while the walk meets hidden columns and turns false at the first shown one;
    // from there on each column must be shown. If 2, 8 and 9 are hidden and 6 is shown, a hidden 7
    // would fail.
    for (size_t i : leave_order) {
      if (fit.shown[i]) left = false;
      EXPECT_TRUE(left || fit.shown[i]) << "column " << i;
    }
    for (size_t i = 0; i < kMembersColumns; ++i) {
      // The name is left out of this check because it may be squeezed below its need, as the 150
      // px case further down shows.
      if (fit.shown[i] && i != kNameColumn) {
        EXPECT_GE(fit.widths[i], needs[i]) << i;
      }
    }
    // Room for one more column would have kept it.
    size_t shown = 0;
    for (bool b : fit.shown) shown += b ? 1 : 0;
    // Two shown columns are the ticker and the name, where the row may already be tighter than its
    // needs, and a full row has no column to bring back. The check applies between these two ends.
    if (shown > 2 && shown < kMembersColumns) {
      size_t next = 0;
      // The loop overwrites next, so it ends at the last hidden column in leaving order. That is
      // the most needed of the hidden ones and the first that would return with more room.
      for (size_t i : leave_order)
        if (!fit.shown[i]) next = i;
      EXPECT_GT(members_row_width(fit) + kMembersGap + needs[next], available);
    }
  }
  // 800 px: the thirteen at their needs are 926 wide, so the sparkline, yield and range leave.
  const MembersFit narrow = members_fit(needs, 800);
  // Each 50 px column that leaves also frees its 8 px gap, so the row goes from 926 to 868, 810
  // and 752. Two departures are not enough for 800 px, the third is, and column 6 stays.
  EXPECT_FALSE(narrow.shown[2] || narrow.shown[8] || narrow.shown[9]);
  EXPECT_TRUE(narrow.shown[6]);
  // Too narrow for the name's least: the name gives way, the ticker stays whole.
  const MembersFit tiny = members_fit(needs, 150);
  EXPECT_EQ(tiny.widths[kTickerColumn], 80);
  // Taking 24, the gap of 8 and the ticker's 80 from 150 leaves the name 38 px, well under its
  // least.
  EXPECT_EQ(tiny.widths[kNameColumn], 150 - 24 - 8 - 80);
  // A column left out is gone from the layout; a shown one has its width.
  EXPECT_EQ(members_column_style(narrow, 2).display, theme::Display::None);
  EXPECT_NE(members_column_style(narrow, 6).display, theme::Display::None);
  // The layout takes the fitted width, 130, and not the column's default of 120, or the market
  // value would be cut.
  EXPECT_EQ(members_column_style(narrow, 11).width, theme::Length::px(130));
}

// The position is (price - low) / (high - low), held between 0 and 1. At 175 between 100 and 200
// it is 0.75; at 90 it would be -0.1 and reads 0.
TEST(MemberStats, RangePositionInsideTheFiftyTwoWeeks) {
  struct Case {
    const char* what;
    std::optional<const char*> quote;
    std::optional<const char*> prev_close;
    const char* low;
    const char* high;
    bool known;
    double position;
  };
  // The quote wins over the previous close: with 125 and 175 both given, the position is 0.25.
  // Equal bounds would divide by zero, and the last span is twice the largest decimal; both leave
  // the range unknown instead of failing.
  const Case cases[] = {
      {"the middle", "150", std::nullopt, "100", "200", true, 0.5},
      {"below the low", "90", std::nullopt, "100", "200", true, 0.0},
      {"above the high", "250", std::nullopt, "100", "200", true, 1.0},
      {"the previous close without a quote", std::nullopt, "175", "100", "200", true, 0.75},
      {"the quote over the previous close", "125", "175", "100", "200", true, 0.25},
      {"neither price", std::nullopt, std::nullopt, "100", "200", false, 0},
      {"equal bounds", "150", std::nullopt, "150", "150", false, 0},
      {"a span past the decimal range", "1", std::nullopt, "-79228162514264337593543950335",
       "79228162514264337593543950335", false, 0},
  };
  for (const Case& c : cases) {
    core::CompanyOverview o = overview("ABC");
    o.week52_low = dec(c.low);
    o.week52_high = dec(c.high);
    if (c.prev_close) o.prev_close = dec(*c.prev_close);
    QuoteRows quotes;
    // The quote is stored under the row's key, not its ticker, and its price comes as text that
    // has to be parsed.
    if (c.quote) quotes["sec-ABC"].price_text = *c.quote;
    const MemberStats stats = member_stats(row("ABC"), {{"ABC", o}}, quotes, {});
    EXPECT_EQ(stats.range_known, c.known) << c.what;
    // A position is compared when the range is known; otherwise the 0 in the case is a filler.
    if (c.known) {
      EXPECT_DOUBLE_EQ(stats.range_position, c.position) << c.what;
    }
  }
}

// Hiding covers what tells the size of a holding: the day's move in money, the quantity and the
// market value. The price, the percentage move and the weight stay readable.
TEST(MemberCells, AmountsMaskedByColumn) {
  MemberRow held = row("AAA", true);
  held.last = "$10.00";
  held.day_change = "+$1.00";
  held.day_change_pct = "+1.00%";
  held.market_value = "$100.00";
  held.weight = "+5.00%";          // the quantity is empty
  MemberRow watched = row("BBB");  // no position, so no position move
  watched.day_change_pct = "-2.00%";

  const std::string mask(visibility::kMask);
  const std::string dash = "\u2014";
  // The quantity is masked although it is empty, so the mask does not give away whether there is a
  // figure behind it.
  EXPECT_EQ(member_cell_texts(held, true), (MemberCellTexts{"$10.00", mask, "+1.00%", mask, mask, "+5.00%"}));
  // The day change differs from the quantity and the value: with no text it shows a dash even when
  // amounts are hidden. The quantity and the value are masked for a watched member too.
  EXPECT_EQ(member_cell_texts(watched, true), (MemberCellTexts{dash, dash, "-2.00%", mask, mask, dash}));
  EXPECT_EQ(member_cell_texts(held, false),
            (MemberCellTexts{"$10.00", "+$1.00", "+1.00%", dash, "$100.00", "+5.00%"}));
}

TEST(MemberCells, ThirtyDaySparklineNeedsTwoPoints) {
  const int64_t day = 86400;
  auto series = [](std::vector<state::SeriesPoint> p) {
    return std::make_shared<const std::vector<state::SeriesPoint>>(std::move(p));
  };
  // A missing series and one of a single point both give null, so a caller has one test for
  // "nothing to draw".
  EXPECT_EQ(thirty_day_points(nullptr), nullptr);
  EXPECT_EQ(thirty_day_points(series({{0, 5}})), nullptr);
  auto flat = thirty_day_points(series({{0, 5}, {day, 5}}));
  ASSERT_NE(flat, nullptr);
  EXPECT_TRUE(series_rising(*flat));  // equal prices count as rising
  // Only the last thirty days are kept.
  auto long_run = thirty_day_points(series({{0, 9}, {40 * day, 8}, {60 * day, 7}, {70 * day, 6}}));
  ASSERT_NE(long_run, nullptr);
  // The thirty days are counted back from the series' last point, not from the clock: 70 - 30 =
  // 40, so the point at day 40 is kept and the one at day 0 dropped. The start of the window is
  // inclusive.
  EXPECT_EQ(*long_run, (components::SparkSeries{{40.0 * day, 8}, {60.0 * day, 7}, {70.0 * day, 6}}));
  EXPECT_FALSE(series_rising(*long_run));
}

class MembersNav : public testing::UiContextTest {
 protected:
  // Each call builds a handle over its own list of rows, T0, T1 and so on, but all handles share
  // the fixture's two signals. A selection set under one list therefore carries over to the next,
  // which is how stale indices come about.
  components::table::NavHandle nav(size_t rows) {
    std::vector<MemberRow> list;
    for (size_t i = 0; i < rows; ++i) list.push_back(row("T" + std::to_string(i)));
    return members_nav(selected, activation_list(list), open);
  }
  void SetUp() override {
    UiContextTest::SetUp();
    // The signals are created inside the scope, after the base class has set itself up, and before
    // a test calls nav, which passes them on.
    scope.run([&] {
      selected = reactive::create_signal(std::optional<size_t>());
      open = reactive::create_signal(std::optional<state::SecurityTarget>());
    });
  }
  reactive::Signal<std::optional<size_t>> selected;
  reactive::Signal<std::optional<state::SecurityTarget>> open;
};

// A move wraps around and a page clamps. From row 4 of 5 one step down gives 0; from row 25 of 30
// one page down gives 29. With nothing selected, down starts at the first row and up at the last.
TEST_F(MembersNav, MovesWrapPagesClampAndStaleSelectionsOpenNothing) {
  struct Step {
    size_t rows;
    std::optional<size_t> from;
    enum { Move, Page } kind;
    double by;
    std::optional<size_t> to;
  };
  // One page is 12 rows here: 25 goes up to 13, and half a page from 0 gives 6. A stale 9 in a
  // list of 3 moves to (9 + 1) mod 3 = 1, while paging from it clamps to 2. An empty list clears
  // the selection.
  const Step steps[] = {
      {5, 4, Step::Move, 1, 0},    {5, std::nullopt, Step::Move, -1, 4}, {5, std::nullopt, Step::Move, 1, 0},
      {30, 25, Step::Page, 1, 29}, {30, 25, Step::Page, -1, 13},         {3, 9, Step::Move, 1, 1},
      {3, 9, Step::Page, 1, 2},    {0, 2, Step::Move, 1, std::nullopt},  {0, 2, Step::Page, 1, std::nullopt},
      {30, 0, Step::Page, 0.5, 6},
  };
  for (const Step& s : steps) {
    const components::table::NavHandle h = nav(s.rows);
    // The selection is set after the handle is built, so the handle has to read the signal when a
    // key is pressed and not keep an earlier value.
    selected.set(s.from);
    if (s.kind == Step::Move)
      (*h.move_by)(static_cast<ptrdiff_t>(s.by));
    else
      (*h.page)(s.by);
    EXPECT_EQ(selected.get_untracked(), s.to)
        << s.rows << " rows from " << s.from.value_or(99) << " by " << s.by;
  }

  const components::table::NavHandle three = nav(3);
  // Row 9 no longer exists in a list of three. Opening must check the index against the list, or
  // it would read past its end.
  selected.set(9);
  (*three.open)();
  EXPECT_FALSE(open.get_untracked());
  selected.set(1);
  (*three.open)();
  // The target carries the security's key, not its row number, so it stays right if the table is
  // reordered afterwards.
  EXPECT_EQ(open.get_untracked(), (state::SecurityTarget{"sec-T1", "T1", "T1 Inc."}));
  EXPECT_EQ(selected.get_untracked(), 1u);  // opening keeps the selection
}

// Comparables

struct Membership {
  std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>> map;
  QuoteRows quotes;
  // Each security gets exactly one tag here, and adding the same id again replaces its tag and its
  // quote.
  void add(const std::string& id, const std::string& symbol, const std::string& tag = "t1") {
    map[core::SecurityId(id)] =
        std::make_shared<const std::vector<core::TagId>>(std::vector{core::TagId(tag)});
    quotes[id].security_id = id;
    quotes[id].symbol = symbol;
    quotes[id].name = symbol + " Corp";
  }
  // This copies the map into a new snapshot, so a later add does not show in one already handed
  // out. Call it again after each change.
  state::SymbolTagMap shared() const { return std::make_shared<const decltype(map)>(map); }
};

TEST(TagComps, ComparedTickersAreUpperCasedSortedOnceAndAtMostTwentyFour) {
  Membership m;
  // The numbers start at 10 so that all the symbols have two digits and sort as text in the order
  // they were added, from T10 to T39.
  for (int i = 0; i < 30; ++i) m.add("id" + std::to_string(i), "t" + std::to_string(10 + i));
  EXPECT_EQ(comps_tickers(core::TagId("t1"), m.shared(), m.quotes).size(), 24u);
  EXPECT_EQ(comps_tickers(core::TagId("t1"), m.shared(), m.quotes).front(), "T10");
  // The caption beside the page's "30 members" says the comparison holds 24 of them.
  EXPECT_EQ(comps_caption(comps_member_count(core::TagId("t1"), m.shared(), m.quotes)), "24 of 30 members");
  // The caption names a limit when the count goes over it: 30 reads "24 of 30 members", but
  // exactly 24 reads plainly.
  EXPECT_EQ(comps_caption(24), "24 members");

  Membership few;
  few.add("a", "msft");
  few.add("b", "MSFT");
  few.add("c", "AMD");
  few.add("d", "XOM", "t2");
  // This member shares the tag of "a" but has no quote, so there is no symbol to compare it by and
  // it is left out.
  few.map[core::SecurityId("noquote")] = few.map[core::SecurityId("a")];
  // "msft" and "MSFT" are two securities but one ticker once upper-cased, and XOM belongs to the
  // other tag.
  EXPECT_EQ(comps_tickers(core::TagId("t1"), few.shared(), few.quotes), (Strings{"AMD", "MSFT"}));
  // No tag chosen and a tag without members both count zero, and zero gives an empty caption, not
  // "0 members".
  EXPECT_EQ(comps_caption(comps_member_count(std::nullopt, few.shared(), few.quotes)), "");
  EXPECT_EQ(comps_caption(comps_member_count(core::TagId("none"), few.shared(), few.quotes)), "");
  EXPECT_EQ(comps_caption(1), "1 member");
}

TEST(TagComps, RowsOnlyForMembersWithAnOverview) {
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  core::CompanyOverview amd = overview("AMD");
  amd.pe_ratio = dec("40");
  (*overviews)["AMD"] = amd;
  const CompsChoice choice;
  // Nothing at all is returned when there are no tickers to compare, even though overviews are
  // there.
  EXPECT_FALSE(tag_comps({}, overviews, nullptr, choice));
  const std::optional<TagComps> comps = tag_comps({"AMD", "MSFT"}, overviews, nullptr, choice);
  ASSERT_TRUE(comps);
  ASSERT_EQ(comps->table.rows.size(), 1u);
  EXPECT_EQ(comps->table.rows[0].ticker, "AMD");
  // With a ticker but no overviews the result is present and its table is empty. Callers have to
  // tell this apart from the missing result above.
  const std::optional<TagComps> none = tag_comps({"MSFT"}, nullptr, nullptr, choice);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->table.rows.empty());
}

TEST(TagComps, TheGrowthColumnAndScatterTakeTheThreeYearRateOrNothing) {
  // Revenue of the fiscal years 2021 to 2024 ("" where none was reported) and the 3-year
  // rate it gives, shown in the column and plotted; none reads "—" and has no point.
  struct Case {
    std::string ticker;
    Strings revenue;
    std::optional<std::string> cagr;
  };
  // The rate is (last / first)^(1/3) - 1 over three yearly steps: 133.1 / 100 = 1.331 gives 0.1,
  // and 145.8 / 200 = 0.729 gives -0.1. BBB shows that a rate of zero is a figure and not a gap.
  const std::vector<Case> cases = {
      {"AAA", {"100", "110", "121", "133.1"}, "0.1"},
      {"BBB", {"50", "50", "50", "50"}, "0"},
      {"CCC", {"200", "180", "162", "145.8"}, "-0.1"},
      {"DDD", {"", "", "90", "100"}, std::nullopt},    // one yearly change only
      {"EEE", {"0", "10", "20", "40"}, std::nullopt},  // no positive start
  };
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  Strings tickers;
  for (const Case& c : cases) {
    core::CompanyOverview o = overview(c.ticker);
    // Each company gets the same price to sales, so a point missing from the scatter can come from
    // the growth rate alone.
    o.price_to_sales = dec("3");
    (*overviews)[c.ticker] = o;
    tickers.push_back(c.ticker);
    for (size_t y = 0; y < c.revenue.size(); ++y) {
      // A year without revenue gets no period at all, since a zero there would count as a reported
      // figure.
      if (c.revenue[y].empty()) continue;
      core::FundamentalPeriod p;
      p.symbol = c.ticker;
      p.freq = core::PeriodFreq::Annual;
      p.period_end = year{2021 + static_cast<int>(y)} / December / 31;
      p.revenue = dec(c.revenue[y]);
      (*periods)[c.ticker].push_back(p);
    }
  }
  CompsChoice choice;
  choice.tmpl = core::CompTemplate::Growth;
  choice.x = core::ScatterMetric::RevCagr3y;
  choice.y = core::ScatterMetric::Ps;
  const std::optional<TagComps> comps = tag_comps(tickers, overviews, periods, choice);
  ASSERT_TRUE(comps);
  // The cells below are read by index 1, so the test stops here if the growth column is not at
  // that place.
  ASSERT_EQ(comps->table.columns.at(1), "Rev CAGR 3Y");
  std::map<std::string, std::optional<std::string>> column, expected_column, plotted, expected_plotted;
  for (const core::CompRow& row : comps->table.rows) {
    const auto& v = row.cells.at(1).value;
    // A row without a rate is still entered, as an empty value, so the comparison tells it from a
    // row that is absent. All five companies belong in the column, but three in the plot.
    column[row.ticker] = v ? std::optional(v->normalize().to_string()) : std::nullopt;
  }
  for (const core::ScatterPoint& p : comps->scatter_points) plotted[p.ticker] = p.x.normalize().to_string();
  for (const Case& c : cases) {
    expected_column[c.ticker] = c.cagr;
    if (c.cagr) expected_plotted[c.ticker] = c.cagr;
  }
  EXPECT_EQ(column, expected_column);
  EXPECT_EQ(plotted, expected_plotted);

  // Members that all lack three years show no rate, not their yearly change in its place.
  const std::optional<TagComps> short_history = tag_comps({"DDD"}, overviews, periods, choice);
  ASSERT_TRUE(short_history);
  ASSERT_EQ(short_history->table.rows.size(), 1u);
  // DDD's single change, 90 to 100, is about 11%. Showing it under a three-year heading would be
  // wrong, so the cell stays empty.
  EXPECT_FALSE(short_history->table.rows[0].cells.at(1).value);
  EXPECT_TRUE(short_history->scatter_points.empty());
}

TEST(TagComps, ExportNamesTheMetricSetAndQuotesTexts) {
  Membership m;
  m.add("a", "AAA");
  m.add("b", "BBB");
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  core::CompanyOverview a = overview("AAA");
  // The comma in the name forces the CSV to quote it; unquoted, the rest of the row would shift by
  // one column.
  a.name = "Alpha, Inc.";
  a.pe_ratio = dec("12.5");
  core::CompanyOverview b = overview("BBB");
  (*overviews)["AAA"] = a;
  (*overviews)["BBB"] = b;

  CompsInputs in{core::TagId("t1"), m.shared(), m.quotes, overviews, nullptr, {}};
  // The same inputs are exported twice with the metric set changed in between, and the file name
  // follows the set.
  in.choice.tmpl = core::CompTemplate::Growth;
  const std::optional<csv_export::ExportFile> file = tag_comps_export(in);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->default_name, "tag-comps-growth.csv");
  in.choice.tmpl = core::CompTemplate::TradingMultiples;
  const std::optional<csv_export::ExportFile> multiples = tag_comps_export(in);
  ASSERT_TRUE(multiples);
  EXPECT_EQ(multiples->default_name, "tag-comps-trading-multiples.csv");
  const std::string& text = multiples->text;
  // There are more lines than the two members need, because summary lines such as Min, checked
  // below, are exported too.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  EXPECT_NE(text.find("AAA,\"Alpha, Inc.\","), std::string::npos) << text;
  EXPECT_NE(text.find(",,"), std::string::npos) << text;  // BBB's missing figures
  // The leading line break ties "Min" to the start of a line, and the two commas show that the
  // name field of a summary line is left empty.
  EXPECT_NE(text.find("\nMin,,"), std::string::npos) << text;

  CompsInputs no_tag = in;
  no_tag.tag.reset();
  EXPECT_FALSE(tag_comps_export(no_tag));
  // Without overviews the table has no rows, and then no file is offered, not one holding summary
  // lines alone.
  CompsInputs no_rows = in;
  no_rows.overviews = nullptr;
  EXPECT_FALSE(tag_comps_export(no_rows));
}

TEST(TagComps, ChoosingAMemberIgnoresAsciiCase) {
  Membership m;
  m.add("sec-msft", "MSFT");
  // The id and the name come from the quote that matched, but the ticker is kept as it was asked
  // for, in lower case.
  EXPECT_EQ(member_security(m.quotes, "msft"), (state::SecurityTarget{"sec-msft", "msft", "MSFT Corp"}));
  // An unknown ticker still gives a target: its id is empty and the ticker stands in for the name.
  EXPECT_EQ(member_security(m.quotes, "NVDA"), (state::SecurityTarget{"", "NVDA", "NVDA"}));
}

// Performance chart

class TagChart : public testing::UiContextTest {};

state::SharedSeries closes(std::vector<state::SeriesPoint> p) {
  return std::make_shared<const std::vector<state::SeriesPoint>>(std::move(p));
}

// The close at 50 lies before the start and is dropped, so 50 at time 100 is the base: 55 reads
// +10 and 45 reads -10. The times themselves are kept.
TEST_F(TagChart, RebasesToTheFirstCloseInTheWindow) {
  const std::vector<state::SeriesPoint> points{{50, 99}, {100, 50}, {200, 55}, {300, 45}};
  const charts::PointList rebased = percent_change_since(points, 100);
  ASSERT_EQ(rebased.size(), 3u);
  EXPECT_DOUBLE_EQ(rebased[0].y, 0);
  EXPECT_NEAR(rebased[1].y, 10, 1e-9);
  EXPECT_NEAR(rebased[2].y, -10, 1e-9);
  EXPECT_DOUBLE_EQ(rebased[0].x, 100);
  EXPECT_TRUE(percent_change_since(points, 300).empty());                        // one close
  // A first close of zero cannot be a base to divide by. The whole line is given up, not rebased
  // to the next close.
  EXPECT_TRUE(percent_change_since({{100, 0}, {200, 5}, {300, 6}}, 0).empty());  // first close 0
}

TEST_F(TagChart, MembersKeepTheirColoursAndTheBenchmarkIsDashed) {
  const core::Date today = 2026y / March / 15d;
  const int64_t t0 = charts::utc_midnight(2026y / March / 1d);
  state::TagInsights data;
  data.members = {{"AAA", closes({{t0, 10}, {t0 + 86400, 11}})},
                  {"BBB", closes({{t0, 10}})},
                  {"CCC", closes({{t0, 20}, {t0 + 86400, 19}})}};
  data.benchmark = std::pair{std::string("SPY"), closes({{t0, 400}, {t0 + 86400, 404}})};
  const charts::ChartSpec spec = tag_chart_spec(data, TagChartRange::OneMonth, today);
  // BBB has one close and draws no line, which leaves AAA, CCC and the benchmark, in that order.
  ASSERT_EQ(spec.series.size(), 3u);
  EXPECT_EQ(spec.series[1].label, "CCC");
  // The colour follows the member's place in the data, where CCC is at 2, not its place among the
  // drawn lines, where it is at 1. Otherwise a member would change colour when another one lacks
  // data.
  EXPECT_EQ(spec.series[1].color, theme::series_color(2));
  EXPECT_EQ(spec.series[2].style, charts::SeriesStyle::Dashed);
  EXPECT_EQ(spec.series[2].color, theme::color(core::theme::ThemeToken::TextTertiary));
  EXPECT_EQ(spec.value_kind, charts::ChartValueKind::signed_percent());
  EXPECT_FALSE(spec.empty_text);

  EXPECT_EQ(tag_chart_spec(std::nullopt, TagChartRange::OneYear, today).empty_text, "No price history yet");
  state::TagInsights bare;
  bare.members = {{"BBB", closes({{t0, 10}})}, {"NIL", nullptr}};
  // One member has a single close and the other no series, so no longer range could help and the
  // text does not suggest one.
  EXPECT_EQ(tag_chart_spec(bare, TagChartRange::OneYear, today).empty_text, "No price history yet");
  EXPECT_TRUE(tag_chart_spec(bare, TagChartRange::OneYear, today).series.empty());
}

TEST_F(TagChart, RangesStartFromTodayAndYearToDateFromTheFirstOfJanuary) {
  // The first of January makes the month ranges cross into the year before, and makes the year to
  // date start today.
  const core::Date today = 2026y / January / 1d;
  EXPECT_EQ(range_start(TagChartRange::OneMonth, today), 2025y / December / 1d);
  EXPECT_EQ(range_start(TagChartRange::ThreeMonths, today), 2025y / October / 1d);
  EXPECT_EQ(range_start(TagChartRange::SixMonths, today), 2025y / July / 1d);
  EXPECT_EQ(range_start(TagChartRange::YearToDate, today), 2026y / January / 1d);
  EXPECT_EQ(range_start(TagChartRange::OneYear, today), 2025y / January / 1d);

  const int64_t new_year = charts::utc_midnight(today);
  state::TagInsights one_close;
  // Two closes exist, but the one a day earlier falls before the window and may not serve as its
  // base. That leaves one, too few for a line.
  one_close.members = {{"AAA", closes({{new_year - 86400, 10}, {new_year, 11}})}};
  EXPECT_TRUE(tag_chart_spec(one_close, TagChartRange::YearToDate, today).series.empty());
  // The history is there, only not in the window: the text says the range is too short.
  EXPECT_EQ(tag_chart_spec(one_close, TagChartRange::YearToDate, today).empty_text,
            "Not enough data for YTD. Try a longer range.");
  state::TagInsights two_closes;
  // A close an hour into the new year makes two inside the window. The one exactly at midnight has
  // to count, so the start is inclusive.
  two_closes.members = {{"AAA", closes({{new_year - 86400, 10}, {new_year, 11}, {new_year + 3600, 12}})}};
  EXPECT_EQ(tag_chart_spec(two_closes, TagChartRange::YearToDate, today).series.size(), 1u);
}

TEST_F(TagChart, LongSeriesAreThinnedAndTheLegendNotesTwelveSeries) {
  std::vector<state::SeriesPoint> many;
  // The prices cycle between 100 and 106 and so are never zero, which rebasing needs.
  for (int64_t i = 0; i < 5000; ++i) many.emplace_back(i * 60, 100 + static_cast<double>(i % 7));
  state::TagInsights data;
  data.members = {{"AAA", closes(many)}};
  EXPECT_EQ(tag_chart_spec(data, TagChartRange::OneYear, 1970y / January / 2d).series[0].points->size(),
            1000u);

  state::TagInsights eleven, twelve;
  // The members have no series at all: the legend is built from their names and does not depend on
  // their closes.
  for (int i = 0; i < 11; ++i) eleven.members.emplace_back("T" + std::to_string(i), nullptr);
  twelve = eleven;
  twelve.members.emplace_back("T11", nullptr);
  twelve.benchmark = std::pair{std::string("SPY"), nullptr};
  // Eleven members get no note; it appears with the twelfth.
  EXPECT_FALSE(compare_legend_note(legend_key(eleven)));
  EXPECT_EQ(compare_legend_note(legend_key(twelve)), "first 12 members charted");
  EXPECT_EQ(compare_legend_entries(legend_key(twelve)).back().label, "SPY (benchmark)");
}

// Notes

core::UserEvent note(const char* id, core::Date date, std::vector<core::NoteLinkTarget> links,
                     core::NoteScope scope = {}) {
  core::UserEvent e;
  e.id = core::UserEventId(id);
  e.event_date = date;
  // The id doubles as the title, as the tests tell the notes apart by id.
  e.title = id;
  e.links = std::move(links);
  e.scope = std::move(scope);
  return e;
}

TEST(TagNotes, LinkedNotesNewestFirstThenByIdDescending) {
  const core::TagId tag("t1");
  const auto link = core::NoteLinkTarget::tag(tag);
  const auto other = core::NoteLinkTarget::tag(core::TagId("t2"));
  // The notes c, d and e carry the latest date, so any of them let through by mistake would come
  // first in the result. Note b links to two tags, and one match is enough.
  const std::vector<core::UserEvent> notes{
      note("a", 2026y / March / 1d, {link}),
      note("b", 2026y / March / 5d, {other, link}),
      note("ab", 2026y / March / 1d, {link}),
      note("c", 2026y / March / 9d, {other}),
      // Scoped to a member of the tag, but not linked to the tag itself.
      note("d", 2026y / March / 9d, {}, core::NoteScope::security(core::SecurityId("sec-AAA"))),
      note("e", 2026y / March / 9d, {core::NoteLinkTarget::security(core::SecurityId("sec-AAA"))}),
  };
  std::vector<std::string> ids;
  for (const core::UserEvent& e : tag_notes(tag, notes)) ids.push_back(e.id.str());
  // On the same day "ab" comes before "a", because equal dates fall back to the id in descending
  // order.
  EXPECT_EQ(ids, (Strings{"b", "ab", "a"}));
}

TEST(TagNotes, PreviewIsTheFirstLineWithText) {
  EXPECT_EQ(note_preview(std::nullopt), std::nullopt);
  // Lines of blanks, tabs and carriage returns are skipped, and the chosen line is trimmed at both
  // ends, so the "\r" of a Windows line end does not show.
  EXPECT_EQ(note_preview(std::string("  \r\n\t\n  Thesis holds \r\nmore")), "Thesis holds");
  // A body of white space alone gives no preview, the same as no body, and not an empty text.
  EXPECT_EQ(note_preview(std::string(" \n \r\n")), std::nullopt);
  EXPECT_EQ(note_preview(std::string("one")), "one");
}

}  // namespace tag_modules_test
}  // namespace
}  // namespace vek::app::tags
