/*
 * Checks how a toast card looks and where it sits by calling the style and placement functions
 * directly and comparing the values they return; no window is built. The colour tests share a
 * fixture that owns one process-wide theme signal: the expected colours are read through the theme
 * store, so that signal must be set and installed before a style is asked for. The wrapper and
 * placement tests need no theme and run as tables of inputs and exact expected results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/logic/kit/status/status_styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/toast/card_styles.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"

namespace vek::app::toast {
namespace {

using core::theme::ThemeToken;

class ToastCardStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The signal outlives a single test, so it is put back to the default before use; the token
    // lookups in the tests then read from it.
    theme_signal().set(core::theme::built_in_default());
    theme::install_theme_signal(theme_signal());
  }
  void TearDown() override { theme_signal().set(core::theme::built_in_default()); }
  static reactive::Signal<core::theme::Theme>& theme_signal() {
    // Created once, on first use, under the root scope rather than a test's own, so the installed
    // signal stays valid from one test to the next.
    static auto signal =
        reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
    return signal;
  }
};

TEST_F(ToastCardStyles, EveryColourFadesWithThePresence) {
  const core::theme::Color primary = theme::color(ThemeToken::TextPrimary);
  EXPECT_EQ(title_style(1).color, primary);
  // Presence scales the colour's own alpha and rounds to nearest: an alpha of 255 at 0.5 gives
  // 127.5, stored as 128. Truncating instead would be off by one here.
  EXPECT_EQ(title_style(0.5).color->a, static_cast<uint8_t>(std::lround(primary.a * 0.5)));
  EXPECT_EQ(title_style(0).color->a, 0);
  EXPECT_EQ(title_style(7).color, primary) << "clamped to 1";
  // NaN has to end as fully transparent. An ordinary clamp can let NaN through, and converting it
  // to an integer alpha is undefined.
  EXPECT_EQ(title_style(std::numeric_limits<double>::quiet_NaN()).color->a, 0);

  const theme::StyleRecord card = card_style(0.5, false);
  EXPECT_EQ(card.background->a, static_cast<uint8_t>(std::lround(theme::elevated_background().a * 0.5)));
  EXPECT_EQ(card.shadow->color.a,
            static_cast<uint8_t>(std::lround(theme::color(ThemeToken::ShadowStrong).a * 0.5)));
  // The badge is the kind's text colour at 0.14 strength, so the expected value goes through the
  // same fade helper instead of a literal alpha.
  EXPECT_EQ(icon_badge_style(ToastKind::Error, 1).background,
            theme::fade(theme::color(ThemeToken::TextNegative), 0.14));
  EXPECT_EQ(kind_icon_style(ToastKind::Warning, 1).color, theme::color(ThemeToken::TextWarning));
  EXPECT_EQ(close_button_style(1).hover->color, theme::color(ThemeToken::TextPrimary));
  EXPECT_EQ(close_button_style(0).color->a, 0);
}

// The card is the raised surface, lighter (dark themes) or darker than the page: its title,
// body, action ("Open review") and close glyph each read on it in every built-in theme.
TEST_F(ToastCardStyles, EveryTextOfTheCardReadsOnItInEveryTheme) {
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    // Set before the styles below are built, since they are plain values holding the colours of
    // the theme current at the call.
    theme_signal().set(t);
    const core::theme::Color card = *card_style(1, true).background;
    EXPECT_EQ(card, theme::elevated_background());
    // Presence is 1 throughout, so contrast is measured on unfaded colours.
    const std::pair<const char*, theme::StyleRecord> texts[] = {{"title", title_style(1)},
                                                                {"body", body_style(true, 1)},
                                                                {"action", action_style(true, 1)},
                                                                {"close", close_button_style(1)}};
    for (const auto& [part, style] : texts)
      EXPECT_GE(theme::contrast_ratio(*style.color, card), kCardTextContrast) << part;
  }
}

TEST_F(ToastCardStyles, BodyAndActionTakeNoRoomWhenAbsent) {
  EXPECT_EQ(body_style(false, 1).display, theme::Display::None);
  EXPECT_EQ(body_style(true, 1).margin.top, 3);
  EXPECT_EQ(action_style(false, 1).display, theme::Display::None);
  EXPECT_EQ(action_style(true, 1).margin.top, 5);
  EXPECT_EQ(card_style(1, true).cursor, theme::Cursor::Pointer);
  // A card that can't be clicked leaves the cursor unset, rather than naming a default one.
  EXPECT_FALSE(card_style(1, false).cursor.has_value());
}

TEST(ToastWrapper, EntersRestsAndCollapsesFromItsMeasuredHeight) {
  struct Case {
    double presence;
    bool present, visible;
    double measured;
    WrapperLook look;
  };
  // A look reads: displayed, height (0 means natural), gap, sideways offset. The gap is 10 ×
  // presence and the offset 28 × (1 − presence), so 0.5 gives 5 and 14; a leaving card measured at
  // 80 gets height 40. The wrapper stays displayed while either flag is true.
  const Case cases[] = {
      {0, false, true, 0, {true, 0, 0, 28}},      // just built: enters from the right
      {1, true, true, 80, {true, 0, 10, 0}},      // shown: natural height
      {0.5, true, false, 80, {true, 40, 5, 14}},  // leaving: half its height
      {0.5, true, false, 0, {true, 0, 5, 14}},    // never measured: natural height
      {0, false, false, 80, {false, 0, 0, 0}},    // faded out: not displayed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(presence_wrapper_look(c.presence, c.present, c.visible, c.measured), c.look)
        << c.presence << " " << c.present << " " << c.visible;
  }
}

TEST_F(ToastCardStyles, StatusNoticesHideUnlessTheyHaveSomethingToSay) {
  EXPECT_EQ(status::fx_notice_style(false, false).display, theme::Display::None);
  // With both flags set the first one decides the colour; the second alone gives the quieter one.
  EXPECT_EQ(status::fx_notice_style(true, true).color, theme::color(ThemeToken::TextWarning));
  EXPECT_EQ(status::fx_notice_style(false, true).color, theme::color(ThemeToken::TextSecondary));
  EXPECT_EQ(status::demo_data_notice_style(false).display, theme::Display::None);
  EXPECT_FALSE(status::demo_data_notice_style(true).display.has_value());
  EXPECT_EQ(status::saving_indicator_style(false).display, theme::Display::None);
  EXPECT_EQ(status::entry_message_style(true).color, theme::color(ThemeToken::TextNegative));
}

// The rooms of a 1600-wide bar, 48 high from y 20: the slot right of the search field, the
// room left of it after the bar's buttons.
TEST(ToastCardPlace, TakesTheSlotUnlessADrawerOverTheBarLeavesTooLittleOfIt) {
  const SlotRoom slot{1010, 30, 510, 28};
  const SlotRoom left{110, 30, 470, 28};
  struct Case {
    const char* what;
    std::optional<SlotRoom> left;
    std::optional<double> covered_from;
    SlotPlace expected;
  };
  // Rooms and places are x, y, width, height. The slot ends at 1010 + 510 = 1520, so a 480-wide
  // card starts at 1040; 40 high and centred on the room's middle, 44, it starts at y 24. A drawer
  // at 1400 ends the card at 1384. The left room insets 8 on the left and 16 on the right: 110 + 8
  // = 118, width 470 − 24 = 446. With the drawer at 400 that room is first cut to 384, then inset:
  // 368 − 118 = 250.
  const Case cases[] = {
      {"no drawer: the slot's right end", left, std::nullopt, {1040, 24, 480, 40}},
      {"a drawer leaving enough of the slot: cut 16 clear of it", left, 1400, {1026, 24, 358, 40}},
      {"a drawer over most of the slot: the left room", left, 1120, {118, 24, 446, 40}},
      {"no left room: under the bar, clear of the drawer", std::nullopt, 1120, {784, 76, 320, 40}},
      {"a left room narrower still: under the bar", SlotRoom{110, 30, 60, 28}, 1120, {784, 76, 320, 40}},
      {"a drawer over the search field too: the left room cut by it", left, 400, {118, 24, 250, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 68 is the bar's bottom edge (20 + 48), so a card dropped below it starts at 76. A content
    // height of 0 yields the 40 minimum.
    const SlotPlace p = toast_card_place(slot, c.left, c.covered_from, 0, 68);
    EXPECT_EQ(p, c.expected) << p.x << "," << p.y << " " << p.width << "x" << p.height;
    if (c.covered_from && c.left) {
      EXPECT_LE(p.x + p.width, *c.covered_from) << "never under the drawer";
    }
  }
  // Grown for a long reason from the same top, in either room.
  EXPECT_EQ(toast_card_place(slot, left, 1120, 130), (SlotPlace{118, 24, 446, 130}));
  // The top stays at 24 as the card grows; centring 130 on the bar's middle would put it at −21,
  // off the window.
  EXPECT_EQ(toast_card_place(slot, left, std::nullopt, 130), (SlotPlace{1040, 24, 480, 130}));
}

// A narrow window's bar (800 wide): the slot and the left room leave only slivers, where a
// card once wrapped its title a letter a line. The card takes a room only where it reads
// (kSlotCardMinWidth), else it drops under the bar at the slot's right end.
TEST(ToastCardPlace, ANarrowBarsCardTakesARoomWhereItReadsOrDropsUnderTheBar) {
  struct Case {
    const char* what;
    SlotRoom slot;
    std::optional<SlotRoom> left;
    std::optional<double> covered_from;
    double content_height;
    SlotPlace expected;
  };
  // A 90-wide slot leaves 90 − 16 = 74 and an 80-wide left room 80 − 24 = 56, both too narrow, so
  // the card goes below with its right end at 520 + 90 = 610: 610 − 320 = 290. A 296-wide slot
  // leaves 280, which is accepted. In the last row the slot ends at 240, where a 320-wide card
  // would start at −80, so the 74-wide sliver is used after all.
  const Case cases[] = {
      {"both rooms slivers: under the bar",
       {520, 30, 90, 28},
       SlotRoom{110, 30, 80, 28},
       std::nullopt,
       0,
       {290, 76, 320, 40}},
      {"grown from there for a long text",
       {520, 30, 90, 28},
       SlotRoom{110, 30, 80, 28},
       std::nullopt,
       96,
       {290, 76, 320, 96}},
      {"no left room: under the bar all the same",
       {520, 30, 90, 28},
       std::nullopt,
       std::nullopt,
       0,
       {290, 76, 320, 40}},
      {"a sliver slot but a wide left room: the left room",
       {700, 30, 90, 28},
       SlotRoom{110, 30, 330, 28},
       std::nullopt,
       0,
       {118, 24, 306, 40}},
      {"a slot just wide enough: the slot",
       {300, 30, 296, 28},
       SlotRoom{110, 30, 80, 28},
       std::nullopt,
       0,
       {316, 24, 280, 40}},
      {"a window too narrow even under the bar: the sliver",
       {150, 30, 90, 28},
       std::nullopt,
       std::nullopt,
       0,
       {166, 24, 74, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SlotPlace p = toast_card_place(c.slot, c.left, c.covered_from, c.content_height, 68);
    EXPECT_EQ(p, c.expected) << p.x << "," << p.y << " " << p.width << "x" << p.height;
  }
}

}  // namespace
}  // namespace vek::app::toast
