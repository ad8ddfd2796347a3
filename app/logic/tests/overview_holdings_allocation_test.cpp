// The overview's holdings and allocation cards without a display: the lines made of the
// snapshot's positions and their orders, the account sections and their colours, the
// allocation card's options, slices by account, items, geometry, legend cap and centre.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/charts/value_chart_inputs.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/allocation_widget.h"
#include "app/logic/pages/overview_grid/holdings_widget.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/values.h"
#include "core/money_fmt.h"
#include "reactive/reactive.h"

namespace vek::app::overview_grid {
namespace {

using core::dec;
using core::theme::ThemeToken;
using data::config::WidgetSize;

// The theme is shared by the whole suite, since the colour tests read it through theme::color and
// theme::tag_color; the reactive scope is new for each test, so the effects one test creates end
// with it.
class HoldingsAllocationCards : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A function-local static in the root scope: the signal is created once and is not tied to any
    // test's scope, so disposing scope_ in TearDown leaves the installed theme in place.
    static const auto installed =
        reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(installed);
  }
  void SetUp() override { scope_ = reactive::Scope::root().child(); }
  void TearDown() override { scope_.dispose(); }
  reactive::Scope scope_;
};

// One position in the short form the tests write. Amounts are display texts, which positions()
// parses; day is a plain decimal such as "2.5". An empty symbol makes a value-only position, an
// empty value_text an unpriced one.
struct Pos {
  std::string account;
  std::string symbol;
  std::string value_text;
  std::string gain_pct_text = "+1.00%";
  std::optional<std::string> day = std::nullopt;
  std::string account_name = "";
  std::optional<std::string> colour = std::nullopt;
  std::string cost_text = "";
};

// Builds snapshot rows in the order given, which matters because several tests check that ties
// keep first appearance.
std::vector<state::PositionRow> positions(const std::vector<Pos>& list) {
  std::vector<state::PositionRow> out;
  for (const Pos& p : list) {
    state::PositionRow r;
    r.account_id = p.account;
    // An empty name is replaced here, so a test that needs a row with no account name has to clear
    // it afterwards.
    r.account_name = p.account_name.empty() ? "Acct " + p.account : p.account_name;
    r.account_color = p.colour;
    r.symbol = p.symbol;
    r.name = p.symbol.empty() ? "Value of " + p.account : p.symbol + " Inc";
    r.value_text = p.value_text;
    r.gain_pct_text = p.gain_pct_text;
    r.cost_text = p.cost_text;
    // The records the card reads, as the snapshot fills them beside the texts.
    const std::optional<core::Decimal> value = core::money_fmt::parse_amount(p.value_text);
    // A text that does not parse leaves the row unpriced with a value of 0. The flag is what tells
    // "unknown" from a real zero, and the card's value_known depends on that difference.
    r.priced = value.has_value();
    r.value = value.value_or(core::Decimal());
    r.cost = core::money_fmt::parse_amount(p.cost_text);
    r.gain_pct = core::money_fmt::parse_amount(p.gain_pct_text);
    if (p.day) r.day_change_pct = dec(*p.day);
    out.push_back(r);
  }
  return out;
}

// Writes the order of the lines as one string, with "_" for the line that has no symbol and a
// space after each, so an expected order reads "AAPL _ MSFT ".
std::string symbols(const std::vector<HoldingsWidgetRow>& rows) {
  std::string out;
  for (const HoldingsWidgetRow& r : rows) out += (r.symbol.empty() ? "_" : r.symbol) + " ";
  return out;
}

