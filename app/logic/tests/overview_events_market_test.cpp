// The income card's events (which are taken, their texts, order and headings), its options
// and yield on cost, and the market card's rows and options.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/events_list.h"
#include "app/logic/pages/overview_grid/market_snapshot.h"
#include "app/logic/pages/overview_grid/ops.h"

namespace vek::app::overview_grid {
namespace {
namespace events_market_test {

using namespace std::chrono;
using state::ChartEvent;

// A fixed date keeps every offset in these tests independent of the day they run on.
constexpr core::Date kToday{year(2026), March, day(10)};

// Goes through a day count, so offsets cross month ends correctly: -10 gives 28 February 2026.
core::Date days_from_today(int64_t n) { return core::Date{sys_days(kToday) + days(n)}; }

// The upcoming flag is passed apart from the offset because an event dated today can be either,
// and the flag decides its section.
ChartEvent earnings(int64_t offset, bool upcoming) {
  ChartEvent e;
  e.kind = ChartEvent::Kind::Earnings;
  e.date = days_from_today(offset);
  e.upcoming = upcoming;
  return e;
}

// An empty form is allowed and tests the word used in its place.
ChartEvent filing(int64_t offset, std::string form, bool upcoming = false) {
  ChartEvent e;
  e.kind = ChartEvent::Kind::Filing;
  e.date = days_from_today(offset);
  e.form = std::move(form);
  e.upcoming = upcoming;
  return e;
}

std::vector<state::PositionRow> held(std::initializer_list<const char*> symbols) {
  std::vector<state::PositionRow> rows;
  for (const char* s : symbols) {
    state::PositionRow r;
    r.symbol = s;
    rows.push_back(r);
  }
  return rows;
}

// The map is held by a shared pointer, so callers can also pass null for no events at all. Keys
// are stored exactly as given, which lets a test use a lower-case one.
state::MarketEventMap event_map(std::map<std::string, std::vector<ChartEvent>> by_ticker) {
  auto map = std::make_shared<std::map<std::string, state::MarketEventsEntry>>();
  for (auto& [ticker, events] : by_ticker) map->emplace(ticker, state::MarketEventsEntry{ticker, events});
  return map;
}

// Each item as "ticker text @offset", headings as their text.
std::vector<std::string> shown(const std::vector<EventListItem>& items) {
  std::vector<std::string> out;
  for (const EventListItem& item : items) {
    // An item is either an event or a heading; a null here means a heading, so the get in the
    // other branch cannot fail.
    if (const EventRow* r = event_row_of(item)) {
      const auto offset = (sys_days(r->date) - sys_days(kToday)).count();
      out.push_back(r->ticker + " " + r->text + " @" + std::to_string(offset));
    } else {
      out.emplace_back(std::get<SectionHeader>(item).text);
    }
  }
  return out;
}

TEST(OverviewEventsList, TakesHeldEventsWithinTheWindowsAndSectionsThem) {
  // The offsets sit on both sides of each limit: 60 days ahead is kept and 61 dropped, 92 days
  // back is kept and 93 dropped.
  const auto events = event_map({
      {"AAPL",
       {earnings(-93, false), earnings(-92, false), earnings(0, true), earnings(61, true), earnings(60, true),
        filing(-3, "10-Q")}},
      {"MSFT", {earnings(5, true), filing(0, "")}},
      {"nvda", {earnings(1, true)}},  // a lower-case key never matches
      {"TSLA", {earnings(2, true)}},  // not held
  });
  // Upcoming events come first without a heading, nearest first; recent ones follow under theirs,
  // newest first. Two events are dated today: AAPL's is flagged upcoming and opens the list, while
  // MSFT's filing is not and goes to the recent part.
  const std::vector<std::string> want = {
      "AAPL Earnings @0",
      "MSFT Earnings @5",
      "AAPL Earnings @60",
      std::string(kRecentlyReported),
      "MSFT Filing filed @0",
      "AAPL 10-Q filed @-3",
      "AAPL Earnings reported @-92",
  };
  EXPECT_EQ(shown(event_list_items(held({"aapl", "MSFT", "NVDA"}), events, kToday, {})), want)
      << "a lower-case position matches; today once, in its own section; 92 days back, not 93";

  EXPECT_TRUE(event_list_items({}, events, kToday, {}).empty()) << "no positions, no events";
  EXPECT_TRUE(event_list_items(held({"AAPL"}), nullptr, kToday, {}).empty());

  // Each window gives the horizon, then whether earnings and filings are wanted. The horizon
  // limits upcoming events only: 0 still keeps today and -1 keeps none, while the recent part is
  // unchanged. When recent events stand alone, a line saying that nothing is upcoming precedes
  // them; with both kinds off, the list is empty and has no headings.
  const struct {
    EventWindow window;
    std::vector<std::string> want;
  } windows[] = {
      {{0, true, true},
       {"AAPL Earnings @0", std::string(kRecentlyReported), "AAPL 10-Q filed @-3",
        "AAPL Earnings reported @-92"}},
      {{-1, true, false},
       {std::string(kNothingUpcoming), std::string(kRecentlyReported), "AAPL Earnings reported @-92"}},
      {{60, false, true},
       {std::string(kNothingUpcoming), std::string(kRecentlyReported), "AAPL 10-Q filed @-3"}},
      {{60, false, false}, {}},
  };
  for (const auto& w : windows)
    EXPECT_EQ(shown(event_list_items(held({"AAPL"}), events, kToday, w.window)), w.want) << w.window.horizon;

  EXPECT_EQ(shown(event_list_items(held({"MSFT"}), event_map({{"MSFT", {earnings(5, true)}}}), kToday, {})),
            std::vector<std::string>{"MSFT Earnings @5"})
      << "only upcoming: no heading at all";
}

TEST(OverviewEventsList, EventTexts) {
  ChartEvent both = earnings(-1, false);
  // The two values check both directions of formatting to cents: 1.5 is padded to $1.50 and 1.456
  // is rounded to $1.46.
  both.eps_actual = core::Decimal::parse("1.5").value();
  both.eps_estimate = core::Decimal::parse("1.456").value();
  ChartEvent actual_only = both;
  actual_only.eps_estimate.reset();
  ChartEvent estimate_only = both;
  estimate_only.eps_actual.reset();
  ChartEvent upcoming = both;
  upcoming.upcoming = true;
  EXPECT_EQ(event_text(both), "Earnings · EPS $1.50 vs $1.46 est");
  EXPECT_EQ(event_text(actual_only), "Earnings · EPS $1.50");
  ChartEvent in_yen = actual_only;
  // Yen are shown without decimals, so 52.4 becomes 52.
  in_yen.currency = core::Currency::JPY;
  in_yen.eps_actual = core::Decimal::parse("52.4").value();
  EXPECT_EQ(event_text(in_yen), "Earnings · EPS \u00a552") << "in the currency the company reports in";
  // An estimate without an actual value is not shown; the text falls back to the plain wording.
  EXPECT_EQ(event_text(estimate_only), "Earnings reported");
  EXPECT_EQ(event_text(upcoming), "Earnings") << "EPS values of an upcoming event are not shown";
  EXPECT_EQ(event_text(filing(0, "8-K", true)), "8-K filing expected");
  EXPECT_EQ(event_text(filing(0, "", true)), "Filing filing expected");
  EXPECT_EQ(event_text(filing(0, "10-K")), "10-K filed");
}

TEST(OverviewEventsList, FingerprintFollowsHeldSymbolsAndEvents) {
  const auto events = event_map({{"AAPL", {earnings(1, true)}}});
  const uint64_t base = events_fingerprint(held({"AAPL"}), events);
  // The map is built a second time, so an equal fingerprint means that it depends on the contents
  // and not on which map object holds them.
  EXPECT_EQ(events_fingerprint(held({"AAPL"}), event_map({{"AAPL", {earnings(1, true)}}})), base);
  // MSFT has no events here, yet holding it changes the fingerprint.
  EXPECT_NE(events_fingerprint(held({"AAPL", "MSFT"}), events), base);
  EXPECT_NE(events_fingerprint(held({"AAPL"}), event_map({{"AAPL", {earnings(2, true)}}})), base);
  EXPECT_NE(events_fingerprint(held({"AAPL"}), nullptr), base);
}

TEST(OverviewIncomeOptions, HorizonKindsHeightAndYield) {
  // The whole text must be one optional sign followed by digits that fit in 64 bits; anything else
  // gives the default of 60. Both ends of the 64-bit range are accepted, while the number of
  // twenty nines is beyond it and falls back instead of being cut to the maximum.
  const struct {
    const char* text;
    int64_t want;
  } horizons[] = {
      {"36", 36},
      {"+36", 36},
      {"-5", -5},
      {"", 60},
      {"+", 60},
      {"-", 60},
      {"3 6", 60},
      {"36d", 60},
      {"99999999999999999999", 60},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"++3", 60},
  };
  for (const auto& h : horizons) EXPECT_EQ(parse_horizon(h.text), h.want) << h.text;

