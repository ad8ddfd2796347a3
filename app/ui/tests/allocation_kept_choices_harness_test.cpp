// The allocation page's chart kinds over the real window: Vek started on the seeded S
// portfolio, Treemap pressed for the asset classes and Bar in the sector panel. Each choice
// is in the settings table as soon as it is made, so the files a kill leaves behind (copied
// while the window still runs, before any quit) start a window that shows both again.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/window/allocation/chart_kinds.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

const QString kSectorPanel = QStringLiteral("allocation-sector-panel");

bool inside_named(const QWidget* w, const QString& name) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == name) return true;
  return false;
}

// The first shown widget that `is` picks, inside the sector panel or outside it.
QWidget* shown_where(Running& app, bool in_sector, const std::function<bool(QWidget&)>& is) {
  return find_shown(app.window(),
                    [&](QWidget& w) { return is(w) && inside_named(&w, kSectorPanel) == in_sector; });
}

QWidget* shown_named(Running& app, const QString& name, bool in_sector) {
  return shown_where(app, in_sector, [&](QWidget& w) { return w.objectName() == name; });
}

// Waits for the shown label reading `text` (inside `within` when one is named), then presses
// and releases at its middle; false when none showed.
bool press_label(Running& app, const QString& text, bool in_sector, const QString& within = {}) {
  QWidget* target = nullptr;
  const bool found = app.wait_until([&] {
    target = shown_where(app, in_sector, [&](QWidget& w) {
      auto* label = qobject_cast<ui::toolkit::TextLabel*>(&w);
      return label && label->text() == text && (within.isEmpty() || inside_named(&w, within));
    });
    return target != nullptr;
  });
  if (found) QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  return found;
}

std::optional<std::string> stored(Running& app, std::string_view key) {
  auto row = data::repo::get_setting(app.repository(), key);
  return row ? *row : std::nullopt;
}

TEST(AllocationKeptChoices, ChartKindsPickedByPointerSurviveAKill) {
  const QString options = QStringLiteral("allocation-chart-options");
  Harness harness(Seed::S);
  std::optional<Harness> after_kill;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Allocation);
    ASSERT_TRUE(press_label(app, "Treemap", false, options));
    ASSERT_TRUE(app.wait_until([&] { return shown_named(app, "allocation-treemap-host", false) != nullptr; }))
        << "the press did not show the treemap";
    ASSERT_TRUE(press_label(app, "Sector", false));
    ASSERT_TRUE(press_label(app, "Bar", true, options));
    ASSERT_TRUE(app.wait_until([&] { return shown_named(app, "allocation-bar-host", true) != nullptr; }));

    // Written as they were made, not at the quit still to come.
    ASSERT_TRUE(app.wait_until([&] {
      return stored(app, allocation::kChartKindKey) == std::optional<std::string>("treemap") &&
             stored(app, allocation::kSectorChartKindKey) == std::optional<std::string>("bar");
    })) << "the choices were not stored while the window ran";
    // The data folder as a kill -9 here would leave it.
    after_kill.emplace(HarnessOptions{.start_from = harness.sandbox().root()});
  });
  ASSERT_TRUE(first.clean());
  ASSERT_TRUE(after_kill);

  const Ended second = after_kill->run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    EXPECT_EQ(app.state().layout.allocation_chart_kind.get_untracked(), 2u);
    EXPECT_EQ(app.state().layout.allocation_sector_chart_kind.get_untracked(), 1u);
    app.open(state::View::Allocation);
    EXPECT_TRUE(app.wait_until([&] { return shown_named(app, "allocation-treemap-host", false) != nullptr; }))
        << "the asset classes opened on another chart";
    ASSERT_TRUE(press_label(app, "Sector", false));
    EXPECT_TRUE(app.wait_until([&] { return shown_named(app, "allocation-bar-host", true) != nullptr; }))
        << "the sectors opened on another chart";
    EXPECT_FALSE(shown_named(app, "allocation-donut-host", true));
  });
  EXPECT_TRUE(second.clean());
}

}  // namespace
}  // namespace vek::app::testing
