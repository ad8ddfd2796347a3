/*
 * Checks the figures shown for a holding: the price and day's move of a security, the sum of a
 * position over several accounts, and the portfolio totals. Quotes, bars and parts are built in
 * memory and passed straight to the functions, so neither a clock nor a store is involved. The
 * tests share one rule: a figure that cannot be known is absent, and it makes absent just those
 * results that depend on it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/holding_figures.h"

namespace vek::core {
namespace {

// Returns an optional so that table rows can mix known figures with std::nullopt.
std::optional<Decimal> d(const char* text) { return dec(text); }

// One account's share of a position. The value of the shares that have a cost defaults to the
// whole value, which is right when without_basis is 0; a part with shares lacking a cost passes
// its own figure.
PositionPart part(const char* quantity, std::optional<Decimal> value, std::optional<Decimal> cost,
                  const char* without_basis = "0", std::optional<Decimal> basis_value = std::nullopt) {
  PositionPart p;
  p.quantity = dec(quantity);
  p.value = value;
  // Only an absent argument falls back to the value. A part in which no share has a cost must
  // therefore pass an explicit 0, or its whole value would count towards the gain.
  p.basis_value = basis_value ? basis_value : value;
  p.cost = cost;
  p.shares_without_basis = dec(without_basis);
  return p;
}

// Unknown is none wherever a part leaves it unknown: a cost no rate converts is not a cost of
// 0, which would read the whole value as gained.
// The one price a security is shown at: the usable quote no older than the newest bar,
// else that bar; the day's move from what the price moved from.
TEST(ShownPrice, TheQuoteNoOlderThanTheNewestBarElseTheBar) {
  using std::chrono::hours;
  // Two consecutive days, 29 and 30 June 2026; the split case below is dated on the second.
  const Instant day1(std::chrono::sys_days(std::chrono::year(2026) / 6 / 29));
  const Instant day2 = day1 + hours(24);
  const auto bar = [](Instant ts, const char* close) {
    PriceBar b;
    b.ts = ts;
    b.close = dec(close);
    return b;
  };
  // Without a currency the quote is still used for a USD security, as most rows show; a currency
  // that differs rules it out.
  const auto quote = [](Instant ts, const char* last, std::optional<const char*> prev,
                        std::optional<Currency> currency = std::nullopt) {
    Quote q;
    q.ts = ts;
    q.last = dec(last);
    if (prev) q.previous_close = dec(*prev);
    q.currency = currency;
    return q;
  };
  const std::vector<PriceBar> bars = {bar(day1, "100"), bar(day2, "110")};
  struct Case {
    const char* what;
    std::optional<Quote> quote;
    std::vector<PriceBar> bars;
    split_adjust::Splits splits;
    // The previous close kept with the security's record, used when neither the quote nor an
    // earlier bar gives one.
    std::optional<const char*> record_previous_close;
    // Price, day's move and whether the price came from the quote; std::nullopt means that no
    // price can be shown.
    std::optional<ShownPrice> want;
  };
  // The move is price over previous close, less 1: 121 / 110 - 1 = 0.1. For the split, the close
  // of 100 is first halved to 50, so 49.9 reads -0.002 and not a fall of about half. A quote at
  // the newest bar's time and price takes the move from the bars, 110 / 100, and ignores the
  // record's 50. A newer quote with no previous close does not borrow the last bar's close; its
  // move stays absent.
  const Case cases[] = {
      {"only bars", std::nullopt, bars, {}, std::nullopt, ShownPrice{dec("110"), dec("0.1"), false}},
      {"a newer quote",
       quote(day2 + hours(5), "121", "110"),
       bars,
       {},
       std::nullopt,
       ShownPrice{dec("121"), dec("0.1"), true}},
      {"a tie goes to the quote",
       quote(day2, "112", "100"),
       bars,
       {},
       std::nullopt,
       ShownPrice{dec("112"), dec("0.12"), true}},
      {"an older quote",
       quote(day1, "105", "90"),
       bars,
       {},
       std::nullopt,
       ShownPrice{dec("110"), dec("0.1"), false}},
      {"only a quote",
       quote(day2, "50", "40"),
       {},
       {},
       std::nullopt,
       ShownPrice{dec("50"), dec("0.25"), true}},
      {"a quote of zero is no price",
       quote(day2 + hours(5), "0", std::nullopt),
       {},
       {},
       std::nullopt,
       std::nullopt},
      {"a quote in another currency",
       quote(day2 + hours(5), "99", "90", Currency::EUR),
       bars,
       {},
       std::nullopt,
       ShownPrice{dec("110"), dec("0.1"), false}},
      {"the quote is the newest bar: the bars' move",
       quote(day2, "110", std::nullopt),
       bars,
       {},
       "50",
       ShownPrice{dec("110"), dec("0.1"), true}},
      {"a quote without a previous close: the record's",
       quote(day2 + hours(5), "120", std::nullopt),
       bars,
       {},
       "100",
       ShownPrice{dec("120"), dec("0.2"), true}},
      {"a quote without either",
       quote(day2 + hours(5), "120", std::nullopt),
       bars,
       {},
       std::nullopt,
       ShownPrice{dec("120"), std::nullopt, true}},
      {"one bar: the record's previous close",
       std::nullopt,
       {bar(day2, "90")},
       {},
       "100",
       ShownPrice{dec("90"), dec("-0.1"), false}},
      {"a zero close before",
       std::nullopt,
       {bar(day1, "0"), bar(day2, "5")},
       {},
       std::nullopt,
       ShownPrice{dec("5"), std::nullopt, false}},
      {"a 2:1 split on the newest bar's day",
       std::nullopt,
       {bar(day1, "100"), bar(day2, "49.9")},
       {{std::chrono::year(2026) / 6 / 30, dec("2")}},
       std::nullopt,
       ShownPrice{dec("49.9"), dec("-0.002"), false}},
      {"neither", std::nullopt, {}, {}, "100", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Decimal> prev =
        c.record_previous_close ? std::optional(dec(*c.record_previous_close)) : std::nullopt;
    // An absent quote is passed as a null pointer; otherwise the pointer refers to the quote
    // inside the row, which outlives the call.
    EXPECT_EQ(shown_price(c.quote ? &*c.quote : nullptr, c.bars, c.splits, Currency::USD, prev), c.want);
  }
  // A move the decimal cannot hold is none; the price still shows.
  std::vector<PriceBar> huge = {bar(day1, "0.0000000001"), bar(day2, "1")};
  // The largest decimal divided by a close of 0.0000000001 goes beyond the range.
  huge.back().close = Decimal::max_value();
  const auto shown = shown_price(nullptr, huge, {}, Currency::USD);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->day_change, std::nullopt);
}

TEST(PositionInBase, AFigureNotKnownInAnyPartIsNotKnownInTheSum) {
  PositionPart fund = part("500", d("500"), std::nullopt);
  // Marked as cash, the fund must show no gain even though it has a value and no cost.
  fund.cash_like = true;
  struct Case {
    const char* name;
    std::vector<PositionPart> parts;
    std::optional<Decimal> value, cost, gain, average;
    // Tells a position in which no share has a cost from one whose cost is merely unknown; both
    // have an absent cost.
    bool no_basis = false;
  };
  // In the row with some shares lacking a cost, 6 of the first 10 have one: their value of 900
  // less the cost of 1000 gives -100, and the average is 1000 / 6. The short position has a
  // negative quantity, value and cost: -1500 + 1000 = -500, and -1000 / -10 gives a positive
  // average of 100.
  const Case cases[] = {
      {"two accounts",
       {part("10", d("1500"), d("1000")), part("5", d("750"), d("600"))},
       d("2250"),
       d("1600"),
       d("650"),
       dec("1600") / dec("15")},
      {"a cost with no rate",
       {part("10", d("1500"), d("1000")), part("5", d("750"), std::nullopt)},
       d("2250"),
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"no price",
       {part("10", d("1500"), d("1000")), part("5", std::nullopt, d("600"))},
       std::nullopt,
       d("1600"),
       std::nullopt,
       dec("1600") / dec("15")},
      // Shares moved in without their cost: valued, in neither the cost nor the gain.
      {"some shares without a cost",
       {part("10", d("1500"), d("1000"), "4", d("900")), part("5", d("750"), std::nullopt, "5", d("0"))},
       d("2250"),
       d("1000"),
       d("-100"),
       dec("1000") / dec("6")},
      {"no share with a cost",
       {part("5", d("750"), std::nullopt, "5", d("0"))},
       d("750"),
       std::nullopt,
       std::nullopt,
       std::nullopt,
       true},
      {"a short position",
       {part("-10", d("-1500"), d("-1000"))},
       d("-1500"),
       d("-1000"),
       d("-500"),
       d("100")},
      // Counted as cash: its value, no cost and no gain.
      {"a money-market fund", {fund}, d("500"), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PositionInBase p = holding::position_in_base(c.parts);
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(p.cost, c.cost);
    EXPECT_EQ(p.gain, c.gain);
    EXPECT_EQ(p.average_cost, c.average);
    EXPECT_EQ(p.no_basis, c.no_basis);
  }
}

// The portfolio's gain leaves out a holding whose cost no rate converts, as its cost is left
// out of the basis, instead of reading its whole value as gained.
TEST(PortfolioTotals, AHoldingWhoseCostHasNoRateIsInTheValueButNotTheGain) {
  // Left empty, so there is no rate from CHF to USD.
  FxRates fx;
  Security stock;
  stock.id = SecurityId("S");
  stock.currency = Currency::USD;
  Quote quote;
  quote.last = dec("100");
  Holding bought;
  bought.account_id = AccountId("a");
  bought.security_id = stock.id;
  bought.quantity = dec("10");
  bought.cost_basis = Money{dec("800"), Currency::USD};
  // The same shares at the same price; only the cost differs, so a difference in the results comes
  // from the currency of the cost.
  Holding unrated = bought;
  unrated.cost_basis = Money{dec("900"), Currency::CHF};

  PortfolioTotals totals;
  for (const Holding& h : {bought, unrated}) {
    const HoldingFigures f = holding::figures(h, &stock, &quote, {}, fx, Currency::USD);
    // The totals build up over the loop, so the checks on them have to wait until both holdings
    // are in.
    holding::add_holding(totals, f);
    if (h.cost_basis.currency == Currency::CHF) {
      EXPECT_EQ(f.value, dec("1000"));
      EXPECT_EQ(f.cost, std::nullopt);
      // The unknown cost must stay unknown when the figures become a part, or the position sum
      // would take it as 0.
      EXPECT_EQ(holding::position_part(h, f).cost, std::nullopt);
    }
  }
  EXPECT_EQ(totals.value, dec("2000"));
  EXPECT_EQ(totals.cost_basis, dec("800"));
  // Only the holding with a known cost counts: 1000 - 800 = 200. Total value less total cost would
  // give 1200.
  EXPECT_EQ(holding::unrealized_gain(totals), dec("200"));
  // Counts the holding left out of the basis, so the gap between value and cost can be explained.
  EXPECT_EQ(totals.positions_without_basis, 1u);
}

}  // namespace
}  // namespace vek::core
