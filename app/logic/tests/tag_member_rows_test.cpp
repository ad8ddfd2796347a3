// A tag's members as one row each, their summary, coming earnings and held values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/tags/detail/aggregates.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/money_fmt.h"

namespace vek::app::tags {
namespace member_rows_test {

using core::Currency;
using core::dec;
using core::Decimal;
using state::PositionRow;

state::TagMemberMap members_of(const std::string& tag, const std::vector<std::string>& ids) {
  std::vector<core::SecurityId> list;
  for (const auto& id : ids) list.emplace_back(id);
  auto map = std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>>{};
  map.emplace(core::TagId(tag), std::make_shared<const std::vector<core::SecurityId>>(std::move(list)));
  return std::make_shared<const decltype(map)>(std::move(map));
}

PositionRow position(std::string id, std::string quantity, std::string value, std::string weight,
                     std::string day_change = "", std::string price = "", bool up = true,
                     std::optional<core::Decimal> pct = {}) {
  PositionRow p;
  p.security_id = id;
  p.symbol = id;
  p.name = id + " Inc.";
  p.quantity = core::money_fmt::parse_number_text(quantity);
  p.quantity_text = std::move(quantity);
  p.value_text = value;
  if (!weight.empty()) p.weight_pct = core::money_fmt::parse_number_text(weight);
  p.weight_text = std::move(weight);
  // The record carries each figure beside its text, as the snapshot writes them.
  p.value = core::money_fmt::parse_number_text(value);
  if (!day_change.empty()) p.day_change = core::money_fmt::parse_number_text(day_change);
  p.day_change_text = std::move(day_change);
  p.price_text = std::move(price);
  p.day_change_non_negative = up;
  p.day_change_pct = pct;
  return p;
}

MemberRow held(std::string ticker, std::string value, std::string change, bool up, std::string pct,
               std::string weight = "") {
  MemberRow r;
  r.key = r.ticker = std::move(ticker);
  r.held = true;
  r.market_value_amount = core::money_fmt::parse_number_text(value);
  r.market_value = std::move(value);
  if (!change.empty()) {
    const Decimal move = core::money_fmt::parse_number_text(change).abs();
    r.day_change_amount = up ? move : -move;
  }
  r.day_change = std::move(change);
  r.day_up = up;
  if (!pct.empty()) r.day_change_percent = core::money_fmt::parse_number_text(pct);
  r.day_change_pct = std::move(pct);
  if (!weight.empty()) r.weight_pct = core::money_fmt::parse_number_text(weight);
  r.weight = std::move(weight);
  return r;
}

TEST(TagMemberRows, PositionsOfOneSecurityMergeIntoOneRow) {
  const std::vector<PositionRow> positions = {
      position("AAPL", "10", "$1,000.00", "10.0%"),  // no day change: not its move
      position("MSFT", "5", "$500.00", "5.0%", "+$3.00", "$100.00", true, dec("0.6")),
      position("AAPL", "2.5", "$250.00", "2.5%", "-$4.00", "$100.00", false, dec("-0.4")),
      position("AAPL", "1,000", "$100,000.00", "50.25%", "+$9.00", "$99.00", true, dec("1")),
  };
  const auto rows =
      merge_rows_by_key(core::TagId("t"), members_of("t", {"AAPL"}), positions, {}, Currency::USD);
  ASSERT_EQ(rows.size(), 1u);
  const MemberRow& r = rows[0];
  EXPECT_EQ(r.key, "AAPL");
  EXPECT_TRUE(r.held);
  EXPECT_EQ(r.quantity, "1012.5");  // as stored, as the holdings table writes it
  EXPECT_EQ(r.market_value, "$101,250.00");
  EXPECT_EQ(r.weight, "62.8%");  // 62.75 at the one place Holdings writes
  // The day's move in money sums over the positions, as their value does: -$4 and +$9.
  EXPECT_EQ(r.day_change, "+$5.00");
  EXPECT_EQ(r.day_change_amount, dec("5"));
  EXPECT_EQ(r.market_value_amount, dec("101250"));
  EXPECT_EQ(r.last, "$100.00");
  EXPECT_TRUE(r.day_up);
  EXPECT_EQ(r.day_change_pct, "-0.40%");
}

// A member's move reads rounded once, half to even, as the tag's own move beside it: a
// true zero "0.00%", one under the last place "<0.01%" or ">-0.01%", never cut to zero.
TEST(TagMemberRows, AMoveUnderTheLastPlaceIsSaidSo) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0.00%"},      {"-0.004", ">-0.01%"}, {"0.004", "<0.01%"},  {"-0.965", "-0.96%"},
      {"1.005", "+1.00%"}, {"0.125", "+0.12%"},   {"-0.975", "-0.98%"}, {"0.005", "<0.01%"}};
  for (const auto& [pct, text] : cases) {
    const auto rows = merge_rows_by_key(core::TagId("t"), members_of("t", {"A"}),
                                        {position("A", "1", "$100.00", "", "-$0.01", "", false, dec(pct))},
                                        {}, Currency::USD);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].day_change_pct, text) << pct;
  }
}