// The tile's count is the card's number of lines; its hint names positions and accounts,
// grouped and in the singular for one.
TEST_F(HoldingsAllocationCards, TheHoldingsCountIsTheCardsSecuritiesAndItsHintSaysThePositions) {
  // Five positions make three lines: AAPL held in two accounts is one, the two rows without a
  // symbol are one, and MSFT is the third.
  const auto held = positions({
      {"a1", "AAPL", "$1.00"},
      {"a2", "AAPL", "$1.00"},
      {"a1", "", "$3.00"},  // value-only positions share one line
      {"a2", "", "$2.00"},
      {"a2", "MSFT", "$1.00"},
  });
  // The count and the list are computed by separate functions, so they are compared with each
  // other as well as with the number 3.
  EXPECT_EQ(held_security_count(held), ranked_holdings(held, "largest").size());
  EXPECT_EQ(held_security_count(held), 3u);
  EXPECT_EQ(held_count_hint(held), "3 securities \u00b7 5 positions in 2 accounts");
  EXPECT_EQ(held_count_hint(positions({{"a1", "AAPL", "$1.00"}})),
            "1 security \u00b7 1 position in 1 account");
  // With nothing held the hint is the empty-portfolio text, not a row of zero counts.
  EXPECT_EQ(held_count_hint({}), kNoHoldings);

  // At the size of a large portfolio: 200 securities in each of ten accounts.
  std::vector<Pos> many;
  // The same 200 symbols recur in each account, so 10 × 200 = 2,000 positions still merge into 200
  // lines. The expected hint also shows the thousands separator.
  for (int a = 0; a < 10; ++a)
    for (int k = 0; k < 200; ++k) many.push_back({"a" + std::to_string(a), "S" + std::to_string(k), "$1.00"});
  const auto large = positions(many);
  EXPECT_EQ(held_count_hint(large), "200 securities \u00b7 2,000 positions in 10 accounts");
  EXPECT_EQ(held_security_count(large), ranked_holdings(large, "movers").size());
}

TEST_F(HoldingsAllocationCards, RankedLinesMergeBySymbolAndOrderByMode) {
  // The list mixes what the ranking has to tell apart: a symbol held twice, two rows without a
  // symbol, a row without a price, one with a return but no cost (TSLA), and one with neither
  // return nor cost (VTI).
  const auto held = positions({
      {"a1", "AAPL", "$1,000.00", "+25.00%", "2.5", "", std::nullopt, "$800.00"},
      {"a1", "", "$300.00", "—"},
      {"a2", "AAPL", "$500.50", "+0.00%", std::nullopt, "", std::nullopt, "$500.50"},
      {"a2", "", "$200.00", "—"},
      {"a2", "MSFT", "", "—"},  // unpriced: value 0, no return
      {"a1", "TSLA", "$50.00", "-20.00%", "-5"},
      {"a2", "VTI", "$700.00", "", "3"},  // no cost basis
  });
  const std::vector<HoldingsWidgetRow> largest = ranked_holdings(held, "largest");
  EXPECT_EQ(symbols(largest), "AAPL VTI _ TSLA MSFT ");
  EXPECT_EQ(largest[0].value, dec("1500.5")) << "one line for the symbol held twice";
  // Only the a1 position has a day change; the a2 position without one does not erase it from the
  // merged line.
  EXPECT_EQ(largest[0].day_change, std::optional<double>(2.5));
  // Both accounts' gain over both costs: 200 over 1,300.50, not one account's +25 %.
  ASSERT_TRUE(largest[0].total_return);
  // AAPL gains 1,000 − 800 = 200 in a1 and nothing in a2, where value and cost are both 500.50.
  // The costs add up to 1,300.50, so the line returns about 15.38 %.
  EXPECT_NEAR(*largest[0].total_return, 200.0 / 1300.5 * 100.0, 1e-9) << "one scope for value and return";
  EXPECT_EQ(largest[2].value, dec("500")) << "value-only positions share one line";
  EXPECT_EQ(largest[2].name, "Value of a1") << "named after the first of them";
  // An unpriced line's value is unknown, shown "—", never a zero amount.
  EXPECT_TRUE(largest[0].value_known);
  EXPECT_FALSE(largest[4].value_known);

  // AAPL's 15.38 % comes before TSLA's −20 %, which is taken from the row's own percentage as it
  // has no cost. The other three have no return and follow in the order they first appear in the
  // list.
  EXPECT_EQ(symbols(ranked_holdings(held, "winners")), "AAPL TSLA _ MSFT VTI ")
      << "without a return last, in first-seen order";
  // Only the lines with a return change places. Those without one stay at the end here too, so a
  // missing return is never read as the worst or as zero.
  EXPECT_EQ(symbols(ranked_holdings(held, "losers")), "TSLA AAPL _ MSFT VTI ");
  // |−5| before 3 before 2.5; no change counts as 0 and keeps its order.
  EXPECT_EQ(symbols(ranked_holdings(held, "movers")), "TSLA VTI AAPL _ MSFT ");
  // A mode the code does not know sorts as "movers".
  EXPECT_EQ(symbols(ranked_holdings(held, "sparkles")), symbols(ranked_holdings(held, "movers")));
  EXPECT_TRUE(ranked_holdings({}, "movers").empty());
  EXPECT_TRUE(holdings_by_account({}, "movers").empty());
}

