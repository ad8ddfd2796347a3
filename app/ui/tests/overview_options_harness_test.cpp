// The widget options popover in the real window, as a person uses it: on the seeded S
// portfolio in the Research layout, the risk card's gear opens its options; a risk-free
// rate typed and entered lands in user.toml and in the card's subtitle, and letters raise
// the toast and leave the file as it was.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sstream>
#include <string>

#include "app/logic/window/customize/overview_layout.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

std::string options_harness_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(OverviewOptionsEndToEnd, ARiskFreeRateTypedInTheRiskCardsOptionsIsStoredAndShown) {
  Harness harness(Seed::S);
  const std::filesystem::path user_toml = harness.sandbox().config_dir() / "user.toml";
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    s.layout.overview_preset.set("Research");
    overview_grid::layout::apply_overview_preset(s, "Research");
    app.open(state::View::Overview);
    auto* grid = app.window().findChild<ui::overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return grid->card("r2") != nullptr; }))
        << "the Research layout's risk card";
    auto* gear = grid->card("r2")->findChild<QWidget*>(QStringLiteral("overview-options-button"));
    ASSERT_NE(gear, nullptr);
    QTest::mouseClick(gear, Qt::LeftButton, {}, QPoint(gear->width() / 2, gear->height() / 2));
    QWidget* panel = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      panel = app.window().findChild<QWidget*>(QStringLiteral("overview-options-panel"));
      return panel && panel->isVisible();
    }));
    auto* title = panel->findChild<ui::toolkit::TextLabel*>(QStringLiteral("overview-options-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), "Risk & ratios options");
    auto* field = panel->findChild<QWidget*>(QStringLiteral("overview-option-number"));
    ASSERT_NE(field, nullptr);
    auto* editor = field->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);

    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, "0.05");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return editor->text() == QStringLiteral("0.0500"); }));
    // The window's config writer stores it behind the field's answer.
    EXPECT_TRUE(app.wait_until([&] {
      return options_harness_file(user_toml).find("risk_free_rate = 0.05") != std::string::npos;
    })) << options_harness_file(user_toml);
    const std::string stored = options_harness_file(user_toml);
    auto* subtitle =
        grid->card("r2")->findChild<ui::toolkit::TextLabel*>(QStringLiteral("overview-card-subtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_TRUE(app.wait_until([&] { return subtitle->text().contains(QStringLiteral("rf 5.00%")); }))
        << subtitle->text().toStdString();

    editor->selectAll();
    QTest::keyClicks(editor, "abc");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Invalid value")) != nullptr; }));
    EXPECT_EQ(editor->text().toStdString(), "0.0500") << "the stored value comes back";
    EXPECT_EQ(options_harness_file(user_toml), stored) << "the file is untouched";
  });
  EXPECT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::testing
