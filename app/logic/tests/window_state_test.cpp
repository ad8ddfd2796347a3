#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/window_state.h"
#include "core/keymap/builtin.h"

namespace vek::app::window {
namespace {

TEST(WindowState, TheMenuBarIsBuiltAgainOnlyWhenItsModelChanges) {
  std::vector<AppMenu> shown;
  WindowState state(WindowConfig{}, [&](const AppMenu& m) { shown.push_back(m); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], app_menu(state::View::Overview, core::keymap::initial_bindings().bindings));

  state.menu_model().set(shown[0]);  // equal: nothing to do
  EXPECT_EQ(shown.size(), 1u);

  AppMenu changed = app_menu(state::View::Chart, core::keymap::initial_bindings().bindings);
  state.menu_model().set(changed);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], changed);
  EXPECT_EQ(state.menu_bar_builds(), 2);
}

TEST(WindowState, ResizingMovesTheWidthSignalAndTheSizeCell) {
  WindowState state(WindowConfig{}, [](const AppMenu&) {});
  EXPECT_EQ(state.width().get_untracked(), 1280);
  std::vector<int> widths;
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
  };
  const Case cases[] = {
      {"large screen", ScreenSize{1920, 1050}, 1280, 820},
      {"1024 by 768", ScreenSize{1024, 768}, 1024, 768},
      {"wide but short", ScreenSize{2560, 700}, 1280, 700},
      {"screen not known", std::nullopt, 1280, 820},
      {"screen without a size", ScreenSize{0, 0}, 1280, 820},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowConfig fitted = fit_to_screen(WindowConfig{}, c.screen);
    EXPECT_EQ(fitted.width, c.width);
    EXPECT_EQ(fitted.height, c.height);
    EXPECT_EQ(fitted.title, "Vek");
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
  const FrameMargins title_bar{1, 20, 1, 5};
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

}  // namespace
}  // namespace vek::app::window