// A tag of one member: its move, its member's chip, its mover chip and the member's tile
// read one figure, whatever the size of the move.
TEST(TagMemberRows, ATagOfOneMemberReadsItsMembersMove) {
  // From a previous value of $100,000: the day's change in dollars and the move it makes.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0.00%"},   {"4", "<0.01%"},    {"-4", ">-0.01%"},  {"5", "<0.01%"},
      {"-6", "-0.01%"}, {"1005", "+1.00%"}, {"-965", "-0.96%"}, {"12345", "+12.34%"}};
  for (const auto& [change, text] : cases) {
    SCOPED_TRACE(change);
    const Decimal move = dec(change);
    const Decimal value = dec("100000") + move;
    const Decimal pct = move / Decimal(1000);
    PositionRow p =
        position("VZ", "1", core::Money{value, Currency::USD}.fmt(), "100.0%",
                 core::money_fmt::format_signed(move, Currency::USD), "$1.00", !move.is_negative(), pct);
    p.day_change = move;
    p.value = value;
    const auto rows = merge_rows_by_key(core::TagId("t"), members_of("t", {"VZ"}), {p}, {}, Currency::USD);
    ASSERT_EQ(rows.size(), 1u);
    const MemberSummary s = rows_summary(rows, Currency::USD);
    EXPECT_EQ(s.day_change_pct, text);
    EXPECT_EQ(tags::member_change_text(rows[0]), text);
    const auto mover = tags::mover_chip(s);
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->text, std::string("VZ ") + text);
    EXPECT_EQ(mover->tone, day_change_pct_tone(s));
    EXPECT_EQ(tags::tile_look(pct / Decimal(100)).change_text, text);
  }
  // A watched member's move from its quote reads by the same rule.
  QuoteRows quotes;
  quotes["W"].symbol = "W";
  quotes["W"].day_change_fraction = dec("0.00004");
  const auto watched = merge_rows_by_key(core::TagId("t"), members_of("t", {"W"}), std::vector<PositionRow>{},
                                         quotes, Currency::USD);
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0].day_change_pct, "<0.01%");
}

// Each position shows one decimal; the member row and the tag add the exact weights and
// format the sum once, at that decimal.
TEST(TagMemberSummary, WeightsAddExactValuesNotTheirTexts) {
  auto at = [](const char* id, const char* exact) {
    PositionRow p = position(id, "1", "$1.00", "");
    p.weight_pct = dec(exact);
    p.weight_text = core::money_fmt::weight_text(dec(exact));
    return p;
  };
  const std::vector<PositionRow> positions = {at("A", "0.04"), at("A", "0.04"), at("B", "0.03"),
                                              at("C", "0.06")};
  const auto rows =
      merge_rows_by_key(core::TagId("t"), members_of("t", {"A", "B", "C"}), positions, {}, Currency::USD);
  ASSERT_EQ(rows.size(), 3u);
  // A's 0.08 reads 0.1 and C's 0.06 0.1, each from its own exact weight; the tag's 0.17
  // reads 0.2. B's 0.03 is held: under a tenth, not nothing.
  EXPECT_EQ(rows[0].weight, "0.1%");
  EXPECT_EQ(rows[1].weight, "<0.1%");
  EXPECT_EQ(rows[2].weight, "0.1%");
  EXPECT_EQ(rows_summary(rows, Currency::USD).weight, "0.2%");
  EXPECT_EQ(rows_summary({rows[1]}, Currency::USD).weight, "<0.1%")
      << "the Weight tile of a tag of tiny members";
}

