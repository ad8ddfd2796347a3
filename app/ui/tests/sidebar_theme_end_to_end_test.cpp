// The sidebar through a theme switch in the real window: every section stays where it was,
// the sections' list keeps its height and the value card and the footer stay at the bottom.
// A switch once let the card and the footer grow into the sections, hiding the tag list.
#include <gtest/gtest.h>

#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/main_window.h"
#include "app/ui/tests/real_pointer.h"
#include "data/themes/load.h"

namespace vek::app::testing {
namespace {
namespace sidebar_theme_tests {

const std::vector<QString> kParts = {"main-sidebar",   "sidebar-scroll", "sidebar-overview",
                                     "sidebar-charts", "sidebar-tags",   "sidebar-portfolio-card",
                                     "sidebar-footer"};

std::map<QString, QRect> sidebar_geometry(Running& app) {
  QWidget* window = app.window().window();
  std::map<QString, QRect> out;
  for (const QString& name : kParts) {
    QWidget* part = window->findChild<QWidget*>(name);
    out[name] = part && part->isVisible() ? QRect(part->mapTo(window, QPoint(0, 0)), part->size()) : QRect();
  }
  return out;
}

void settle(Running& app) {
  app.wait_until([] { return false; }, std::chrono::milliseconds(400));
}

TEST(SidebarThemeEndToEnd, AThemeSwitchKeepsTheSectionsAndTheirGeometry) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Overview);
    settle(app);
    const std::map<QString, QRect> before = sidebar_geometry(app);
    for (const auto& [name, rect] : before)
      ASSERT_FALSE(rect.isEmpty()) << name.toStdString() << " not shown";
    const QRect side = before.at("main-sidebar");
    EXPECT_EQ(before.at("sidebar-footer").bottom(), side.bottom()) << "the footer closes the sidebar";
    EXPECT_LE(before.at("sidebar-scroll").bottom(), before.at("sidebar-portfolio-card").top());

    const std::string current = s.prefs.theme.get_untracked().name;
    for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt)) {
      if (theme.name == current) continue;
      SCOPED_TRACE(theme.name);
      s.prefs.theme.set(theme);
      settle(app);
      const std::map<QString, QRect> after = sidebar_geometry(app);
      for (const QString& name : kParts)
        EXPECT_EQ(after.at(name), before.at(name)) << name.toStdString() << " moved or went";
      // The pointer resting on the footer restyles it too.
      QWidget* window = app.window().window();
      ui::test_support::pointer_move(window, after.at("sidebar-footer").center());
      settle(app);
      EXPECT_EQ(sidebar_geometry(app).at("sidebar-footer"), before.at("sidebar-footer"));
      break;
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace sidebar_theme_tests
}  // namespace
}  // namespace vek::app::testing
