// The settings page as a new user meets it in the real window: an edit enables the footer,
// leaving through the sidebar asks first, and Save writes the edit and then leaves.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <sstream>
#include <string>

#include "app/tests/vek_harness.h"
#include "app/ui/main_window.h"
#include "app/ui/toolkit/text_label.h"
#include "app/ui/toolkit/view.h"

namespace vek::app::testing {
namespace {

// The shown label reading `text` inside the widget named `within`.
QWidget* settings_text_within(QWidget& window, const QString& within, const QString& text) {
  for (QWidget* area : window.findChildren<QWidget*>(within)) {
    if (!area->isVisible()) continue;
    for (auto* label : area->findChildren<ui::toolkit::TextLabel*>()) {
      if (label->isVisible() && label->text() == text) return label;
    }
  }
  return nullptr;
}

bool settings_click(QWidget* w) {
  if (!w) return false;
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  return true;
}

bool settings_disabled(QWidget& window, const QString& name) {
  auto* view = window.findChild<ui::toolkit::View*>(name);
  return !view || view->states().disabled;
}

TEST(SettingsFrame, AnEditAsksBeforeLeavingAndSaveWritesItThenLeaves) {
  Harness harness(Seed::S);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    // Wide enough for the sidebar, which a narrow window hides.
    window.resize(1280, 820);
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] {
      return settings_text_within(window, "settings-nav", "Notifications") != nullptr &&
             settings_text_within(window, "sidebar", "Holdings") != nullptr;
    }));
    EXPECT_TRUE(settings_disabled(window, "settings-save"));
    EXPECT_TRUE(settings_disabled(window, "settings-discard"));

    ASSERT_TRUE(settings_click(settings_text_within(window, "settings-nav", "Notifications")));
    ASSERT_TRUE(app.wait_until([&] {
      return window.findChild<QWidget*>("settings-switch-notifications.price_refresh") != nullptr;
    }));
    ASSERT_TRUE(settings_click(window.findChild<QWidget*>("settings-switch-notifications.price_refresh")));
    EXPECT_FALSE(settings_disabled(window, "settings-save"));
    EXPECT_FALSE(settings_disabled(window, "settings-discard"));
    EXPECT_TRUE(s.nav.settings_dirty.get_untracked());

    ASSERT_TRUE(settings_click(settings_text_within(window, "sidebar", "Holdings")));
    ASSERT_TRUE(app.wait_until(
        [&] { return settings_text_within(window, "settings-unsaved-dialog", "Save") != nullptr; }));
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Settings);
    ASSERT_TRUE(settings_click(settings_text_within(window, "settings-unsaved-dialog", "Save")));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
    EXPECT_EQ(settings_text_within(window, "settings-unsaved-dialog", "Save"), nullptr);
    EXPECT_FALSE(s.nav.settings_dirty.get_untracked());
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;

  std::ifstream in(harness.sandbox().config_dir() / "user.toml");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("price_refresh = false"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace vek::app::testing
