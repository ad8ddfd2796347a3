/*
 * Checks the look and event handling of the shared controls without drawing a window. Style
 * functions are called with plain arguments and their returned values compared; handlers are
 * called directly and judged by the flow they return and the counters, logs and signals they
 * change. Expected colours are mostly read from the same installed theme as the styles, so a test
 * pins which token is used, not a fixed colour. That theme sits in a signal under the root scope
 * and outlasts a test, while whatever is made inside `scope_` ends with its test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/store.h"
#include "reactive/reactive.h"

namespace vek::app::components {
namespace {

using core::theme::Color;
using core::theme::ThemeToken;
using theme::color;

// Gives each test its own child scope, disposed afterwards, so signals and effects made in one
// test cannot react in the next.
class Components : public ::testing::Test {
 protected:
  // GoogleTest runs this once, before the suite's first test. The signal belongs to the root scope
  // because one owned by a per-test scope would be gone by the second test.
  static void SetUpTestSuite() {
    // An installed theme for the styles to read, so the store's once-per-process warning
    // about reading before start-up is left to the store's own tests.
    static const auto installed =
        reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(installed);
  }
  void SetUp() override { scope_ = reactive::Scope::root().child(); }
  void TearDown() override { scope_.dispose(); }
  reactive::Scope scope_;
};

TEST_F(Components, ButtonColoursByVariantAndState) {
  // One row of expected looks. `std::nullopt` means the style must leave that property unset, so a
  // Ghost row fails if any background is painted.
  struct Case {
    ButtonVariant variant;
    bool disabled;
    std::optional<Color> background;
    Color text;
    std::optional<Color> border;
    bool hover;
  };
  const Color accent = color(ThemeToken::TextAccent);
  const Color negative = color(ThemeToken::TextNegative);
  // The disabled Secondary text is worked out against this backdrop, the button's own fill. Ghost
  // and Danger have no fill, so their rows use the call that names no backdrop.
  const std::array<Color, 1> elevated = {color(ThemeToken::BgElevated)};
  const Case cases[] = {
      {ButtonVariant::Primary, false, accent, color(ThemeToken::TextInverse), std::nullopt, true},
      {ButtonVariant::Secondary, true, color(ThemeToken::BgElevated),
       theme::disabled_color(color(ThemeToken::TextPrimary), elevated, theme::kTextContrast),
       fade(color(ThemeToken::BorderStrong), theme::kDisabledFade), false},
      {ButtonVariant::Ghost, false, std::nullopt, color(ThemeToken::TextSecondary), std::nullopt, true},
      {ButtonVariant::Ghost, true, std::nullopt, theme::disabled_color(color(ThemeToken::TextSecondary)),
       std::nullopt, false},
      {ButtonVariant::Danger, false, std::nullopt, negative, negative, true},
      {ButtonVariant::Danger, true, std::nullopt, theme::disabled_color(negative), fade(negative, 0.4),
       false},
  };
  for (const Case& c : cases) {
    const auto s = button_style(c.variant, ButtonSize::Small, c.disabled, false);
    // The trace number is the variant's value times ten, plus one when disabled, so a failure
    // points to its row.
    SCOPED_TRACE(static_cast<int>(c.variant) * 10 + c.disabled);
    // (How far each fades and that it still reads: SharedStyles' disabled controls test.)
    EXPECT_EQ(s.background, c.background);
    EXPECT_EQ(s.color, c.text);
    EXPECT_EQ(s.border_left.color, c.border);
    EXPECT_EQ(s.hover.has_value(), c.hover) << "a disabled button has no hover look";
    EXPECT_EQ(s.cursor, c.disabled ? theme::Cursor::Default : theme::Cursor::Pointer);
    EXPECT_EQ(s.font_size, 12.0f) << "the table's size, not scaled";
    EXPECT_EQ(s.padding.left, 10);
  }
  // A copy is needed because the loop replaces the installed signal. Both passes start from it,
  // and it is installed again after the loop.
  const core::theme::Theme installed = theme::current();
  for (const bool light : {false, true}) {
    SCOPED_TRACE(light ? "light" : "dark");
    core::theme::Theme t = installed;
    t.kind = light ? core::theme::ThemeKind::Light : core::theme::ThemeKind::Dark;
    if (light) {  // a light theme's accent under white text
      // A plain `insert` would leave a colour the theme already holds.
      t.tokens.insert_or_assign(ThemeToken::TextAccent, Color{61, 104, 170, 255});
      t.tokens.insert_or_assign(ThemeToken::TextInverse, Color{255, 255, 255, 255});
    }
    theme::install_theme_signal(reactive::Scope::root().run([&] { return reactive::create_signal(t); }));
    const auto primary = button_style(ButtonVariant::Primary, ButtonSize::Small, false, false);
    // The lines below dereference these optionals, so an empty one has to end the test here.
    ASSERT_TRUE(primary.hover && primary.hover->background && primary.background);
    const auto hover = *primary.hover->background;
    EXPECT_NE(hover, *primary.background) << "a hovered primary button looks hovered";
    // Hovering must not cost contrast: the text's ratio against the hover fill has to be at least
    // its ratio against the resting fill, in both theme kinds, whichever way the fill shifts.
    EXPECT_GE(theme::contrast_ratio(*primary.color, hover),
              theme::contrast_ratio(*primary.color, *primary.background))
        << "its text stays as readable";
  }
  // The installed theme is shared by the whole process, so the starting one goes back in for the
  // tests that run after this one.
  theme::install_theme_signal(
      reactive::Scope::root().run([&] { return reactive::create_signal(installed); }));
  // The pair pins rounding to nearest: cutting off the fraction would give 89 and 114, always
  // rounding up 90 and 115.
  EXPECT_EQ(fade(Color{0, 0, 0, 255}, 0.35).a, 89) << "89.25 rounds down";
  EXPECT_EQ(fade(Color{0, 0, 0, 255}, 0.45).a, 115) << "114.75 rounds up";
}

// The disabled state is asked for at the click, not stored when the button is built: the same
// `test` object blocks the first click and lets the second through once `off` flips. A blocked
// click still returns `Stop`, so it does not pass on to whatever lies behind the button.
TEST_F(Components, ButtonClickFollowsTheDisabledTestAtClickTime) {
  int runs = 0;
  const Action act = std::make_shared<const std::function<void()>>([&] { ++runs; });
  bool off = true;
  const DisabledTest test = std::make_shared<const std::function<bool()>>([&] { return off; });
  EXPECT_EQ(button_click(test, act), EventFlow::Stop);
  EXPECT_EQ(runs, 0);
  off = false;
  EXPECT_EQ(button_click(test, act), EventFlow::Stop);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(button_click(DisabledTest(true), act), EventFlow::Stop);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(icon_toggle_click(std::nullopt, act), EventFlow::Stop);
  EXPECT_EQ(runs, 2) << "a toggle without an enabled signal always acts";
}

TEST_F(Components, FlagHandlersAndMenuRowOrder) {
  scope_.run([&] {
    const auto flag = reactive::create_signal(false);
    int notes = 0;
    // `flag.get()` subscribes the effect. It runs once on creation and once per flip, which makes
    // 1 + 2 = 3 notes.
    reactive::create_effect([&] {
      flag.get();
      ++notes;
    });
    toggle_flag(flag);
    toggle_flag(flag);
    EXPECT_FALSE(flag.get_untracked());
    EXPECT_EQ(notes, 3) << "two flips notify twice";
    EXPECT_EQ(toggle_switch_clicked(flag), EventFlow::Stop);
    EXPECT_TRUE(flag.get_untracked());

    int calls = 0;
    // A false condition skips the callback and lets the event travel on, unlike a blocked button
    // click.
    EXPECT_EQ(call_when([&](bool) { ++calls; }, false), EventFlow::Continue);
    EXPECT_EQ(calls, 0);

    const auto selection = reactive::create_signal(std::string());
    std::vector<std::string> log;
    // The handler writes the selection first, then calls select, then close. The select callback
    // reads the signal itself, so a later write would leave nothing after "seen" in the log.
    menu_item_click(
        "EUR", [&](std::string v) { log.push_back("select " + v + " seen " + selection.get_untracked()); },
        [&] { log.push_back("close"); }, selection);
    EXPECT_EQ(log, (std::vector<std::string>{"select EUR seen EUR", "close"}));

    const auto hovered = reactive::create_signal(true);
    EXPECT_EQ(clear_hover(hovered), EventFlow::Continue);
    EXPECT_FALSE(hovered.get_untracked());
  });
  // The handle outlives the scope that owns its signal, as when a late event reaches a closed
  // view. `TearDown` disposes the same scope again, so a repeated dispose has to be harmless.
  const auto gone = scope_.run([] { return reactive::create_signal(true); });
  scope_.dispose();
  toggle_flag(gone);  // its owner is gone: nothing happens
}

TEST_F(Components, PointerObserversRemovedByIdKeepTheOthersInOrder) {
  PointerObservers observers;
  std::vector<std::string> heard;
  const uint64_t rename =
      add_observer(observers, [&](double x, double) { heard.push_back("rename " + std::to_string(int(x))); });
  const uint64_t toolbar = add_observer(observers, [&](double, double) { heard.push_back("toolbar"); });
  add_observer(observers, [&](double, double) { heard.push_back("last"); });
  EXPECT_NE(rename, toolbar);
  // Observers hear a press in the order they were added.
  notify_press(observers, 5, 6);
  EXPECT_EQ(heard, (std::vector<std::string>{"rename 5", "toolbar", "last"}));

  // An input that commits on an outside press disposes itself and its observer while the
  // press is being delivered; it also takes the toolbar's down with it here, which must
  // then hear nothing of that press.
  heard.clear();
  // Only the callback of the first entry is swapped; its id stays `rename`. It removes its own
  // entry and then still reads its captures, so delivery must keep the running callable alive
  // after the entry is gone.
  observers.entries[0].on_press = [&](double, double) {
    heard.push_back("rename");
    remove_observer(observers, rename);
    remove_observer(observers, toolbar);
  };
  notify_press(observers, 0, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"rename", "last"}));
  remove_observer(observers, 999);  // an unknown id changes nothing
  ASSERT_EQ(observers.entries.size(), 1U);
  // `toolbar` has been removed by now, so a scheme that handed out freed ids or counted the
  // entries could return a number that is not above it. The empty callback is never called, as no
  // press follows.
  EXPECT_GT(add_observer(observers, {}), toolbar) << "ids are never reused";
}

TEST_F(Components, FormEntryKeys) {
  scope_.run([&] {
    const auto state = reactive::create_signal<int64_t>(2);
    int submits = 0;
    // Defaults to an unshifted key going down, so each call below spells out just what differs.
    auto press = [](std::variant<std::string, keymap::ToolkitKey> key, bool shift = false,
                    keymap::KeyEventKind kind = keymap::KeyEventKind::Down) {
      keymap::KeyPress p;
      p.key = std::move(key);
      p.shift = shift;
      p.kind = kind;
      return p;
    };
    const auto submit = [&] { ++submits; };
    EXPECT_EQ(form_entry_key(press(keymap::ToolkitKey::Enter, true), submit, state), EventFlow::Stop);
    EXPECT_EQ(submits, 1) << "Shift+Enter is Enter";
    EXPECT_EQ(form_entry_key(press(std::string("a")), submit, state), EventFlow::Continue);
    // Releasing Escape must not cancel: acting on both down and up would handle one keystroke
    // twice. The state is still 2 afterwards.
    EXPECT_EQ(
        form_entry_key(press(keymap::ToolkitKey::Escape, false, keymap::KeyEventKind::Up), submit, state),
        EventFlow::Continue);
    EXPECT_EQ(state.get_untracked(), 2);
    // Pressing Escape closes the entry by writing -1 to the state, and does not submit.
    EXPECT_EQ(form_entry_key(press(keymap::ToolkitKey::Escape), submit, state), EventFlow::Stop);
    EXPECT_EQ(state.get_untracked(), -1);
    EXPECT_EQ(submits, 1);
  });
}

// Pairs each item with its index, counted from zero, in the given order; an empty list gives an
// empty result.
TEST_F(Components, KeyedPositions) {
  EXPECT_EQ(keyed_positions(std::vector<std::string>{"x", "y"}),
            (std::vector<std::pair<size_t, std::string>>{{0, "x"}, {1, "y"}}));
  EXPECT_TRUE(keyed_positions(std::vector<int>{}).empty());
}

TEST_F(Components, SwitchTrackKnobAndSegmentLooks) {
  const auto on = theme::switch_track_style(true);
  const auto off = theme::switch_track_style(false);
  EXPECT_EQ(on.background, color(ThemeToken::TextAccent));
  EXPECT_EQ(on.hover->background, color(ThemeToken::BorderFocus));
  EXPECT_EQ(off.border_top.color, color(ThemeToken::BorderStrong));
  EXPECT_EQ(off.hover->background, color(ThemeToken::BgHover));
  // With the same second argument, 16, the on state places the knob at 16 and the off state at 2.
  EXPECT_EQ(theme::switch_knob_style(true, 16).inset.left, 16);
  EXPECT_EQ(theme::switch_knob_style(false, 16).inset.left, 2);
  EXPECT_EQ(theme::switch_knob_style(false, 16).background, color(ThemeToken::TextSecondary));

  EXPECT_EQ(segmented_option_style(false, true).background, color(ThemeToken::BgSelected));
  // Disabled is the first argument and wins over selected, the second: the background is dropped
  // and the text takes the faded colour.
  EXPECT_EQ(segmented_option_style(true, true).background, std::nullopt) << "disabled shows no selection";
  EXPECT_EQ(segmented_option_style(true, true).color,
            theme::disabled_color(color(ThemeToken::TextSecondary)));
  EXPECT_EQ(segmented_option_style(false, false).color, color(ThemeToken::TextSecondary));

  EXPECT_EQ(menu_item_style("USD", "USD").background, color(ThemeToken::BgSelected));
  EXPECT_EQ(menu_item_style("USD", "usd").background, std::nullopt) << "letter case counts";
  EXPECT_EQ(metric_strip_style(false).width, std::nullopt);
  EXPECT_EQ(metric_strip_style(true).padding.bottom, 10);
}

// Hiding sets the glyph's alpha to 0 and leaves the hover look in place, so the button appears
// under the pointer. `std::nullopt` as the second argument leaves it shown all the time.
TEST_F(Components, IconButtonLooksKeepHoverWhileHidden) {
  const auto hidden = icon_button_style(20, false, false);
  EXPECT_EQ(hidden.color->a, 0);
  EXPECT_EQ(hidden.hover->color, color(ThemeToken::TextPrimary));
  EXPECT_EQ(hidden.hover->background, color(ThemeToken::BgHover));
  EXPECT_EQ(icon_button_style(20, std::nullopt, true).color, color(ThemeToken::TextAccent));
  const auto disabled = icon_toggle_style(false, true);
  EXPECT_FALSE(disabled.hover.has_value());
  EXPECT_EQ(disabled.color, theme::disabled_color(color(ThemeToken::TextSecondary), theme::kGlyphContrast));
  // A button its view disables fades the same way and leaves the pointer.
  const auto off = icon_button_style(20, std::nullopt, false).disabled;
  ASSERT_TRUE(off.has_value());
  EXPECT_EQ(off->color, theme::disabled_color(color(ThemeToken::TextTertiary), theme::kGlyphContrast));
  EXPECT_EQ(off->cursor, theme::Cursor::Default);
  EXPECT_EQ(icon_glyph_style(14).font_size, 14.0f);
  // A glyph is text and is sized by its font; an SVG is sized as a box, so it must set no font
  // size.
  EXPECT_EQ(icon_svg_style(14).width, theme::Length::px(14));
  EXPECT_EQ(icon_svg_style(14).font_size, std::nullopt);
  const auto field = text_input_style();
  EXPECT_EQ(field.focus->border_top.color, color(ThemeToken::BorderFocus));
  EXPECT_EQ(field.hover->background, field.background) << "hover never changes the field";
}

}  // namespace
}  // namespace vek::app::components
