// The Overview as the start leaves it on the seeded portfolio: every card of the Default
// layout shows its figures, the one at the bottom once the wheel has scrolled to it, and each
// reads as the same card built again at once does (customizing rebuilds every card, its lists
// a row or so shorter under the taller header).
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QScrollArea>
#include <QWheelEvent>
#include <map>
#include <string>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/in_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

constexpr std::chrono::seconds kWait{20};
constexpr const char* kCards[] = {"w1", "w2", "w3", "w4", "w5", "w6", "w7"};

// The texts the card's body shows, in the order of the widget tree, up to a list's pager.
std::string body_texts(const QWidget* card) {
  std::string out;
  if (!card) return out;
  const auto* body = card->findChild<QWidget*>(QStringLiteral("overview-card-body"));
  if (!body) return out;
  static const QRegularExpression pager(QStringLiteral("^\\d+–\\d+ of "));
  for (const auto* label : body->findChildren<ui::toolkit::TextLabel*>()) {
    if (!label->isVisibleTo(card) || label->text().isEmpty()) continue;
    if (pager.match(label->text()).hasMatch()) break;
    out += label->text().toStdString();
    out += '|';
  }
  return out;
}

void wheel_down(QWidget* viewport) {
  const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

TEST(OverviewStartEndToEnd, EveryCardShowsItsFiguresTheLastOnceScrolledToAsWhenBuiltAtOnce) {
  Harness harness(Seed::M);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    ui::overview_grid::WidgetGrid* grid = nullptr;
    ASSERT_TRUE(app.wait_until(
        [&] {
          grid = app.window().findChild<ui::overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
          return grid && grid->isVisible() && grid->card("w7");
        },
        kWait));
    auto* scroll = app.window().findChild<QScrollArea*>(QStringLiteral("overview-scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(ui::toolkit::in_view(grid->card("w7"))) << "the last card starts below the first screen";

    for (int i = 0; i < 40 && !ui::toolkit::in_view(grid->card("w7")); ++i) {
      wheel_down(scroll->viewport());
      app.wait_until([] { return false; }, std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ui::toolkit::in_view(grid->card("w7"))) << "the wheel scrolled to the last card";
    EXPECT_TRUE(app.wait_until([&] { return !body_texts(grid->card("w7")).empty(); }, kWait))
        << "the last card shows its figures once scrolled to";

    std::map<std::string, std::string> shown;
    for (const char* id : kCards) {
      EXPECT_TRUE(app.wait_until([&] { return !body_texts(grid->card(id)).empty(); }, kWait))
          << id << " shows its figures after the start";
      shown[id] = body_texts(grid->card(id));
    }

    const state::AppState& s = app.state();
    s.layout.customize_overview.set(true);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Done") != nullptr; }, kWait));
    for (const char* id : kCards) {
      const auto same = [&] {
        const std::string now = body_texts(grid->card(id));
        return !now.empty() && shown[id].compare(0, now.size(), now) == 0;
      };
      EXPECT_TRUE(app.wait_until(same, kWait))
          << id << " built at once reads\n"
          << body_texts(grid->card(id)) << "\nwhere after the start it read\n"
          << shown[id];
    }
    s.layout.customize_overview.set(false);
  });
  ASSERT_TRUE(end.clean()) << end.error;
}

}  // namespace
}  // namespace vek::app::testing
