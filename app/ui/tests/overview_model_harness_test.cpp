// The overview dashboard's layout in the real window: a damaged saved layout comes up
// resolved, and a preset chosen as the switcher chooses it is in the settings table and
// back after a restart.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/tests/vek_harness.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

using data::config::MetricPref;
using data::config::WidgetPref;

// Runs the app twice over one harness, so that the second run starts from the settings the first
// one wrote. The test stores a damaged layout, lets the first run resolve it, picks a preset, and
// waits until the rows in the table equal the serialized state. An absent row and a failed read
// both come back from setting_row as empty, which makes it fit for polling.
std::optional<std::string> setting_row(data::SqliteRepository& repo, const std::string& key) {
  auto read = data::repo::get_setting(repo, key);
  return read ? *read : std::nullopt;
}

std::string kinds_and_ids(const std::vector<WidgetPref>& list) {
  std::string out;
  // Each entry ends in a space, so expected strings do too; sizes and options are left out and
  // need checks of their own.
  for (const WidgetPref& w : list) out += w.id + ":" + w.kind + " ";
  return out;
}

TEST(OverviewModelEndToEnd, ASavedLayoutComesUpResolvedAndAChosenPresetSurvivesARestart) {
  Harness harness(Seed::S);
  // Two performance cards, a kind no build knows, and the ids w7, "" and w7 again.
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    // Resolving keeps the first w7, names the empty id w100 and the repeated w7 w101, and drops
    // both q9, a second performance card, and z, whose kind is unknown. Three widgets remain.
    ASSERT_TRUE(data::repo::set_setting(repo, "overview.layout",
                                        R"([{"id":"w7","kind":"performance","size":"L"},)"
                                        R"({"id":"","kind":"market","size":"T"},)"
                                        R"({"id":"w7","kind":"tags","size":"XL"},)"
                                        R"({"id":"q9","kind":"performance","size":"M"},)"
                                        R"({"id":"z","kind":"sparkles","size":"S"}])")
                    .ok());
  }));

  // The expected layout is resolved as well, so that it can be compared as text with what the app
  // shows and writes.
  const std::vector<WidgetPref> research =
      catalog::resolve_layout(window::default_overview_layout("Research"));
  // Lives outside both runs: the first fills it, the second compares with it.
  std::vector<MetricPref> strip;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const std::vector<WidgetPref> shown = s.layout.overview_layout.get_untracked();
    EXPECT_EQ(kinds_and_ids(shown), "w7:performance w100:market w101:tags ");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].size, data::config::WidgetSize::S) << "a size the kind does not take falls back";
    EXPECT_EQ(shown[0].options.size(), 4u) << "completed with the kind's options";

    const auto page = std::make_shared<int>(0);
    ASSERT_NE(ui_context::current(), nullptr);
    // The handler only schedules the change, hence the check right after it that the old layout is
    // still there.
    overview_grid::on_preset_click(s, {ui_context::current()->scheduler, page}, "Research");
    EXPECT_EQ(kinds_and_ids(s.layout.overview_layout.get_untracked()), kinds_and_ids(shown))
        << "applied on the next turn, not inside the click";
    EXPECT_TRUE(
        app.wait_until([&] { return s.layout.overview_layout.get_untracked().size() == research.size(); }));
    // Read after the preset has been applied, otherwise it would hold the strip from before.
    strip = s.layout.overview_metric_prefs.get_untracked();
    // The rows are written some time after the state changes, so all three are polled together.
    EXPECT_TRUE(app.wait_until([&] {
      return setting_row(app.repository(), "overview.layout") == WidgetPref::write_list(research) &&
             setting_row(app.repository(), "overview.preset") == std::optional<std::string>("Research") &&
             setting_row(app.repository(), "overview.metric_prefs") == MetricPref::write_list(strip);
    })) << "the three rows are written";
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;
  ASSERT_FALSE(strip.empty());
  EXPECT_EQ(strip[0].id, "total_gl");
  EXPECT_TRUE(strip[0].visible);

  const Ended second = harness.run([&](Running& app) {
    // No wait here: the stored choice must be in the state by the time the run hands over control.
    const state::AppState& s = app.state();
    EXPECT_EQ(s.layout.overview_preset.get_untracked(), "Research");
    EXPECT_EQ(WidgetPref::write_list(s.layout.overview_layout.get_untracked()),
              WidgetPref::write_list(research));
    EXPECT_EQ(s.layout.overview_metric_prefs.get_untracked(), strip);
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
}

}  // namespace
}  // namespace vek::app::testing
