// The holdings cells without widgets: which columns give way to "FX", their texts and
// tones, the roll and flash of a rolling cell on a manual clock, a row's figures rolling
// together (its gain the value less the cost at every frame), the spinner, the research
// figures, the 52-week position, and the trend line's tail, colour and hover text.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/animation/flash.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/holdings/holdings_cells.h"
#include "app/logic/pages/holdings/holdings_sort.h"
#include "app/logic/tests/holding_row_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/money_fmt.h"
#include "core/overview.h"
#include "core/theme/theme.h"

namespace vek::app::holdings {
namespace {

using namespace std::chrono_literals;
using core::dec;
using core::theme::ThemeToken;
using state::ChangeDirection;
using state::HoldingRow;
using C = config::HoldingsColumn;

// Builds a row whose gain text reads "+$450.00" while its gain direction is Down, so a Negative
// tone on the gain can only come from the direction field, not from the sign in the text. The
// figures are parsed last, once the texts are all in place.
HoldingRow euro_row_without_rate() {
  HoldingRow r;
  r.security_id = "SAP";
  r.account_id = "acct-1";
  r.account_label = "Brokerage";
  r.ticker = "SAP";
  r.name = "SAP SE";
  r.quantity = "10";
  r.price = "€180.00";
  r.market_value = "$1,950.00";
  r.market_value_native = "€1,800.00";
  r.cost_basis = "$1,500.00";
  r.day_change = "+$12.00";
  r.gain_loss = "+$450.00";
  r.gain_loss_pct = "+30.00%";
  r.weight = "4.2%";
  r.source = "ledger";
  r.day_change_pct = dec("0.62");
  r.fx_missing = true;
  r.day_direction = ChangeDirection::Up;
  r.gain_direction = ChangeDirection::Down;
  r.currency = core::Currency::EUR;
  return app::testing::with_figures_from_texts(r);
}

// The missing rate acts in two ways here: shows_fx_placeholder looks at the column alone, while
// cell_tone looks at the row's fx_missing flag and turns the money columns neutral, whatever their
// direction says.
TEST(HoldingsCellKinds, ARowWithoutAnExchangeRateShowsFxOnlyInItsMoneyColumns) {
  const HoldingRow row = euro_row_without_rate();
  struct Case {
    C column;
    // When this is true the text is not compared, since the badge takes the place of the cell's
    // own text; the tone is checked either way.
    bool fx;
    const char* text;  // what a cell that keeps its text shows
    CellTone tone;
  };
  const Case cases[] = {
      {C::MarketValue, true, "", CellTone::Secondary},
      {C::GainLoss, true, "", CellTone::Secondary},
      {C::GainLossPct, true, "", CellTone::Secondary},
      {C::CostBasis, true, "", CellTone::Secondary},
      {C::Weight, true, "", CellTone::Secondary},
      {C::DayChange, true, "", CellTone::Secondary},
      {C::Quantity, false, "10", CellTone::Primary},
      {C::Price, false, "€180.00", CellTone::Primary},
      {C::MarketValueNative, false, "€1,800.00", CellTone::Secondary},
      {C::Ticker, false, "SAP", CellTone::Primary},
      {C::Name, false, "SAP SE", CellTone::Secondary},
      {C::Currency, false, "EUR", CellTone::Secondary},
      {C::Source, false, "ledger", CellTone::Primary},
      {C::DayChangePct, false, "+0.62%", CellTone::Positive},
      {C::Tags, false, "", CellTone::Primary},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shows_fx_placeholder(c.column), c.fx) << config::holdings_column_id(c.column);
    if (!c.fx) {
      EXPECT_EQ(cell_text(c.column, row), c.text) << config::holdings_column_id(c.column);
    }
    EXPECT_EQ(cell_tone(c.column, row), c.tone) << config::holdings_column_id(c.column);
  }
  EXPECT_EQ(fx_badge_tooltip(row.currency), "No FX rate for EUR yet");

