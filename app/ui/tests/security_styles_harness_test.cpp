// The security views' styles as a new user's window meets them: Vek started on the seeded
// M folder, every built-in theme chosen in turn as the theme picker stores it, and under
// each every style of the security page, the drawer and the research cards evaluated.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <string>
#include <vector>

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/tests/vek_harness.h"
#include "data/themes/load.h"

namespace vek::app::testing {
namespace {

// Every colour the record sets, its hover look's included.
std::vector<core::theme::Color> colours_of(const theme::StyleRecord& s) {
  std::vector<core::theme::Color> out;
  const auto add = [&](const std::optional<core::theme::Color>& c) {
    if (c) out.push_back(*c);
  };
  for (const theme::StyleRecord* r : {&s, s.hover ? &*s.hover : nullptr}) {
    if (!r) continue;
    add(r->color);
    add(r->background);
    add(r->border_top.color);
    add(r->border_bottom.color);
  }
  return out;
}

bool finite_positive(std::optional<theme::Length> l) {
  return !l || l->unit != theme::Length::Unit::Px || (std::isfinite(l->value) && l->value >= 0);
}

TEST(SecurityStylesHarness, EveryBuiltInThemeGivesEveryStyleItsColoursAndSizes) {
  const std::vector<core::theme::Theme> themes = data::themes::load_all(std::nullopt);
  ASSERT_EQ(themes.size(), 15u);
  Harness harness(Seed::M);
  const Ended ended = harness.run([&](Running& run) {
    ASSERT_TRUE(run.wait_for_startup());
    const state::AppState& s = run.state();
    for (const core::theme::Theme& t : themes) {
      s.prefs.theme.set(t);
      QApplication::processEvents();
      ASSERT_EQ(theme::current().name, t.name);
      for (const security::SampledStyle& style : security::sampled_styles()) {
        const theme::StyleRecord r = style.style();
        if (r.font_size) {
          EXPECT_TRUE(std::isfinite(*r.font_size) && *r.font_size > 0) << t.name << " " << style.name;
        }
        EXPECT_TRUE(finite_positive(r.width) && finite_positive(r.height)) << t.name << " " << style.name;
        for (const core::theme::Color c : colours_of(r)) {
          // A built-in theme holds every key these styles read: none falls to the grey.
          EXPECT_NE(c, theme::kFallbackGrey) << t.name << " " << style.name;
        }
      }
    }
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace
}  // namespace vek::app::testing