// Each member reads its own weight and the tag the total of the exact weights, each rounded
// once as a Holdings row's weight is (one place, halves to even): they may differ by a
// tenth, and no row is moved to hide it. A member held once reads its Holdings row's text.
TEST(TagMemberSummary, EachWeightIsItsOwnRoundedOnce) {
  struct Case {
    const char* name;
    std::vector<const char*> exact;
    std::vector<const char*> shown;  // in ticker order
    const char* tag;
  };
  const Case cases[] = {
      {"halves go to the even tenth, the total two tenths over the rows' sum",
       {"10.05", "20.05", "30.05"},
       {"10.0%", "20.0%", "30.0%"},
       "60.2%"},
      {"a row reads its own, not a share of the total",
       {"0.14", "0.14", "0.14"},
       {"0.1%", "0.1%", "0.1%"},
       "0.4%"},
      {"equal thirds read alike", {"33.3333", "33.3333", "33.3333"}, {"33.3%", "33.3%", "33.3%"}, "100.0%"},
      {"a second place of 6 rounds up, a half of an even tenth stays",
       {"11.16", "7.25"},
       {"11.2%", "7.2%"},
       "18.4%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PositionRow> positions;
    std::vector<std::string> ids;
    for (size_t i = 0; i < c.exact.size(); ++i) {
      ids.push_back(std::string(1, char('A' + i)));
      PositionRow p = position(ids.back(), "1", "$1.00", "");
      p.weight_pct = dec(c.exact[i]);
      positions.push_back(std::move(p));
    }
    const auto rows = merge_rows_by_key(core::TagId("t"), members_of("t", ids), positions, {}, Currency::USD);
    std::vector<std::string> shown;
    for (const MemberRow& r : rows) shown.push_back(r.weight);
    EXPECT_EQ(shown, std::vector<std::string>(c.shown.begin(), c.shown.end()));
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].weight, core::money_fmt::weight_text(dec(c.exact[i]))) << "its Holdings row's text";
    EXPECT_EQ(rows_summary(rows, Currency::USD).weight, c.tag);
  }
}

TEST(TagMemberRows, FiguresAreRoundedOnceFromTheExactValue) {
  const std::vector<PositionRow> positions = {
      position("A", "1.23456", "$1.00", "1.239%", "+$1.00", "$1.00", true, dec("1.259")),
  };
  const auto rows = merge_rows_by_key(core::TagId("t"), members_of("t", {"A"}), positions, {}, Currency::USD);
  ASSERT_EQ(rows.size(), 1u);
  // A share count reads as stored, as on every page; the weight and the move are rounded.
  EXPECT_EQ(rows[0].quantity, "1.23456");
  EXPECT_EQ(rows[0].weight, "1.2%");
  EXPECT_EQ(rows[0].day_change_pct, "+1.26%");
}

TEST(TagMemberRows, MembersWithoutPositionsComeFromQuotesOrTheirId) {
  QuoteRows quotes;
  quotes["NVDA"] = {"NVDA", "NVDA", "Nvidia", "$120.00", "-$2.00", "-1.64%", false, dec("-0.0164")};
  quotes["AAPL"] = {"AAPL", "AAPL", "Apple (quote)", "$1.00", "", "", true, {}};
  // A position of a non-member that shares the member's ticker never shows.
  PositionRow other = position("XAAPL", "9", "$9.00", "9%");
  other.symbol = "AAPL";
  const auto rows = merge_rows_by_key(core::TagId("t"), members_of("t", {"ZZZ", "NVDA", "AAPL"}), {other},
                                      quotes, Currency::USD);
  ASSERT_EQ(rows.size(), 3u);
  const auto unheld = [](const char* key, const char* name, const char* last, const char* change,
                         const char* pct, bool up) {
    MemberRow r;
    r.key = r.ticker = key;
    r.name = name;
    r.last = last;
    r.day_change = change;
    r.day_change_pct = pct;
    r.day_up = up;
    return r;
  };
  EXPECT_EQ(rows[0], unheld("AAPL", "Apple (quote)", "$1.00", "", "", true));
  // "Day Chg" is a position's move: a watched row has none, only its per-share "Day %".
  EXPECT_EQ(rows[1], unheld("NVDA", "Nvidia", "$120.00", "", "-1.64%", false));
  EXPECT_EQ(rows[2], unheld("ZZZ", "ZZZ", "", "", "", true));

  const std::vector<state::PositionRow> none;
  EXPECT_TRUE(
      merge_rows_by_key(core::TagId("other"), members_of("t", {"A"}), none, {}, Currency::USD).empty());
  EXPECT_TRUE(merge_rows_by_key(core::TagId("t"), nullptr, none, {}, Currency::USD).empty());
}