  // The same row with only the flag cleared, so a change of tone below comes from the flag: the
  // gain goes from Secondary to Negative and the market value from Secondary to Primary.
  HoldingRow with_rate = row;
  with_rate.fx_missing = false;
  EXPECT_EQ(cell_tone(C::GainLoss, with_rate), CellTone::Negative);
  EXPECT_EQ(cell_tone(C::MarketValue, with_rate), CellTone::Primary);
  // Flat and Unknown are not the same case: a known change of nothing gives Secondary, while an
  // unknown direction leaves the column at Primary.
  with_rate.gain_direction = ChangeDirection::Flat;
  EXPECT_EQ(cell_tone(C::GainLossPct, with_rate), CellTone::Secondary);
  with_rate.day_direction = ChangeDirection::Unknown;
  EXPECT_EQ(cell_tone(C::DayChange, with_rate), CellTone::Primary);
}

TEST(HoldingsCellKinds, TextsOfTheDayPercentAndAValueOnlyRow) {
  HoldingRow row;
  // The sign is chosen after rounding to two places: -0.004 becomes 0.00 and loses its minus.
  // 12.345 lies halfway and goes to the even digit, 12.34. No value at all gives an empty text,
  // not a zero.
  const std::pair<std::optional<const char*>, const char*> cases[] = {
      {"0", "0.00%"},    {"-0.004", "0.00%"},   {"-0.25", "-0.25%"},
      {"1.5", "+1.50%"}, {"12.345", "+12.34%"}, {std::nullopt, ""}};
  for (const auto& [value, text] : cases) {
    row.day_change_pct = value ? std::optional(dec(*value)) : std::nullopt;
    EXPECT_EQ(cell_text(C::DayChangePct, row), text);
  }
  // A row whose id is its ticker followed by ":VALUE" holds only a value, so its ticker cell stays
  // empty although the ticker field is set.
  row.security_id = "acct-9:VALUE";
  row.ticker = "acct-9";
  EXPECT_EQ(cell_text(C::Ticker, row), "");
  // Which columns roll, mask and spin.
  for (C id : {C::Quantity, C::MarketValue, C::MarketValueNative, C::CostBasis, C::DayChange, C::GainLoss})
    EXPECT_TRUE(is_amount_column(id) && is_rolling_column(id)) << config::holdings_column_id(id);
  EXPECT_TRUE(is_rolling_column(C::Price) && !is_amount_column(C::Price));
  // The two predicates are separate: rolling decides whether a cell moves, amount whether it is
  // masked. The price and the gain's percent move but are not masked.
  EXPECT_TRUE(is_rolling_column(C::GainLossPct) && !is_amount_column(C::GainLossPct))
      << "the gain's percent moves with the gain and stays readable";
  for (C id : {C::Weight, C::DayChangePct, C::Ticker, C::Name})
    EXPECT_FALSE(is_rolling_column(id)) << config::holdings_column_id(id);
}

// A cost of only some shares is marked, and the gain of the others is no value less cost: it
// rolls on its own figures, never through the value and the cost on screen.
TEST(HoldingsCellKinds, ACostOfOnlySomeSharesIsMarkedAndItsGainRollsAlone) {
  // The texts and the figures are filled in by hand here, and the non-empty basis_note is what
  // marks the cost as partial.
  HoldingRow row;
  row.market_value = "$1,190.00";
  row.cost_basis = "$120.00";
  row.gain_loss = "+$20.00";
  row.basis_note = "15 sh without a cost basis; the cost and the gain are of the other 2 sh";
  row.figures.market_value = dec("1190");
  row.figures.cost_basis = dec("120");
  row.figures.gain_loss = dec("20");
  EXPECT_EQ(cell_text(C::CostBasis, row), "$120.00 *");
  // The star belongs to the text alone; the figure that goes with the cell is still the plain 120.
  EXPECT_EQ(written_figure(C::CostBasis, row), dec("120.00"));
  // Half way, the value is 1095 and the cost 110, which would make a gain of 985. The gain's own
  // figures run from 20 to 20, so it has to stay at 20.
  const RowRoll::Figures from = {
      {C::MarketValue, dec("1000")}, {C::CostBasis, dec("100")}, {C::GainLoss, dec("20")}};
  EXPECT_EQ(rolled_text(C::CostBasis, from, row, 0.5), "$110.00 *");
  EXPECT_EQ(rolled_text(C::GainLoss, from, row, 0.5), "+$20.00") << "not the value less the cost rolled";
  // With the note gone the star goes too, though the cost and its figures are unchanged.
  row.basis_note.clear();
  EXPECT_EQ(cell_text(C::CostBasis, row), "$120.00");
}

// The column's figure in a row that holds nothing else.
HoldingRow row_showing(C column, const std::string& text) {
  // Maps a column to the text field it shows. Only these six columns are known, and at() throws
  // for another one, so a test that builds a cell for a further column has to add it here first.
  static const std::map<C, std::string HoldingRow::*> kFields = {
      {C::Quantity, &HoldingRow::quantity},        {C::Price, &HoldingRow::price},
      {C::MarketValue, &HoldingRow::market_value}, {C::CostBasis, &HoldingRow::cost_basis},
      {C::GainLoss, &HoldingRow::gain_loss},       {C::DayChange, &HoldingRow::day_change}};
  HoldingRow r;
  // The quote test names this id in its set of refreshing securities; changing it here would stop
  // that row from counting as refreshing.
  r.security_id = "SAP";
  r.*kFields.at(column) = text;
  return r;
}

// One rolling cell as the table binds it: the flash first, then the text through the row's
// roll and the look.
class RollingCell : public app::testing::UiContextTest {
 protected:
  // Runs once for each suite, and so again for the suite derived from this fixture. The signal is
  // created in the root scope because it has to outlive the scope of a single test.
  static void SetUpTestSuite() {
    reactive::Scope::root().run(
        [] { theme_signal() = reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(theme_signal());
  }
  // One signal shared by the tests of a suite: a test that edits the theme must set the built-in
  // one again before it ends, or later tests see its colours.
  static reactive::Signal<core::theme::Theme>& theme_signal() {
    static reactive::Signal<core::theme::Theme> s;
    return s;
  }

  // Makes a new cell, and may be called again within a test to replace the old one. The frames in
  // shown are kept across calls, so a test reads back() or clears the list first.
  void build(C column, std::string first, std::optional<LiveQuote> live = std::nullopt) {
    // Set before the effects are created, because they read the column through this on their first
    // run.
    spec = holdings_column_spec(column);
    // The old cell's effects go before its state is reset and its text signal replaced, so none of
    // them can run against the new cell's state.
    if (cell_scope.is_alive()) cell_scope.dispose();
    cell = ValueCellState{};
    cell_scope = scope.child();
    cell_scope.run([&] {
      text = reactive::create_signal(std::move(first));
      value_cell_flash([this] { return cell_figure(spec.column, shown_row()); }, cell);
      // Only the cell's effect holds its roll, as the label's binding does.
      auto own = std::make_shared<RowRoll>();
      // A weak pointer lets a test look into the roll without keeping it alive, which would hide a
      // roll that is not released with its cell.
      roll = own;
      // Runs once at creation and again when the text, the roll or the flash changes. Each run
      // adds one entry to shown, so the list holds the first text and then the frames in order.
      reactive::create_effect([this, live, own] {
        shown.push_back(row_rolling_text(spec.column, shown_row(), live, *own));
        look = value_cell_style(spec, CellTone::Primary, cell);
      });
    });
  }
  // Reads the text signal, so an effect that calls this reruns when the text is set; the figures
  // are parsed afresh from the text on each call.
  HoldingRow shown_row() const {
    return app::testing::with_figures_from_texts(row_showing(spec.column, text.get()));
  }
  // Ticks until nothing runs; the time it took.
  std::chrono::milliseconds run_out() {
    std::chrono::milliseconds spent{0};
    // The limit of 1000 ticks keeps an animation that never ends from hanging the test; the
    // active() checks after the call then report it.
    for (int i = 0; i < 1000 && tick(); ++i) spent += animation::kFramePeriod;
    return spent;
  }
  // The flash is the only source of a background that these tests expect, so having one at all
  // means a flash is showing.
  bool tinted() const { return look.background.has_value(); }

  HoldingsColumnSpec spec;
  reactive::Scope cell_scope;
  // The flash writes its state here and the look is computed from it, so both must be given the
  // same object.
  ValueCellState cell;
  std::weak_ptr<RowRoll> roll;
  reactive::Signal<std::string> text;
  std::vector<std::string> shown;
  theme::StyleRecord look;
};

// The roll takes 200 ms and the flash longer. At 100 ms the roll is eased to three quarters: 1250
// less 0.75 of 200 is 1100. At 200 ms only the flash still holds a request, and run_out() lets it
// finish.
TEST_F(RollingCell, AFallingValueRollsInTheRowsFormatFlashesTheLossColourAndEndsOnTheRowsText) {
  build(C::MarketValue, "$1,250.00");
  EXPECT_EQ(shown.back(), "$1,250.00");
  EXPECT_FALSE(tinted()) << "a new cell's first value neither rolls nor flashes";
  EXPECT_EQ(active(), 0u);

  text.set("$1,050.00");
  EXPECT_EQ(active(), 2u) << "the roll and the flash hold one frame request each";
  ASSERT_TRUE(tinted());
  const theme::Color loss = theme::color(ThemeToken::BgLoss);
  EXPECT_EQ(look.background->r, loss.r) << "the loss colour";
  const theme::Color page = theme::color(ThemeToken::BgPrimary);
  // The tint is laid over the page colour first, because the contrast that counts is that of the
  // blended colour the reader sees, not of the tint by itself.
  EXPECT_GE(theme::contrast_ratio(theme::laid_over(*look.background, page), page), animation::kFlashContrast)
      << "it shows at its start";
  ASSERT_TRUE(tick(100ms));
  EXPECT_EQ(shown.back(), "$1,100.00") << "three quarters of the way at half time, grouped like the rest";
  ASSERT_TRUE(tick(100ms));
  EXPECT_EQ(shown.back(), "$1,050.00") << "the row's own text at the end";
  EXPECT_EQ(active(), 1u);
  run_out();
  EXPECT_FALSE(tinted());
  EXPECT_EQ(active(), 0u);
  EXPECT_FALSE(pending());
}

// The base times are 200 ms for the roll and 600 ms for the flash. A factor of 2 gives 400 and
// 1200; 7 is cut to 4 and gives 800 and 2400; zero and negative factors show neither.
TEST_F(RollingCell, TheSpeedFactorScalesBothAndIsClampedAtFour) {
  struct Case {
    double scale;
    std::chrono::milliseconds roll, flash;  // 0: none shows
  };
  const Case cases[] = {{2, 400ms, 1200ms}, {7, 800ms, 2400ms}, {0, 0ms, 0ms}, {-1, 0ms, 0ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // Frames of the previous case are dropped, so back() cannot return a text left over from it.
    shown.clear();
    build(C::Price, "$10.00");
    // The factor is set after the cell exists and before its text changes, so the change below is
    // the first one to run at the new speed.
    set_prefs([&](animation::MotionPrefs& p) { p.scale = c.scale; });
    text.set("$12.50");
    if (c.roll == 0ms) {
      EXPECT_EQ(shown.back(), "$12.50") << "the roll jumps";
    } else {
      ASSERT_TRUE(tick(c.roll / 2));
      // 10 plus 0.75 of 2.50 is 11.875, written with two places as 11.88.
      EXPECT_EQ(shown.back(), "$11.88") << "three quarters of the way at half time";
      ASSERT_TRUE(tick(c.roll / 2));
      EXPECT_EQ(shown.back(), "$12.50");
      // The cell's effect still holds the roll, so it outlives its own run. This has to be an
      // ASSERT, as the next line dereferences what lock() returns.
      ASSERT_FALSE(roll.expired());
      EXPECT_FALSE(roll.lock()->running) << "the roll ends exactly at its duration";
    }
    if (c.flash == 0ms) {
      EXPECT_FALSE(tinted());
    } else {
      // For a factor of 2 this is 1200 - 400 - 16 = 784 ms, which puts the clock at 1184 ms after
      // the change, one short step before the flash is over.
      const auto left = c.flash - c.roll - 16ms;  // just before the flash's end
      clock->advance(left);
      ASSERT_TRUE(scheduler->fire());
      EXPECT_TRUE(tinted()) << "the flash still shows just before its end";
    }
    run_out();
    EXPECT_FALSE(tinted());
    EXPECT_EQ(active(), 0u);
    // Back to normal speed before the next case builds its cell, so that no case starts with the
    // factor of the one before.
    set_prefs([](animation::MotionPrefs& p) { p.scale = 1; });
  }
}

// Both requests belong to things the cell's scope owns, the roll through its effect and the flash
// beside it, so disposing of the scope alone must bring the count from 2 to 0.
TEST_F(RollingCell, ACellDroppedMidRollGivesItsRequestsBack) {
  build(C::MarketValue, "$10.00");
  text.set("$20.00");
  EXPECT_EQ(active(), 2u);
  cell_scope.dispose();
  EXPECT_EQ(active(), 0u);
}

// The two switches are independent: enabled stops the roll, so the one request left is the
// flash's, and flash_enabled then ends that flash while it is running.
TEST_F(RollingCell, MotionOffJumpsButStillFlashes) {
  set_prefs([](animation::MotionPrefs& p) { p.enabled = false; });
  build(C::GainLoss, "+$10.00");
  text.set("+$30.00");
  EXPECT_EQ(shown.back(), "+$30.00");
  EXPECT_TRUE(tinted());
  EXPECT_EQ(active(), 1u);
  set_prefs([](animation::MotionPrefs& p) { p.flash_enabled = false; });
  EXPECT_FALSE(tinted()) << "switching flashes off ends the running one";
  EXPECT_EQ(active(), 0u);
}

TEST_F(RollingCell, AmountsStayMaskedAtEveryFrameWhileThePriceStaysReadable) {
  // Hidden before the cell is built, so its first text is masked as well.
  hidden.set(true);
  build(C::CostBasis, "$100.00");
  text.set("$200.00");
  // The check comes before the tick, so the frame right after the change is covered too, where a
  // real amount could show through first.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(shown.back(), visibility::kMask);
    tick();
  }
  // Amounts are still hidden here; the price is no amount column and so rolls in plain sight, 100
  // plus 0.75 of 100 making 175 at half time.
  build(C::Price, "$100.00");
  text.set("$200.00");
  tick(100ms);
  EXPECT_EQ(shown.back(), "$175.00");
  run_out();
  EXPECT_EQ(active(), 0u);
}

// While amounts are hidden a masked cell takes the neutral tone, so a gain or loss colour
// cannot tell its sign; the percentages stay readable and keep theirs.
TEST_F(RollingCell, MaskedColumnsTakeTheNeutralToneWhilePercentagesKeepTheirs) {
  HoldingRow row = euro_row_without_rate();
  // With the rate missing, the money columns would be Secondary in both states and the comparison
  // would prove nothing.
  row.fx_missing = false;
  struct Case {
    C column;
    CellTone shown, hidden;
  };
  const Case cases[] = {
      {C::GainLoss, CellTone::Negative, CellTone::Secondary},
      {C::DayChange, CellTone::Positive, CellTone::Secondary},
      {C::MarketValue, CellTone::Primary, CellTone::Secondary},
      {C::Quantity, CellTone::Primary, CellTone::Secondary},
      {C::CostBasis, CellTone::Secondary, CellTone::Secondary},
      {C::GainLossPct, CellTone::Negative, CellTone::Negative},
      {C::DayChangePct, CellTone::Positive, CellTone::Positive},
      {C::Price, CellTone::Primary, CellTone::Primary},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cell_tone(c.column, row), c.shown) << config::holdings_column_id(c.column);
  // The row itself is untouched, so the tones that differ in the second loop come from the hidden
  // state alone.
  hidden.set(true);
  for (const Case& c : cases)
    EXPECT_EQ(cell_tone(c.column, row), c.hidden) << config::holdings_column_id(c.column) << " hidden";
}

// Going from 12 to a dash still counts as a change and starts animations, yet the text must be the
// dash from the first frame and not a number on its way down.
TEST_F(RollingCell, AQuantityWithoutDigitsNeverRollsAndGivesItsRequestsBack) {
  build(C::Quantity, "12");
  text.set("—");
  EXPECT_EQ(shown.back(), "—");
  tick(100ms);
  EXPECT_EQ(shown.back(), "—");
  run_out();
  EXPECT_EQ(active(), 0u) << "the roll towards zero ran out unseen";
  text.set("n/a");
  EXPECT_EQ(shown.back(), "n/a");
  EXPECT_EQ(active(), 0u) << "two texts without a number are the same value";
}

// A refetch that cannot reach the service may take minutes: the stored price must show
// all the while; only a row without a figure yet spins.
TEST_F(RollingCell, AStoredPriceStaysWhileItsQuoteIsRefetchedAndOnlyAnUnpricedRowSpins) {
  reactive::Signal<uint64_t> ticks;
  reactive::Signal<RefreshingQuotes> refreshing;
  scope.run([&] {
    ticks = reactive::create_signal<uint64_t>(0);
    refreshing = reactive::create_signal(RefreshingQuotes{false, {"SAP"}});
  });
  const LiveQuote live{ticks, refreshing};
  build(C::Price, "€180.00", live);
  EXPECT_EQ(shown.back(), "€180.00");
  EXPECT_TRUE(live_refreshing("SAP", live));
  EXPECT_FALSE(live_refreshing("AAPL", live));
  // Without a live source nothing counts as refreshing, not even a security named in the set
  // above.
  EXPECT_FALSE(live_refreshing("SAP", std::nullopt));
  // A whole refresh names no security: every row's quote is being refetched.
  refreshing.set(RefreshingQuotes{true, {}});
  EXPECT_TRUE(live_refreshing("AAPL", live));
  refreshing.set(RefreshingQuotes{false, {"SAP"}});

  build(C::Price, "—", live);
  // A roll of its own, passed in directly, so each call below gives one text at once without an
  // effect in between.
  RowRoll unpriced;
  std::vector<std::string> frames;
  // Twelve ticks go past the ten spinner frames, so tick 10 shows the first frame again.
  for (uint64_t t = 0; t < 12; ++t) {
    ticks.set(t);
    frames.push_back(row_rolling_text(C::Price, row_showing(C::Price, "—"), live, unpriced));
  }
  EXPECT_EQ(frames[0], "⠋");
  EXPECT_EQ(frames[1], "⠙");
  EXPECT_EQ(frames[9], "⠏");
  EXPECT_EQ(frames[10], "⠋") << "the tick modulo ten";
  // Once its security leaves the set, an unpriced row falls back to its own dash instead of
  // spinning on.
  refreshing.set(RefreshingQuotes{false, {"AAPL"}});
  EXPECT_EQ(row_rolling_text(C::Price, row_showing(C::Price, "—"), live, unpriced), "—");
}

// A row with only the four texts whose roll is linked; the remaining texts stay empty. The caller
// must pass a gain and percent that agree with the value and cost, since nothing here derives
// them.
HoldingRow money_row(const char* value, const char* cost, const char* gain, const char* pct) {
  HoldingRow r;
  r.security_id = "AAPL";
  r.market_value = value;
  r.cost_basis = cost;
  r.gain_loss = gain;
  r.gain_loss_pct = pct;
  return app::testing::with_figures_from_texts(r);
}

// Reads a shown text back as a number, so the checks work on the rounded figures a reader sees.
// The text must hold a number.
core::Decimal number(const std::string& text) { return core::money_fmt::parse_amount(text).value(); }

// At every point of a roll the gain shown is the value shown less the cost shown, and its
// percent is that gain over that cost, whether the price moved, a buy moved the cost too,
// or the gain crosses zero.
TEST(HoldingsRowRoll, TheGainShownIsTheValueShownLessTheCostShownAtEveryPoint) {
  // In the second case at one third, the value shows 1645.83 and the cost 1100.02, so the gain is
  // 545.81 and its percent 49.62. A percent rolled on its own from 54.32 to 45.19 would show 51.28
  // there, which does not fit the amounts beside it.
  struct Case {
    const char* what;
    RowRoll::Figures from;
    HoldingRow to;
  };
  const Case cases[] = {
      {"the price rose",
       {{C::MarketValue, dec("1000")},
        {C::CostBasis, dec("800")},
        {C::GainLoss, dec("200")},
        {C::GainLossPct, dec("25")}},
       money_row("$1,234.57", "$800.00", "+$434.57", "+54.32%")},
      {"a buy moved value and cost",
       {{C::MarketValue, dec("1234.57")},
        {C::CostBasis, dec("800")},
        {C::GainLoss, dec("434.57")},
        {C::GainLossPct, dec("54.32")}},
       money_row("$2,468.35", "$1,700.05", "+$768.30", "+45.19%")},
      {"a loss turns into a gain",
       {{C::MarketValue, dec("1000")},
        {C::CostBasis, dec("1100")},
        {C::GainLoss, dec("-100")},
        {C::GainLossPct, dec("-9.09")}},
       money_row("$1,200.00", "$1,100.00", "+$100.00", "+9.09%")},
  };
  const double points[] = {0, 0.1, 0.25, 1.0 / 3, 0.5, 0.77, 0.999};
  for (const Case& c : cases) {
    for (const double e : points) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(e));
      const std::string value = rolled_text(C::MarketValue, c.from, c.to, e);
      const std::string cost = rolled_text(C::CostBasis, c.from, c.to, e);
      const std::string gain = rolled_text(C::GainLoss, c.from, c.to, e);
      const std::string pct = rolled_text(C::GainLossPct, c.from, c.to, e);
      EXPECT_EQ(number(value) - number(cost), number(gain)) << value << " − " << cost << " ≠ " << gain;
      EXPECT_EQ((number(gain) * dec("100") / number(cost)).round_dp(2), number(pct)) << gain << " / " << cost;
      EXPECT_EQ(pct.back(), '%');
      // Below 1000 there is nothing to group, so the comma is asked for only from there on.
      if (number(value) >= dec("1000")) {
        EXPECT_NE(value.find(','), std::string::npos) << value;
      }
    }
    // The ends are exact: point 0 gives back the figure the roll started from, and point 1 the
    // row's text character for character, sign and grouping included.
    EXPECT_EQ(number(rolled_text(C::MarketValue, c.from, c.to, 0)), c.from.at(C::MarketValue));
    for (C column : {C::MarketValue, C::CostBasis, C::GainLoss, C::GainLossPct})
      EXPECT_EQ(rolled_text(column, c.from, c.to, 1), cell_text(column, c.to))
          << "the row's own text at the end";
  }
  // A figure without a number at one end shows the row's own text.
  const HoldingRow unpriced = money_row("—", "$800.00", "—", "—");
  EXPECT_EQ(rolled_text(C::GainLoss, {{C::GainLoss, dec("5")}}, unpriced, 0.5), "—");
}

// The cells of one row sharing its roll, as the table binds them.
TEST_F(RollingCell, ARowsValueGainAndPercentMoveTogetherFrameByFrameAndEndOnTheRowsTexts) {
  reactive::Signal<HoldingRow> row;
  std::map<C, std::vector<std::string>> frames;
  const C columns[] = {C::MarketValue, C::CostBasis, C::GainLoss, C::GainLossPct};
  reactive::Scope cells = scope.child();
  cells.run([&] {
    row = reactive::create_signal(money_row("$1,000.00", "$800.00", "+$200.00", "+25.00%"));
    // Only a local: each effect keeps its own shared pointer to the roll, so the roll outlives
    // this map and ends with the cells' scope.
    RowRolls rolls;
    for (C column : columns) {
      std::shared_ptr<RowRoll> roll = row_roll_of(rolls, row);
      reactive::create_effect([&frames, row, roll, column] {
        frames[column].push_back(
            row.with([&](const HoldingRow& r) { return row_rolling_text(column, r, std::nullopt, *roll); }));
      });
    }
    EXPECT_EQ(rolls.rows.size(), 1u) << "one roll for the row's cells";
  });
  // Drops the frame each effect wrote when it was created, so index 0 is the first frame after the
  // change.
  for (auto& [column, shown] : frames) shown.clear();
  row.set(money_row("$2,468.35", "$1,700.05", "+$768.30", "+45.19%"));
  EXPECT_EQ(active(), 1u) << "the row's roll holds one frame request";
  EXPECT_EQ(frames[C::MarketValue].back(), "$1,000.00") << "the roll starts from the figures on screen";
  EXPECT_EQ(frames[C::GainLossPct].back(), "+25.00%");
  run_out();
  EXPECT_EQ(active(), 0u);
  const size_t n = frames[C::MarketValue].size();
  ASSERT_GT(n, 5u);
  bool moved_mid_way = false;
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    // The columns must have the same number of frames before index i is compared across them;
    // otherwise the sums would mix different moments or read past the end.
    for (C column : columns) ASSERT_EQ(frames[column].size(), n) << config::holdings_column_id(column);
    const core::Decimal value = number(frames[C::MarketValue][i]);
    const core::Decimal cost = number(frames[C::CostBasis][i]);
    const core::Decimal gain = number(frames[C::GainLoss][i]);
    EXPECT_EQ(value - cost, gain);
    EXPECT_EQ((gain * dec("100") / cost).round_dp(2), number(frames[C::GainLossPct][i]));
    // A plain jump would satisfy the sums as well, since 1000 - 800 = 200 and 2468.35 - 1700.05 =
    // 768.30. A gain between those two shows that it really rolled.
    moved_mid_way |= gain != dec("200") && gain != dec("768.30");
  }
  EXPECT_TRUE(moved_mid_way) << "the gain rolls with the value rather than jumping";
  EXPECT_EQ(frames[C::GainLoss].back(), "+$768.30");
  EXPECT_EQ(frames[C::GainLossPct].back(), "+45.19%");

