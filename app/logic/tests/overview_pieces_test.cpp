// The overview widgets' small pieces: options read as text and lists, displayed figures
// read back, signed and dollar texts, ratio tones, size steps, the market session, the
// multiple-choice writes, the looks that take captured values, and the click handlers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/value_format.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/scatter.h"
#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/components/tabs.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/allocation/panel_switch.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/holdings/holdings_cells.h"
#include "app/logic/pages/overview_grid/handlers.h"
#include "app/logic/pages/overview_grid/options.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/pages/performance/widgets/bodies.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/tiles.h"
#include "app/logic/pages/tags/detail/aggregates.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/allocation/slices.h"
#include "app/logic/window/performance/metrics_panel.h"
#include "core/fundamentals/comps.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/money_fmt_compact.h"

namespace vek::app::overview_grid {
namespace {

using components::EventFlow;
using core::theme::ThemeToken;
// NaN compares unequal to everything, itself included, so the cases below check the text, tone or
// span that comes back from it and never the value itself.
constexpr double kPiecesNaN = std::numeric_limits<double>::quiet_NaN();

core::json::Value pieces_text_json(const char* t) { return ops::text_value(t); }
// Fills the text field as well as the integer, so 3 also carries "3". A reader that looked at the
// text without checking the kind would return "3" for the "mode" option below instead of its
// fallback.
core::json::Value pieces_int_json(int64_t n) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::Int;
  v.int_value = n;
  v.text = std::to_string(n);
  return v;
}

TEST(OverviewValues, OptionsReadAsTextOnlyWhenTheyAreStrings) {
  core::json::Value list;
  list.kind = core::json::Value::Kind::Array;
  // Two strings with a number and a default-built value between them. The list reader has to drop
  // the items that are not strings one by one, giving "a" and "b" in their order, rather than
  // refuse the whole array.
  list.items = {pieces_text_json("a"), pieces_int_json(3), core::json::Value{}, pieces_text_json("b")};
  const WidgetOptions options{{"mode", pieces_int_json(3)},
                              {"none", core::json::Value{}},
                              {"range", pieces_text_json("1Y")},
                              {"symbols", list},
                              {"plain", pieces_text_json("SPY")}};
  EXPECT_EQ(widget_option_text(options, "mode", "value"), "value") << "a number is not text";
  EXPECT_EQ(widget_option_text(options, "none", "value"), "value") << "nor is null";
  EXPECT_EQ(widget_option_text(options, "range", "5Y"), "1Y");
  EXPECT_EQ(widget_option_text(options, "absent", "5Y"), "5Y");
  EXPECT_EQ(widget_option_text({}, "range", "5Y"), "5Y");
  // An array is not text either. The fallback comes back, not the first item or a joined list.
  EXPECT_EQ(widget_option_text(options, "symbols", "x"), "x");

  EXPECT_EQ(widget_option_list(options, "symbols"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(widget_option_list(options, "plain").empty()) << "a plain string is no list";
  EXPECT_TRUE(widget_option_list(options, "absent").empty());
}

// A change that rounds to zero reads without a sign in every formatter a page writes a
// percent change with, in the neutral colour where the formatter gives one; a hair below
// zero is not a fall and a hair above is not a rise.
// (The tag figures keep the sign of a move too small to show: their own tests.)
TEST(PercentChanges, AChangeThatRoundsToZeroReadsBareInEveryFormatter) {
  using core::dec;
  // All four round to zero at one decimal and at two. Negative zero is listed apart because it
  // compares equal to zero yet carries a sign bit, which ordinary number formatting would print as
  // "-0.00".
  for (const double percent : {0.0, -0.0, 0.0004, -0.0004}) {
    const std::string shown = std::to_string(percent);
    chart_pane::LegendRow row;
    row.has_data = true;
    row.last = 10;
    row.change_pct = percent;
    const auto legend = chart_pane::legend_row_texts(row, false);
    EXPECT_EQ(legend.change, "0.00%") << shown;
    EXPECT_EQ(legend.change_token, ThemeToken::TextSecondary) << shown;
    EXPECT_EQ(signed_percent(percent), (TonedText{"0.00%", ThemeToken::TextSecondary})) << shown;
    EXPECT_EQ(charts::format_value(charts::ChartValueKind::signed_percent(), percent), "0.00%") << shown;
    // The scale differs between formatters. This one, the mover text and the Period tile take a
    // fraction, so the percent is divided by 100 first, while the MaxDrawdown tile takes the
    // percent as it is. Mixing them up would be off by a factor of 100, which these near-zero
    // inputs would not reveal.
    EXPECT_EQ(performance::signed_percent_text(percent / 100), "0.0%") << shown;
    // The second argument is the direction of the move. It is true for -0.0 and false for -0.0004,
    // and in neither case may it put a sign back on a figure that shows as zero.
    EXPECT_EQ(performance::widgets::mover_percent_text(percent / 100, percent >= 0), "0.0%") << shown;
    EXPECT_EQ(widgets::stat_tile_value(widgets::StatTile::Period, percent / 100),
              (widgets::StatTileValue{"0.0%", ThemeToken::TextSecondary}))
        << shown;
    EXPECT_EQ(widgets::stat_tile_value(widgets::StatTile::MaxDrawdown, percent),
              (widgets::StatTileValue{"0.0%", ThemeToken::TextSecondary}))
        << shown;
  }
  // The same rule on the decimal path. A fraction of -0.00004 is -0.004 percent, which is zero at
  // two decimals. Functions given f scale it themselves; those given percent must not scale again.
  for (const char* fraction : {"0", "-0.00004", "0.00004"}) {
    const core::Decimal f = dec(fraction);
    const core::Decimal percent = f * core::Decimal(100);
    EXPECT_EQ(security::drawer_percent_text(f), "0.00%") << fraction;
    EXPECT_EQ(services::snapshot::signed_percent_text(percent), "0.00%") << fraction;
    EXPECT_EQ(security::return_tile_text(percent).text, "0.00%") << fraction;
    EXPECT_EQ(security::return_tile_text(percent).token, ThemeToken::TextSecondary) << fraction;
    EXPECT_EQ(allocation::drift_text(percent), "0.0%") << fraction;
    EXPECT_EQ(core::comps::cell_percent_text(f), "0.0%") << fraction;
    // This formatter writes a zero without decimals, so the expected text is "0%" and not the
    // "0.00%" of its neighbours.
    EXPECT_EQ(core::money_fmt::signed_pct_2dp(f), "0%") << fraction;
    EXPECT_EQ(components::scatter_tooltip_value(f, true), "0.0%") << fraction;
    state::HoldingRow holding;
    holding.day_change_pct = percent;
    EXPECT_EQ(holdings::cell_text(config::HoldingsColumn::DayChangePct, holding), "0.00%") << fraction;
  }
}

TEST(OverviewValues, SignedPercentCellsAndRatioTones) {
  struct Signed {
    std::optional<double> value;
    const char* text;
    ThemeToken tone;
  };
  // The tone follows the rounded figure, not the raw one: -0.004 shows as 0.00% and so takes the
  // neutral tone, while -0.5 survives the rounding and is negative. A missing value, NaN and
  // infinity share the dash and the faint tone.
  const Signed cells[] = {
      {0.0, "0.00%", ThemeToken::TextSecondary},
      {-0.0, "0.00%", ThemeToken::TextSecondary},
      {-0.004, "0.00%", ThemeToken::TextSecondary},  // a fall too small to show is no fall
      {0.0049, "0.00%", ThemeToken::TextSecondary},
      {-0.5, "-0.50%", ThemeToken::TextNegative},
      {1.234, "+1.23%", ThemeToken::TextPositive},
      {-12.345, "-12.35%", ThemeToken::TextNegative},  // shown as given, not scaled
      {std::nullopt, "\u2014", ThemeToken::TextTertiary},
      {kPiecesNaN, "\u2014", ThemeToken::TextTertiary},
      {std::numeric_limits<double>::infinity(), "\u2014", ThemeToken::TextTertiary},
  };
  for (const Signed& c : cells) {
    EXPECT_EQ(signed_percent(c.value), (TonedText{c.text, c.tone})) << c.text;
  }

  struct Tone {
    std::optional<double> ratio;
    ThemeToken tone;
  };
  // The limits are inclusive at 1.0 for the positive tone and strict below 0 for the negative one,
  // with the primary tone in between, zero included. NaN satisfies no comparison and keeps the
  // primary tone, whereas a missing ratio is faint.
  const Tone tones[] = {
      {1.0, ThemeToken::TextPositive},          {0.99, ThemeToken::TextPrimary},
      {0.0, ThemeToken::TextPrimary},           {-0.01, ThemeToken::TextNegative},
      {std::nullopt, ThemeToken::TextTertiary}, {kPiecesNaN, ThemeToken::TextPrimary},
      {2.5, ThemeToken::TextPositive},
  };
  // The -999 is printed in a failure message when the ratio is missing. It never reaches
  // ratio_tone.
  for (const Tone& c : tones) EXPECT_EQ(ratio_tone(c.ratio), c.tone) << (c.ratio ? *c.ratio : -999);
}

TEST(OverviewValues, AmountsInTheirCurrencyAndPercentRatios) {
  struct Dollars {
    double amount;
    const char* text;
  };
  // Dollars as the card always wrote them.
  const Dollars dollars[] = {
      {0, "$0.00"},
      {5, "$5.00"},
      {12, "$12.00"},
      {999, "$999.00"},
      {999.5, "$999.50"},
      {1000, "$1,000.00"},
      {1234.5, "$1,234.50"},
      {123456, "$123,456.00"},
      {1234567.891, "$1,234,567.89"},
      {-1234.5, "-$1,234.50"},
      {0.005, "$0.01"},
      // Rounded to the cent before the split: the cents carry into the dollars.
      {1.999, "$2.00"},
      {999.999, "$1,000.00"},
      {1234.999, "$1,235.00"},
      // The sign follows the amount, as in every other money text; a negative zero has none.
      {-0.004, "-$0.00"},
      {-0.0, "$0.00"},
      {-0.005, "-$0.01"},  // the double lies just past the half
      {kPiecesNaN, "\u2014"},
  };
  // These go through the overload that takes a double, so a tie is decided by the stored binary
  // value. The nearest double to 0.005 lies slightly above it and gives a full cent; the decimal
  // overload further down treats the same figure as an exact tie.
  for (const Dollars& c : dollars)
    EXPECT_EQ(format_amount(c.amount, core::Currency::USD), c.text) << c.amount;
  // Every other currency with its own prefix and decimals, rounded the same way.
  struct Amount {
    double amount;
    core::Currency currency;
    const char* text;
  };
  const Amount amounts[] = {
      {1234567.891, core::Currency::EUR, "\u20ac1,234,567.89"},
      {-1234.5, core::Currency::GBP, "-\u00a31,234.50"},
      {1234.5, core::Currency::JPY, "\u00a51,234"},  // the half to even
      {1235.5, core::Currency::JPY, "\u00a51,236"},
      {-0.4, core::Currency::JPY, "-\u00a50"},
      {-1234.5, core::Currency::CHF, "-CHF 1,234.50"},
      {12.5, core::Currency::GBX, "12.50p"},
      {kPiecesNaN, core::Currency::EUR, "\u2014"},
  };
  // Yen has no decimals, and both 1234.5 and 1235.5 are exact in binary, so they are true ties:
  // 1,234 and 1,236 are the even neighbours. The minus goes before the prefix, even before "CHF ",
  // and stays on -0.4 yen although the digits round to 0. GBX takes a suffix in place of a prefix.
  for (const Amount& c : amounts) EXPECT_EQ(format_amount(c.amount, c.currency), c.text) << c.amount;
  // A half rounds to even, as the money formatter rounds the rows beside a total: an amount
  // reads the same wherever it is written.
  const char* const halves[] = {"-0.005", "0.125", "0.135", "2.345", "2.355", "1234.565"};
  // The expected text comes from Money::fmt, so this loop proves that the two formatters agree,
  // not that either is right. The two literal checks after it pin down which way a tie goes.
  for (const char* half : halves) {
    const core::Decimal amount = core::dec(half);
    EXPECT_EQ(format_amount(amount, core::Currency::USD), (core::Money{amount, core::Currency::USD}.fmt()))
        << half;
  }
  // Exact decimal ties: 0.125 lies between 12 and 13 cents and goes to the even 12. In the same
  // way -0.005 goes to 0 cents and keeps its minus, where the double overload above gives -$0.01.
  EXPECT_EQ(format_amount(core::dec("0.125"), core::Currency::USD), "$0.12");
  EXPECT_EQ(format_amount(core::dec("-0.005"), core::Currency::USD), "-$0.00");
  // One amount through every money formatter the pages use, in each currency: the card's, the
  // plain and signed texts, and the compact form the axes and tight tiles take. Each keeps the
  // currency's own prefix and decimals; none falls back to "$".
  struct Row {
    const char* amount;
    core::Currency currency;
    const char* plain;
    const char* signed_text;
    const char* compact;
  };
  using core::Currency;
  // The compact form shortens 6100 to 6.10K and 1234567.891 to 1.23M, but leaves 450 written out.
  // Once shortened, yen also shows two decimals, as in 6.10K, while its unshortened 450 has none.
  // The signed form adds a plus to gains and changes nothing for losses.
  const Row rows[] = {
      {"6100", Currency::USD, "$6,100.00", "+$6,100.00", "$6.10K"},
      {"6100", Currency::EUR, "\u20ac6,100.00", "+\u20ac6,100.00", "\u20ac6.10K"},
      {"6100", Currency::GBP, "\u00a36,100.00", "+\u00a36,100.00", "\u00a36.10K"},
      {"6100", Currency::JPY, "\u00a56,100", "+\u00a56,100", "\u00a56.10K"},
      {"6100", Currency::CHF, "CHF 6,100.00", "+CHF 6,100.00", "CHF 6.10K"},
      {"-450", Currency::USD, "-$450.00", "-$450.00", "-$450.00"},
      {"-450", Currency::EUR, "-\u20ac450.00", "-\u20ac450.00", "-\u20ac450.00"},
      {"-450", Currency::GBP, "-\u00a3450.00", "-\u00a3450.00", "-\u00a3450.00"},
      {"-450", Currency::JPY, "-\u00a5450", "-\u00a5450", "-\u00a5450"},
      {"-450", Currency::CHF, "-CHF 450.00", "-CHF 450.00", "-CHF 450.00"},
      {"-1234567.891", Currency::USD, "-$1,234,567.89", "-$1,234,567.89", "-$1.23M"},
      {"-1234567.891", Currency::EUR, "-\u20ac1,234,567.89", "-\u20ac1,234,567.89", "-\u20ac1.23M"},
      {"-1234567.891", Currency::GBP, "-\u00a31,234,567.89", "-\u00a31,234,567.89", "-\u00a31.23M"},
      {"-1234567.891", Currency::JPY, "-\u00a51,234,568", "-\u00a51,234,568", "-\u00a51.23M"},
      {"-1234567.891", Currency::CHF, "-CHF 1,234,567.89", "-CHF 1,234,567.89", "-CHF 1.23M"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.amount) + " " + std::string(core::code(r.currency)));
    const core::Decimal amount = core::dec(r.amount);
    EXPECT_EQ(format_amount(amount, r.currency), r.plain);
    // The double and decimal overloads can be held to one text here because none of these amounts
    // lies on a rounding tie: 1234567.891 is clearly .89 in cents and clearly 568 in whole yen.
    EXPECT_EQ(format_amount(amount.to_double(), r.currency), r.plain);
    EXPECT_EQ(core::money_fmt::format_money(amount, r.currency), r.plain);
    EXPECT_EQ((core::Money{amount, r.currency}.fmt()), r.plain);
    EXPECT_EQ(core::money_fmt::format_signed(amount, r.currency), r.signed_text);
    EXPECT_EQ(core::money_fmt::format_money_compact(amount, r.currency), r.compact);
    // Chart values use the compact text, so an axis and a tight tile show the same figure alike.
    EXPECT_EQ(charts::format_value(charts::ChartValueKind::money(r.currency), amount.to_double()), r.compact);
  }
  EXPECT_EQ(format_amount(core::dec("1234.5"), core::Currency::EUR), "\u20ac1,234.50");

  struct Case {
    std::optional<core::Decimal> numerator;
    std::optional<core::Decimal> denominator;
    const char* text;
  };
  // The numerator may be negative and keeps its sign, but the denominator has to be above zero: 3
  // over 0 and 3 over -4 both give the dash, as does a missing side. Gains carry no plus, so 3
  // over 4 is 0.75 and reads "75.00%".
  const Case cases[] = {
      {core::dec("3"), core::dec("4"), "75.00%"},   {core::dec("1200"), core::dec("40000"), "3.00%"},
      {core::dec("-3"), core::dec("4"), "-75.00%"}, {core::dec("1"), core::dec("8"), "12.50%"},
      {core::dec("1"), core::dec("3"), "33.33%"},   {core::dec("3"), core::dec("0"), "\u2014"},
      {core::dec("3"), core::dec("-4"), "\u2014"},  {std::nullopt, core::dec("4"), "\u2014"},
      {core::dec("3"), std::nullopt, "\u2014"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ratio_percent_text(c.numerator, c.denominator), c.text)
        << (c.numerator ? c.numerator->to_string() : "none") << " / "
        << (c.denominator ? c.denominator->to_string() : "none");
  EXPECT_EQ(grouping_label_text(true), "Ranked");
  EXPECT_EQ(grouping_label_text(false), "By account");
}

TEST(OverviewValues, SizeBucketsStepEveryFourPixels) {
  // Each side is divided by four and rounded down: 403.9 / 4 is 100.975, so 100, and 250 / 4 is
  // 62.5, so 62. At 404 the width reaches exactly 101.
  EXPECT_EQ(size_bucket(403.9, 250), (SizeBucket{100, 62}));
  EXPECT_EQ(size_bucket(404.0, 250), (SizeBucket{101, 62}));
  EXPECT_EQ(size_bucket(-3, 10), (SizeBucket{0, 2}));
  // Converting NaN or an oversized double to an unsigned integer is undefined in C++, so the value
  // has to be bounded before the cast. NaN becomes 0 and 1e30 stops at the largest uint32_t.
  EXPECT_EQ(size_bucket(kPiecesNaN, 1e30), (SizeBucket{0, std::numeric_limits<uint32_t>::max()}));

  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto size = reactive::create_signal(widgets::BodySize{400, 250});
    auto bucket = reactive::create_signal(SizeBucket{});
    int heard = 0;
    // This effect has to be created before the counting one. It runs at once and stores {100, 62},
    // so the counter starts from a settled bucket and its first run makes heard 1. Created the
    // other way round, that initial store would be counted too.
    reactive::create_effect([&] { widgets::size_bucket_effect(size, bucket); });
    reactive::create_effect([&] {
      bucket.track();
      ++heard;
    });
    EXPECT_EQ(bucket.get_untracked(), (SizeBucket{100, 62}));
    // The size signal does change, but 403.9 and 251 still divide down to 100 and 62. The bucket
    // keeps its value and its listeners are not woken.
    size.set({403.9, 251});
    EXPECT_EQ(heard, 1) << "still within the step";
    size.set({404, 251});
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(bucket.get_untracked(), (SizeBucket{101, 62}));
  });
  scope.dispose();
}

// An Eastern wall-clock time as the UTC instant, with the offset in force that day.
core::Instant pieces_eastern(int y, unsigned m, unsigned d, int h, int min, int sec, int utc_offset) {
  using namespace std::chrono;
  // The offset is negative west of Greenwich, so subtracting it moves the clock forward: 9:30 at
  // -4 becomes 13:30 UTC, and 16:00 at -5 becomes 21:00. The caller must pass the offset that
  // applies on that date, as nothing here looks it up.
  return core::Instant(sys_days(year{y} / month{m} / day{d})) + hours{h - utc_offset} + minutes{min} +
         seconds{sec};
}

TEST(OverviewValues, MarketSessionEdges) {
  const std::string open = "Open \u00b7 closes 4:00 PM";
  const std::string early = "Open \u00b7 closes 1:00 PM";
  struct Case {
    const char* what;
    core::Instant at;
    std::string text;
  };
  // A session includes its opening second and excludes its closing one. The clock-change rows are
  // chosen to catch a fixed offset: 08:30 on the March Friday is 13:30 UTC, the very time that
  // opens the following Monday, and 16:00 on the October Friday is 20:00 UTC, which a winter
  // offset would read as 15:00 and still open.
  const Case cases[] = {
      {"a summer Tuesday before the bell", pieces_eastern(2025, 6, 10, 9, 29, 59, -4), "Closed"},
      {"the opening bell", pieces_eastern(2025, 6, 10, 9, 30, 0, -4), open},
      {"the last second", pieces_eastern(2025, 6, 10, 15, 59, 59, -4), open},
      {"the closing bell", pieces_eastern(2025, 6, 10, 16, 0, 0, -4), "Closed"},
      {"the day after Thanksgiving", pieces_eastern(2025, 11, 28, 12, 59, 59, -5), early},
      {"its early close", pieces_eastern(2025, 11, 28, 13, 0, 0, -5), "Closed"},
      {"Christmas Eve, a weekday", pieces_eastern(2024, 12, 24, 10, 0, 0, -5), early},
      {"a Saturday", pieces_eastern(2025, 6, 14, 11, 0, 0, -4), "Closed"},
      {"a Sunday", pieces_eastern(2025, 6, 15, 11, 0, 0, -4), "Closed"},
      {"Independence Day", pieces_eastern(2025, 7, 4, 11, 0, 0, -4), "Closed"},
      {"Christmas", pieces_eastern(2025, 12, 25, 11, 0, 0, -5), "Closed"},
      // The Monday after daylight time begins opens at 13:30 UTC, the Friday before at 14:30.
      {"after the spring change", pieces_eastern(2025, 3, 10, 9, 30, 0, -4), open},
      {"a minute before it", pieces_eastern(2025, 3, 10, 9, 29, 0, -4), "Closed"},
      {"before the spring change", pieces_eastern(2025, 3, 7, 9, 30, 0, -5), open},
      {"08:30 that Friday", pieces_eastern(2025, 3, 7, 8, 30, 0, -5), "Closed"},
      {"after the autumn change", pieces_eastern(2025, 11, 3, 9, 30, 0, -5), open},
      {"16:00 EDT on the Friday before", pieces_eastern(2025, 10, 31, 16, 0, 0, -4), "Closed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(market_session_text(c.at), c.text) << c.what;
    // The expected text is the single source for all three checks. Whatever is not "Closed" must
    // count as open and colour the dot positive, so the label, the flag and the dot cannot drift
    // apart.
    EXPECT_EQ(market_session_open(c.at), c.text != "Closed") << c.what;
    const theme::StyleRecord dot = market_session_dot_style(market_session_open(c.at));
    EXPECT_EQ(dot.background,
              theme::color(c.text == "Closed" ? ThemeToken::TextTertiary : ThemeToken::TextPositive))
        << c.what;
  }
}

TEST(OverviewValues, MarksAndCounters) {
  // The tick belongs to the entry that stands for no choice, so it appears while the list is empty
  // and goes as soon as one item is picked.
  EXPECT_EQ(empty_selection_mark({}), "\u2713");
  EXPECT_EQ(empty_selection_mark({"acct"}), "");
  EXPECT_EQ(choice_mark({"var", "beta"}, "beta"), "\u2713");
  // Choices are matched by exact case, so "Beta" does not tick the stored "beta".
  EXPECT_EQ(choice_mark({"var", "beta"}, "Beta"), "");
  EXPECT_EQ(count_text(0), "0");
  // Counts are written without a thousands separator, unlike the money texts.
  EXPECT_EQ(count_text(1234), "1234");
}

TEST(OverviewPieceStyles, BarsTakeTheirSpanFromTheValue) {
  // A span is a start and a length in percent of the track, with zero at 50. A loss of 30 has
  // length 30 and starts at 50 - 30 = 20. The length is capped at 50, so -80 starts at 0 and fills
  // the left half. NaN gives an empty bar at the middle.
  EXPECT_EQ(diverging_bar_span(-30), (BarSpan{20, 30})) << "a loss ends at the middle";
  EXPECT_EQ(diverging_bar_span(30), (BarSpan{50, 30})) << "a gain starts there";
  EXPECT_EQ(diverging_bar_span(0), (BarSpan{50, 0}));
  EXPECT_EQ(diverging_bar_span(-80), (BarSpan{0, 50})) << "never past the track";
  EXPECT_EQ(diverging_bar_span(kPiecesNaN), (BarSpan{50, 0}));
  EXPECT_EQ(bar_fill_span(42.5), (BarSpan{0, 42.5}));
  EXPECT_EQ(bar_fill_span(130), (BarSpan{0, 100}));
  EXPECT_EQ(bar_fill_span(-5), (BarSpan{0, 0}));

  const theme::StyleRecord swatch = components::swatch_style(7, theme::color(ThemeToken::EventDividend));
  EXPECT_EQ(swatch.width, theme::Length::px(7));
  EXPECT_EQ(swatch.radius, 2);
  // Without this, a narrow flex row could squeeze the swatch below its 7 px.
  EXPECT_EQ(swatch.flex_shrink, 0);
}

TEST(OverviewPieceStyles, ChipsShowTheirSelection) {
  using core::TimeRange;
  const core::Date jan{std::chrono::year{2025} / 1 / 2}, feb{std::chrono::year{2025} / 2 / 3};
  const TimeRange custom{TimeRange::Kind::Custom, jan, feb};
  const TimeRange other_dates{TimeRange::Kind::Custom, jan, jan};
  // The selected look is a background with the primary text colour and no hover record, since
  // there is nothing further to highlight. An unselected chip is the reverse: no background at
  // all, and a hover that lifts the text to the primary colour.
  const theme::StyleRecord on = range_chip_style(custom, custom);
  EXPECT_EQ(on.background, theme::color(ThemeToken::BgSelected));
  EXPECT_EQ(on.color, theme::color(ThemeToken::TextPrimary));
  EXPECT_FALSE(on.hover);
  const theme::StyleRecord off = range_chip_style(custom, other_dates);
  EXPECT_FALSE(off.background) << "a custom range compares its dates";
  EXPECT_EQ(off.color, theme::color(ThemeToken::TextSecondary));
  ASSERT_TRUE(off.hover);
  EXPECT_EQ(off.hover->color, theme::color(ThemeToken::TextPrimary));
  EXPECT_TRUE(
      range_chip_style(TimeRange{TimeRange::Kind::Year1}, TimeRange{TimeRange::Kind::Year1}).background);
  // Whole records are compared, so range chips and toggle chips must keep the same two looks. A
  // change to one alone fails here.
  EXPECT_EQ(toggle_chip_style(true), on);
  EXPECT_EQ(toggle_chip_style(false), off);
}

TEST(OverviewPieceStyles, CapsAndSwitches) {
  // The cap is the given height less 54, with a floor of 80: 500 gives 446, while 100 would give
  // 46 and is raised to 80. Zero or negative heights end at the floor as well.
  EXPECT_EQ(gallery_max_height_style(500).max_height, theme::Length::px(446));
  EXPECT_EQ(gallery_max_height_style(100).max_height, theme::Length::px(80)) << "never below 80";
  EXPECT_EQ(gallery_max_height_style(-40).max_height, theme::Length::px(80));

  // When the two indexes differ, the panel is taken out of the layout. When they match, the last
  // argument decides: true leaves the style untouched, false makes the panel fill its container.
  EXPECT_EQ(allocation::switch_panel_style(1, 0, false).display, theme::Display::None);
  EXPECT_EQ(allocation::switch_panel_style(1, 1, true), theme::StyleRecord{});
  const theme::StyleRecord fills = allocation::switch_panel_style(2, 2, false);
  EXPECT_EQ(fills.flex_grow, 1);
  // A flex child does not shrink below its content by default. A minimum height of zero lets the
  // panel become shorter than what it holds.
  EXPECT_EQ(fills.min_height, theme::Length::px(0));
  EXPECT_EQ(fills.width, theme::Length::percent(100));
  EXPECT_FALSE(fills.display);
}

// --- writes and handlers ----------------------------------------------------------------

class OverviewPieceHandlers : public testing::OverviewStateTest {
 protected:
  // Each call builds a new Deferral around the same scheduler and page, so writes put off by
  // different handlers land in one queue, which the tests run by hand with fire().
  Deferral later() const { return {scheduler, page}; }
  std::shared_ptr<testing::FakeScheduler> scheduler = std::make_shared<testing::FakeScheduler>();
  std::shared_ptr<int> page = std::make_shared<int>(0);
};

TEST_F(OverviewPieceHandlers, MultipleChoicesStoreTheWholeSelection) {
  set_layout({testing::widget("w1", "allocation")});
  // The repeated "a" is deliberate. Toggling removes a single occurrence, so [a, b, a] becomes [b,
  // a] and "a" still counts as chosen.
  auto selection = scope.run([] { return reactive::create_signal(std::vector<std::string>{"a", "b", "a"}); });
  // The writer is bound to the widget and the option name. The list helpers below get it as an
  // argument and need to know nothing of the layout.
  const ops::ListWriter store = ops::set_widget_option_list(s, "w1", "accounts");

  options::toggle_in_list(selection, "a", store);
  EXPECT_EQ(selection.get_untracked(), (std::vector<std::string>{"b", "a"})) << "only the first goes";
  options::toggle_in_list(selection, "c", store);
  EXPECT_EQ(selection.get_untracked(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(testing::json_text(layout()[0].options.at("accounts")), R"(["b","a","c"])");

  options::clear_list(selection, store);
  EXPECT_TRUE(selection.get_untracked().empty());
  EXPECT_EQ(testing::json_text(layout()[0].options.at("accounts")), "[]") << "an explicit empty choice";
  // Two toggles and one clear make three saves, each written during its own call with no scheduler
  // involved. The clear stores an empty array instead of removing the option, so "nothing chosen"
  // stays distinct from "never set".
  EXPECT_EQ(saved("overview.layout").size(), 3u);
}

TEST_F(OverviewPieceHandlers, TheChartWidgetsButtonsShowAtOnceAndStoreOnTheNextTurn) {
  set_layout({testing::widget("w1", "performance")});
  // The stored mode is already "return" while the widget's signal is false. The click therefore
  // writes a value the layout already holds, which shows that the write is not skipped when
  // nothing differs.
  s.layout.overview_layout.update([](auto& list) { list[0].options["mode"] = ops::text_value("return"); });
  auto returns = scope.run([] { return reactive::create_signal(false); });
  auto range = scope.run([] { return reactive::create_signal(core::TimeRange{}); });

  EXPECT_EQ(toggle_return_mode(s, later(), "w1", returns, true), EventFlow::Stop);
  EXPECT_TRUE(returns.get_untracked()) << "the widget follows at once";
  EXPECT_TRUE(saved("overview.layout").empty()) << "not inside the click";
  // Running the one queued task performs the save that was still missing on the line before. The
  // assertion stops the test if nothing was queued, since the checks below would then mean
  // nothing.
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(saved("overview.layout").size(), 1u) << "written although it held \"return\" already";
  EXPECT_EQ(testing::json_text(layout()[0].options.at("mode")), R"("return")");

  toggle_return_mode(s, later(), "w1", returns, false);
  const core::TimeRange ytd{core::TimeRange::Kind::Ytd};
  // The range goes in twice, as a value for the signal and as the text "YTD" for the layout. The
  // mode write queued just before is still waiting, so after the queue is drained both options
  // must be there: neither write may overwrite the other.
  EXPECT_EQ(choose_range(s, later(), "w1", range, ytd, "YTD"), EventFlow::Stop);
  EXPECT_EQ(range.get_untracked(), ytd);
  while (scheduler->fire()) {}
  EXPECT_EQ(testing::json_text(layout()[0].options.at("mode")), R"("value")");
  EXPECT_EQ(testing::json_text(layout()[0].options.at("range")), R"("YTD")");

  // Navigation needs no Deferral. The view has changed by the time the handler returns.
  EXPECT_EQ(open_allocation_page(s), EventFlow::Stop);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Allocation);
}

TEST_F(OverviewPieceHandlers, HeldSymbolsCountEachSymbolOnce) {
  state::PortfolioSnapshot snapshot;
  for (const char* symbol : {"brk.b", "AAPL", "BRK.B", "", "AAPL"}) {
    state::PositionRow row;
    row.symbol = symbol;
    snapshot.positions.push_back(row);
  }
  // Five rows come down to two symbols. Case is ignored when comparing, the empty symbol is
  // skipped, and the result is sorted, so AAPL comes first although brk.b was seen first.
  EXPECT_EQ(held_symbols(snapshot), (std::vector<std::string>{"AAPL", "BRK.B"}));

  auto held = scope.run([] { return reactive::create_signal(std::vector<std::string>{}); });
  int heard = 0;
  scope.run([&] {
    reactive::create_effect([&] {
      held.track();
      ++heard;
    });
  });
  EXPECT_TRUE(store_if_changed(held, held_symbols(snapshot)));
  EXPECT_FALSE(store_if_changed(held, {"AAPL", "BRK.B"})) << "the same list is not stored";
  // One run when the effect was created and one for the first store. The second store was given an
  // equal list, returned false and woke nobody.
  EXPECT_EQ(heard, 2);
}

TEST(SharedHandlers, FlagsAndLengthFollowers) {
  reactive::Scope scope = reactive::Scope::root().child();
  auto open = scope.run([] { return reactive::create_signal(false); });
  // The flag helper also accepts a byte signal, where set means 1.
  auto byte = scope.run([] { return reactive::create_signal(uint8_t{0}); });
  auto width = scope.run([] { return reactive::create_signal(0.0); });

  EXPECT_EQ(components::set_flag(open), EventFlow::Stop);
  EXPECT_TRUE(open.get_untracked());
  open.set(false);
  EXPECT_EQ(components::set_flag(byte), EventFlow::Stop);
  EXPECT_EQ(byte.get_untracked(), 1);

  struct Step {
    double left, right, threshold, expected;
  };
  // The steps share one signal and depend on their order, because each compares with the width
  // left by the one before. The change must exceed the threshold: 301 differs from 300 by exactly
  // 1 and is ignored, 301.5 is stored, then 311.9 - 10 = 301.9 is only 0.4 away and ignored, while
  // 302.1 is 0.6 away and stored.
  const Step steps[] = {
      {0, 300, 1, 300},         // the first layout
      {0, 301, 1, 300},         // exactly 1 px is no change
      {0, 301.5, 1, 301.5},     // 1.5 is
      {10, 311.9, 0.5, 301.5},  // 0.4 under the half-pixel follower
      {10, 312.1, 0.5, 302.1},
  };
  for (const Step& st : steps) {
    components::follow_length(width, st.left, st.right, st.threshold);
    EXPECT_DOUBLE_EQ(width.get_untracked(), st.expected) << st.right - st.left << " at " << st.threshold;
  }
  // From here on the signals no longer exist, though their handles do. A late click or resize must
  // still return normally: the flag handler stops the event as usual, and the follower reports
  // that it stored nothing.
  scope.dispose();
  EXPECT_EQ(components::set_flag(open), EventFlow::Stop) << "a disposed flag is left alone";
  EXPECT_FALSE(components::follow_length(width, 0, 50, 1));

  std::vector<size_t> selected;
  const auto select = [&](size_t index) { selected.push_back(index); };
  // A disabled entry still swallows the click, so it does not reach whatever lies beneath, but the
  // callback is not run. That is why only index 0 ends up in the list.
  EXPECT_EQ(components::select_unless_disabled(true, 1, select), EventFlow::Stop);
  EXPECT_EQ(components::select_unless_disabled(false, 0, select), EventFlow::Stop);
  EXPECT_EQ(selected, std::vector<size_t>{0});
}

}  // namespace
}  // namespace vek::app::overview_grid
