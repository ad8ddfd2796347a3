/*
 * Checks the looks of tables as plain values: each style function is called with its inputs and
 * the returned fields are compared, with no drawing involved. Colours and font sizes come from the
 * active theme, a reactive signal the fixture installs once and resets before each test, so a test
 * can replace or edit the theme and call the same function again. Further tests cover the
 * arithmetic beside the looks: column spans, the box of an amount, the category of a group dot,
 * and the scroll offset that reveals a row. Expected colours are mostly looked up by token at the
 * time of the comparison, so they follow the theme in force.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/components/table/reveal.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/tests/table_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/records.h"
#include "core/theme/theme.h"
#include "core/theme/token.h"
#include "data/themes/load.h"
#include "reactive/reactive.h"

namespace vek::app::components::table {
namespace {

using core::theme::ThemeToken;
using theme::Color;
using theme::Length;
using T = ThemeToken;

// The theme the styles read: the built-in one, changed per test through `edit`.
class TableStyles : public app::testing::UiContextTest {
 protected:
  // Runs once, before the first test. The signal is created in the root scope because it has to
  // outlive the scopes of single tests; made in a test's own scope it would be gone for the next
  // one.
  static void SetUpTestSuite() {
    reactive::Scope::root().run(
        [] { theme_signal() = reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(theme_signal());
  }
  // A function-local static, so it is built on first use. It holds an empty signal until
  // SetUpTestSuite assigns the real one, which therefore has to come before any set or update.
  static reactive::Signal<core::theme::Theme>& theme_signal() {
    static reactive::Signal<core::theme::Theme> s;
    return s;
  }
  void SetUp() override {
    UiContextTest::SetUp();
    // Undoes what the previous test did to the theme; erased tokens or a changed font scale would
    // otherwise carry over.
    theme_signal().set(core::theme::built_in_default());
  }
  template <class F>
  void edit(F&& f) {
    theme_signal().update(std::forward<F>(f));
  }
  static Color token(T t) { return theme::color(t); }
};

TEST_F(TableStyles, HeaderCellColourFollowsTheSortAndTheSortedColumnSkipsTheFallbackChain) {
  const ColumnLook sortable{false, 120, true, true};
  const auto sorted = header_cell_style(sortable, true);
  EXPECT_EQ(sorted.color, token(T::TextPrimary));
  EXPECT_EQ(sorted.font_weight, 600);
  EXPECT_EQ(sorted.font_size, 11.0F);
  EXPECT_EQ(sorted.justify_content, theme::JustifyContent::End);
  EXPECT_EQ(sorted.cursor, theme::Cursor::Pointer);
  EXPECT_EQ(sorted.text_overflow, theme::TextOverflow::Ellipsis);
  EXPECT_EQ((theme::Edges{10, 8, 10, 8}), sorted.padding);
  EXPECT_EQ(header_cell_style(sortable, false).color, token(T::TextSecondary));
  EXPECT_FALSE(header_cell_style({false, 80, false, false}, false).cursor) << "no pointer on a fixed column";

  // The two header colours part ways once their tokens are missing: the sorted one goes straight
  // to the fallback grey, the other resolves as theme::color does. token() is evaluated after the
  // edit, so the comparison is with the chain's result and not with the former colour.
  edit([](core::theme::Theme& t) {
    t.tokens.erase(T::TextPrimary);
    t.tokens.erase(T::TextSecondary);
  });
  EXPECT_EQ(header_cell_style(sortable, true).color, theme::kFallbackGrey);
  EXPECT_EQ(header_cell_style(sortable, false).color, token(T::TextSecondary)) << "the others keep the chain";
}

// Every column's name is read: 4.5:1 on the header bar and the page in every built-in theme.
TEST_F(TableStyles, HeaderNamesReadAtFourAndAHalfToOneInEveryBuiltInTheme) {
  const ColumnLook sortable{false, 120, true, true};
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    // Setting the installed signal is enough, because the style functions read the theme on each
    // call.
    theme_signal().set(t);
    // Six pairs per theme: sorted and unsorted names on three surfaces. The 1e-9 absorbs
    // floating-point error for a colour that sits exactly on the limit.
    for (const bool sorted : {true, false})
      for (const T surface : {T::BgPrimary, T::BgSurface, T::BgSecondary})
        EXPECT_GE(theme::contrast_ratio(*header_cell_style(sortable, sorted).color, token(surface)),
                  4.5 - 1e-9)
            << sorted << " " << core::theme::token_name(surface);
  }
}

TEST_F(TableStyles, ColumnWidthRuleAndCellTexts) {
  // A flexible column starts from a basis of 0 and grows, with its size only as a lower bound and
  // no upper one. A fixed column is held at its size by width, maximum width and a grow factor of
  // 0 together.
  const auto flex = column_width_style({}, true, 200);
  EXPECT_EQ(flex.flex_basis, Length::px(0));
  EXPECT_EQ(flex.flex_grow, 1);
  EXPECT_EQ(flex.min_width, Length::px(200));
  EXPECT_FALSE(flex.max_width);
  const auto fixed = column_width_style({}, false, 90);
  EXPECT_EQ(fixed.width, Length::px(90));
  EXPECT_EQ(fixed.max_width, Length::px(90));
  EXPECT_EQ(fixed.flex_grow, 0);

  const Color red{200, 10, 10, 255};
  const auto bold = cell_text_style({}, {false, 90, true, false}, red, true);
  EXPECT_EQ(bold.color, red);
  EXPECT_EQ(bold.font_weight, 600);
  EXPECT_EQ(bold.font_size, 13.0F);
  EXPECT_EQ((theme::Edges{8, 8, 8, 8}), bold.padding);
  EXPECT_EQ(bold.justify_content, theme::JustifyContent::End);
  // Without the bold argument the weight stays unset rather than set to a normal value, so the
  // cell does not force one.
  EXPECT_FALSE(cell_text_style({}, {false, 90, false, false}, red, false).font_weight);
  EXPECT_FALSE(plain_cell_style({}, {true, 90, false, false}, red).font_weight);

  // A cell's look is read in an effect: a new theme's body size and strong weight reach it.
  std::vector<std::pair<std::optional<float>, std::optional<uint16_t>>> seen;
  // The effect needs a scope that can be ended inside this test, since the theme signal lives on
  // in the root scope.
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    reactive::create_effect([&] {
      const auto s = cell_text_style({}, {false, 90, true, false}, red, true);
      seen.emplace_back(s.font_size, s.font_weight);
    });
  });
  // Both fields change in one update, so the effect reruns once: one entry from its creation and
  // one from here make the two expected below.
  edit([](core::theme::Theme& t) {
    t.fonts.size_body = 15;
    t.fonts.weight_strong = 700;
  });
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0], std::pair(std::optional<float>(13.0F), std::optional<uint16_t>(600)));
  EXPECT_EQ(seen[1], std::pair(std::optional<float>(15.0F), std::optional<uint16_t>(700)));
  // The effect holds references to locals of this test. Left alive, it would run at the next theme
  // change and write into a vector that no longer exists.
  scope.dispose();
}

TEST_F(TableStyles, RowLooksKeepTheSelectionUnderThePointerAndStickyCellsStayOpaque) {
  const auto plain = row_style(false, 974, 36);
  EXPECT_EQ(plain.width, Length::px(974));
  EXPECT_EQ(plain.min_width, Length::px(974));
  EXPECT_EQ(plain.height, Length::px(36));
  // The walked row's bar stands in the inset: cells start where the header's do either way.
  EXPECT_EQ(*plain.padding.left + *plain.border_left.width, kRowInset);
  // The bar is transparent rather than absent, so its width still counts and the text does not
  // shift when the row becomes selected.
  EXPECT_EQ(plain.border_left.color->a, 0) << "no bar on a row the keys did not reach";
  EXPECT_EQ(plain.padding.right, kRowInset) << "the last cell keeps off the view's right edge";
  EXPECT_EQ(plain.border_bottom.color, token(T::BorderSubtle));
  EXPECT_FALSE(plain.background);
  EXPECT_EQ(plain.hover->background, token(T::BgHover));

  const auto selected = anchored_row_style(true, 974, 36);
  EXPECT_EQ(selected.background, token(T::BgSelected));
  // Equal bar widths keep the cells in place when the selection arrives; only the colour differs.
  EXPECT_EQ(selected.border_left.width, plain.border_left.width);
  EXPECT_EQ(selected.border_left.color, theme::walked_bar_color()) << "the row the keys reached";
  EXPECT_EQ(selected.hover->background, token(T::BgSelected)) << "no hover colour on the selected row";
  EXPECT_EQ(selected.position, theme::Position::Relative);

  struct Case {
    bool selected, hovered;
    T background;
  };
  // Selection wins over hover, and each case has a background. A plain row has none of its own,
  // but a sticky cell without one would let the cells scrolled beneath it show through.
  for (const Case c : {Case{false, false, T::BgPrimary}, Case{false, true, T::BgHover},
                       Case{true, true, T::BgSelected}, Case{true, false, T::BgSelected}}) {
    const auto s = sticky_cells_style(c.selected, c.hovered, 37.5, 120, 36);
    EXPECT_EQ(s.background, token(c.background)) << c.selected << c.hovered;
    EXPECT_EQ(s.inset.left, 38) << "37.5 rounds away from zero";
    EXPECT_EQ(s.width, Length::px(120));
  }
  EXPECT_EQ(sticky_header_style(120).inset.left, kRowInset);
  EXPECT_EQ(header_row_style(974).padding.left, kRowInset) << "header cells start where row cells do";
  EXPECT_EQ(header_row_style(974).padding.right, kRowInset) << "and end where they end";
}

TEST_F(TableStyles, GroupDotTakesATagColourOrTheKeysCategory) {
  const GroupDot derived{GroupDot::Kind::Derived, ""};
  // An empty key hashes to 0, which picks the first category.
  EXPECT_EQ(group_dot_color("", derived), token(T::ChartCategoryEquity));
  EXPECT_EQ(group_dot_color("acct", GroupDot{GroupDot::Kind::ColorKey, "teal"}),
            theme::tag_color(core::TagColor::Teal));
  // "b" is byte 98: 98 mod 5 = 3, the fourth category.
  EXPECT_EQ(group_dot_color("b", derived), token(T::ChartCategoryCash));
  // A group keyed by an account's id takes the colour the account's cells and rows take.
  for (const char* id : {"acct1", "acct5", "acct-1", "7f3c2a"})
    EXPECT_EQ(group_dot_color(id, derived), accounts::account_accent_color(id, std::nullopt)) << id;
  EXPECT_EQ(group_dot_color("b", GroupDot{GroupDot::Kind::ColorKey, "navy"}), group_dot_color("b", derived))
      << "a key that is no tag colour falls back to the category";
  // "ab": 97 × 31 + 98 = 3105, mod 5 = 0.
  EXPECT_EQ(group_dot_color("ab", derived), token(T::ChartCategoryEquity));
  // A radius of half the 8 px width makes the dot round.
  const auto dot = group_dot_style("b", derived);
  EXPECT_EQ(dot.width, Length::px(8));
  EXPECT_EQ(dot.radius, 4);
  EXPECT_EQ(dot.margin.right, 8);
}

TEST_F(TableStyles, SpecialLinesAndTheirTexts) {
  EXPECT_EQ(group_row_style(500, 36).background, token(T::BgSecondary));
  EXPECT_FALSE(cash_row_style(500, 36).background);
  EXPECT_EQ(cash_row_style(500, 36).padding.left, 12);
  EXPECT_EQ(sum_row_style(500, 36).border_bottom.color, token(T::BorderDefault));
  EXPECT_EQ(group_value_caption_style(true).padding.left, 12);
  EXPECT_EQ(group_value_caption_style(false).padding.left, 0);
  // A true argument mutes the value to the secondary text colour; false keeps the primary one.
  EXPECT_EQ(group_value_style(true).color, token(T::TextSecondary));
  EXPECT_EQ(group_value_style(false).color, token(T::TextPrimary));
  EXPECT_EQ(centred_box_style().padding, (theme::Edges{48, 48, 48, 48}));

  edit([](core::theme::Theme& t) { t.tokens.erase(T::BorderDefault); });
  EXPECT_EQ(sum_row_style(500, 36).border_bottom.color, theme::kFallbackGrey);

  // The scale multiplies the base size: 12 becomes 24 for the value and 11 becomes 22 for the
  // badge. The erased border token from the edit above is still missing, but these sizes do not
  // depend on it.
  edit([](core::theme::Theme& t) { t.fonts.scale = 2; });
  EXPECT_EQ(group_value_style(false).font_size, 24.0F) << "sizes follow the font scale";
  EXPECT_EQ(group_badge_style().font_size, 22.0F);
}

// A cash line's amount ends where the figures of its column end, not at the line's right
// end, which a table wider than its view puts out of sight.
TEST_F(TableStyles, ALineAmountStandsUnderItsColumn) {
  // Ticker 80, Name flexible from 200, Value 120, Weight 80: cells stand 4 px inside either end.
  const std::vector<ColumnSize> columns = {{false, 80}, {true, 200}, {false, 120}, {false, 80}};
  // The least sizes add up to 80 + 200 + 120 + 80 = 480, plus the 4 px at either end.
  EXPECT_EQ(least_inset_row_width(columns), 488);
  struct Case {
    double row_width;
    size_t column;
    std::optional<ColumnSpan> box;
  };
  const std::vector<Case> cases = {
      {1000, 2, ColumnSpan{84, 832}},  // Name takes 712: Value ends at 4 + 912
      {1000, 3, ColumnSpan{84, 912}},  // the last column ends 4 px before the row's end
      {488, 2, ColumnSpan{84, 320}},   // no free width: Name at its 200
      {488, 3, ColumnSpan{84, 400}},   // the last column ends at 484, 4 px in
      {488, 0, ColumnSpan{4, 80}},     // in the label's own column: the whole cell
      {488, 4, std::nullopt},          // a column the table lacks
  };
  for (const Case& c : cases) {
    // The box runs from the end of the first column, 4 + 80 = 84, to the end of the asked one. In
    // a 1000 px row, 1000 - 8 - 280 leaves Name 712, so Value ends at 84 + 712 + 120 = 916 and the
    // box is 832 wide. Column 0 has no room after the label, so it gets its own cell.
    EXPECT_EQ(column_amount_box(columns, c.column, c.row_width), c.box)
        << "row " << c.row_width << ", column " << c.column;
  }
  // Its text ends 8 px inside the box, as a right-aligned cell's does.
  const auto s = column_amount_style(ColumnSpan{84, 836}, 36);
  // Placed absolutely by its left inset and width, the amount takes its position from the computed
  // box and not from the line's other content.
  EXPECT_EQ(s.position, theme::Position::Absolute);
  EXPECT_EQ(s.inset.left, 84);
  EXPECT_EQ(s.width, Length::px(836));
  EXPECT_EQ(s.height, Length::px(36));
  EXPECT_EQ(s.padding.right, 8);
  EXPECT_EQ(s.justify_content, theme::JustifyContent::End);
  EXPECT_EQ(s.color, token(T::TextPrimary));

  // Spans are rounded from the running sum, so thirds of 100 px stay 100 px together.
  EXPECT_EQ(column_spans({{true, 10}, {true, 10}, {true, 10}}, 100),
            (std::vector<ColumnSpan>{{0, 33}, {33, 34}, {67, 33}}));
}

// A flash shows: at its start its tint stands out from the page and the card in every
// built-in theme, never fainter than the token's own fill, and it fades with its strength.
TEST_F(TableStyles, FlashTintsTheGainOrLossBackgroundByItsStrength) {
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    theme_signal().set(t);
    for (const auto direction : {animation::FlashDirection::Up, animation::FlashDirection::Down}) {
      const T base = direction == animation::FlashDirection::Up ? T::BgGain : T::BgLoss;
      // Strengths 0.18 and 0.045 stand in the ratio 4 to 1, which the check on the fading relies
      // on.
      const auto start = amount_flash_style(animation::FlashTint{direction, 0.18});
      const auto later = amount_flash_style(animation::FlashTint{direction, 0.045});
      // Both backgrounds are dereferenced below, so a missing one must end the test here.
      ASSERT_TRUE(start.background && later.background);
      EXPECT_EQ(start.background->r, token(base).r);
      // The opacity may be raised above the token's own to reach the contrast, but not lowered
      // beneath it.
      EXPECT_GE(start.background->a, token(base).a);
      for (const T ground : {T::BgPrimary, T::BgSurface})
        EXPECT_GE(theme::contrast_ratio(theme::laid_over(*start.background, token(ground)), token(ground)),
                  animation::kFlashContrast)
            << core::theme::token_name(ground);
      // Opacity is a whole number, so a rounded quarter can lie up to 0.5 from the exact one.
      EXPECT_NEAR(later.background->a, start.background->a / 4.0, 0.5) << "a quarter of the way down";
    }
  }
  theme_signal().set(core::theme::built_in_default());
  // The background is present with an opacity of 0, not left unset, which is why it can be
  // dereferenced without a tint.
  EXPECT_EQ(amount_flash_style(std::nullopt).background->a, 0) << "no tint, no background";
}

TEST_F(TableStyles, MaskedTextHidesOnlyAmounts) {
  EXPECT_EQ(masked_text("$1,204.00", true), "$1,204.00");
  hidden.set(true);
  // Five bullets replace the whole text, currency sign and separators included. The second
  // argument marks an amount; text without that mark passes through even while hidden is set.
  EXPECT_EQ(masked_text("$1,204.00", true), "\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(masked_text("3 rows", false), "3 rows");
}

TEST(TableReveal, TheSelectedRowsLineCountsHeadersAndTheOffsetMovesJustEnough) {
  using testing::Item;
  std::vector<DisplayRow<Item>> lines;
  lines.emplace_back(Group{"a", {}, "2 rows", false});
  lines.emplace_back(Data<Item>{{"x", "a", 1}});
  lines.emplace_back(Cash{"c", "$1", true});
  lines.emplace_back(Data<Item>{{"y", "a", 2}});
  EXPECT_EQ(data_line(lines, 0), 1u);
  EXPECT_EQ(data_line(lines, 1), 3u);
  EXPECT_EQ(data_line(lines, 2), std::nullopt);

  struct Case {
    double offset, top, bottom, want;
  };
  // A 360 px viewport.
  for (const Case c :
       {Case{0, 36, 72, 0}, Case{0, 360, 396, 36}, Case{100, 36, 72, 36}, Case{0, 324, 360, 0}}) {
    // A line that fits leaves the offset alone, even when it ends exactly at 360. One below the
    // view moves it by the overhang, 396 - 360 = 36; one above it, with top 36 at offset 100,
    // brings the offset to that top.
    EXPECT_EQ(reveal_offset(c.offset, 360, c.top, c.bottom), c.want) << c.offset << " " << c.top;
  }
}

}  // namespace
}  // namespace vek::app::components::table
