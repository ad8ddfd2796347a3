/*
 * Drives the window frame's menus, hotkey dialog, banners and welcome panel through their plain
 * functions, with no window drawn. Tests that need state use a fixture which builds an empty
 * AppState in its own reactive scope; the frame functions write to its signals and the tests read
 * them back with get_untracked. The hotkey tests feed RecorderKey values into that state and
 * follow a capture from the first key to the stored sequence. Style tests instead run one check
 * under the built-in themes in turn, because the styles are computed from whichever theme is
 * installed at that moment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/frame/banners.h"
#include "app/logic/window/frame/context_menu.h"
#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/logic/window/frame/root_bindings.h"
#include "app/logic/window/state/app_state.h"
#include "data/themes/load.h"

namespace vek::app::shell {
namespace {

using components::EventFlow;
using core::keymap::Key;
using core::keymap::KeyChord;
using state::View;
using state::WindowPoint;

// Gives a test its own config folder, reactive scope and empty state. TearDown disposes the scope,
// so signals and effects created in it end with the test and cannot react during the next one.
struct ShellFixture : ::testing::Test {
  void SetUp() override {
    // Set before the state is created, so that any lookup of the config folder from here on lands
    // in the temporary home and not in the developer's own.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    // Some tests expect no toast at the end; one left over from an earlier test would fail them.
    app::testing::drain_toasts();
  }
  void TearDown() override { scope.dispose(); }

  app::testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
};

// --- context menu ---------------------------------------------------------------------------

TEST(ContextMenu, TheCardStaysEightPixelsInsideTheWindow) {
  // A case gives the pointer, the card's size, the window's size and the corner where the card
  // must end up.
  struct Case {
    const char* name;
    WindowPoint at;
    MenuSize card, window;
    WindowPoint want;
  };
  // In the corner case 1270 + 200 passes the right edge, so x becomes 1280 - 200 - 8 = 1072; there
  // is no room below 810 either, so the card goes above the pointer at 810 - 150 = 660. A card 290
  // high in a window of 300 would end at 390 below the point and start at -190 above it, so its
  // top is held at the margin, 8.
  for (const Case& c : {
           Case{"room below and right", {100, 100}, {200, 150}, {1280, 820}, {100, 100}},
           Case{"bottom-right corner: above and shifted left",
                {1270, 810},
                {200, 150},
                {1280, 820},
                {1072, 660}},
           Case{"fits neither below nor above", {100, 100}, {200, 290}, {400, 300}, {100, 8}},
           Case{"taller than the window", {100, 100}, {200, 500}, {400, 300}, {100, 8}},
           Case{"left of the margin", {2, 3}, {200, 100}, {1280, 820}, {8, 8}},
       }) {
    MenuPlacement placement = initial_placement(c.at);
    // The return value holds a position only when the card has to move from where the placement
    // had it. The first placement is the pointer itself, so a card that fits there returns
    // nothing.
    const auto moved = place_context_menu(placement, c.card, c.at, c.window);
    EXPECT_EQ(placement.placed, c.want) << c.name;
    EXPECT_EQ(moved.has_value(), c.want != c.at) << c.name;
  }
}

TEST(ContextMenu, ALayoutWithinHalfAPixelOfTheLastOneMovesNothing) {
  MenuPlacement placement = initial_placement({1270, 810});
  ASSERT_TRUE(place_context_menu(placement, {200, 150}, {1270, 810}, {1280, 820}));
  // The new size differs by 0.4 and 0.5 pixels, so a difference of exactly one half still counts
  // as the same layout. The stored placement is what this call compares with, which is why the
  // test keeps one placement across the three calls.
  EXPECT_FALSE(place_context_menu(placement, {200.4, 150.5}, {1270, 810}, {1280, 820}));
  // The card grew: placed again, above the point by its new height.
  EXPECT_EQ(place_context_menu(placement, {200, 180}, {1270, 810}, {1280, 820}), (WindowPoint{1072, 630}));
}

// Runs `check` with each built-in theme installed in turn, then puts the default back.
void in_every_builtin_theme(const std::function<void()>& check) {
  // The signal is static and made in the root scope, so it outlives the test that first calls this
  // function. It stays installed afterwards, which is why the last line must put the default theme
  // back: later tests in the same process would otherwise read the last theme of the loop.
  static auto shown =
      reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
  theme::install_theme_signal(shown);
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    // The checks do not know which theme is installed, so a failure inside them gets the theme's
    // name from here.
    SCOPED_TRACE(t.name);
    shown.set(t);
    // A failed ASSERT inside the check returns from the check alone. The loop goes on to the next
    // theme and the default is still restored.
    check();
  }
  shown.set(core::theme::built_in_default());
}

// The row under the pointer stands out from the card in every built-in theme (a light
// theme's raised card is mixed toward the theme's hover colour).
TEST(ContextMenu, TheHoveredRowShowsOnTheCardInEveryTheme) {
  in_every_builtin_theme([] {
    // The style is built inside the check because it must be computed after the theme was
    // switched; a record built outside would keep one theme's colours for the whole loop.
    const theme::StyleRecord row = menu_row_style();
    ASSERT_TRUE(row.hover && row.hover->background);
    // A ratio of 1 means equal luminance. The floor of 1.08 asks for a visible step between two
    // surfaces, far less than text would need.
    EXPECT_GE(theme::contrast_ratio(*row.hover->background, theme::elevated_background()), 1.08);
  });
}

// A colour's dot is ringed so that white on a light menu still shows: the ring stands 3:1 from
// the menu's card in every built-in theme.
TEST(ContextMenu, AColoursDotShowsOnTheCardInEveryTheme) {
  in_every_builtin_theme([] {
    // A near-white swatch is the hard case on a light card: the fill alone could vanish there, so
    // the ring has to carry the contrast.
    const theme::StyleRecord dot = menu_swatch_style(core::theme::Color{0xE5, 0xE7, 0xEB, 255});
    ASSERT_TRUE(dot.background);
    ASSERT_TRUE(dot.border_top.color);
    EXPECT_EQ(dot.border_top.width, 1);
    EXPECT_GE(theme::contrast_ratio(*dot.border_top.color, theme::elevated_background()), 3.0);
  });
}

TEST_F(ShellFixture, ARowRunsItsActionAndClosesTheMenuUnlessItKeepsItOpen) {
  int runs = 0;
  // The three rows share one action and one counter, so the count shows exactly which of the
  // clicks below ran it.
  auto action = std::make_shared<const std::function<void()>>([&] { ++runs; });
  // The two flags at the end are keep-open and divider, in that order.
  const state::ContextMenuItem close_row{"Duplicate", std::nullopt, action, false, false};
  const state::ContextMenuItem keep_row{"Pin to sidebar", std::string("★"), action, true, false};
  const state::ContextMenuItem divider{"", std::nullopt, action, false, true};
  open_context_menu(s.overlays, {keep_row, divider, close_row}, {40, 50});

  // The divider carries an action on purpose, to show that its flag wins. The click is still
  // stopped, so it does not travel on to whatever lies behind the row.
  EXPECT_EQ(run_item_then_close(divider, s.overlays.context_menu_position), EventFlow::Stop);
  EXPECT_EQ(runs, 0) << "a divider cannot be clicked";
  run_item_then_close(keep_row, s.overlays.context_menu_position);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(s.overlays.context_menu_position.get_untracked());
  run_item_then_close(close_row, s.overlays.context_menu_position);
  EXPECT_EQ(runs, 2);
  // The optional position is what marks the menu as open; closing clears it and leaves the items
  // alone.
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked());
  EXPECT_EQ(s.overlays.context_menu_items.get_untracked().size(), 3u) << "the rows stay for the next opener";
  // Both keys use index 0, so the key must also depend on the row's content. Otherwise a menu
  // reopened with other rows could have its old rows taken for the new ones.
  EXPECT_NE(menu_row_key(0, keep_row), menu_row_key(0, close_row));
}

TEST_F(ShellFixture, EscapeClosesTheMenuAndOtherKeysPass) {
  open_context_menu(s.overlays, {}, {1, 2});
  // The flag says whether the key was Escape. Other keys must continue, or an open menu would
  // swallow typing and shortcuts.
  EXPECT_EQ(context_menu_key(false, s.overlays.context_menu_position), EventFlow::Continue);
  EXPECT_TRUE(s.overlays.context_menu_position.get_untracked());
  EXPECT_EQ(context_menu_key(true, s.overlays.context_menu_position), EventFlow::Stop);
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked());
  EXPECT_EQ(menu_catcher_style().width, theme::Length::px(99999));
  EXPECT_EQ(menu_layer_style().z_index, 200);
}

// --- hotkey dialog ---------------------------------------------------------------------------

RecorderKey key(const char* text, bool shift = false) {
  RecorderKey k;
  k.press.key = std::string(text);
  k.press.shift = shift;
  return k;
}
RecorderKey named(RecorderKey::Kind kind) {
  RecorderKey k;
  k.kind = kind;
  return k;
}
KeyChord chord(char32_t c) { return KeyChord{Key::character(c)}; }

// Opens the dialog with a request whose two callbacks stand in for the keymap: one knows a single
// taken sequence, the other records what is saved.
struct HotkeyFixture : ShellFixture {
  void SetUp() override {
    // The base must run first, since it creates both the scope and the state used on the next
    // line. Installing the effect inside the scope ties it to TearDown's dispose.
    ShellFixture::SetUp();
    scope.run([&] { install_capture_reset_effect(s.keys); });
  }
  void open() {
    state::HotkeyRequest request;
    request.label = "Open Chart";
    request.check =
        std::make_shared<const std::function<std::optional<std::string>(const std::vector<KeyChord>&)>>(
            [this](const std::vector<KeyChord>& c) -> std::optional<std::string> {
              // Only the exact sequence G H is taken; G alone or G C is free. The returned text is
              // the name of the command that owns it.
              if (c == std::vector<KeyChord>{chord(U'g'), chord(U'h')}) return std::string("Open Holdings");
              return std::nullopt;
            });
    request.apply = std::make_shared<const std::function<void(const std::vector<KeyChord>&)>>(
        [this](const std::vector<KeyChord>& c) {
          applied.push_back(c);
          // Sampled inside the callback because the dialog is closed by the time the save returns,
          // and the order of the two could no longer be seen.
          open_while_applied = s.keys.hotkey_dialog_open.get_untracked();
        });
    open_hotkey_dialog(s.keys, std::move(request));
  }
  void press(std::initializer_list<const char*> keys) {
    // Expects Stop for keys past the limit as well: a dropped key must not reach the shortcuts
    // behind the dialog.
    for (const char* k : keys) EXPECT_EQ(recorder_key(s.keys, key(k)), EventFlow::Stop);
  }
  state::HotkeyCapture capture() const { return s.keys.hotkey_capture.get_untracked(); }
  bool is_open() const { return s.keys.hotkey_dialog_open.get_untracked(); }

  std::vector<std::vector<KeyChord>> applied;
  bool open_while_applied = false;
};

TEST_F(HotkeyFixture, RecordingKeepsTheFirstThreeChordsAndEnterEndsItThenSaves) {
  open();
  EXPECT_EQ(recording_box_label(capture()), "Recording… press a key or sequence") << "it records at once";
  press({"g"});
  EXPECT_EQ(capture().chords, std::vector<KeyChord>{chord(U'g')}) << "the first key lands";
  restart_recording(s.keys);
  EXPECT_TRUE(capture().chords.empty()) << "the box starts again";
  // An Enter on an empty capture must neither end the recording nor save, or a command could be
  // stored with no keys.
  recorder_key(s.keys, named(RecorderKey::Kind::Enter));
  EXPECT_TRUE(capture().recording) << "Enter with nothing captured does nothing";

  // Four keys are pressed and the fourth, K, is dropped without ending the recording; the trailing
  // ellipsis in the label shows that it still runs.
  press({"g", "h", "j", "k"});
  EXPECT_EQ(capture().chords, (std::vector<KeyChord>{chord(U'g'), chord(U'h'), chord(U'j')}));
  EXPECT_EQ(recording_box_label(capture()), "G H J …");

  // The first Enter only stops the recording, and the ellipsis goes. The second one, with
  // recording off and three chords held, saves and closes.
  recorder_key(s.keys, named(RecorderKey::Kind::Enter));
  EXPECT_FALSE(capture().recording);
  EXPECT_EQ(recording_box_label(capture()), "G H J");
  EXPECT_TRUE(is_open());
  recorder_key(s.keys, named(RecorderKey::Kind::Enter));
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].size(), 3u);
  EXPECT_TRUE(open_while_applied) << "stored before the dialog closes";
  EXPECT_FALSE(is_open());
  // The request is cleared together with the open flag, so its callbacks cannot be used after the
  // dialog has closed.
  EXPECT_FALSE(s.keys.hotkey_request.get_untracked());
  EXPECT_TRUE(app::testing::drain_toasts().empty());
}

TEST_F(HotkeyFixture, EscapeClosesWhileRecordingAndStoresNothing) {
  open();
  restart_recording(s.keys);
  press({"x"});
  // Escape is not captured as a chord, even during a recording; it is the way out of the dialog.
  EXPECT_EQ(recorder_key(s.keys, named(RecorderKey::Kind::Escape)), EventFlow::Stop);
  EXPECT_FALSE(is_open());
  EXPECT_FALSE(s.keys.hotkey_request.get_untracked());
  EXPECT_TRUE(applied.empty());

  open();  // a new opening starts empty, recording
  EXPECT_TRUE(capture().chords.empty());
  EXPECT_EQ(recording_box_label(capture()), "Recording… press a key or sequence");
  EXPECT_EQ(hotkey_dialog_title(s.keys.hotkey_request.get_untracked()), "Set hotkey for Open Chart");
  // The title has a fallback because the request is already empty whenever the dialog is closed.
  EXPECT_EQ(hotkey_dialog_title(std::nullopt), "Set hotkey for command");
}

// A Save that cannot save is the faintest button of the row, yet reads, in every theme: its
// text fainter than Clear's, its outline fainter, no weight of its own and no pointer.
TEST(HotkeyDialog, ADisabledSaveLooksDisabledBesideClearInEveryTheme) {
  in_every_builtin_theme([] {
    const theme::StyleRecord off = dialog_save_button_style(false);
    const theme::StyleRecord on = dialog_save_button_style(true);
    const theme::StyleRecord clear = dialog_secondary_button_style();
    ASSERT_TRUE(off.color && off.background && clear.color && clear.background);
    // The text colour may be translucent, so it is first laid over the button's background; the
    // ratio is then that of the colour actually seen.
    const auto reads = [](const theme::StyleRecord& r) {
      return theme::contrast_ratio(theme::laid_over(*r.color, *r.background), *r.background);
    };
    // Bounded on two sides: at least 4.5 so that the text can be read, yet below Clear's ratio so
    // that the button looks inactive.
    EXPECT_GE(reads(off), 4.5);
    EXPECT_LT(reads(off), reads(clear));
    ASSERT_TRUE(off.border_top.color && clear.border_top.color);
    EXPECT_LT(off.border_top.color->a, clear.border_top.color->a);
    EXPECT_LT(off.font_weight, on.font_weight);
    EXPECT_EQ(off.cursor, theme::Cursor::Default);
    EXPECT_FALSE(off.hover);
  });
}

TEST_F(HotkeyFixture, ASequenceInUseIsNamedInTheDialogAndCannotBeSaved) {
  open();
  commit(s.keys);  // nothing captured: nothing happens
  EXPECT_TRUE(is_open());
  EXPECT_EQ(hotkey_conflict(s.keys.hotkey_request.get_untracked(), capture()), std::nullopt);

  restart_recording(s.keys);
  press({"g", "h"});
  // Said inside the dialog (a toast would sit under its backdrop), while the keys are taken.
  EXPECT_EQ(hotkey_conflict(s.keys.hotkey_request.get_untracked(), capture()),
            "G H is assigned to Open Holdings.");
  // With a conflict, commit leaves the dialog open, the request unapplied and the two chords in
  // place, so the user can read which command is in the way.
  commit(s.keys);
  EXPECT_TRUE(is_open());
  EXPECT_TRUE(applied.empty());
  EXPECT_EQ(capture().chords.size(), 2u) << "the keys stay in the field";
  EXPECT_TRUE(app::testing::drain_toasts().empty());
  // Enter after the recording ends is the same Save.
  recorder_key(s.keys, named(RecorderKey::Kind::Enter));
  // The Enter before this one ended the recording; this one takes the save path and meets the same
  // conflict.
  recorder_key(s.keys, named(RecorderKey::Kind::Enter));
  EXPECT_TRUE(is_open());
  EXPECT_TRUE(applied.empty());

  // Clear and a free sequence: the line goes, saved once.
  restart_recording(s.keys);
  // Restarting dropped G H, so the conflict is worked out afresh from the new chords, and G C is
  // free.
  press({"g", "c"});
  EXPECT_EQ(hotkey_conflict(s.keys.hotkey_request.get_untracked(), capture()), std::nullopt);
  commit(s.keys);
  EXPECT_EQ(applied.size(), 1u);
  EXPECT_FALSE(is_open());
}

TEST_F(HotkeyFixture, HeldModifiersShowUntilAKeyCompletesTheChord) {
  open();
  restart_recording(s.keys);
  // A modifier alone is no chord. It only updates the held set, which the label shows with a plus
  // sign while it waits for a key.
  RecorderKey shift = named(RecorderKey::Kind::Modifier);
  shift.held.shift = true;
  recorder_key(s.keys, shift);
  EXPECT_EQ(recording_box_label(capture()), "Shift+");
  recorder_key(s.keys, key("A", true));
  // The held set is emptied once the key lands. Kept, it would show Shift twice: in the finished
  // chord and again after it.
  EXPECT_EQ(capture().held, state::HeldModifiers{});
  ASSERT_EQ(capture().chords.size(), 1u);
  EXPECT_TRUE(capture().chords[0].shift);
  EXPECT_EQ(recording_box_label(capture()), "Shift+A …");
  recorder_key(s.keys, shift);
  // Held modifiers follow the chords already captured and take the place of the ellipsis.
  EXPECT_EQ(recording_box_label(capture()), "Shift+A Shift+");

  // Named keys are chords like any other; Backspace does not erase.
  RecorderKey backspace;
  backspace.press.key = keymap::ToolkitKey::Backspace;
  recorder_key(s.keys, backspace);
  EXPECT_EQ(capture().chords.size(), 2u);
}

// --- banners -------------------------------------------------------------------------------

TEST(Banners, OnlySupportStateTwoShowsTheVersionBanner) {
  EXPECT_FALSE(window::update_required(std::nullopt));
  // The loop variable shares its name with the namespace. Lookup in front of :: skips variables,
  // so state::ReleaseStatus still names the type.
  for (uint8_t state : {0, 1, 2, 3}) {
    EXPECT_EQ(window::update_required(state::ReleaseStatus{state}), state == 2) << int(state);
  }
  EXPECT_EQ(update_link_text(std::nullopt), "Update now");
  EXPECT_EQ(update_link_text(std::string("Downloading… 40%")), "Downloading… 40%");
}

TEST_F(ShellFixture, TheUpdateLinkRestartsWhenReadyAndOpensAboutOtherwise) {
  int restarts = 0;
  // Any value other than the ready one goes to the About section, where the update can be
  // followed; 2 is such a value.
  update_link_click(2, s.nav, [&] { ++restarts; });
  EXPECT_EQ(restarts, 0);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
  EXPECT_EQ(s.nav.settings_section.get_untracked(), "About");

  // Moved off Settings first, so that the check below can tell a restart that leaves the page
  // alone from one that opens About.
  s.nav.current_view.set(View::Overview);
  update_link_click(kUpdateReadyToRestart, s.nav, [&] { ++restarts; });
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Overview);
}

TEST_F(ShellFixture, TheDemoLinkStartsOneLoadAtATime) {
  int loads = 0;
  auto loader = std::make_shared<const std::function<void()>>([&] { ++loads; });
  EXPECT_EQ(demo_link_text(false), "Or explore a demo portfolio");
  // The signal is the guard: the first call raises it before the second arrives. This loader does
  // not lower it, so the test does that itself to stand for the end of the load.
  load_demo_once(s.portfolio.demo_loading, loader);
  load_demo_once(s.portfolio.demo_loading, loader);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(demo_link_text(s.portfolio.demo_loading.get_untracked()), "Loading the demo portfolio…");
  s.portfolio.demo_loading.set(false);  // the load ended
  load_demo_once(s.portfolio.demo_loading, loader);
  EXPECT_EQ(loads, 2);
}

TEST_F(ShellFixture, TheWelcomePanelOffersWhatItIsGiven) {
  WelcomeInputs in;
  in.demo_loading = s.portfolio.demo_loading;
  EXPECT_FALSE(shows_connect(in) || shows_import(in) || shows_demo_link(in));
  // The callback and the permission are both needed. A callback alone shows no button, so a window
  // can pass it in before connecting is allowed.
  in.connect = std::make_shared<const std::function<void()>>([] {});
  EXPECT_FALSE(shows_connect(in)) << "connecting not allowed";
  in.connect_allowed = true;
  EXPECT_TRUE(shows_connect(in));
  EXPECT_NE(welcome_message(true), welcome_message(false));
  EXPECT_EQ(welcome_message(false),
            "Import a CSV or OFX statement, or add an account by hand, to see your portfolio come to life.");
}

}  // namespace
}  // namespace vek::app::shell