TEST_F(HoldingsAllocationCards, AccountSectionsListEveryPositionUnderTheirAccount) {
  // The rows are chosen for the grouping rules: a1 and a3 have equal totals and the same name
  // under different ids, and the last row has an empty account id.
  const auto held = positions({
      {"a1", "AAPL", "$1,000.00", "+10.00%", "1"},
      {"a2", "AAPL", "$500.00", "+12.00%", "1"},
      {"a2", "MSFT", "$900.00", "+1.00%", "-4"},
      {"a3", "VTI", "$1,000.00", "+1.00%", std::nullopt, "Acct a1"},
      {"", "BND", "$10.00", "+1.00%", std::nullopt, ""},
  });
  // positions() would have filled in "Acct " for the empty name, so it is cleared on a copy to
  // reach the case with neither name nor id.
  std::vector<state::PositionRow> nameless = held;
  nameless[4].account_name.clear();
  const std::vector<HoldingGroup> groups = holdings_by_account(nameless, "movers");
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].label, "Acct a2");
  // 500 + 900 = 1,400 puts a2 first although a1 comes first in the list: sections are ordered by
  // total, largest first, even when the rows inside follow another mode.
  EXPECT_EQ(groups[0].total, dec("1400"));
  // A change of −4 is a bigger move than +1, so MSFT leads. AAPL is not merged with the a1 holding
  // here, because each section lists its own positions.
  EXPECT_EQ(symbols(groups[0].rows), "MSFT AAPL ") << "rows ordered by the mode within the section";
  EXPECT_EQ(groups[1].label, "Acct a1") << "equal totals keep first appearance";
  EXPECT_EQ(symbols(groups[1].rows), "AAPL ");
  EXPECT_EQ(groups[2].label, "Acct a1") << "equal names stay apart: sections are by account id";
  EXPECT_EQ(groups[3].label, "") << "no name and an empty id";

  // The list's lines: each header, then its rows, one key each.
  const std::vector<HoldingsLine> lines = account_lines(groups);
  // A line is a pair of group index and optional row index; a header is the pair without a row.
  // Index 3 is the second header because the first section takes three lines: its header and two
  // rows.
  ASSERT_EQ(lines.size(), 9u) << "four headers and five rows";
  EXPECT_EQ(lines[0], (HoldingsLine{0, std::nullopt}));
  EXPECT_EQ(lines[2], (HoldingsLine{0, 1}));
  EXPECT_EQ(lines[3], (HoldingsLine{1, std::nullopt}));
  EXPECT_EQ(lines[8], (HoldingsLine{3, 0}));
  // A set drops equal keys, so equal sizes mean that no two lines share one. Groups 1 and 2 have
  // the same label, so a key made from the label alone would collide here.
  std::set<std::string> keys;
  for (const HoldingsLine& line : lines) keys.insert(account_line_key(line));
  EXPECT_EQ(keys.size(), lines.size());
  EXPECT_TRUE(account_lines({}).empty());
}

// Each row reads its own value rounded once, as Holdings writes it; the total above them is
// rounded once from the exact sum, and may read a cent from the rows' sum.
TEST_F(HoldingsAllocationCards, AnAccountsRowsEachReadTheirOwnValue) {
  std::vector<state::PositionRow> held =
      positions({{"a1", "AAA", "€1.00"}, {"a1", "BBB", "€1.00"}, {"a1", "CCC", "€1.00"}});
  const char* exact[] = {"100.006", "200.006", "300.006"};
  // The display texts only carry cents, so the exact values are put in after parsing. Each has 6
  // thousandths, which makes every row round up.
  for (size_t i = 0; i < held.size(); ++i) held[i].value = dec(exact[i]);
  const std::vector<HoldingGroup> groups = holdings_by_account(held, "largest");
  ASSERT_EQ(groups.size(), 1u);
  // The exact sum is 600.018, which reads €600.02, while the rounded rows below add up to 300.01 +
  // 200.01 + 100.01 = 600.03. Adding rounded values instead of exact ones would show that extra
  // cent in the total.
  EXPECT_EQ(format_amount(groups[0].total, core::Currency::EUR), "€600.02");
  std::string texts;
  for (const HoldingsWidgetRow& r : groups[0].rows)
    texts += format_amount(r.value, core::Currency::EUR) + " ";
  EXPECT_EQ(texts, "€300.01 €200.01 €100.01 ");
  // The ranked view has to give the same text for the same position as the section view, so
  // switching between them does not change an amount.
  const std::vector<HoldingsWidgetRow> ranked = ranked_holdings(held, "largest");
  EXPECT_EQ(format_amount(ranked[0].value, core::Currency::EUR), "€300.01");
}

