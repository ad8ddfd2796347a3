/*
 * Checks how chart settings are read from TOML and how they pick the chart type of a pane. Each
 * case turns a TOML string into a layered configuration, runs one of the loaders on it and
 * compares the result with the expected setting or its default. The second test skips the TOML: it
 * fills a settings struct by hand and asks for the type at a given range and number of series. A
 * fixed current date keeps day counts repeatable.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/logic/kit/charts/chart_defaults.h"
#include "core/config/config.h"

namespace vek::app::charts {
namespace {

using Kind = core::ChartType::Kind;
using namespace std::chrono;

// Text that does not parse records a test failure, and the caller then goes on with empty layers.
core::config::LayeredConfig cd_layers_of(std::string_view toml) {
  core::config::LayeredConfig layers;
  auto table = core::config::parse_toml(toml);
  EXPECT_TRUE(table.ok()) << toml;
  if (table.ok()) layers.user = *table;
  return layers;
}

const core::Instant kMarch1Leap = sys_days(year{2024} / March / 1);

TEST(ChartDefaults, EachKeyFallsBackOnItsOwn) {
  const ChartDefaults none = load_chart_defaults(cd_layers_of(""), kMarch1Leap);
  EXPECT_EQ(none.default_type.kind, Kind::Line);
  EXPECT_EQ(none.single_symbol_short_range, core::ChartType{Kind::Candlestick});
  EXPECT_EQ(none.single_symbol_long_range, core::ChartType{Kind::Area});
  EXPECT_EQ(none.multi_symbol, core::ChartType{Kind::Line});
  EXPECT_EQ(none.short_range_cutoff, 183u);

  struct Cutoff {
    const char* value;
    uint32_t days;
  };
  // YTD on 1 March 2024 is 31 + 29 = 60 days. ALL has no length, 2W is no known range and a bare
  // 30 is no string, so these three give the default of 183.
  for (const Cutoff& c : {Cutoff{"\"1Y\"", 366}, Cutoff{"\"ALL\"", 183}, Cutoff{"\" 6m \"", 183},
                          Cutoff{"\"2W\"", 183}, Cutoff{"\"YTD\"", 60}, Cutoff{"30", 183}}) {
    const auto d = load_chart_defaults(
        cd_layers_of(std::string("[charts.defaults]\nshort_range_cutoff = ") + c.value), kMarch1Leap);
    EXPECT_EQ(d.short_range_cutoff, c.days) << c.value;
  }

  const auto set =
      load_chart_defaults(cd_layers_of("[charts]\ndefault_type = \" candles \"\n"
                                       "[charts.defaults]\nsingle_symbol_short_range = \"AUTO\"\n"
                                       "single_symbol_long_range = \"nonsense\"\nmulti_symbol = 3\n"),
                          kMarch1Leap);
  EXPECT_EQ(set.default_type.kind, Kind::Candlestick) << "ids are trimmed";
  EXPECT_FALSE(set.single_symbol_short_range) << "auto in any case";
  EXPECT_EQ(set.single_symbol_long_range, core::ChartType{Kind::Area}) << "an unknown id keeps the default";
  EXPECT_EQ(set.multi_symbol, core::ChartType{Kind::Line});
  EXPECT_EQ(default_type_setting(cd_layers_of("[charts]\ndefault_type = \"Candles\"\n")).kind, Kind::Line)
      << "ids are case-sensitive";

  // An unknown name, an empty string and a number are each read as the full range.
  for (const char* range : {"\"max\"", "\"\"", "5"})
    EXPECT_EQ(default_range_setting(cd_layers_of(std::string("[charts]\ndefault_range = ") + range)).kind,
              core::TimeRange::Kind::All)
        << range;
  EXPECT_EQ(default_range_setting(cd_layers_of("[charts]\ndefault_range = \"1m\"\n")).kind,
            core::TimeRange::Kind::Month1);
}

TEST(ChartDefaults, APanesTypeFollowsItsSeriesAndRange) {
  using R = core::TimeRange::Kind;
  ChartDefaults d;
  d.single_symbol_short_range = core::ChartType{Kind::Candlestick};
  d.single_symbol_long_range = core::ChartType{Kind::Area};
  d.multi_symbol = core::ChartType{Kind::Candlestick};
  // The lambda holds d by reference, so the changes made to d further down apply to later calls.
  const auto type = [&](R range, size_t n) { return pane_chart_type(d, {range}, n, kMarch1Leap).kind; };
  EXPECT_EQ(type(R::Month6, 1), Kind::Candlestick) << "183 days is not above the cutoff";
  EXPECT_EQ(type(R::Year1, 1), Kind::Area);
  EXPECT_EQ(type(R::All, 1), Kind::Area) << "no length: the long-range type";
  EXPECT_EQ(type(R::Month1, 2), Kind::Line) << "several series draw no candles";
  d.multi_symbol = core::ChartType{Kind::LogLine};
  EXPECT_EQ(type(R::Month1, 2), Kind::LogLine);
  d.multi_symbol.reset();
  d.single_symbol_short_range.reset();
  d.default_type = core::ChartType{Kind::Bar};
  EXPECT_EQ(type(R::Month1, 1), Kind::Bar) << "automatic: the default type";
  // The default type is still Bar here, yet three series without a type of their own are drawn as
  // lines.
  EXPECT_EQ(type(R::Month1, 3), Kind::Line);
}

}  // namespace
}  // namespace vek::app::charts
