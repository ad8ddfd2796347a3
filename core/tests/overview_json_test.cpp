/*
 * Checks reading a company record from JSON and writing it back, mostly by comparing text. One
 * constant holds a filled record and another a four-member one, which with_member() extends by a
 * single member. The writer has one fixed form: all keys in one order, decimals as strings, absent
 * values as null or an empty list, times in UTC. The reader takes more forms than that, and the
 * tables state which it accepts and which refuse the whole record. The last test covers a separate
 * conversion of holder rows into rows of text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/overview.h"

namespace {

using vek::core::CompanyOverview;
using vek::core::Currency;
using vek::core::dec;
using vek::core::HolderRow;
using vek::core::HolderRowDto;
namespace overview = vek::core::overview;

// Every field and every sub-record filled, in the writer's own form.
const std::string kFullOverview =
    R"({"symbol":"ACME","name":"Acme \"Rockets\" Corp","exchange":"NasdaqGS","currency":"USD",)"
    R"("sector":"Industrials","industry":"Aerospace & Defense","description":"Line one\nLine two é",)"
    R"("employees":164000,"website":"https://acme.example","market_cap":"750","pe_ratio":"23.40",)"
    R"("forward_pe":"19.1","dividend_yield":"0.00520","week52_high":"212.5","week52_low":"140.25",)"
    R"("avg_volume":"1250000","beta":"1.12","open":"190.00","prev_close":"188.75","day_high":"191.2",)"
    R"("day_low":"187.9","eps":"8.07","profit_margin":"0.2531","return_on_equity":"1.4725",)"
    R"("return_on_assets":"0.2146","ev_to_ebitda":"24.2","price_to_sales":"7.9","short_ratio":"1.45",)"
    R"("shares_outstanding":15204100000,"week52_change":"-0.0412",)"
    R"("related":[{"symbol":"VOD.L","name":"Vodafone","last":"71.52","currency":"GBX","change_pct":"-0.35"},)"
    R"({"symbol":"ZZZ","name":"ZZZ","last":null,"currency":"EUR","change_pct":null}],)"
    R"("earnings":{"period":"3Q2024","eps_actual":"1.64","eps_estimate":"1.60","revenue":"94930000000",)"
    R"("revenue_yoy_pct":"6.07","next_earnings_date":"2025-01-30"},)"
    R"("earnings_history":[{"period":"2Q2024","eps_actual":"1.40","eps_estimate":"1.35","revenue":"85777000000",)"
    R"("earnings":"21448000000"},{"period":"","eps_actual":null,"eps_estimate":null,"revenue":null,"earnings":null}],)"
    R"("estimates":{"target_mean":"245.5","target_high":"300","target_low":"180","analyst_count":41,)"
    R"("recommendation_mean":"2.0","recommendation_key":"buy","trend":[{"period":"0q","end_date":"2024-12-31",)"
    R"("eps_avg":"2.35","eps_low":"2.2","eps_high":"2.5","revenue_avg":"124000000000","growth":"0.125"},)"
    R"({"period":"+1y","end_date":null,"eps_avg":null,"eps_low":null,"eps_high":null,"revenue_avg":null,"growth":null}]},)"
    R"("ownership":{"insiders_pct":"0.0207","institutions_pct":"0.6213","institutions_float_pct":"0.6341",)"
    R"("institutions_count":6520},)"
    R"("institutions":[{"holder":"Vanguard Group Inc","shares":1336000000,"pct_held":"0.0834",)"
    R"("value":"251000000000","report_date":"2024-09-30","pct_change":"0.012"}],)"
    R"("funds":[{"holder":"Index Fund","shares":null,"pct_held":null,"value":null,"report_date":null,"pct_change":null}],)"
    R"("insider_holders":[{"name":"J. Doe","relation":"Chief Executive Officer","shares":3280180,)"
    R"("latest_transaction":"Sale","transaction_date":"2024-10-02"}],)"
    R"("insider_transactions":[{"insider":"J. Doe","relation":null,"text":"Sale at price 226.00 per share.",)"
    R"("shares":100000,"value":"22600000","date":"2024-10-02"}],)"
    R"("net_insider":{"period":"6m","buy_shares":1500,"sell_shares":2000,"net_shares":-250000,"net_pct":"-0.001"},)"
    R"("short_interest":{"shares_short":120000000,"prior_month":118000000,"pct_float":"0.0123",)"
    R"("as_of":"2024-10-15","prior_as_of":"2024-09-13","short_ratio":"2.1"},)"
    R"("fetched_at":"2025-01-31T14:05:09.120Z"})";

// Symbol, name, currency and time are enough for an accepted record. Many tests extend this text
// through with_member(), so it must stay an object with at least one member and end in its closing
// brace.
const std::string kMinimal =
    R"({"symbol":"ACME","name":"Acme","currency":"USD","fetched_at":"2025-01-31T14:05:09Z"})";

// Adds one member to the end of a JSON object held as text. The member is not parsed here, so
// tests can pass in repeated, mistyped or broken ones and leave the verdict to the reader.
std::string with_member(const std::string& base, const std::string& member) {
  std::string s = base;
  // The insert position is that of the last character, which must be the closing brace. For
  // {"a":1} that is position 6 of 7 characters, giving {"a":1,"b":2}. The comma is added without a
  // check, so a base of {} would become invalid JSON.
  s.insert(s.size() - 1, "," + member);
  return s;
}

TEST(OverviewJson, FullRecordRoundTripsByteForByte) {
  auto read = overview::from_json(kFullOverview);
  ASSERT_TRUE(read) << read.error().message;
  // Comparing the whole text covers member order, escapes, number form and trailing zeros in one
  // step. Reordering the writer's members therefore needs the constant changed as well.
  EXPECT_EQ(overview::to_json(*read), kFullOverview);

  // A round trip would also succeed if reader and writer made matching mistakes, such as swapping
  // two fields, so some values are checked in the record itself.
  const CompanyOverview& o = *read;
  EXPECT_EQ(o.name, "Acme \"Rockets\" Corp");
  EXPECT_EQ(o.dividend_yield->to_string(), "0.00520");  // scale kept
  EXPECT_EQ(o.related[0].currency, Currency::GBX);
  // Net shares may be negative, unlike the buy count, for which a later table expects -1 to be
  // refused.
  EXPECT_EQ(o.net_insider->net_shares, -250000);
  EXPECT_EQ(o.estimates->trend.size(), 2u);
  EXPECT_EQ(o.earnings_history[1].period, "");
  // The time in the text ends in 09.120Z, so 120 milliseconds remain after the whole seconds. The
  // text comparison above also requires the fraction to come back as .120 and not .12.
  EXPECT_EQ(
      std::chrono::duration_cast<std::chrono::milliseconds>(o.fetched_at.time_since_epoch()).count() % 1000,
      120);

  // Writing then reading gives an equal record.
  auto again = overview::from_json(overview::to_json(o));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, o);
}

TEST(OverviewJson, MinimalObjectFillsAbsentsAndWritesAllKeys) {
  auto read = overview::from_json(kMinimal);
  ASSERT_TRUE(read) << read.error().message;
  // Members left out read as unset values or sub-records and as empty lists, with no error.
  EXPECT_FALSE(read->market_cap);
  EXPECT_FALSE(read->earnings);
  EXPECT_TRUE(read->related.empty());
  EXPECT_TRUE(read->insider_transactions.empty());
  // The writer skips no key: what was missing comes back as null or []. A time without a fraction
  // is written without one.
  EXPECT_EQ(
      overview::to_json(*read),
      R"({"symbol":"ACME","name":"Acme","exchange":null,"currency":"USD","sector":null,"industry":null,)"
      R"("description":null,"employees":null,"website":null,"market_cap":null,"pe_ratio":null,)"
      R"("forward_pe":null,"dividend_yield":null,"week52_high":null,"week52_low":null,"avg_volume":null,)"
      R"("beta":null,"open":null,"prev_close":null,"day_high":null,"day_low":null,"eps":null,)"
      R"("profit_margin":null,"return_on_equity":null,"return_on_assets":null,"ev_to_ebitda":null,)"
      R"("price_to_sales":null,"short_ratio":null,"shares_outstanding":null,"week52_change":null,)"
      R"("related":[],"earnings":null,"earnings_history":[],"estimates":null,"ownership":null,)"
      R"("institutions":[],"funds":[],"insider_holders":[],"insider_transactions":[],"net_insider":null,)"
      R"("short_interest":null,"fetched_at":"2025-01-31T14:05:09Z"})");
}

// Inputs accepted in more than one form, and what they are written back as.
TEST(OverviewJson, LenientInputsNormaliseOnWrite) {
  struct Case {
    // JSON text of a single member, placed into the minimal record.
    std::string member;
    std::string written;  // the member as written back
  };
  // The string "750", the bare number 750 and "7.5e2" are one value and come out as "750". Scale
  // survives from a string, so "0.00520" keeps its last zero. The unknown regularMarketPrice
  // member is skipped whatever it nests, and its row looks for a null market_cap to show that
  // nothing was taken from it. A contained record may come as an array of its values, as the
  // ownership row does with four nulls, and is written back as an object.
  const Case cases[] = {
      {R"("market_cap":"750")", R"("market_cap":"750")"},
      {R"("market_cap":750)", R"("market_cap":"750")"},
      {R"("market_cap":"7.5e2")", R"("market_cap":"750")"},
      {R"("dividend_yield":0.0052)", R"("dividend_yield":"0.0052")"},
      {R"("dividend_yield":"0.00520")", R"("dividend_yield":"0.00520")"},
      {R"("employees":null)", R"("employees":null)"},
      {R"("earnings":null)", R"("earnings":null)"},
      {R"("currency":"GBX")", R"("currency":"GBX")"},
      {R"("regularMarketPrice":{"raw":[1,2,{"x":null}]})", R"("market_cap":null)"},
      {R"("short_interest":{})",
       R"("short_interest":{"shares_short":null,"prior_month":null,"pct_float":null,"as_of":null,)"
       R"("prior_as_of":null,"short_ratio":null})"},
      {R"("ownership":[null,null,null,null])",
       R"("ownership":{"insiders_pct":null,"institutions_pct":null,"institutions_float_pct":null,)"
       R"("institutions_count":null})"},
      {R"("estimates":{"trend":[]})",
       R"("estimates":{"target_mean":null,"target_high":null,"target_low":null,"analyst_count":null,)"
       R"("recommendation_mean":null,"recommendation_key":null,"trend":[]})"},
      {R"("institutions":[{"holder":"H","extra":1}])",
       R"("institutions":[{"holder":"H","shares":null,"pct_held":null,"value":null,"report_date":null,)"
       R"("pct_change":null}])"},
      {R"("institutions":[{"holder":"H","pct_held":0.0834}])", R"("pct_held":"0.0834")"},
      {R"("short_interest":{"pct_float":0.0123})", R"("pct_float":"0.0123")"},
  };
  for (const Case& c : cases) {
    std::string text = kMinimal;
    // A member given again replaces the minimal one, so build from scratch when needed.
    if (c.member.starts_with(R"("currency")"))
      text = R"({"symbol":"A","name":"A",)" + c.member + R"(,"fetched_at":"2025-01-31T14:05:09Z"})";
    else
      text = with_member(kMinimal, c.member);
    auto read = overview::from_json(text);
    ASSERT_TRUE(read) << c.member << ": " << read.error().message;
    // Searching for a part is enough, since the minimal-record test already fixes the full text.
    // Some rows look for one inner member, such as pct_held, and not the list around it.
    EXPECT_NE(overview::to_json(*read).find(c.written), std::string::npos) << c.member;
  }
}

TEST(OverviewJson, FetchedAtWithOffsetIsStoredInUtc) {
  // 09:05:09 at five hours behind UTC is 14:05:09 in UTC. The offset is not kept, so the output
  // ends in Z whatever offset came in.
  auto read = overview::from_json(
      R"({"symbol":"A","name":"A","currency":"USD","fetched_at":"2025-01-31T09:05:09-05:00"})");
  ASSERT_TRUE(read);
  EXPECT_NE(overview::to_json(*read).find(R"("fetched_at":"2025-01-31T14:05:09Z")"), std::string::npos);
}

// Every one of these refuses the whole record; the expected text is a part of the error.
TEST(OverviewJson, BadRecordsAreRefusedWhole) {
  // The rows draw a line between absent and null: related may be left out, but null for it is
  // refused, while scalars such as beta accept null. A repeated member is refused even if the
  // first one was null, so the check must follow which keys were seen and not which values are
  // set.
  struct Case {
    std::string text;
    // Looked for anywhere in the message, so the wording around it may change without breaking the
    // row.
    std::string error_part;
  };
  // Left without its closing brace, which the first row adds, giving a complete object that lacks
  // just the time.
  const std::string base_no_time = R"({"symbol":"A","name":"A","currency":"USD")";
  // A wrong kind of JSON value gives "invalid type" and a right kind out of range "invalid value":
  // employees refuses 12.5 and "12" as types but -5 as a value. Share counts must be written as
  // integers, so 1500.0 and 1.5e3 fail although both equal 1500. The analyst count 4294967296 is 2
  // to the power 32, one more than 32 unsigned bits hold. A record given as an array must have its
  // full length, 42 values at the top and 4 for ownership. A fault inside a contained record
  // refuses the outer one too.
  const Case cases[] = {
      {base_no_time + "}", "missing field `fetched_at`"},
      {R"({"name":"A","currency":"USD","fetched_at":"2025-01-31T14:05:09Z"})", "missing field `symbol`"},
      {with_member(kMinimal, R"("related":null)"), "invalid type: null"},
      {with_member(kMinimal, R"("beta":"1.1","beta":"1.1")"), "duplicate field `beta`"},
      {with_member(kMinimal, R"("beta":null,"beta":"1.1")"), "duplicate field `beta`"},
      {with_member(kMinimal, R"("employees":-5)"), "invalid value"},
      {with_member(kMinimal, R"("employees":12.5)"), "invalid type"},
      {with_member(kMinimal, R"("employees":"12")"), "invalid type"},
      {with_member(kMinimal, R"("beta":true)"), "invalid type"},
      {with_member(kMinimal, R"("beta":"abc")"), "invalid value"},
      {R"({"symbol":"A","name":"A","currency":"GBp","fetched_at":"2025-01-31T14:05:09Z"})",
       "unknown variant `GBp`, expected one of `USD`, `EUR`"},
      {R"({"symbol":"A","name":null,"currency":"USD","fetched_at":"2025-01-31T14:05:09Z"})",
       "invalid type: null"},
      {R"({"symbol":"A","name":"A","currency":"USD","fetched_at":"2025-01-31"})", ""},
      {with_member(kMinimal, R"("regularMarketPrice":[1,)"), ""},
      {kMinimal + " x", "trailing characters"},
      {R"("ACME")", "invalid type: string \"ACME\", expected struct CompanyOverview"},
      {R"(["A","A",null,"USD"])", "invalid length 4, expected struct CompanyOverview with 42 elements"},
      // Contained records.
      {with_member(kMinimal, R"("earnings":{})"), "missing field `period`"},
      {with_member(kMinimal, R"("estimates":{"target_mean":"1"})"), "missing field `trend`"},
      {with_member(kMinimal, R"("estimates":{"trend":null})"), "invalid type: null"},
      {with_member(kMinimal, R"("net_insider":{"period":"6m","buy_shares":-1})"), "invalid value"},
      {with_member(kMinimal, R"("estimates":{"trend":[],"analyst_count":4294967296})"), "invalid value"},
      {with_member(kMinimal, R"("estimates":{"trend":[{"period":"0q","end_date":"2024-03-31T00:00:00"}]})"),
       ""},
      {with_member(kMinimal, R"("ownership":[null,null,null])"),
       "invalid length 3, expected struct OwnershipSummary with 4 elements"},
      {with_member(kMinimal, R"("institutions":[{"shares":1}])"), "missing field `holder`"},
      {with_member(kMinimal, R"("institutions":[{"holder":null}])"), "invalid type: null"},
      {with_member(kMinimal, R"("institutions":[{"holder":"H","shares":1500.0}])"), "invalid type"},
      {with_member(kMinimal, R"("institutions":[{"holder":"H","shares":1.5e3}])"), "invalid type"},
      {with_member(kMinimal, R"("institutions":[{"holder":"H","shares":-1}])"), "invalid value"},
      {with_member(kMinimal, R"("institutions":[{"holder":"H","report_date":20240930}])"), "invalid type"},
      {with_member(kMinimal, R"("insider_transactions":[{"insider":"I","relation":"CEO","shares":1}])"),
       "missing field `text`"},
      {with_member(kMinimal, R"("related":[{"symbol":"X","name":"X","currency":"usd"}])"),
       "unknown variant `usd`"},
      {with_member(kMinimal, R"("funds":[{"holder":"H","holder":"H"}])"), "duplicate field `holder`"},
  };
  for (const Case& c : cases) {
    auto read = overview::from_json(c.text);
    // A row that is wrongly accepted has to end the test here, because the next check reads the
    // error.
    ASSERT_FALSE(read) << c.text;
    EXPECT_NE(read.error().message.find(c.error_part), std::string::npos)
        << c.text << "\n  gave: " << read.error().message;
  }
}

TEST(OverviewJson, NestingBeyondTheLimitIsRefused) {
  // The brackets balance, so depth is the one thing wrong with this text. It sits under an unknown
  // member, which shows that the limit also holds for values the reader skips.
  std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_FALSE(overview::from_json(with_member(kMinimal, R"("unknown":)" + deep)));
  // With 100 levels accepted and 200 refused, the test leaves the exact limit open between the
  // two.
  std::string shallow = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(overview::from_json(with_member(kMinimal, R"("unknown":)" + shallow)));
}

TEST(OverviewJson, HolderRowsConvertForTheAgent) {
  // One row has every value and the other just a name, so the conversion is seen both for set and
  // for unset fields.
  const std::vector<HolderRow> rows = {
      {"Vanguard", 1336000000, dec("0.0834"), dec("251000000000"),
       vek::core::Date{std::chrono::year{2024}, std::chrono::month{9}, std::chrono::day{30}}, dec("-0.0120")},
      {"Bare", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  // Decimals become text with sign and trailing zeros intact, so -0.0120 is not shortened to
  // -0.012. The date becomes year-month-day text and the share count stays a number. Unset values
  // stay unset and do not turn into text.
  const std::vector<HolderRowDto> expected = {
      {"Vanguard", 1336000000, "0.0834", "251000000000", "2024-09-30", "-0.0120"},
      {"Bare", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  EXPECT_EQ(overview::holder_rows_to_dto(rows), expected);
}

}  // namespace
