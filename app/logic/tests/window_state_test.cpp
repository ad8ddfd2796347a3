/*
 * Exercises the state behind a window and the functions that choose its size and place. The first
 * two tests build a WindowState and watch what it passes on: the menu callback, the width signal
 * and the size cell read through window_size(). The others work on plain values, mostly as tables
 * of cases: a default WindowConfig is fitted to a screen, a framed client area is moved inside the
 * free area, and a saved WindowPlace is set on the present screens or read back from the user
 * config layer. SCOPED_TRACE or the streamed text names the row that failed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/window.h"
#include "app/logic/window/frame/window_state.h"
#include "core/keymap/builtin.h"

namespace vek::app::window {
namespace {

TEST(WindowState, TheMenuBarIsBuiltAgainOnlyWhenItsModelChanges) {
  std::vector<AppMenu> shown;
  // The callback runs once inside the constructor, so the list it captures by reference has to
  // exist before the state does.
  WindowState state(WindowConfig{}, [&](const AppMenu& m) { shown.push_back(m); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], app_menu(state::View::Overview, core::keymap::initial_bindings().bindings));

  state.menu_model().set(shown[0]);  // equal: nothing to do
  EXPECT_EQ(shown.size(), 1u);

  AppMenu changed = app_menu(state::View::Chart, core::keymap::initial_bindings().bindings);
  state.menu_model().set(changed);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], changed);
  // The count takes in the build made by the constructor: that one and the changed model make 2,
  // while the equal model adds none.
  EXPECT_EQ(state.menu_bar_builds(), 2);
}

TEST(WindowState, ResizingMovesTheWidthSignalAndTheSizeCell) {
  WindowState state(WindowConfig{}, [](const AppMenu&) {});
  EXPECT_EQ(state.width().get_untracked(), 1280);
  std::vector<int> widths;
  // The effect runs once when created, which records 1280, and again within resized(), which
  // records 1000. Reading with get() is what ties it to the signal; get_untracked() above reads
  // without subscribing.
  auto effect = reactive::create_effect([&] { widths.push_back(state.width().get()); });
  state.resized(1000, 700);
  EXPECT_EQ(widths, (std::vector<int>{1280, 1000}));
  EXPECT_EQ(window_size().width.load(), 1000);
  EXPECT_EQ(window_size().height.load(), 700);
  effect.dispose();
}

TEST(WindowConfig, TheFirstWindowFitsWhatTheScreenLeavesFree) {
  struct Case {
    const char* what;
    std::optional<ScreenSize> screen;
    int width, height;
    // Rows that leave these out expect the least size to stay at 660 by 440; only a screen smaller
    // than that lowers it.
    int least_width = 660, least_height = 440;
  };
  // Width and height are capped separately: 2560 by 700 keeps the default width of 1280 and cuts
  // only the height, from 820 to 700. A screen of 0 by 0 counts as unknown and leaves the
  // defaults, rather than shrinking the window to nothing.
  const Case cases[] = {
      {"large screen", ScreenSize{1920, 1050}, 1280, 820},
      {"1024 by 768", ScreenSize{1024, 768}, 1024, 768},
      {"wide but short", ScreenSize{2560, 700}, 1280, 700},
      {"smaller than the least size", ScreenSize{600, 400}, 600, 400, 600, 400},
      {"screen not known", std::nullopt, 1280, 820},
      {"screen without a size", ScreenSize{0, 0}, 1280, 820},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowConfig fitted = fit_to_screen(WindowConfig{}, c.screen);
    EXPECT_EQ(fitted.width, c.width);
    EXPECT_EQ(fitted.height, c.height);
    EXPECT_EQ(fitted.min_width, c.least_width);
    EXPECT_EQ(fitted.min_height, c.least_height);
    EXPECT_EQ(fitted.title, "Vek");
  }
}

TEST(WindowConfig, TheSidebarBesideThePageAddsItsWidthToTheLeastWidthWithinTheScreen) {
  struct Case {
    const char* what;
    int beside;
    std::optional<ScreenSize> screen;
    int least;
  };
  // The rows follow min(660 + beside, screen width): 660 + 220 = 880 fits 1920, but becomes 800 on
  // a screen 800 wide. A negative width beside counts as 0, so -50 gives 660 and not 610.
  const Case cases[] = {
      {"sidebar hidden", 0, ScreenSize{1920, 1050}, 660},
      {"sidebar shown", 220, ScreenSize{1920, 1050}, 880},
      {"sidebar shown, screen not known", 220, std::nullopt, 880},
      {"sidebar shown on a screen narrower than both", 220, ScreenSize{800, 600}, 800},
      {"sidebar shown on a screen narrower than the page", 220, ScreenSize{600, 400}, 600},
      {"nothing negative beside", -50, ScreenSize{1920, 1050}, 660},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(least_width(fit_to_screen(WindowConfig{}, c.screen), c.beside, c.screen), c.least);
  }
}

TEST(WindowConfig, TheFramedWindowMovesAndShrinksUntilItsFrameFitsTheFreeArea) {
  struct Case {
    const char* what;
    ScreenRect client;
    FrameMargins frame;
    ScreenRect available;
    std::optional<ScreenRect> fitted;
  };
  // The margins are left, top, right and bottom. Under this bar a free area of 1280 by 820 leaves
  // a client of 1280 - 1 - 1 = 1278 by 820 - 20 - 5 = 795.
  const FrameMargins title_bar{1, 20, 1, 5};
  // An empty result means the window can stay as it is, or that the free area is unknown. Past the
  // right and bottom edges the size is kept and only the position moves: x = 1600 - 1 - 1280 = 319
  // and y = 1000 - 5 - 820 = 175. Below a panel 30 high the client starts at 30 + 20 = 50.
  const Case cases[] = {
      {"the screen's own size under a title bar",
       {1, 20, 1280, 820},
       title_bar,
       {0, 0, 1280, 820},
       ScreenRect{1, 20, 1278, 795}},
      {"room to spare", {100, 100, 1280, 820}, title_bar, {0, 0, 1600, 1000}, std::nullopt},
      {"past the right and bottom edges",
       {500, 400, 1280, 820},
       title_bar,
       {0, 0, 1600, 1000},
       ScreenRect{319, 175, 1280, 820}},
      {"above a panel at the top",
       {0, 0, 800, 600},
       title_bar,
       {0, 30, 1600, 970},
       ScreenRect{1, 50, 800, 600}},
      {"a second screen to the right",
       {1600, 0, 1280, 820},
       title_bar,
       {1600, 0, 1280, 820},
       ScreenRect{1601, 20, 1278, 795}},
      {"no frame and a fitting client", {0, 0, 1280, 820}, {}, {0, 0, 1280, 820}, std::nullopt},
      {"free area not known", {1, 20, 1280, 820}, title_bar, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fit_frame_inside(c.client, c.frame, c.available), c.fitted);
  }
}

// The place a run left the window in, on the screens of the next start: where it was when a
// screen still holds it, else on the primary; always wholly inside one screen's free area.
TEST(WindowPlace, ASavedPlaceComesBackInsideTheScreensThereAreNow) {
  const ScreenRect primary{0, 0, 1920, 1050};
  // This screen starts at x = 1920, exactly where the primary ends, so one window can lie across
  // both.
  const ScreenRect right{1920, 0, 2560, 1410};
  struct Case {
    const char* what;
    std::vector<ScreenRect> screens;
    WindowPlace saved;
    WindowPlace placed;
  };
  // With the second screen gone, the window is pushed back only as far as needed: x = 1920 - 1400
  // = 520 and y = 1050 - 900 = 150. Across both, 1700 to 2700 has 220 pixels on the primary and
  // 780 on the right one, so x becomes 1920.
  const Case cases[] = {
      {"where it was", {primary}, {{200, 120, 1100, 700}, false}, {{200, 120, 1100, 700}, false}},
      {"maximized, its size before kept", {primary}, {{40, 30, 900, 600}, true}, {{40, 30, 900, 600}, true}},
      {"on the second screen",
       {primary, right},
       {{2100, 300, 1400, 900}, false},
       {{2100, 300, 1400, 900}, false}},
      {"the second screen gone", {primary}, {{2100, 300, 1400, 900}, false}, {{520, 150, 1400, 900}, false}},
      {"across both: the one holding more",
       {primary, right},
       {{1700, 100, 1000, 600}, false},
       {{1920, 100, 1000, 600}, false}},
      {"off every screen, above and left",
       {primary, right},
       {{-5000, -4000, 800, 500}, false},
       {{0, 0, 800, 500}, false}},
      {"larger than any screen", {primary}, {{-50, -50, 4000, 3000}, false}, {{0, 0, 1920, 1050}, false}},
      // Left at 1500 x 900 on a larger screen: the client fills the small one; its frame is
      // fitted once the window manager has drawn it (the title bar case of fit_frame_inside).
      {"from a larger screen", {{0, 0, 1280, 820}}, {{50, 50, 1500, 900}, false}, {{0, 0, 1280, 820}, false}},
      {"no screen known", {}, {{-5000, -4000, 800, 500}, false}, {{-5000, -4000, 800, 500}, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(place_on_screens(c.saved, c.screens), c.placed) << c.what;
}

// The window table of user.toml: written whole, read back; a table that names no sound place
// gives none, and the window opens at its default.
TEST(WindowPlace, TheWindowTableReadsBackAndRefusesWhatNamesNoPlace) {
  // A negative x is a sound position, as a screen may lie left of the primary; only sizes have to
  // be positive.
  const WindowPlace place{{-1280, 40, 1100, 700}, true};
  core::config::LayeredConfig layers;
  layers.user.emplace(std::string(kWindowPlaceTable), window_place_table(place));
  EXPECT_EQ(saved_window_place(layers), place);

  // The table of a sound place with one key changed (none: left out).
  const auto with = [](const char* key, std::optional<core::config::ConfigValue> value) {
    core::config::ConfigTable window;
    window.emplace("x", 10);
    window.emplace("y", 20);
    window.emplace("width", 900);
    window.emplace("height", 600);
    // The old entry goes first, so that emplace adds the new value instead of meeting the key
    // already there.
    window.erase(std::string(key));
    if (value) window.emplace(key, std::move(*value));
    core::config::LayeredConfig l;
    l.user.emplace(std::string(kWindowPlaceTable), core::config::ConfigValue(std::move(window)));
    return saved_window_place(l);
  };
  EXPECT_EQ(with("maximized", false), (WindowPlace{{10, 20, 900, 600}, false}));
  EXPECT_EQ(with("width", std::nullopt), std::nullopt) << "missing";
  EXPECT_EQ(with("width", 0), std::nullopt) << "no size";
  EXPECT_EQ(with("height", -600), std::nullopt) << "negative";
  EXPECT_EQ(with("x", "left"), std::nullopt) << "not a number";
  EXPECT_EQ(with("y", 20.5), std::nullopt) << "not whole pixels";
  // The number is whole, unlike 20.5 above, so it is its range that rules it out: it is far beyond
  // a 32-bit int.
  EXPECT_EQ(with("x", 1e12), std::nullopt) << "past any screen";
  // The flag is treated more mildly than the numbers: a wrong type there costs only the maximized
  // state, and the position and size still come back.
  EXPECT_EQ(with("maximized", "yes"), (WindowPlace{{10, 20, 900, 600}, false}))
      << "a bad flag: not maximized";
  EXPECT_EQ(saved_window_place({}), std::nullopt) << "never saved";
}

}  // namespace
}  // namespace vek::app::window
