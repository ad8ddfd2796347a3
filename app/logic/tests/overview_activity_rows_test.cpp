// The activity card's row texts and tones: every kind's badge, the ticker's dash, the
// description of trades (masked as built) and of other kinds (lower-cased), the amount's
// tone, the date, and a page past the end.
#include <gtest/gtest.h>

#include <string>

#include "app/logic/pages/overview_grid/activity_rows.h"
#include "app/logic/pages/overview_grid/paged_list.h"
#include "app/logic/pages/overview_grid/values.h"
#include "core/unicode.h"

namespace vek::app::overview_grid {
namespace {
namespace activity_rows_test {

// Builds a row whose ticker, quantity and price are the same in every case, the last two already
// formatted as text. The remaining fields, such as moves_shares and direction, keep their
// defaults, so a test that depends on one sets it on the returned row.
state::TransactionRow activity_of(core::TransactionKind kind, std::string kind_label = "",
                                  std::optional<std::string> subtype = std::nullopt) {
  state::TransactionRow r;
  r.kind = kind;
  r.kind_label = std::move(kind_label);
  r.subtype = std::move(subtype);
  r.symbol = "ACME";
  r.quantity_text = "10";
  r.price_text = "$12.50";
  return r;
}

TEST(OverviewActivityRows, BadgesDescriptionsAndTones) {
  using K = core::TransactionKind;
  // The two dividend rows differ only in subtype: with one, "QUALIFIED" is described as
  // "qualified"; without, the label "Div" gives "div". Buys and sells take their description from
  // the quantity and price and leave the label out.
  const struct {
    K kind;
    const char* label;
    std::optional<std::string> subtype;
    ActivityBadge badge;
    const char* description;
  } cases[] = {
      {K::Buy, "Buy", std::nullopt, {"BUY", Token::TextPositive}, "10 sh @ $12.50"},
      {K::Sell, "Sell", std::nullopt, {"SELL", Token::TextNegative}, "10 sh @ $12.50"},
      {K::Dividend, "Div", std::string("QUALIFIED"), {"DIV", Token::EventDividend}, "qualified"},
      {K::Dividend, "Div", std::nullopt, {"DIV", Token::EventDividend}, "div"},
      {K::Interest, "Int", std::nullopt, {"INT", Token::ChartCategoryCash}, "int"},
      {K::Fee, "Fee", std::nullopt, {"FEE", Token::TextSecondary}, "fee"},
      {K::Split, "Split", std::nullopt, {"SPLIT", Token::EventSplit}, "split"},
      {K::Transfer, "Xfer", std::nullopt, {"CASH", Token::ChartCategoryCash}, "xfer"},
      {K::Other, "Sweep", std::nullopt, {"CASH", Token::ChartCategoryCash}, "sweep"},
  };
  for (const auto& c : cases) {
    const state::TransactionRow row = activity_of(c.kind, c.label, c.subtype);
    EXPECT_EQ(activity_badge(row), c.badge) << c.label;
    // The choices run from the fullest text to the shortest, so the front one is what a wide card
    // shows.
    EXPECT_EQ(activity_description_choices(row, false).front(), c.description) << c.label;
  }
  // The same kind and label as the Xfer case above: moves_shares alone turns the badge from CASH
  // to XFER.
  state::TransactionRow shares = activity_of(K::Transfer, "Xfer");
  shares.moves_shares = true;
  EXPECT_EQ(activity_badge(shares), (ActivityBadge{"XFER", Token::ChartCategoryCash}))
      << "shares moved, not cash";
  EXPECT_EQ(activity_description_choices(activity_of(K::Buy), true).front(),
            "\u2022\u2022\u2022\u2022\u2022 sh @ $12.50")
      << "the quantity is masked, the price is not";
  // Masking changes nothing here, since this description holds no quantity.
  EXPECT_EQ(activity_description_choices(activity_of(K::Dividend, "Div"), true).front(), "div");

  state::TransactionRow no_ticker = activity_of(K::Fee);
  no_ticker.symbol.clear();
  EXPECT_EQ(activity_ticker(no_ticker), "\u2014");
  EXPECT_EQ(activity_ticker(activity_of(K::Fee)), "ACME");

  // The tone is not symmetric: money out keeps the primary text colour, and only money in is
  // tinted.
  state::TransactionRow fee = activity_of(K::Fee);
  fee.direction = -1;
  state::TransactionRow interest = activity_of(K::Interest);
  interest.direction = 1;
  EXPECT_EQ(activity_amount_tone(fee), Token::TextPrimary);
  EXPECT_EQ(activity_amount_tone(interest), Token::TextPositive);

  using namespace std::chrono;
  EXPECT_EQ(month_day_text(core::Date{year(2024), March, day(5)}), "Mar 5");
  EXPECT_EQ(month_day_text(core::Date{year(2024), December, day(25)}), "Dec 25");
  // A chrono date can hold 30 February without an error, so the formatter has to notice it and
  // return empty text.
  EXPECT_EQ(month_day_text(core::Date{year(2024), February, day(30)}), "") << "no real date";
  // Three times four starts at 12, past the 5 items, so both ends of the half-open range are
  // clamped to 5. Below, the start is 4 and one item is left.
  EXPECT_EQ(page_slice(5, 3, 4), (PageSlice{5, 5})) << "a page past the end is empty";
  EXPECT_EQ(page_slice(5, 1, 4), (PageSlice{4, 5}));
}

// A trade's description gives up its words, then its quantity, then itself as the card
// narrows, and never cuts a figure ("4 sh @ $72…" for $725.13); a word may still end in an
// ellipsis. Six pixels a character.
TEST(OverviewActivityRows, ADescriptionDropsWordsNeverCutsAFigure) {
  // Counts Unicode scalars rather than bytes, so a multi-byte bullet is as wide as a digit. The
  // style is ignored.
  const components::table::MeasureWidth measure = [](std::string_view text, const StyleRecord&) {
    return 6.0 * static_cast<double>(core::unicode::count_scalars(text));
  };
  state::TransactionRow buy = activity_of(core::TransactionKind::Buy);
  buy.quantity_text = "4";
  buy.price_text = "$725.13";
  const auto trade = activity_description_choices(buy, false);
  // The three choices are 14, 11 and 7 characters, hence 84, 66 and 42 pixels. An exact fit is
  // accepted, and anything less moves on to the next choice; at 41 even the price is too wide, so
  // nothing is shown.
  const struct {
    double width;
    const char* shown;
  } cases[] = {
      {200, "4 sh @ $725.13"},
      {84, "4 sh @ $725.13"},
      {83.5, "4 @ $725.13"},
      {66, "4 @ $725.13"},
      {65, "$725.13"},
      {42, "$725.13"},
      {41, ""},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fitted_description(trade, c.width, measure), c.shown) << c.width;
  EXPECT_EQ(activity_description_choices(buy, true)[1], "\u2022\u2022\u2022\u2022\u2022 @ $725.13")
      << "the mask stands for the quantity in every choice";
  const auto word = activity_description_choices(activity_of(core::TransactionKind::Dividend, "Div"), false);
  // "div" needs 18 pixels and gets 6, yet comes back whole instead of empty as a trade's price
  // does.
  EXPECT_EQ(fitted_description(word, 6, measure), "div") << "a word is left to its ellipsis";
}

}  // namespace activity_rows_test
}  // namespace
}  // namespace vek::app::overview_grid