TEST_F(HoldingsAllocationCards, AccountColoursComeFromTheTagKeyOrTheIdHash) {
  // h = h × 31 + byte over the id, unsigned 32-bit, into five categories.
  EXPECT_EQ(accounts::account_hash_token(""), ThemeToken::ChartCategoryEquity);
  EXPECT_EQ(accounts::account_hash_token("a"), ThemeToken::ChartCategoryFixedIncome);  // 97 % 5 = 2
  EXPECT_EQ(accounts::account_hash_token("ab"), ThemeToken::ChartCategoryEquity);      // 3105 % 5 = 0
  // A long id wraps past 32 bits.
  uint32_t h = 0;
  // Nine letters overflow 32 bits, so the wrap of unsigned arithmetic is part of the expected
  // result; a wider type would give a different remainder. The cast to unsigned char keeps a byte
  // above 127 from being extended as a negative number where char is signed.
  for (char c : std::string("zzzzzzzzz")) h = h * 31U + static_cast<unsigned char>(c);
  // The remainder is the index into this table, so the order of the five tokens is part of the
  // rule: moving one would give existing accounts other colours.
  const ThemeToken tokens[] = {ThemeToken::ChartCategoryEquity, ThemeToken::ChartCategoryEtf,
                               ThemeToken::ChartCategoryFixedIncome, ThemeToken::ChartCategoryCash,
                               ThemeToken::ChartCategoryOther};
  EXPECT_EQ(accounts::account_hash_token("zzzzzzzzz"), tokens[h % 5]);

  // The tag key has to match exactly. "blue" is a tag colour and wins over the hash, while "Blue"
  // below is not, so the id "a" falls back to its category, 97 % 5 = 2.
  EXPECT_EQ(account_group_colour("a", std::string("blue")), theme::tag_color(core::TagColor::Blue));
  EXPECT_EQ(account_group_colour("a", std::string("Blue")),
            theme::color(ThemeToken::ChartCategoryFixedIncome))
      << "no tag colour: the id's category";
  // No tag and an unknown tag end in the same fallback, so a key that is not recognised still
  // gives a stable colour.
  EXPECT_EQ(account_group_colour("a", std::nullopt), account_group_colour("a", std::string("nope")));
}

TEST_F(HoldingsAllocationCards, HoldingsTextsAndPages) {
  EXPECT_EQ(holdings_subtitle("movers"), "top movers today");
  EXPECT_EQ(holdings_subtitle("largest"), "largest positions");
  EXPECT_EQ(holdings_subtitle("winners"), "best total return");
  EXPECT_EQ(holdings_subtitle("losers"), "worst total return");
  // Names are case-sensitive, and one that is not known gets the text for "movers", the same
  // fallback the ranking uses, so subtitle and order agree.
  EXPECT_EQ(holdings_subtitle("Largest"), "top movers today");
  // The body height depends only on how tall the widget is: S and M span two grid rows and T and L
  // four, so the width makes no difference.
  EXPECT_EQ(body_height(WidgetSize::S), 143);
  EXPECT_EQ(body_height(WidgetSize::M), 143);
  EXPECT_EQ(body_height(WidgetSize::T), 343);
  EXPECT_EQ(body_height(WidgetSize::L), 343);
  EXPECT_EQ(grouping_label_text(false), "By account");
  EXPECT_EQ(grouping_label_text(true), "Ranked");
  // Arguments are the row count, the page from 0 and the rows per page; the result is a half-open
  // range. Page 2 of 10 rows by 4 starts at 8 and stops at 10, not 12.
  EXPECT_EQ(page_rows(10, 0, 4), (RowSlice{0, 4}));
  EXPECT_EQ(page_rows(10, 2, 4), (RowSlice{8, 10}));
  // Page 9 would start at 36. Both ends are held at the count, so a page past the end is an empty
  // range and not an invalid one.
  EXPECT_EQ(page_rows(10, 9, 4), (RowSlice{10, 10}));
  EXPECT_EQ(page_rows(0, 0, 4), (RowSlice{0, 0}));
}

