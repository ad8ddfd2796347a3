// The fundamentals time-series answer decoder over small hand-made answers.

#include <gtest/gtest.h>

#include "data/yahoo_fundamentals/timeseries.h"

namespace vek::data::yahoo_fundamentals {
namespace {

// Wraps the result objects a case spells out in the envelope the decoder expects, so that each
// case shows only the part it tests.
std::string answer(const std::string& results) {
  return R"({"timeseries":{"result":[)" + results + R"(],"error":null}})";
}

// The first result object packs in the accepted irregularities: a null point, values that are
// null, absent or without `raw`, a date that is no date, and a repeated series name.
TEST(TimeseriesAnswer, SeriesPointsAndValues) {
  auto body = read_timeseries_answer(answer(R"(
    {"meta":{"symbol":["ACME"],"type":["annualTotalRevenue"]},"timestamp":[1,2,3],
     "annualTotalRevenue":[null,
       {"asOfDate":"2023-09-30","periodType":"12M","reportedValue":{"raw":383285000000,"fmt":"383.29B"}},
       {"asOfDate":"2024-09-30","reportedValue":null},
       {"asOfDate":"2025-09-30"},
       {"asOfDate":"2026-09-30","reportedValue":{"fmt":"n/a"}},
       {"asOfDate":"bad date","reportedValue":{"raw":-1.5}}],
     "quarterlyDilutedAverageShares":[{"asOfDate":"2024-12-31","reportedValue":{"raw":9007199254740993}}],
     "annualGrossProfit":[{"asOfDate":"x","reportedValue":{"raw":1}}],
     "annualGrossProfit":[{"asOfDate":"2024-09-30","reportedValue":{"raw":2}}]},
    {"meta":{}},
    {})"));
  ASSERT_TRUE(body.ok()) << body.error().message;
  ASSERT_TRUE(body->result.has_value());
  ASSERT_EQ(body->result->size(), 3u);
  const SeriesMap& first = (*body->result)[0];
  // Six keys leave three series: `meta` and `timestamp` are no series, and the two
  // `annualGrossProfit` entries share one.
  ASSERT_EQ(first.size(), 3u);
  const auto& revenue = first.at("annualTotalRevenue");
  ASSERT_EQ(revenue.size(), 6u);
  // A null element keeps its slot, so a point's index stays its position in the array.
  EXPECT_EQ(revenue[0], std::nullopt);
  EXPECT_EQ(revenue[1], (DataPoint{"2023-09-30", 383285000000.0}));
  // A null value, an absent value and an object without `raw` all end the same way: the date is
  // kept and the number is empty.
  EXPECT_EQ(revenue[2], (DataPoint{"2024-09-30", std::nullopt}));
  EXPECT_EQ(revenue[3], (DataPoint{"2025-09-30", std::nullopt}));
  EXPECT_EQ(revenue[4], (DataPoint{"2026-09-30", std::nullopt}));
  // The date is carried as plain text and is not checked.
  EXPECT_EQ(revenue[5], (DataPoint{"bad date", -1.5}));
  // An integer past 2^53 becomes the nearest float.
  EXPECT_EQ(first.at("quarterlyDilutedAverageShares")[0]->reported_value, 9007199254740992.0);
  // The later series of one name wins.
  EXPECT_EQ(first.at("annualGrossProfit"),
            (std::vector<std::optional<DataPoint>>{DataPoint{"2024-09-30", 2.0}}));
  // A result with only `meta`, or with nothing, still takes its place in the list as an empty map.
  EXPECT_TRUE((*body->result)[1].empty());
  EXPECT_TRUE((*body->result)[2].empty());
}

// A null and an absent `result` both read successfully as no list.
TEST(TimeseriesAnswer, NoResults) {
  for (const char* text : {R"({"timeseries":{"result":null,"error":null}})", R"({"timeseries":{}})"}) {
    auto body = read_timeseries_answer(text);
    ASSERT_TRUE(body.ok()) << text;
    EXPECT_EQ(body->result, std::nullopt) << text;
  }
}

// A single bad point fails the whole read, and the error texts are compared in full, so rewording
// a message breaks this test. Repeated `meta`, `timestamp` and `asOfDate` keys are refused, unlike
// the repeated series name accepted above.
TEST(TimeseriesAnswer, DefectsMakeTheWholeAnswerUnreadable) {
  struct Case {
    std::string body;
    const char* error;
  };
  const Case cases[] = {
      {R"({"other":1})", "missing field `timeseries`"},
      {R"({"timeseries":null})", "invalid type: null, expected struct TimeseriesBody"},
      {R"({"timeseries":{"result":[],"result":[]}})", "duplicate field `result`"},
      {answer(R"({"annualTotalRevenue":[{"reportedValue":{"raw":1}}]})"), "missing field `asOfDate`"},
      {answer(R"({"annualTotalRevenue":[{"asOfDate":"2024-09-30","reportedValue":{"raw":"1"}}]})"),
       "invalid type: string \"1\", expected f64"},
      {answer(R"({"annualTotalRevenue":5})"), "invalid type: integer `5`, expected a sequence"},
      {answer(R"({"annualTotalRevenue":[5]})"), "invalid type: integer `5`, expected struct DataPoint"},
      {answer(R"({"meta":{},"meta":{}})"), "duplicate field `meta`"},
      {answer(R"({"timestamp":[],"timestamp":null})"), "duplicate field `timestamp`"},
      {answer(R"({"annualTotalRevenue":[{"asOfDate":"a","asOfDate":"b"}]})"), "duplicate field `asOfDate`"},
      {answer("5"), "invalid type: integer `5`, expected struct TimeseriesResult"},
  };
  for (const Case& c : cases) {
    auto body = read_timeseries_answer(c.body);
    ASSERT_FALSE(body.ok()) << c.body;
    EXPECT_EQ(body.error().message, c.error) << c.body;
  }
  // The same object without the tail is accepted in NoResults, so the trailing text alone causes
  // this failure.
  EXPECT_FALSE(read_timeseries_answer(R"({"timeseries":{}} tail)").ok());
}

}  // namespace
}  // namespace vek::data::yahoo_fundamentals
