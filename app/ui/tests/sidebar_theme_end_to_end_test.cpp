// The sidebar through a theme switch in the real window: every section stays where it was,
// the sections' list keeps its height and the value card and the footer stay at the bottom.
// A switch once let the card and the footer grow into the sections, hiding the tag list.
#include <gtest/gtest.h>

#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/themes/load.h"

namespace vek::app::testing {
namespace {
namespace sidebar_theme_tests {

using T = core::theme::ThemeToken;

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

// The tooltip shown over a window child, reading `text`; null when none shows.
QWidget* shown_tooltip(QWidget* window, const QString& text) {
  for (auto* label : window->findChildren<ui::toolkit::TextLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label->isVisible() && label->text() == text) return label;
  return nullptr;
}

// The pointer resting on each footer button shows its tooltip and moves nothing of the
// sidebar; a new window size closes the tooltip left behind (the anchor moved from under
// it) and keeps the card and the footer at the bottom; then a click on the gear opens
// Settings.
TEST(SidebarThemeEndToEnd, FooterTooltipsMoveNothingAndGoWithAResize) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Overview);
    settle(app);
    QWidget* window = app.window().window();
    const std::map<QString, QRect> before = sidebar_geometry(app);
    struct Button {
      const char* name;
      QString tip;
    };
    for (const Button& b : {Button{"sidebar-activity", "Activity"}, Button{"sidebar-settings", "Settings"}}) {
      SCOPED_TRACE(b.name);
      QWidget* button = window->findChild<QWidget*>(b.name);
      ASSERT_NE(button, nullptr);
      ui::test_support::pointer_move(window, ui::test_support::centre_in_window(button));
      ASSERT_TRUE(app.wait_until([&] { return shown_tooltip(window, b.tip) != nullptr; },
                                 std::chrono::milliseconds(5000)));
      settle(app);
      const std::map<QString, QRect> hovered = sidebar_geometry(app);
      for (const QString& name : kParts)
        EXPECT_EQ(hovered.at(name), before.at(name)) << name.toStdString() << " moved under a tooltip";
    }
    ASSERT_NE(shown_tooltip(window, "Settings"), nullptr);
    window->resize(window->width() - 200, window->height() - 120);
    settle(app);
    EXPECT_EQ(shown_tooltip(window, "Settings"), nullptr) << "no tooltip left where the gear was";
    const std::map<QString, QRect> smaller = sidebar_geometry(app);
    const QRect side = smaller.at("main-sidebar");
    EXPECT_EQ(smaller.at("sidebar-footer").bottom(), side.bottom()) << "the footer closes the sidebar";
    EXPECT_EQ(smaller.at("sidebar-portfolio-card").bottom() + 1, smaller.at("sidebar-footer").top());
    EXPECT_EQ(smaller.at("sidebar-footer").height(), before.at("sidebar-footer").height());
    EXPECT_EQ(smaller.at("sidebar-portfolio-card").height(), before.at("sidebar-portfolio-card").height());
    QWidget* gear = window->findChild<QWidget*>("sidebar-settings");
    ui::test_support::pointer_click(window, ui::test_support::centre_in_window(gear));
    EXPECT_TRUE(
        app.wait_until([&] { return app.state().nav.current_view.get_untracked() == state::View::Settings; },
                       std::chrono::milliseconds(5000)));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A theme switch while Settings › Appearance shows: its section headings take the new
// theme's text colour (they once kept the colour of the theme they were built in, pale on a
// light theme).
TEST(SidebarThemeEndToEnd, SettingsHeadingsTakeTheNewThemesColour) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Settings);
    const auto heading = [&] { return app.find_text(QStringLiteral("Motion")); };
    ASSERT_TRUE(app.wait_until([&] { return heading() != nullptr; }));
    const auto colour_of = [](QWidget* w) {
      auto* view = dynamic_cast<ui::toolkit::View*>(w);
      return view ? view->effective_style().color : std::nullopt;
    };
    const core::theme::Theme before = s.prefs.theme.get_untracked();
    ASSERT_EQ(colour_of(heading()), app::theme::color(before, T::TextPrimary));

    for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt)) {
      if (theme.kind == before.kind) continue;
      SCOPED_TRACE(theme.name);
      s.prefs.theme.set(theme);
      settle(app);
      ASSERT_NE(heading(), nullptr);
      EXPECT_EQ(colour_of(heading()), app::theme::color(theme, T::TextPrimary));
      break;
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace sidebar_theme_tests
}  // namespace
}  // namespace vek::app::testing