  // A second change starts the roll again, so that the scope can be disposed of while a request is
  // still held.
  row.set(money_row("$1,000.00", "$800.00", "+$200.00", "+25.00%"));
  tick();
  EXPECT_EQ(active(), 1u);
  cells.dispose();
  EXPECT_EQ(active(), 0u) << "a row dropped mid-roll gives its request back";
}

// Works on its own copy of the theme, so erasing a token does not reach the installed one. Tones 1
// to 3 pick secondary, positive and negative, and a larger number such as 9 reads as negative.
TEST(HoldingsCellLooks, ToneZeroReadsTheThemesOwnTextColourOrGrey) {
  core::theme::Theme t = core::theme::built_in_default();
  EXPECT_EQ(theme::change_color(t, 0), theme::direct_color(t, ThemeToken::TextPrimary));
  t.tokens.erase(ThemeToken::TextPrimary);
  EXPECT_EQ(theme::change_color(t, 0), theme::kFallbackGrey);
  EXPECT_EQ(theme::change_color(t, 1), theme::color(t, ThemeToken::TextSecondary));
  EXPECT_EQ(theme::change_color(t, 2), theme::color(t, ThemeToken::TextPositive));
  EXPECT_EQ(theme::change_color(t, 3), theme::color(t, ThemeToken::TextNegative));
  EXPECT_EQ(theme::change_color(t, 9), theme::color(t, ThemeToken::TextNegative));
}

