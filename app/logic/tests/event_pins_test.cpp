// Events on the line chart: colours, the series and spot each one sits on, the hover pick
// and grouping, and the rows of their boxes.

#include <gtest/gtest.h>

#include <chrono>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/tests/chart_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"

namespace vek::app::charts {
namespace {

using namespace std::chrono_literals;
using std::chrono::year;
using testing::test_look;

// Flattens each row to its label, or to "label | value" when it has a value that is not empty, so
// whole boxes can be compared as strings. A missing value and an empty one look the same here, and
// row colours are lost, so the tests check colours on the rows themselves.
std::vector<std::string> labels(const std::vector<TooltipRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.label + (r.value && !r.value->empty() ? " | " + *r.value : ""));
  return out;
}

TEST(EventPinColour, NoteColourTexts) {
  const ChartLook look = test_look();
  const Color note = token_color(look, ThemeToken::EventNote);
  const Color orange{0xFF, 0x88, 0x00, 255};
  struct Case {
    std::optional<std::string> text;
    Color expected;
  };
  // Outer spaces and leading # signs are dropped before the text is read as a tag name or six hex
  // digits. Tag names take the theme's shade. Five digits, an unknown word, blank text and no text
  // all end in the note colour.
  const Case cases[] = {
      {"blue", app::theme::tag_color(look.theme.kind, core::TagColor::parse("blue").value())},
      {" #FF8800 ", orange},
      {"##ff8800", orange},
      {"ff8800", orange},
      {"#FF880", note},
      {"orange!", note},
      {"   ", note},
      {"", note},
      {std::nullopt, note},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(event_pins::resolve_pin_color(look, c.text), c.expected) << c.text.value_or("<none>");
  }
  EventPin buy;
  buy.kind = EventKind::Buy;
  EXPECT_EQ(event_pins::kind_color(look, buy), token_color(look, ThemeToken::TextPositive));
}

TEST(EventPinText, DateSpans) {
  // A span within one year names the year once, at its end; a span over New Year gives it on both
  // dates.
  EXPECT_EQ(event_pins::date_span_label(year{2024} / 3 / 5, std::nullopt), "Mar 5, 2024");
  EXPECT_EQ(event_pins::date_span_label(year{2024} / 3 / 5, year{2024} / 4 / 2), "Mar 5 \u2013 Apr 2, 2024");
  EXPECT_EQ(event_pins::date_span_label(year{2023} / 12 / 28, year{2024} / 1 / 3),
            "Dec 28, 2023 \u2013 Jan 3, 2024");
}

class EventPinPlacement : public ::testing::Test {
 protected:
  // The series differ in what can link to them: the first has no label and the third no account,
  // so each kind of link can be tried alone. The third also bends at 50, which shows whether
  // interpolation uses the right pair of points.
  EventPinPlacement() {
    auto make = [](std::string key, std::optional<std::string> label, std::optional<std::string> account,
                   PointList pts) {
      ChartSeries s;
      s.key = std::move(key);
      s.label = std::move(label);
      s.account_key = std::move(account);
      s.points = share_points(std::move(pts));
      return s;
    };
    series = {make("first", std::nullopt, "acct-1", {{0, 10}, {100, 20}}),
              make("second", "Second", "acct-2", {{0, 30}, {100, 40}}),
              make("third", "Third", std::nullopt, {{0, 50}, {50, 60}, {100, 90}})};
  }
  // Both links are empty unless given, and such a pin belongs to the first series.
  EventPin pin(int64_t time, std::optional<std::string> account = {}, std::optional<std::string> label = {}) {
    EventPin p;
    p.kind = EventKind::Buy;
    p.time = time;
    p.account_link = std::move(account);
    p.series_link = std::move(label);
    return p;
  }
  // 100 × 100 px over 0..100 s and 0..100: a point (t, v) sits at (t, 100 − v).
  ChartScale scale{0, 0, 100, 100, 0, 100, 0, 100, false};
  // The test framework builds a new fixture for each test, so a test may replace a series' points
  // without touching the others.
  std::vector<ChartSeries> series;
};

TEST_F(EventPinPlacement, AccountThenLabelThenFirstSeries) {
  // Account and label point to different series here, and the account wins. The next line shows
  // that an account that matches nothing hands over to the label.
  EXPECT_EQ(event_pins::find_series(series, pin(10, "acct-2", "Third"))->key, "second");
  EXPECT_EQ(event_pins::find_series(series, pin(10, "nobody", "Third"))->key, "third");
  EXPECT_EQ(event_pins::find_series(series, pin(10, "nobody", "Nothing"))->key, "first");
  EXPECT_EQ(event_pins::find_series(series, pin(10))->key, "first");
  // With no series there is nothing to fall back on, so the result is null and must be checked
  // before use.
  EXPECT_EQ(event_pins::find_series({}, pin(10)), nullptr);
}

TEST_F(EventPinPlacement, PositionIsInterpolatedInsideTheSeriesSpanOnly) {
  EXPECT_EQ(event_pins::pin_position(scale, series, pin(50, {}, "Third")), (Point{50, 40}));
  // At 75 the third series is half-way between 60 and 90, so its value is 75 and y is 100 − 75 =
  // 25.
  EXPECT_EQ(event_pins::pin_position(scale, series, pin(75, {}, "Third")), (Point{75, 25}));
  // The first series climbs from 10 to 20, so a quarter of the way along it is 12.5, and y is
  // 87.5.
  EXPECT_EQ(event_pins::pin_position(scale, series, pin(25)), (Point{25, 87.5}));
  // One second before the first point or after the last gives no position: the line is not
  // extended.
  EXPECT_FALSE(event_pins::pin_position(scale, series, pin(-1)));
  EXPECT_FALSE(event_pins::pin_position(scale, series, pin(101)));
  // One point makes no line to interpolate on, so there is no position even at that point's own
  // time.
  series[0].points = share_points({{50, 10}});
  EXPECT_FALSE(event_pins::pin_position(scale, series, pin(50))) << "one point";
  // Without a position the anchor sits at the clamped time, half-way up.
  EXPECT_EQ(line_chart::pin_anchor(scale, series, pin(500)), (Point{100, 50}));
}

TEST_F(EventPinPlacement, HoverPicksWithinEightPixelsAndGroupsWithinSix) {
  // The entry without a position must be skipped yet keep its place, since the results are indexes
  // into this list. Entries 0 and 2 coincide, 3 is 5 px from them and 4 is 30 px away.
  const std::vector<std::optional<Point>> positions = {Point{50, 50}, std::nullopt, Point{50, 50},
                                                       Point{55, 50}, Point{80, 50}};
  // Two places are in reach, 7 px and 2 px away, and the nearest wins over the earlier one.
  EXPECT_EQ(event_pins::pick_pin(positions, {57, 50}), 3u);
  EXPECT_EQ(event_pins::pick_pin(positions, {43, 50}), 0u) << "7 px away; ties to the earlier pin";
  EXPECT_FALSE(event_pins::pick_pin(positions, {41, 50})) << "9 px away";
  EXPECT_EQ(event_pins::group_near(positions, {50, 50}, 0), (std::vector<size_t>{0, 2, 3}));
  // The picked pin is in its own group even when the given point is far from it.
  EXPECT_EQ(event_pins::group_near(positions, {20, 20}, 4), (std::vector<size_t>{4}));
}

TEST(EventPinRows, GroupsShowSixAndCountTheRest) {
  const ChartLook look = test_look();
  std::vector<EventPin> group(9);
  for (size_t i = 0; i < group.size(); ++i) {
    group[i].kind = EventKind::Dividend;
    group[i].time = 1709596800;  // 2024-03-05
    // Amounts run from 0 to 8, so each dividend row can be told from the others: pin 1 shows
    // $1.00.
    group[i].amount = static_cast<double>(i);
    group[i].date = year{2024} / 3 / 5;
  }
  group[0].kind = EventKind::Buy;
  // Without an amount, the first pin's text has to come from its quantity and price.
  group[0].amount.reset();
  group[0].quantity = 10;
  group[0].price = 12.5;
  group[0].subject = "ACME";
  const auto rows = event_pins::cluster_rows(group, look);
  // One date row, six pins and the "+3 more" row make 8.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].label, "Mar 5, 2024");
  EXPECT_EQ(labels(rows)[1], "Buy ACME | 10 sh @ $12.50") << "as the transaction rows write a quantity";
  EXPECT_EQ(labels(rows)[2], "Dividend | $1.00");
  EXPECT_EQ(rows.back().label, "+3 more");

  const auto ribbon = event_pins::ribbon_rows(group, look);
  // The ribbon has a heading with the count and date, five pins and the "+4 more" row, which makes
  // 7.
  ASSERT_EQ(ribbon.size(), 7u);
  EXPECT_EQ(labels(ribbon)[0], "9 events | Mar 5, 2024");
  EXPECT_EQ(labels(ribbon)[1], "Buy \u00b7 ACME | 10 sh");
  EXPECT_EQ(ribbon.back().label, "+4 more");

  group[0].quantity = 1250.125;
  group[0].price = 1234.5;
  // The quantity keeps its decimals and gets no thousands separator, while the price gets a
  // separator and two decimals.
  EXPECT_EQ(labels(event_pins::cluster_rows(group, look))[1], "Buy ACME | 1250.125 sh @ $1,234.50");

  // Each pin's amounts in the currency its transaction was in, with that currency's decimals.
  group[0].currency = core::Currency::EUR;
  group[1].currency = core::Currency::JPY;
  group[1].amount = 1234.5;
  const auto priced = labels(event_pins::cluster_rows(group, look));
  EXPECT_EQ(priced[1], "Buy ACME | 1250.125 sh @ \u20ac1,234.50");
  // Yen have no decimals, and the half in 1234.5 is not rounded up.
  EXPECT_EQ(priced[2], "Dividend | \u00a51,234");
}

TEST(EventPinRows, EarningsNotesAndFilings) {
  const ChartLook look = test_look();
  EventPin earnings;
  earnings.kind = EventKind::Earnings;
  earnings.time = 1709596800;
  // The figures are the reported EPS, the estimate, the revenue and the period. The surprise is
  // (1.10 − 1.00) / 1.00, or +10.0%.
  earnings.earnings = EarningsFigures{1.10, 1.00, 2.5e9, "Q1 2024"};
  auto rows = event_pins::pin_details(earnings, look);
  EXPECT_EQ(labels(rows),
            (std::vector<std::string>{"Earnings \u00b7 Q1 2024", "Mar 5, 2024", "EPS $1.10 vs $1.00 est",
                                      "Surprise +10.0%", "Revenue 2.50B"}));
  EXPECT_EQ(rows[3].text_color, token_color(look, ThemeToken::TextPositive));
  // The EPS names the currency the company reports in, with that currency's decimals.
  earnings.currency = core::Currency::JPY;
  // Without an estimate the "vs" part is left out, and 52.4 yen shows as 52.
  earnings.earnings = EarningsFigures{52.4, std::nullopt, std::nullopt, "Q1 2024"};
  EXPECT_EQ(labels(event_pins::pin_details(earnings, look))[2], "EPS \u00a552");
  earnings.currency = core::Currency::EUR;
  earnings.earnings = EarningsFigures{std::nullopt, 2.5, std::nullopt, "Q1 2024"};
  EXPECT_EQ(labels(event_pins::pin_details(earnings, look))[2], "EPS est \u20ac2.50");
  earnings.earnings = EarningsFigures{1.10, 0.0, std::nullopt, "Q1 2024"};
  // The three rows are the title, the date and the EPS. A percentage of an estimate of 0 would
  // divide by zero, so the surprise row is dropped.
  EXPECT_EQ(event_pins::pin_details(earnings, look).size(), 3u) << "no surprise against an estimate of 0";

  EventPin note;
  note.kind = EventKind::Note;
  note.date = year{2024} / 3 / 5;
  std::string body;
  for (int i = 0; i < 60; ++i) body += "word" + std::to_string(i % 10) + " ";
  note.body = std::string(60, 'x') + " " + body;
  rows = event_pins::pin_details(note, look);
  // A title and a date row, then at most six lines of body. The sixty short words alone would fill
  // nine lines, so the text is cut.
  ASSERT_EQ(rows.size(), 2u + 6u);
  EXPECT_EQ(rows[0].label, "Note");
  EXPECT_EQ(rows[2].label, std::string(60, 'x')) << "a long word stands alone";
  // Seven five-letter words and six spaces make 41 characters; an eighth word would pass the limit
  // of 42.
  EXPECT_LE(rows[3].label.size(), 42u);
  // The ellipsis is three bytes in UTF-8, hence the last three bytes of the cut line.
  EXPECT_EQ(rows[7].label.substr(rows[7].label.size() - 3), "\u2026");

  EventPin filing;
  filing.kind = EventKind::Filing;
  filing.date = year{2024} / 2 / 1;
  filing.form = "10-K";
  EXPECT_EQ(labels(event_pins::pin_details(filing, look)),
            (std::vector<std::string>{"SEC filing", "Form | 10-K", "Filed | Feb 1, 2024",
                                      "Click to open on www.sec.gov"}));
}

class EventPinMasking : public testing::UiContextTest {};

TEST_F(EventPinMasking, HiddenAmountsMaskSharesAndMoneyNotPrices) {
  // Set before any rows are built, so that their texts are made with amounts hidden.
  hidden.set(true);
  const ChartLook look = test_look();
  EventPin buy;
  buy.kind = EventKind::Buy;
  buy.quantity = 10;
  buy.price = 12.5;
  buy.amount = 125;
  // The share count becomes five dots while the price stays readable. The dividend below has no
  // price, so its row is dots alone.
  EXPECT_EQ(labels(event_pins::pin_details(buy, look)).back(), "\u2022\u2022\u2022\u2022\u2022 @ $12.50");
  EventPin dividend;
  dividend.kind = EventKind::Dividend;
  dividend.amount = 3.2;
  EXPECT_EQ(labels(event_pins::pin_details(dividend, look)).back(), "\u2022\u2022\u2022\u2022\u2022");
}

}  // namespace
}  // namespace vek::app::charts