// --- allocation -----------------------------------------------------------------------

state::AllocationInput input(std::string account, std::string value, uint8_t asset_class = 1,
                             std::string symbol = "X") {
  // The defaults make one taxable equity holding. Class code 1 is the one the tests below see
  // labelled "Equity", and 0 is the one that excluding cash leaves out.
  state::AllocationInput in;
  in.id = "sec-" + symbol;
  in.symbol = symbol;
  in.name = symbol;
  in.account_id = std::move(account);
  in.account_type_key = "taxable";
  in.account_type_label = "Taxable";
  in.value = dec(value);
  in.asset_class_code = asset_class;
  return in;
}

state::AccountSummary account(std::string id, std::string name) {
  state::AccountSummary a;
  a.account_id = std::move(id);
  a.display_name = std::move(name);
  return a;
}

std::string slice_texts(const std::vector<AllocationSlice>& slices) {
  std::string out;
  // Label, amount and weight go into one string, so a single comparison covers the order, the
  // texts and the number of slices.
  for (const AllocationSlice& s : slices) out += s.label + "=" + s.value_text + "/" + s.weight_text + " ";
  return out;
}

TEST_F(HoldingsAllocationCards, AccountSlicesGroupByAccountAndWriteMoney) {
  // Besides plain holdings the inputs carry a zero, a negative amount and an account, "gone", that
  // has no summary. a2 appears twice, but its second input is the zero.
  const std::vector<state::AllocationInput> inputs{
      input("a1", "600"), input("a2", "250.5", 2), input("a3", "149.5"),    input("a4", "400", 0),
      input("a2", "0"),   input("a1", "-10"),      input("gone", "100", 3),
  };
  const std::vector<state::AccountSummary> accounts{account("a1", "Brokerage"), account("a2", "IRA"),
                                                    account("a3", "IRA"), account("a4", "Cash")};
  const AllocationSources sources{inputs, accounts, nullptr, core::Currency::USD};
  // The inputs of −10 and 0 are dropped before adding, so Brokerage stays at 600 and the total is
  // 1,500: 400 / 1,500 gives 26.7 %.
  EXPECT_EQ(
      slice_texts(account_slices(sources, {}, false)),
      "Brokerage=$600.00/40.0% Cash=$400.00/26.7% IRA=$250.50/16.7% IRA=$149.50/10.0% gone=$100.00/6.7% ")
      << "two accounts of one name stay two slices, a missing account under its id";
  // Without the 400 in cash the weights are taken from the remaining 1,100, so 600 becomes 54.5 %
  // and the Cash account has no slice.
  EXPECT_EQ(slice_texts(account_slices(sources, {}, true)),
            "Brokerage=$600.00/54.5% IRA=$250.50/22.8% IRA=$149.50/13.6% gone=$100.00/9.1% ");
  // A filter also narrows the total, so the one account left is 100 % and not its 10 % share of
  // the portfolio.
  EXPECT_EQ(slice_texts(account_slices(sources, {"a3"}, false)), "IRA=$149.50/100.0% ");
  const std::vector<AllocationSlice> slices = account_slices(sources, {}, false);
  // Colours go by the position of the slice after sorting, not by account. The two IRA slices
  // therefore differ in colour although their labels are equal.
  EXPECT_EQ(slices[0].color, theme::series_color(0));
  EXPECT_EQ(slices[3].color, theme::series_color(3));

  // The default grouping is by asset class. Only a3's 149.50 passes the account filter, so the
  // other equity holding, 600 in a1, must not show up in the slice.
  AllocationOptions by_class;
  by_class.accounts = {"a3"};
  EXPECT_EQ(slice_texts(widget_slices(sources, by_class)), "Equity=$149.50/100.0% ")
      << "the filter holds in every dimension";

  // Two amounts of 7 × 10^28 are each accepted, but their sum is 1.4 × 10^29. The result is then
  // no slices at all, not an exception or weights from a wrong total.
  const std::string huge = "70000000000000000000000000000";
  const std::vector<state::AllocationInput> absurd{input("a1", huge), input("a2", huge)};
  EXPECT_TRUE(account_slices({absurd, accounts, nullptr, core::Currency::USD}, {}, false).empty());
}