TEST(TagMemberRows, RowsSortByLowerCasedTicker) {
  QuoteRows quotes;
  for (const char* t : {"abc", "ABD", "Abb"})
    quotes[t] = {t, t, t, std::nullopt, std::nullopt, std::nullopt, true, {}};
  const auto rows = merge_rows_by_key(core::TagId("t"), members_of("t", {"abc", "ABD", "Abb"}),
                                      std::vector<state::PositionRow>{}, quotes, Currency::USD);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].ticker, "Abb");
  EXPECT_EQ(rows[1].ticker, "abc");
  EXPECT_EQ(rows[2].ticker, "ABD");
}

TEST(TagMemberSummary, SumsTheHeldMembersOnly) {
  MemberRow watched;
  watched.key = watched.ticker = "W";
  watched.day_change = "$500.00";
  watched.day_change_pct = "+50.00%";
  const std::vector<MemberRow> rows = {
      held("A", "$1,000.00", "$10.00", true, "+1.01%", "+40.00%"),
      held("B", "$2,000.00", "$30.00", false, "-1.48%", "+21.25%"),
      watched,
  };
  const MemberSummary s = rows_summary(rows, Currency::USD);
  EXPECT_EQ(s.market_value, "$3,000.00");
  EXPECT_EQ(s.day_change, "-$20.00");
  // -20 / 3020 = -0.6622…%.
  EXPECT_EQ(s.day_change_pct, "-0.66%");
  // A loss under the percentage's last place is a loss still: said so, not cut to zero.
  const std::vector<MemberRow> tiny = {held("A", "$100,000.00", "-$0.01", false, "0.00%", "+1.00%")};
  EXPECT_EQ(rows_summary(tiny, Currency::USD).day_change_pct, ">-0.01%");
  EXPECT_EQ(day_change_pct_tone(rows_summary(tiny, Currency::USD)), core::theme::ThemeToken::TextNegative);
  EXPECT_EQ(rows_summary(tiny, Currency::USD).day_change, "-$0.01");
  const std::vector<MemberRow> gain = {held("A", "$100,000.00", "$0.01", true, "0.00%", "+1.00%")};
  EXPECT_EQ(rows_summary(gain, Currency::USD).day_change_pct, "<0.01%");
  EXPECT_EQ(day_change_pct_tone(rows_summary(gain, Currency::USD)), core::theme::ThemeToken::TextPositive);
  EXPECT_EQ(s.weight, "61.2%");
  // The figures behind the texts are exact, uncut.
  EXPECT_EQ(s.weight_percent, core::dec("61.25"));
  ASSERT_TRUE(s.day_change_percent);
  EXPECT_NEAR(s.day_change_percent->to_double(), -2000.0 / 3020, 1e-9);
  EXPECT_EQ(s.best, (MemberMove{"A", "+1.01%", core::dec("1.01")}));
  EXPECT_EQ(s.worst, (MemberMove{"B", "-1.48%", core::dec("-1.48")}));
  EXPECT_EQ(s.member_count, 3u);
  EXPECT_EQ(s.held_count, 2u);
  EXPECT_EQ(s.unheld_count, 1u);
  EXPECT_FALSE(s.day_up);
}

