#include <gtest/gtest.h>

#include <vector>

#include "app/logic/kit/components/quote_card.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/pages/overview_grid/header.h"

namespace vek::app {
namespace {
namespace quote_card_test {

using components::QuotePoint;

constexpr double kDay = 86400;

std::vector<double> times(const std::vector<QuotePoint>& points) {
  std::vector<double> out;
  for (const Point& p : components::quote_sparkline_series(points)) out.push_back(p.x);
  return out;
}

TEST(QuoteCard, SparklineKeepsThirtyDaysButNeverFewerThanTwoPoints) {
  EXPECT_TRUE(times({}).empty());
  EXPECT_EQ(times({{5 * kDay, 1}}), (std::vector<double>{5 * kDay}));
  // Two points months apart are both drawn.
  EXPECT_EQ(times({{0, 1}, {120 * kDay, 2}}), (std::vector<double>{0, 120 * kDay}));
  // The last 30 days hold one point: the one before it is kept too.
  EXPECT_EQ(times({{0, 1}, {10 * kDay, 1}, {60 * kDay, 2}}), (std::vector<double>{10 * kDay, 60 * kDay}));
  // Exactly 30 days back is inside.
  EXPECT_EQ(times({{0, 1}, {20 * kDay, 1}, {40 * kDay, 2}, {50 * kDay, 3}}),
            (std::vector<double>{20 * kDay, 40 * kDay, 50 * kDay}));
}

TEST(QuoteCard, ChangeTextLosesItsParenthesesOnly) {
  EXPECT_EQ(components::quote_change_text("+$2.31 (+1.25%)"), "+$2.31 +1.25%");
  EXPECT_EQ(components::quote_change_text("-$3.90 -2.23%"), "-$3.90 -2.23%");
  // A change of nothing, or none known, is flat; any other change has its direction.
  for (const auto& [text, flat] : std::vector<std::pair<std::string, bool>>{{"+$0.00 (+0.00%)", true},
                                                                            {"¥0 (0.00%)", true},
                                                                            {"+€0.01 (+0.00%)", false},
                                                                            {"-$3.90 -2.23%", false},
                                                                            {"•••• (+0.00%)", true},
                                                                            {"\u2014", true},
                                                                            {"", false}})
    EXPECT_EQ(components::quote_change_flat(text), flat) << text;
}

// A total too wide for the card is set at the largest whole size that fits, never cut; the
// full size while the card is not measured, the least when nothing fits.
TEST(QuoteCard, AFigureTooWideForTheCardShrinksToFit) {
  // 0.6 px of width per pixel of size for 16 characters ("C$302,754,528.43").
  const auto width_at = [](double size) { return 16 * 0.6 * size; };
  struct Case {
    double available;
    double size;
  } cases[] = {{0, 17}, {400, 17}, {163.2, 17}, {163.1, 16}, {150, 15}, {100, 10}, {40, 9}};
  for (const Case& c : cases)
    EXPECT_EQ(components::quote_fit_size(17, 9, c.available, width_at), c.size) << c.available;
  // A half size starts at its own, then steps by whole pixels.
  EXPECT_EQ(components::quote_fit_size(11.5, 8, 100, [](double s) { return 10 * s; }), 10);
  EXPECT_EQ(components::quote_fit_size(11.5, 8, 115, [](double s) { return 10 * s; }), 11.5);
}

// A figure keeps its one line, squeezed or not; only a sentence in the change's place wraps.
TEST(QuoteCard, OnlyASentenceInTheChangesPlaceWraps) {
  for (const auto& [text, sentence] : std::vector<std::pair<std::string, bool>>{
           {"-$55,499.94 -0.16%", false},
           {"\u2022\u2022\u2022\u2022\u2022 -0.16%", false},
           {"\u00a50 0.00%", false},
           {"\u2014", false},
           {"", false},
           {"No USD\u2192EUR rate stored yet; figures show once rates arrive", true}}) {
    EXPECT_EQ(components::quote_change_is_sentence(text), sentence) << text;
    const auto wraps = components::quote_change_style(true, components::quote_change_flat(text),
                                                      components::quote_change_is_sentence(text))
                           .text_overflow == theme::TextOverflow::Wrap;
    EXPECT_EQ(wraps, sentence) << text;
  }
  // A sentence wraps at the row's measured width; a figure never takes a cap.
  EXPECT_EQ(components::quote_change_style(true, true, true, 154).max_width, theme::Length::px(154));
  EXPECT_FALSE(components::quote_change_style(true, true, true, 0).max_width);
  EXPECT_FALSE(components::quote_change_style(true, false, false, 154).max_width);
  // A sentence reads as a caption, so the card grows by as few lines as it can.
  const auto notice = components::quote_change_style(true, true, true, 154);
  EXPECT_EQ(notice.font_family, theme::ui_font_family());
  EXPECT_EQ(notice.font_size, static_cast<float>(components::quote_caption_size()));
  EXPECT_EQ(components::quote_change_style(true, false, false, 154).font_family, theme::mono_family());
}

TEST(QuoteCard, TodayIsHiddenOnlyWhenTheMeasuredRowIsTooNarrow) {
  struct Case {
    double row, change, caption;
    bool hidden;
  };
  for (const Case& c : {
           Case{0, 80, 30, false},    // the row not measured yet
           Case{200, 0, 30, false},   // the change not measured yet
           Case{200, 80, 30, false},  // 200 - 80 - 23 = 97 of room
           Case{130, 80, 30, true},   // 27 of room for 30
           Case{133, 80, 30, false},  // 30 of room
           Case{130, 80, 0, true},    // unmeasured caption: taken as 2.8 × 10 = 28 wide
           Case{131, 80, 0, false},
       }) {
    EXPECT_EQ(components::quote_caption_hidden(c.row, c.change, c.caption, 10), c.hidden)
        << c.row << " " << c.change << " " << c.caption;
  }
  EXPECT_FALSE(components::quote_width_update(10, 10.4, false));
  EXPECT_EQ(components::quote_width_update(10, 10.6, false), 10.6);
  EXPECT_FALSE(components::quote_width_update(10, 0, true));
}

// The overview's total change and the sidebar's card agree: a change that reads as nothing
// is neither a gain nor a loss.
TEST(QuoteCard, AChangeReadingAsNothingIsNeutralOnTheOverviewAsOnTheCard) {
  using core::theme::ThemeToken;
  struct Case {
    const char* change;
    bool gain;
    ThemeToken tone;
  };
  for (const Case& c : std::vector<Case>{{"$0.00 (0.00%)", true, ThemeToken::TextSecondary},
                                         {"\u20ac0.00 (0.00%)", false, ThemeToken::TextSecondary},
                                         {"+$120.00 (+0.97%)", true, ThemeToken::TextPositive},
                                         {"-$0.01 (-0.00%)", false, ThemeToken::TextNegative}}) {
    EXPECT_EQ(overview_grid::total_change_style(c.change, c.gain).color, theme::color(c.tone)) << c.change;
    EXPECT_EQ(components::quote_change_style(c.gain, components::quote_change_flat(c.change)).color,
              theme::color(c.tone))
        << c.change;
  }
}

}  // namespace quote_card_test
}  // namespace
}  // namespace vek::app