TEST_F(HoldingsAllocationCards, ItemsKeepPositiveSlicesAndTheCentreFollowsCash) {
  const std::vector<state::AllocationInput> inputs{input("a1", "600"), input("a1", "400", 0)};
  const std::vector<state::AccountSummary> accounts{account("a1", "Brokerage")};
  AllocationOptions options;
  options.exclude_cash = true;
  // Leaving out the 400 in cash leaves one slice of 600, whose weight is 100 % of what is shown.
  const std::vector<AllocationItem> items =
      allocation_items(widget_slices({inputs, accounts, nullptr, core::Currency::USD}, options));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Equity");
  EXPECT_DOUBLE_EQ(items[0].value, 600);
  EXPECT_DOUBLE_EQ(items[0].percent, 100);
  EXPECT_EQ(items[0].weight_text, "100.0%");
  // With cash left out the centre adds up the items, 600, and ignores the portfolio text passed
  // in, because $1,000.00 would include the cash the ring does not show.
  EXPECT_EQ(donut_centre(options, items, "$1,000.00", core::Currency::USD),
            (DonutCentre{"$600.00", "INVESTED"}));
  options.exclude_cash = false;
  // With cash included and no account filter, the portfolio text is used as it was passed,
  // although the items here still add up to only 600.
  EXPECT_EQ(donut_centre(options, items, "$1,000.00", core::Currency::USD),
            (DonutCentre{"$1,000.00", "TOTAL"}));
  // Limited to some accounts, the centre is what the ring holds, not the whole portfolio.
  options.accounts = {"a1"};
  EXPECT_EQ(donut_centre(options, items, "$2,500.00", core::Currency::USD),
            (DonutCentre{"$600.00", "TOTAL"}));

  // The items read the slices' numbers, never their texts: a euro text is no obstacle, and an
  // empty slice is left out whatever its text says.
  AllocationSlice zero;
  zero.label = "Zero";
  zero.value_text = "€0.00";
  AllocationSlice euros;
  euros.label = "Equity";
  euros.value_text = "€1.234,50";
  euros.value = dec("1234.5");
  euros.weight = dec("100");
  AllocationSlice stale = zero;
  stale.value_text = "$900.00";
  // Both empty slices keep the default value of 0. One of them claims $900.00 in its text and is
  // dropped all the same.
  const std::vector<AllocationItem> read = allocation_items(std::vector{zero, euros, stale});
  ASSERT_EQ(read.size(), 1u);
  EXPECT_DOUBLE_EQ(read[0].value, 1234.5);
  EXPECT_DOUBLE_EQ(read[0].percent, 100);
}