// Each member reads its own value and day change rounded once, as Holdings writes them; the
// tag's sums are rounded once from the exact sums, a cent from the rows' sum here.
TEST(TagMemberSummary, EachHeldMemberReadsItsOwnFiguresAndTheSumsTheirs) {
  std::vector<PositionRow> positions = {position("A", "1", "$1.00", "", "$1.00"),
                                        position("B", "1", "$1.00", "", "$1.00"),
                                        position("C", "1", "$1.00", "", "$1.00")};
  const char* values[] = {"100.006", "200.006", "300.006"};
  const char* changes[] = {"-1.004", "-2.004", "-3.004"};
  for (size_t i = 0; i < positions.size(); ++i) {
    positions[i].value = dec(values[i]);
    positions[i].day_change = dec(changes[i]);
  }
  const std::vector<MemberRow> rows =
      merge_rows_by_key(core::TagId("t"), members_of("t", {"A", "B", "C"}), positions, {}, Currency::EUR);
  ASSERT_EQ(rows.size(), 3u);
  const MemberSummary s = rows_summary(rows, Currency::EUR);
  EXPECT_EQ(s.market_value, "€600.02");
  EXPECT_EQ(s.day_change, "-€6.01");
  std::vector<std::string> shown, moves;
  for (const MemberRow& r : rows) {
    shown.push_back(r.market_value);
    moves.push_back(r.day_change);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"€100.01", "€200.01", "€300.01"}));
  EXPECT_EQ(moves, (std::vector<std::string>{"-€1.00", "-€2.00", "-€3.00"}));
  // The exact figures stay behind the texts.
  EXPECT_EQ(rows[0].market_value_amount, dec("100.006"));
}

TEST(TagMemberSummary, EdgesOfTheSums) {
  struct Case {
    const char* what;
    std::vector<MemberRow> rows;
    MemberSummary want;
  };
  MemberRow unheld;
  unheld.key = unheld.ticker = "U";
  const std::string dash(kNoFigure);
  const Case cases[] = {
      // Nothing held moved: the day change is unknown, not a move of zero.
      {"nothing held",
       {unheld},
       {"$0.00", dash, dash, "0.0%", std::nullopt, std::nullopt, 1, 0, 1, true, true, std::nullopt, Decimal{},
        std::nullopt}},
      {"previous value zero: a move against nothing has no percentage",
       {held("A", "$50.00", "$50.00", true, "", "1.5%")},
       {"$50.00", "+$50.00", dash, "1.5%", std::nullopt, std::nullopt, 1, 1, 0, true, false, std::nullopt,
        core::dec("1.5"), std::nullopt}},
      {"equal moves keep the earlier row; no day change amount is known",
       {held("Abb", "$1.00", "", true, "+2.00%", "1.0%"), held("abc", "$1.00", "", true, "+2.00%", "1.0%")},
       {"$2.00", dash, dash, "2.0%", MemberMove{"Abb", "+2.00%", core::dec("2")},
        MemberMove{"Abb", "+2.00%", core::dec("2")}, 2, 2, 0, true, true, std::nullopt, core::dec("2"),
        std::nullopt}},
      {"a value in parentheses is negative",
       {held("A", "(1,234.00)", "", true, "", "-1.0%"), held("B", "$2,000.00", "", true, "", "2.0%")},
       {"$766.00", dash, dash, "1.0%", std::nullopt, std::nullopt, 2, 2, 0, true, true, std::nullopt,
        core::dec("1"), std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows_summary(c.rows, Currency::USD), c.want) << c.what;
  // One member's move known: the tag's is the known ones' sum.
  const MemberSummary one = rows_summary(
      {held("A", "$100.00", "+$2.00", true, "+2.04%"), held("B", "$50.00", "", true, "")}, Currency::USD);
  EXPECT_EQ(one.day_change, "+$2.00");
  EXPECT_EQ(one.day_change_pct, "+1.35%");
  EXPECT_FALSE(one.day_flat);
}

// A position without a price has no weight (none in Holdings): the member's weight is unknown,
// not the other positions' share or nothing, and so is the tag's.
TEST(TagMemberSummary, AnUnknownWeightLeavesTheMembersAndTheTagsUnknown) {
  PositionRow priced = position("A", "1", "$100.00", "2.0%");
  const PositionRow unpriced = position("A", "1", "$0.00", "");
  const PositionRow other = position("B", "1", "$100.00", "3.0%");
  const std::vector<PositionRow> positions = {priced, unpriced, other};
  const auto rows =
      merge_rows_by_key(core::TagId("t"), members_of("t", {"A", "B"}), positions, {}, Currency::USD);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].weight, "\u2014") << "one of its positions has none";
  EXPECT_EQ(rows[0].weight_pct, std::nullopt);
  EXPECT_EQ(rows[1].weight, "3.0%");
  const MemberSummary s = rows_summary(rows, Currency::USD);
  EXPECT_EQ(s.weight, "\u2014") << "not B's 3.0% alone";
  EXPECT_EQ(s.weight_percent, std::nullopt);
  // Every weight known: the tag's is their sum.
  const std::vector<PositionRow> all_known = {priced, other};
  const auto known =
      merge_rows_by_key(core::TagId("t"), members_of("t", {"A", "B"}), all_known, {}, Currency::USD);
  EXPECT_EQ(rows_summary(known, Currency::USD).weight, "5.0%");
}