// A ratio of zero or below is written "n/m", while a company without data gets a dash. The
// lower-case "brk.b" must find the entry stored as "BRK.B".
TEST(HoldingsResearchCells, EachColumnWritesEveryRowAtOnePrecision) {
  core::CompanyOverview brk;
  brk.pe_ratio = dec("0");
  brk.forward_pe = dec("21.456");
  brk.ev_to_ebitda = dec("-3");
  brk.dividend_yield = dec("0.0125");
  core::CompanyOverview aapl;
  aapl.pe_ratio = dec("30");
  aapl.forward_pe = dec("6");
  aapl.ev_to_ebitda = dec("12.0");
  aapl.dividend_yield = dec("0.02");
  auto overviews = std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"BRK.B", brk}, {"AAPL", aapl}});
  const GrowthMap growth{{"BRK.B", dec("0.1")}, {"AAPL", dec("0.0525")}, {"MSFT", std::nullopt}};
  const std::vector<std::string> tickers = {"brk.b", "AAPL", "MSFT"};
  struct Case {
    C column;
    std::vector<std::string> texts;  // in ticker order
  };
  const Case cases[] = {
      {C::Pe, {"n/m", "30.0\u00d7", "—"}},        {C::FwdPe, {"21.5\u00d7", "6.0\u00d7", "—"}},
      {C::EvEbitda, {"n/m", "12.0\u00d7", "—"}},  {C::DivYield, {"1.25%", "2.00%", "—"}},
      {C::RevCagr3y, {"+10.00%", "+5.25%", "—"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(config::holdings_column_id(c.column));
    EXPECT_TRUE(is_research_column(c.column));
    // The places are worked out once over all the tickers and then handed to each cell. Growth of
    // 0.0525 needs two places for 5.25%, so 0.1 is written +10.00% beside it, but +10% when its
    // row stands alone.
    const uint32_t places = research_places(c.column, tickers, overviews, growth);
    std::vector<std::string> texts;
    for (const std::string& t : tickers)
      texts.push_back(research_cell_text(c.column, t, overviews, growth, places));
    EXPECT_EQ(texts, c.texts);
  }
  // A row alone keeps its own places.
  const std::vector<std::string> alone = {"brk.b"};
  EXPECT_EQ(research_cell_text(C::RevCagr3y, "brk.b", overviews, growth,
                               research_places(C::RevCagr3y, alone, overviews, growth)),
            "+10%");
  EXPECT_FALSE(is_research_column(C::Price));
}

// The position is the price's share of the range: (100 - 50) / (150 - 50) = 0.5. Prices outside
// the range stop at its ends, so 175 gives 1 and 25 gives 0, and a price without a number has no
// position.
TEST(HoldingsResearchCells, WeekRangePositions) {
  core::CompanyOverview o;
  o.week52_low = dec("50");
  o.week52_high = dec("150");
  auto overviews = std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"VTI", o}});
  HoldingRow row;
  row.ticker = "vti";
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"$150.00", 1.0}, {"$175.00", 1.0}, {"$25.00", 0.0}, {"$100.00", 0.5}, {"n/a", std::nullopt}};
  for (const auto& [price, position] : cases) {
    row.price = price;
    EXPECT_EQ(week52_position(app::testing::with_figures_from_texts(row), overviews), position) << price;
  }
  // A price is set here, so the missing position is due to the ticker having no overview.
  row.ticker = "XYZ";
  row.figures.price = dec("100");
  EXPECT_EQ(week52_position(row, overviews), std::nullopt);
  // The tag gets a leading # and loses its spaces, the non-breaking one included.
  EXPECT_EQ(tag_search_text("Long term\u00a0core"), "#Longtermcore");
}