  // The value carries the text 36 as well, so the result of 60 shows that the kind decides and not
  // the text.
  core::json::Value number;
  number.kind = core::json::Value::Kind::Int;
  number.int_value = 36;
  number.text = "36";
  EXPECT_EQ(income_event_window({{"horizon", number}}).horizon, 60) << "a number is no text";
  EXPECT_EQ(income_event_window({}), (EventWindow{60, true, true}));

  using ops::list_value;
  // An empty list means no choice was made and takes both kinds. Once the list has an entry, a
  // kind is on only if its own capital letter is in it, so D alone turns both off, and so does a
  // lower-case e.
  const struct {
    std::vector<std::string> types;
    bool earnings, filings;
  } kinds[] = {
      {{}, true, true},      {{"E"}, true, false},  {{"F"}, false, true},  {{"E", "F"}, true, true},
      {{"D"}, false, false}, {{"X"}, false, false}, {{"e"}, false, false}, {{"D", "E"}, true, false},
  };
  for (const auto& k : kinds) {
    const EventWindow w = income_event_window({{"types", list_value(k.types)}});
    EXPECT_EQ(w.earnings, k.earnings) << k.types.size();
    EXPECT_EQ(w.filings, k.filings) << k.types.size();
  }

  EXPECT_EQ(income_list_height(data::config::WidgetSize::M), 97);
  EXPECT_EQ(income_list_height(data::config::WidgetSize::S), 97);
  EXPECT_EQ(income_list_height(data::config::WidgetSize::L), 297);
  EXPECT_EQ(income_list_height(data::config::WidgetSize::T), 297);