TEST(TagMemberSummary, AFigureOutOfRangeShowsADash) {
  const std::string huge = "70000000000000000000000000000";  // above half the decimal range
  const MemberSummary s =
      rows_summary({held("A", huge, "", true, ""), held("B", huge, "", true, "")}, Currency::USD);
  EXPECT_EQ(s.market_value, kNoFigure);
  EXPECT_EQ(s.day_change_pct, kNoFigure);
  EXPECT_EQ(s.day_change, kNoFigure) << "no member's move is known";
}

// The rows and the summary write every amount in the portfolio's base currency, as the
// positions table wrote them; a day change that reads zero has no sign and is neutral in
// every currency, whichever way its exact value went.
TEST(TagMemberSummary, AmountsTakeTheBaseCurrency) {
  struct Case {
    Currency base;
    std::vector<PositionRow> positions;
    const char* row_value;  // A's row
    const char* value;
    const char* change;
    const char* change_pct;
    core::theme::ThemeToken tone;
  };
  using core::theme::ThemeToken;
  const Case cases[] = {
      {Currency::USD,
       {position("A", "1", "$1,000.00", "", "+$10.00", "", true),
        position("B", "1", "$2,000.00", "", "-$30.00", "", false)},
       "$1,000.00",
       "$3,000.00",
       "-$20.00",
       "-0.66%",
       ThemeToken::TextNegative},
      {Currency::EUR,
       {position("A", "1", "\u20ac3,953,000.00", "", "+\u20ac700.00", "", true),
        position("B", "1", "\u20ac616.61", "", "+\u20ac3.40", "", true)},
       "\u20ac3,953,000.00",
       "\u20ac3,953,616.61",
       "+\u20ac703.40",
       "+0.02%",
       ThemeToken::TextPositive},
      {Currency::JPY,
       {position("A", "1", "\u00a5150,000", "", "-\u00a51,200", "", false),
        position("B", "1", "\u00a550,000", "", "+\u00a5200", "", true)},
       "\u00a5150,000",
       "\u00a5200,000",
       "-\u00a51,000",
       "-0.50%",
       ThemeToken::TextNegative},
      {Currency::EUR,
       {position("A", "1", "\u20ac100.00", "", "+\u20ac5.00", "", true),
        position("B", "1", "\u20ac50.00", "", "-\u20ac5.00", "", false)},
       "\u20ac100.00",
       "\u20ac150.00",
       "\u20ac0.00",
       "0.00%",
       ThemeToken::TextSecondary},
      {Currency::USD,
       {position("A", "1", "$100.00", "", "+$5.00", "", true),
        position("B", "1", "$50.00", "", "-$5.00", "", false)},
       "$100.00",
       "$150.00",
       "$0.00",
       "0.00%",
       ThemeToken::TextSecondary},
      // Under half a cent of loss reads zero in money: no sign, neither a gain nor a loss;
      // its percentage, under the last place, says so rather than cut to zero.
      {Currency::USD,
       {position("A", "1", "$100.00", "", "+$0.003", "", true),
        position("B", "1", "$50.00", "", "-$0.007", "", false)},
       "$100.00",
       "$150.00",
       "$0.00",
       ">-0.01%",
       ThemeToken::TextSecondary},
      // A loss too small a part to show in hundredths is still a loss by its amount.
      {Currency::USD,
       {position("A", "1", "$20,000,000.00", "", "-$559.53", "", false),
        position("B", "1", "$100.00", "", "", "", true)},
       "$20,000,000.00",
       "$20,000,100.00",
       "-$559.53",
       ">-0.01%",
       ThemeToken::TextNegative},
      // Less than half a yen reads zero, and so is neither way.
      {Currency::JPY,
       {position("A", "1", "\u00a5100,000", "", "+\u00a50.40", "", true),
        position("B", "1", "\u00a5100,000", "", "", "", true)},
       "\u00a5100,000",
       "\u00a5200,000",
       "\u00a50",
       "<0.01%",
       ThemeToken::TextSecondary},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(core::code(c.base)) + " " + c.change;
    const auto rows =
        merge_rows_by_key(core::TagId("t"), members_of("t", {"A", "B"}), c.positions, {}, c.base);
    ASSERT_EQ(rows.size(), 2u) << what;
    EXPECT_EQ(rows[0].market_value, c.row_value) << what;
    const MemberSummary s = rows_summary(rows, c.base);
    EXPECT_EQ(s.market_value, c.value) << what;
    EXPECT_EQ(s.day_change, c.change) << what;
    EXPECT_EQ(s.day_change_pct, c.change_pct) << what;
    EXPECT_EQ(day_change_tone(s), c.tone) << what;
    EXPECT_EQ(s.day_flat, c.tone == ThemeToken::TextSecondary) << what;
  }
}