class TrendCell : public RollingCell {};

// One point a day from Mar 5, 2024 at midnight UTC, the value going up by 1 from 10, so the point
// at index i is worth 10 + i.
state::DatedSeries rising(size_t n) {
  state::DatedSeries s;
  for (size_t i = 0; i < n; ++i) s.push_back({static_cast<int64_t>(1709596800 + i * 86400), 10.0 + i});
  return s;
}

TEST_F(TrendCell, TailColourAndHoverText) {
  const state::DatedSeries all = rising(250);
  EXPECT_EQ(*series_tail(all, 250), all) << "the whole list";
  EXPECT_EQ(*series_tail(all, 400), all);
  EXPECT_EQ(series_tail(all, 30)->size(), 30u);
  // The last 30 of 250 points start at index 220, whose value is 10 + 220.
  EXPECT_EQ(series_tail(all, 30)->front().value, 230.0);
  EXPECT_TRUE(series_tail(all, 0)->empty());

  state::SparklineMap cache{{"VTI", rising(250)}, {"ONE", rising(1)}};
  state::DatedSeries falling = {{1709596800, 10}, {1709683200, 9}};
  cache["DOWN"] = falling;
  cache["ZERO"] = {{1709596800, 0}, {1709683200, 5}};
  using core::config::SparklineColor;
  const SparklineShown shown = sparkline_shown(cache, "VTI", 30, SparklineColor::Trend);
  EXPECT_EQ(shown.points->size(), 30u);
  EXPECT_EQ(shown.color, theme::color(ThemeToken::TextPositive));
  EXPECT_EQ(sparkline_shown(cache, "DOWN", 30, SparklineColor::Trend).color,
            theme::color(ThemeToken::TextNegative));
  EXPECT_EQ(sparkline_shown(cache, "NONE", 30, SparklineColor::Trend).color,
            theme::color(ThemeToken::TextPositive))
      << "no points count as rising";
  EXPECT_EQ(sparkline_shown(cache, "DOWN", 30, SparklineColor::Accent).color,
            theme::color(ThemeToken::TextAccent));
  // Changes the theme the whole suite shares; the built-in one is set again further down.
  theme_signal().update([](core::theme::Theme& t) { t.chart_palette = {core::theme::Color{1, 2, 3, 255}}; });
  EXPECT_EQ(sparkline_shown(cache, "DOWN", 30, SparklineColor::Palette).color,
            (core::theme::Color{1, 2, 3, 255}));
  // With no colour in the palette the line falls back to the accent colour.
  theme_signal().update([](core::theme::Theme& t) { t.chart_palette.clear(); });
  EXPECT_EQ(sparkline_shown(cache, "DOWN", 30, SparklineColor::Palette).color,
            theme::color(ThemeToken::TextAccent));
  theme_signal().set(core::theme::built_in_default());

  EXPECT_EQ(sparkline_tooltip_text(cache, "DOWN", 30), "Mar 5, 2024 → Mar 6, 2024\n10.00 → 9.00 (-10.00%)");
  // A start of zero allows no percentage, so 0.00% is written instead of dividing by it.
  EXPECT_EQ(sparkline_tooltip_text(cache, "ZERO", 30), "Mar 5, 2024 → Mar 6, 2024\n0.00 → 5.00 (0.00%)");
  EXPECT_EQ(sparkline_tooltip_text(cache, "ONE", 30), "—");
  EXPECT_EQ(sparkline_tooltip_text(cache, "NONE", 30), "—");
  EXPECT_EQ(sparkline_tooltip_text(cache, "VTI", 1), "—") << "one point of the tail";
  // One second before the epoch belongs to the day before, so the division into days must round
  // down and not towards zero. A time too large for a date gives a dash.
  EXPECT_EQ(format_utc_date(-1), "Dec 31, 1969");
  EXPECT_EQ(format_utc_date(INT64_MAX), "—");

  // The width is 0.6 of the column but at least 24 px: 30 would give 18 and is raised to 24, while
  // 96 gives 57.6.
  EXPECT_EQ(sparkline_rule_style(30).width, theme::Length::px(24));
  EXPECT_EQ(sparkline_rule_style(96).width, theme::Length::px(0.6 * 96));
}

}  // namespace
}  // namespace vek::app::holdings