  // 1200 of 40000 is 0.03, shown as 3.00%. A cost of zero or no cost has no ratio and gives a
  // dash, whereas zero income on a real cost is a true 0.00%.
  EXPECT_EQ(yield_on_cost_text(core::dec("1200"), core::dec("40000")), "3.00%");
  EXPECT_EQ(yield_on_cost_text(core::dec("1200"), core::dec("0")), "\u2014");
  EXPECT_EQ(yield_on_cost_text(core::dec("1200"), std::nullopt), "\u2014");
  EXPECT_EQ(yield_on_cost_text(core::dec("0"), core::dec("40000")), "0.00%");
}

// SPY and ^VIX share one series and differ in their change, so a difference in tone between them
// can come only from the change. GLD has no change and a single value, for the cases without a
// figure or a line.
state::MarketSnapshotMap snapshot_map() {
  auto map = std::make_shared<std::map<std::string, state::MarketSnapshotEntry>>();
  auto series = std::make_shared<const std::vector<state::SeriesPoint>>(
      std::vector<state::SeriesPoint>{{1, 10.0}, {2, 11.0}, {3, 10.5}});
  auto one =
      std::make_shared<const std::vector<state::SeriesPoint>>(std::vector<state::SeriesPoint>{{1, 10.0}});
  (*map)["SPY"] = {0.0, "SPY", "S&P 500 ETF", "512.30", std::nullopt, series};
  (*map)["^VIX"] = {-1.5, "^VIX", "Volatility", "14.20", std::nullopt, series};
  (*map)["GLD"] = {std::nullopt, "GLD", "Gold", "190.00", std::nullopt, one};
  return map;
}

TEST(OverviewMarketRows, FoundMissingSparklinesAndChanges) {
  const state::MarketSnapshotMap rows = snapshot_map();
  const MarketRowView spy = market_row_view(rows, "SPY", true);
  EXPECT_TRUE(spy.found);
  EXPECT_TRUE(spy.sparkline);
  // A change of exactly zero draws the line in the positive tone, but the change text stays
  // neutral.
  EXPECT_EQ(spy.spark_tone, Token::TextPositive);
  EXPECT_EQ(spy.change, (TonedText{"0.00%", Token::TextSecondary}));
  EXPECT_EQ(spy.price, "512.30");
  EXPECT_EQ(spy.name, "S&P 500 ETF");

  const MarketRowView vix = market_row_view(rows, "^VIX", true);
  // The shared series ends above its start, 10.5 against 10.0, and the tone is still negative
  // because it follows the change of -1.5.
  EXPECT_EQ(vix.spark_tone, Token::TextNegative);
  EXPECT_EQ(vix.change, (TonedText{"-1.50%", Token::TextNegative}));

  EXPECT_FALSE(market_row_view(rows, "SPY", false).sparkline) << "sparklines off show the name";
  EXPECT_FALSE(market_row_view(rows, "GLD", true).sparkline) << "one value draws no line";
  EXPECT_EQ(market_row_view(rows, "GLD", true).change.text, "\u2014");
  // Null for a series too short to draw, so a caller has to check before using it.
  EXPECT_EQ(market_spark_series(rows, "GLD"), nullptr);
  ASSERT_NE(market_spark_series(rows, "SPY"), nullptr);
  EXPECT_EQ(market_spark_series(rows, "SPY")->size(), 3u);

  EXPECT_FALSE(market_row_view(rows, "spy", true).found) << "keys compare exactly";
  EXPECT_FALSE(market_row_view(rows, "ZZZZ", true).found);
  EXPECT_EQ(market_row_view(rows, "ZZZZ", true).name, "") << "a missing row opens with no name";
  EXPECT_FALSE(market_row_view(nullptr, "SPY", true).found);
}

TEST(OverviewMarketRows, Options) {
  EXPECT_EQ(market_options({}), (MarketOptions{{}, true}));
  core::json::Value off;
  off.kind = core::json::Value::Kind::Bool;
  off.boolean = false;
  EXPECT_FALSE(market_options({{"spark", off}}).spark);
  EXPECT_TRUE(market_options({{"spark", ops::text_value("false")}}).spark) << "the text false is no boolean";

  core::json::Value mixed = ops::list_value({"SPY", "QQQ"});
  core::json::Value number;
  number.kind = core::json::Value::Kind::Int;
  number.int_value = 5;
  number.text = "5";
  // The number goes between the two symbols, which shows that an entry of another kind is skipped
  // without ending the list or disturbing the order.
  mixed.items.insert(mixed.items.begin() + 1, number);
  EXPECT_EQ(market_options({{"symbols", mixed}}).symbols, (std::vector<std::string>{"SPY", "QQQ"}));
}

}  // namespace events_market_test
}  // namespace
}  // namespace vek::app::overview_grid