TEST(TagMemberEarnings, WindowAndOnePerTicker) {
  const core::Date today = std::chrono::year(2026) / 3 / 1;
  auto overview_on = [](std::optional<core::Date> date) {
    core::CompanyOverview o;
    if (date) {
      core::EarningsSummary e;
      e.next_earnings_date = date;
      o.earnings = e;
    }
    return o;
  };
  const std::chrono::sys_days base{today};
  CompanyOverviews overviews;
  overviews["TODAY"] = overview_on(today);
  overviews["D45"] = overview_on(core::Date(base + std::chrono::days(45)));
  overviews["D46"] = overview_on(core::Date(base + std::chrono::days(46)));
  overviews["PAST"] = overview_on(core::Date(base - std::chrono::days(1)));
  overviews["MSFT"] = overview_on(core::Date(base + std::chrono::days(3)));
  overviews["NONE"] = overview_on(std::nullopt);
  std::vector<MemberRow> rows;
  for (const char* t : {"D46", "msft", "MSFT", "TODAY", "PAST", "D45", "NONE"}) {
    MemberRow r;
    r.ticker = t;
    rows.push_back(r);
  }
  const auto page = upcoming_earnings(rows, overviews, today, true);
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0], (MemberEarnings{"TODAY", 0, today}));
  EXPECT_EQ(page[1].ticker, "msft");
  EXPECT_EQ(page[1].days_until, 3);
  EXPECT_EQ(page[2].ticker, "D45");
  const auto detail = upcoming_earnings(rows, overviews, today, false);
  ASSERT_EQ(detail.size(), 4u);
  EXPECT_EQ(detail[3].ticker, "D46");
  EXPECT_TRUE(upcoming_earnings(rows, {}, today, false).empty());
}

TEST(TagMemberValues, HeldPositiveValuesLargestFirst) {
  MemberRow unheld;
  unheld.ticker = "U";
  unheld.market_value = "$9,999.00";
  const std::vector<MemberRow> rows = {
      held("A", "$100.00", "", true, ""), held("B", "(1,234.00)", "", true, ""), unheld,
      held("C", "$300.00", "", true, ""), held("D", "$100.00", "", true, ""),    held("E", "", "", true, ""),
  };
  const auto values = held_values(rows);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], (MemberValue{"C", dec("300")}));
  EXPECT_EQ(values[1].ticker, "A");
  EXPECT_EQ(values[2].ticker, "D");
}

}  // namespace member_rows_test
}  // namespace vek::app::tags
