// The window opens where the last run left it: its size and place, and whether it was
// maximized (with the size it had before); a saved place off every screen there is now comes
// back inside one.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace window_place_tests {

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

QRect screen_area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(WindowPlaceEndToEnd, TheWindowOpensWhereItWasLeftInsideTheScreensThereAreNow) {
  HarnessOptions options;
  options.seed = Seed::Empty;
  options.user_toml = "[onboarding]\nauto_show_first_run = false\n";
  Harness harness(options);
  const QRect left(120, 90, 1000, 640);

  // Moved and resized, then quit.
  Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    EXPECT_NE(app.window().geometry(), left) << "the first start opens at the default place";
    app.window().setGeometry(left);
    ASSERT_TRUE(app.wait_until([&] { return app.window().geometry() == left; }));
  });
  ASSERT_TRUE(end.clean()) << end.error;
  const std::filesystem::path user_toml = harness.sandbox().config_dir() / "user.toml";
  EXPECT_NE(read_file(user_toml).find("[window]"), std::string::npos) << read_file(user_toml);
  EXPECT_NE(read_file(user_toml).find("auto_show_first_run = false"), std::string::npos)
      << "the rest of user.toml stays";

  // There again; then maximized and quit.
  end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    EXPECT_EQ(app.window().geometry(), left);
    EXPECT_FALSE(app.window().isMaximized());
    app.window().showMaximized();
    ASSERT_TRUE(app.wait_until([&] { return app.window().isMaximized(); }));
  });
  ASSERT_TRUE(end.clean()) << end.error;

  // Maximized again, keeping the size it had before for when it is restored.
  end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    EXPECT_TRUE(app.wait_until([&] { return app.window().isMaximized(); }));
    const window::WindowPlace place = app.window().place();
    EXPECT_TRUE(place.maximized);
    EXPECT_EQ(QRect(place.rect.x, place.rect.y, place.rect.width, place.rect.height), left);
  });
  ASSERT_TRUE(end.clean()) << end.error;

  // A place saved on a screen that is gone, larger than the one there is: inside it.
  std::ofstream(user_toml)
      << "[onboarding]\nauto_show_first_run = false\n\n"
         "[window]\nx = 5200\ny = -3100\nwidth = 2600\nheight = 1700\nmaximized = false\n";
  end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const QRect at = app.window().geometry();
    EXPECT_TRUE(screen_area().contains(at))
        << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    EXPECT_EQ(at.size(), screen_area().size()) << "as large as the screen allows";
  });
  ASSERT_TRUE(end.clean()) << end.error;
}

}  // namespace window_place_tests
}  // namespace
}  // namespace vek::app::testing