TEST_F(HoldingsAllocationCards, AllocationOptionsAndSubtitles) {
  using ops::list_value;
  using ops::text_value;
  const AllocationOptions plain = allocation_options({}, WidgetSize::M);
  EXPECT_EQ(plain, AllocationOptions{});
  // The size only picks the default for the legend: L and XL start with "both". A stored choice
  // wins, as the next lines show with "value" on an XL widget.
  EXPECT_EQ(allocation_options({}, WidgetSize::L).legend, "both");
  EXPECT_EQ(allocation_options({}, WidgetSize::XL).legend, "both");
  EXPECT_EQ(allocation_options({{"legend", text_value("value")}}, WidgetSize::XL).legend, "value");
  EXPECT_EQ(allocation_options({{"legend", text_value("pct")}}, WidgetSize::M).legend, "pct");
  EXPECT_FALSE(allocation_options({{"excash", text_value("true")}}, WidgetSize::M).exclude_cash)
      << "only a JSON boolean excludes cash";
  // Built by hand because the kind of the value is what counts: the text "true" above has to be
  // ignored, while this boolean is taken.
  core::json::Value yes;
  yes.kind = core::json::Value::Kind::Bool;
  yes.boolean = true;
  EXPECT_TRUE(allocation_options({{"excash", yes}}, WidgetSize::M).exclude_cash);
  // An account stored twice is kept once. The subtitle counts this collection, so a duplicate
  // would otherwise read "2 accounts".
  const AllocationOptions twice = allocation_options({{"accounts", list_value({"a1", "a1"})}}, WidgetSize::M);
  EXPECT_EQ(twice.accounts.size(), 1u);

  EXPECT_EQ(allocation_subtitle("class", twice.accounts.size()), "by asset class \u00b7 1 account");
  EXPECT_EQ(allocation_subtitle("sector", 2), "by sector \u00b7 2 accounts");
  // A count of 0 means no account filter, so the subtitle leaves out the account part instead of
  // writing "0 accounts".
  EXPECT_EQ(allocation_subtitle("account_type", 0), "by account type");
  EXPECT_EQ(allocation_subtitle("account", 0), "by account");
  EXPECT_EQ(allocation_subtitle("region", 0), "by region");
  EXPECT_EQ(allocation_subtitle("custom", 0), "by custom group");
  // An unknown dimension, here one with a capital letter, gets the text of the default grouping by
  // asset class.
  EXPECT_EQ(allocation_subtitle("Sector", 0), "by asset class");

  // S and T are one column wide, and a treemap on them is shown as bars. From M on the stored
  // choice holds, and an unknown name gives a donut.
  EXPECT_EQ(allocation_presentation("treemap", WidgetSize::S), AllocationPresentation::Bars);
  EXPECT_EQ(allocation_presentation("treemap", WidgetSize::T), AllocationPresentation::Bars);
  EXPECT_EQ(allocation_presentation("treemap", WidgetSize::M), AllocationPresentation::Treemap);
  EXPECT_EQ(allocation_presentation("bars", WidgetSize::XL), AllocationPresentation::Bars);
  EXPECT_EQ(allocation_presentation("pie", WidgetSize::M), AllocationPresentation::Donut);
  // The heights are the body heights checked for the same sizes in the holdings test, 343 and 143;
  // the two have to change together.
  EXPECT_EQ(initial_chart_area(WidgetSize::T), (std::pair<double, double>{300, 343}));
  EXPECT_EQ(initial_chart_area(WidgetSize::M), (std::pair<double, double>{620, 143}));
}

TEST_F(HoldingsAllocationCards, LegendCapGeometryAndValueCells) {
  struct Cap {
    size_t count;
    size_t lines;
    CappedRows want;
  };
  // The expected pair is rows shown and rows left out. When not everything fits, one line goes to
  // the "more" text: 10 rows in 4 lines show 3 and leave 7. At least one row is shown even where
  // only one line exists, and with 4 in 4 no line is given up.
  for (const Cap& c :
       {Cap{10, 4, {3, 7}}, Cap{5, 2, {1, 4}}, Cap{5, 1, {1, 4}}, Cap{4, 4, {4, 0}}, Cap{0, 3, {0, 0}}})
    EXPECT_EQ(capped_rows(c.count, c.lines), c.want) << c.count << " in " << c.lines;
  EXPECT_EQ(more_text(7), "+7 more");

  // M: the donut takes the height or half the width; a legend line per 20 px.
  EXPECT_EQ(donut_layout(WidgetSize::M, 596, 132, 8), (DonutLayout{132, 6, false}));
  // Half of 60 is 30 and the height is 20, but the chart does not go below 48, and at least one
  // legend line stays.
  EXPECT_EQ(donut_layout(WidgetSize::S, 60, 20, 8), (DonutLayout{48, 1, false}));
  // T: the legend under the chart in 0.6 × H − 6; every line when they all fit.
  EXPECT_EQ(donut_layout(WidgetSize::T, 264, 332, 5), (DonutLayout{224, 5, true}));
  EXPECT_EQ(donut_layout(WidgetSize::T, 264, 332, 12), (DonutLayout{144, 9, true}));
  EXPECT_EQ(bar_lines(132), 5u);
  // Even a chart lower than one bar gets a line, so the result is never 0.
  EXPECT_EQ(bar_lines(10), 1u);

  EXPECT_EQ(legend_cell("both"), LegendCell::Both);
  // An unknown legend name shows the weight, so a misspelt option still gives a readable column.
  EXPECT_EQ(legend_cell("Both"), LegendCell::Weight);
  EXPECT_EQ(legend_cell("value"), LegendCell::Value);
  EXPECT_EQ(legend_value_width("both"), 108);
  EXPECT_EQ(legend_value_width("pct"), 62);
}

