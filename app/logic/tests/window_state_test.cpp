#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/main/window/menu.h"
#include "app/logic/main/window/window_state.h"
#include "log/log.h"

namespace vek::app::main {
namespace {

TEST(WindowState, TheMenuBarIsBuiltAgainOnlyWhenItsModelChanges) {
  std::vector<MenuModel> shown;
  WindowState state(WindowConfig{}, [&](const MenuModel& m) { shown.push_back(m); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], base_menu_model());

  state.menu_model().set(base_menu_model());  // equal: nothing to do
  EXPECT_EQ(shown.size(), 1u);

  auto changed = base_menu_model();
  changed[0].items[0].shortcut = "Ctrl+Shift+Q";
  state.menu_model().set(changed);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], changed);
  EXPECT_EQ(state.menu_bar_builds(), 2);
}

TEST(WindowState, ResizingMovesTheWidthSignalAndTheSizeCell) {
  WindowState state(WindowConfig{}, [](const MenuModel&) {});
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

struct RecordingWindow : WindowCommands {
  void quit() override { calls.push_back("quit"); }
  void minimize() override { calls.push_back("minimize"); }
  void toggle_full_screen() override { calls.push_back("full screen"); }
  std::vector<std::string> calls;
};

TEST(MenuDispatch, EveryItemOfTheBaseMenusReachesItsWindowCommand) {
  const std::pair<std::string, std::string> expected[] = {
      {"Quit Vek", "quit"}, {"Minimize", "minimize"}, {"Full Screen", "full screen"}};
  const MenuModel model = base_menu_model();
  for (const auto& [title, command] : expected) {
    SCOPED_TRACE(title);
    const MenuItem* item = nullptr;
    for (const auto& menu : model)
      for (const auto& i : menu.items)
        if (i.title == title) item = &i;
    ASSERT_NE(item, nullptr);
    RecordingWindow window;
    dispatch_menu_action(item->action, window);
    EXPECT_EQ(window.calls, (std::vector<std::string>{command}));
  }
}

TEST(MenuDispatch, AnUnknownActionIsLoggedAndDoesNothing) {
  RecordingWindow window;
  vek::log::Capture cap;
  dispatch_menu_action("open_the_pod_bay_doors", window);
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(cap.count("menu action not handled"), 1u);
}

}  // namespace
}  // namespace vek::app::main
