// The exchange-rate refresh: when it runs, which currencies and pairs, the window it asks
// for, the rows it stores and the lines it writes.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/logic/services/background/fx_refresh.h"
#include "app/logic/tests/background_fixture.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using namespace std::chrono_literals;
using core::Currency;
using std::chrono::sys_days;
using std::chrono::year;
using testing::PhaseFixture;
using testing::utc;

// Turns an instant into the whole seconds in which the fake market records a request's bounds.
int64_t unix_of(core::Instant t) {
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

// Checks the decision alone, without a loop. An empty set is never due, whatever else holds;
// otherwise a forced request, an unknown currency, a missing last refresh or a full hour is
// enough.
TEST(FxDecision, RefreshesOnMoreOrNewCurrenciesWhenForcedAndAfterTheHour) {
  using TP = data::Clock::TimePoint;
  // Ten hours in, so that subtracting up to an hour stays after the clock's zero point.
  const TP now = TP{} + 10h;
  struct Case {
    const char* what;
    std::vector<Currency> set, previous;
    std::optional<TP> last;
    bool forced, due;
  };
  // The hour is inclusive: 3599 seconds after the last refresh is too early, 3600 is due. Swapping
  // EUR for JPY is due although the count stays at one, while dropping GBP is not, because every
  // remaining currency was covered last time.
  const Case cases[] = {
      {"more currencies than last time",
       {Currency::EUR, Currency::GBP},
       {Currency::EUR},
       now - 1min,
       false,
       true},
      {"a new currency in place of another", {Currency::JPY}, {Currency::EUR}, now - 1min, false, true},
      {"forced", {Currency::EUR}, {Currency::EUR}, now - 1min, true, true},
      {"within the hour", {Currency::EUR}, {Currency::EUR}, now - 3599s, false, false},
      {"an hour on", {Currency::EUR}, {Currency::EUR}, now - 3600s, false, true},
      {"fewer, all known", {Currency::EUR}, {Currency::EUR, Currency::GBP}, now - 1min, false, false},
      {"nothing needed, even forced", {}, {}, std::nullopt, true, false},
      {"never refreshed in this run", {Currency::EUR}, {Currency::EUR}, std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fx_refresh_due(c.set, c.previous, c.last, now, c.forced), c.due);
  }
}

// Rates are kept as dollars per unit. JPYUSD=X gives that directly, while USDJPY=X gives yen per
// dollar and has to be turned round, hence the flag.
TEST(FxPairs, DirectThenInverted) {
  const auto pairs = fx_pairs(Currency::JPY);
  EXPECT_EQ(pairs[0].symbol, "JPYUSD=X");
  EXPECT_FALSE(pairs[0].inverted);
  EXPECT_EQ(pairs[1].symbol, "USDJPY=X");
  EXPECT_TRUE(pairs[1].inverted);
}

// A bar stamped 23:00 UTC on the 12th becomes the rate of the 13th. The one at 20:00 on the 16th
// would move to the 17th, but is held at today.
TEST(FxRows, ABarLateInTheUtcDayCountsForTheNextAndNoneIsAfterToday) {
  const core::Date today = sys_days(year(2026) / 3 / 16);
  const std::vector<core::PriceBar> bars = {
      testing::price_bar(utc(2026, 3, 12, 23h), "1.08"),  // the 13th
      testing::price_bar(utc(2026, 3, 13, 0min), "0"),    // no rate
      testing::price_bar(utc(2026, 3, 16, 20h), "1.10"),  // would be the 17th
  };
  const auto rows = fx_rows_from_bars(Currency::EUR, bars, false, today, utc(2026, 3, 16, 15h));
  // Three bars give two rows: a price of zero is dropped, which also keeps the inverted case from
  // dividing by zero.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].date, core::Date(sys_days(year(2026) / 3 / 13)));
  EXPECT_EQ(rows[1].date, today);
  EXPECT_EQ(rows[1].usd_per_unit, core::dec("1.10"));
  // 160 yen per dollar is stored as 1/160, or 0.00625 dollars per yen.
  const std::vector<core::PriceBar> yen = {testing::price_bar(utc(2026, 3, 13), "160")};
  const auto inverted = fx_rows_from_bars(Currency::JPY, yen, true, today, utc(2026, 3, 16, 15h));
  EXPECT_EQ(inverted[0].usd_per_unit, core::dec("1") / core::dec("160"));
}

// The currency whose newest rate is oldest sets the start for all: EUR's 10 March less seven days
// is 3 March. One currency without any rate, or an empty list, falls back to 3650 days.
TEST(FxStart, AWeekBeforeTheOldestLatestDateOrTenYearsBack) {
  const core::Date today = sys_days(year(2026) / 3 / 16);
  const core::Date eur = sys_days(year(2026) / 3 / 10), gbp = sys_days(year(2026) / 3 / 12);
  EXPECT_EQ(fx_start_date(std::vector<std::optional<core::Date>>{eur, gbp}, today),
            core::Date(sys_days(year(2026) / 3 / 3)));
  EXPECT_EQ(fx_start_date(std::vector<std::optional<core::Date>>{eur, std::nullopt}, today),
            core::Date(sys_days(today) - std::chrono::days(3650)));
  EXPECT_EQ(fx_start_date(std::vector<std::optional<core::Date>>{}, today),
            core::Date(sys_days(today) - std::chrono::days(3650)));
}

// Runs the refresh against the scripted market, with rates and securities put straight into the
// database.
struct FxRefresh : PhaseFixture {
  // Lists the securities as the loop would before the refresh, then sets the flag. Forced by
  // default, so that a test can refresh repeatedly without moving the clock by an hour.
  Cycle listed(bool forced = true) {
    Cycle c;
    EXPECT_TRUE(list_securities_for_cycle(loop(), c));
    c.fx_forced = forced;
    return c;
  }
  // Only the currency and the date matter to the callers; the rate is a filler of 1.
  void stored_rate(const char* code, const char* date) {
    exec(
        "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (?, ?, '1', "
        "'2026-03-01T00:00:00+00:00')",
        {code, date});
  }
  std::vector<std::string> bar_symbols() {
    std::vector<std::string> out;
    for (const auto& c : market->bar_calls) out.push_back(c.symbol);
    // Sorted so that the expectation does not depend on the order in which currencies were
    // fetched.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(FxRefresh, TheSetIsTheSecuritiesAccountsAndBaseCurrenciesWithoutUsd) {
  add_active("AAPL", "AAPL", "stock", "USD");
  add_active("SAP", "SAP.DE", "stock", "EUR");
  exec(
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, cash_currency) VALUES "
      "('a1', 'Bank', 'brokerage', 'manual', '2025-01-01T00:00:00+00:00', 'CAD')");
  // A base currency in pence asks for the pound, so GBX shows up as GBP in the set.
  inputs.base_currency->value = Currency::GBX;
  EXPECT_EQ(fx_currency_set(loop(), listed()),
            (std::vector<Currency>{Currency::EUR, Currency::GBP, Currency::CAD}));
}

// The cycle is forced and still does nothing. Since no refresh time is noted, a currency added
// later is due at once.
TEST_F(FxRefresh, OnlyUsDollarsAskForNothingEvenOnTheFirstCycle) {
  add_active("AAPL", "AAPL");
  Cycle cycle = listed();
  refresh_fx(loop(), cycle);
  EXPECT_TRUE(market->bar_calls.empty());
  EXPECT_TRUE(market->quote_calls.empty());
  EXPECT_FALSE(loop().fx_last_refresh) << "a skip leaves the refresh state alone";
  EXPECT_TRUE(activity().empty());
}

// The older of the two latest rates is 10 March: a week back is the 3rd, and the request starts
// one day earlier, on the 2nd. It ends one day after now, on the 17th at 15:00.
TEST_F(FxRefresh, AsksFromTheDayBeforeAWeekBeforeTheOldestLatestRateUntilTomorrow) {
  add_active("SAP", "SAP.DE", "stock", "EUR");
  add_active("VOD", "VOD.L", "stock", "GBP");
  stored_rate("EUR", "2026-03-10");
  stored_rate("GBP", "2026-03-12");
  Cycle cycle = listed();
  refresh_fx(loop(), cycle);
  // No bars are scripted, so each currency tries its direct pair, fails, and tries the inverted
  // one.
  ASSERT_EQ(market->bar_calls.size(), 4u) << "both pairs of both currencies fail";
  for (const auto& call : market->bar_calls) {
    EXPECT_EQ(call.start, unix_of(utc(2026, 3, 2))) << call.symbol;
    EXPECT_EQ(call.end, unix_of(utc(2026, 3, 17, 15h))) << call.symbol;
  }
  EXPECT_EQ(bar_symbols(), (std::vector<std::string>{"EURUSD=X", "GBPUSD=X", "USDEUR=X", "USDGBP=X"}));
  const auto lines = activity();
  ASSERT_EQ(lines.size(), 1u);
  // Both still have their stored rates: that is said, as news, naming the older date.
  EXPECT_TRUE(lines[0] == "Using stored exchange rates from Mar 10, 2026 for 2 currency(ies): EUR, GBP" ||
              lines[0] == "Using stored exchange rates from Mar 10, 2026 for 2 currency(ies): GBP, EUR")
      << lines[0];
  EXPECT_TRUE(loop().fx_last_refresh) << "a failed refresh still counts for the hour";

  market->bar_calls.clear();
  // The clock has not moved and the cycle is not forced, so only the noted refresh time can hold
  // it back.
  Cycle next = listed(false);
  refresh_fx(loop(), next);
  EXPECT_TRUE(market->bar_calls.empty()) << "retried only after the hour";
}

// Offline, a currency with a stored rate is valued by it and said so; one with none at all
// is the failure.
TEST_F(FxRefresh, AFailedFetchIsAFailureOnlyForACurrencyWithNoStoredRate) {
  add_active("SAP", "SAP.DE", "stock", "EUR");
  add_active("VOD", "VOD.L", "stock", "GBP");
  // The rate is six months old, yet it still counts as a stored rate; GBP has none and is the only
  // failure.
  stored_rate("EUR", "2025-09-14");
  Cycle cycle = listed();
  refresh_fx(loop(), cycle);
  EXPECT_EQ(activity(), (std::vector<std::string>{
                            "Using stored exchange rates from Sep 14, 2025 for 1 currency(ies): EUR",
                            "failed: No exchange rate for 1 currency(ies): GBP",
                        }));
}

TEST_F(FxRefresh, StoresTheInvertedPairAndCompletesTodayFromTheLiveQuote) {
  add_active("TM", "7203.T", "stock", "JPY");
  // JPYUSD=X has no script and fails, which sends the refresh to the inverted pair. The bar of the
  // 12th at 22:00 becomes the 13th's rate.
  market->set_bars("USDJPY=X", {testing::price_bar(utc(2026, 3, 12, 22h), "150"),
                                testing::price_bar(utc(2026, 3, 16, 0min), "160")});
  // Today's quote replaces the rate from today's bar: 1/125 is 0.008, where the bar alone would
  // give 1/160.
  market->quotes["USDJPY=X"] = testing::quote("USDJPY=X", "125", utc(2026, 3, 16, 14h));
  const uint64_t generation = repo->price_generation();
  Cycle cycle = listed();
  refresh_fx(loop(), cycle);

  EXPECT_EQ(
      lines("SELECT currency, date, usd_per_unit, fetched_at FROM fx_rates ORDER BY date"),
      (std::vector<std::string>{
          "JPY|2026-03-13|" + (core::dec("1") / core::dec("150")).to_string() + "|2026-03-16T15:00:00+00:00",
          "JPY|2026-03-16|0.008|2026-03-16T15:00:00+00:00",
      }));
  // The generation rises by one for the whole refresh, not by one for each of the two rows.
  EXPECT_EQ(repo->price_generation(), generation + 1);
  EXPECT_EQ(activity(), (std::vector<std::string>{"Refreshed 2 exchange rate(s) for 1 currency(ies)"}));
  EXPECT_FALSE(bg->handle.fx_refreshing.borrow());

  // A live quote from before today adds nothing; without a row for today none is made.
  exec("DELETE FROM fx_rates");
  market->set_bars("USDJPY=X", {testing::price_bar(utc(2026, 3, 12, 22h), "150")});
  // Dated the 13th, so it must not stand in for a rate of the 16th.
  market->quotes["USDJPY=X"] = testing::quote("USDJPY=X", "125", utc(2026, 3, 13, 20h));
  Cycle again = listed();
  refresh_fx(loop(), again);
  EXPECT_EQ(lines("SELECT date FROM fx_rates"), (std::vector<std::string>{"2026-03-13"}));
  // The bars still end on the 13th, but this quote is from today and is enough for a row of the
  // 16th at 0.008.
  market->quotes["USDJPY=X"] = testing::quote("USDJPY=X", "125", utc(2026, 3, 16, 14h));
  Cycle third = listed();
  refresh_fx(loop(), third);
  EXPECT_EQ(lines("SELECT date, usd_per_unit FROM fx_rates ORDER BY date"),
            (std::vector<std::string>{"2026-03-13|" + (core::dec("1") / core::dec("150")).to_string(),
                                      "2026-03-16|0.008"}));
}

TEST_F(FxRefresh, FourFailedCurrenciesNameThreeAndAFailedStoreStillCountsTheRows) {
  for (const char* c : {"EUR", "GBP", "CAD", "JPY", "CHF"}) add_active(std::string("S") + c, c, "stock", c);
  // CHF alone has bars, so one of the five currencies succeeds and four fail on both pairs.
  market->set_bars("CHFUSD=X", {testing::price_bar(utc(2026, 3, 13), "1.12")});
  // Without the table both the reading of the latest dates and the saving fail, while the fetches
  // go on as usual.
  exec("DROP TABLE fx_rates");
  log::Capture logs;
  Cycle cycle = listed();
  refresh_fx(loop(), cycle);
  const auto lines = activity();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "failed: Could not save exchange rates: no such table: fx_rates");
  EXPECT_TRUE(lines[1].starts_with("failed: No exchange rate for 4 currency(ies): ")) << lines[1];
  // Two commas separate three codes; the fourth failed currency shows only in the count.
  EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ','), 2) << "three codes";
  // The row counts although saving it failed, and the number of currencies is the whole set rather
  // than the one that answered.
  EXPECT_EQ(lines[2], "Refreshed 1 exchange rate(s) for 5 currency(ies)");
  // The latest date is looked up once for each currency.
  EXPECT_EQ(logs.count("latest_fx_date failed: "), 5u);
}

}  // namespace
}  // namespace vek::app::background