TEST_F(HoldingsAllocationCards, ValueChartInputsFollowTheirSourcesAndWriteOnlyChanges) {
  scope_.run([] {
    auto total = reactive::create_signal(std::string("$100.00"));
    auto hidden = reactive::create_signal(false);
    const charts::ValueChartInputs chart{reactive::create_signal(std::vector<charts::DonutSlice>{}),
                                         reactive::create_signal(std::string()),
                                         reactive::create_signal(std::string())};
    int writes = 0;
    // Counts how often the centre value is really written. The effect runs once on creation,
    // before the chart has any source, which is the first of the counts below.
    reactive::create_effect([&] {
      chart.centre_value.track();
      ++writes;
    });
    const std::vector<charts::DonutSlice> segments{{"Equity", {}, 100, {1, 2, 3, 255}}};
    // The sources are given as segments, centre value and centre label. The value reads total only
    // while hidden is false; when hidden it returns the mask and the amount never reaches the
    // chart.
    charts::watch_value_chart_inputs(
        chart, {[segments] { return segments; },
                [total, hidden] { return hidden.get() ? std::string("•••••") : total.get(); },
                [] { return std::string(kTotalLabel); }});
    EXPECT_EQ(chart.segments.get_untracked(), segments);
    EXPECT_EQ(chart.centre_value.get_untracked(), "$100.00");
    EXPECT_EQ(chart.centre_label.get_untracked(), "TOTAL");
    // One run on creation and one when the sources put "$100.00" in place of the empty text.
    EXPECT_EQ(writes, 2);
    total.set("$100.00");
    EXPECT_EQ(writes, 2) << "an equal value is not written";
    hidden.set(true);
    EXPECT_EQ(chart.centre_value.get_untracked(), "•••••");
    EXPECT_EQ(writes, 3);
  });
}

}  // namespace
}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid {
namespace {

// Holdings no rate converts are no empty portfolio: the card without a slice gives the rate
// reason, for the accounts it reads, as the Allocation page does.
TEST(AllocationCardEmpty, SaysWhyNoRateConvertsRatherThanNoHoldings) {
  const std::string reason = "No USD\u2192EUR rate stored yet; figures show once rates arrive";
  state::PortfolioSnapshot held;
  held.base_currency = core::Currency::EUR;
  // A total that is not known is not an empty portfolio; the waiting text is what the card has to
  // repeat in that case, word for word.
  held.totals.known = false;
  held.texts.totals_wait = reason;
  state::AccountSummary us, eu;
  us.account_id = "us";
  // Holding a currency that does not convert is what links this account to the reason. The other
  // account is valued and has none.
  us.unconverted_in = {core::Currency::USD};
  eu.account_id = "eu";
  eu.valued = true;
  held.accounts = {us, eu};
  struct Case {
    const char* what;
    const state::PortfolioSnapshot* snapshot;
    // An empty set means every account, as in the card's options.
    std::set<std::string> accounts;
    std::string want;
  };
  const state::PortfolioSnapshot empty;
  const Case cases[] = {
      {"every account, nothing converts", &held, {}, reason},
      {"an account whose dollars do not convert", &held, {"us"}, reason},
      {"an account that converts", &held, {"eu"}, std::string(kNoHoldings)},
      {"nothing held", &empty, {}, std::string(kNoHoldings)},
  };
  // The third case is the one to watch: the portfolio total is still unknown, but the chosen
  // account converts, so the rate reason does not apply to it and the usual empty text is given.
  for (const Case& c : cases) EXPECT_EQ(allocation_empty_text(*c.snapshot, c.accounts), c.want) << c.what;
}

}  // namespace
}  // namespace vek::app::overview_grid
