/*
 * Checks the style functions of the security pages, plus a few reactive helpers beside them, by
 * calling them and comparing the records they return with literal pixels or theme colours. The
 * style functions read the theme from a signal that the fixture installs once for the suite, so a
 * test edits that signal and calls the function again to see the effect. The theme outlives a
 * single test, which is why it is put back before each one. Tests of bound styles and animation
 * also create signals and effects inside the test's scope, and count effect runs or pending frame
 * requests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/amount.h"
#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/security/small_handlers.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/json.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::security {
namespace {

using theme::Color;
using theme::Display;
using theme::kFallbackGrey;
using theme::Length;
using theme::StyleRecord;
using theme::Theme;
using T = core::theme::ThemeToken;
using namespace std::chrono_literals;

// A catalog that reports no installed families, so the font a style resolves to does not depend on
// the machine running the tests. The margin style's "monospace" expectation relies on this.
class NoFonts final : public theme::FontCatalog {
 public:
  void register_built_in_faces() override {}
  std::vector<std::string> installed_families() override { return {}; }
};

class SecurityStyles : public app::testing::UiContextTest {
 protected:
  static void SetUpTestSuite() {
    // The signals are created in the root scope rather than in a test's own scope, because the
    // installed theme and font family serve the suite from its first test to its last.
    reactive::Scope::root().run([] {
      theme_signal() = reactive::create_signal(core::theme::built_in_default());
      family_signal() = reactive::create_signal(std::string());
    });
    // Installed after creation, so the theme code is handed signals that already hold values.
    theme::install_theme_signal(theme_signal());
    theme::install_font_family_signal(family_signal());
    theme::install_font_catalog(std::make_shared<NoFonts>());
  }
  void SetUp() override {
    UiContextTest::SetUp();
    // Edits made by an earlier test, such as erased tokens or a scale of 1.5, would otherwise
    // still be in the shared signal and make results depend on test order.
    theme_signal().set(core::theme::built_in_default());
  }
  // A function-local static, built on first use. It is a default-constructed handle until
  // SetUpTestSuite assigns a real signal, so it must not be read or set before then.
  static reactive::Signal<Theme>& theme_signal() {
    static reactive::Signal<Theme> s;
    return s;
  }
  static reactive::Signal<std::string>& family_signal() {
    static reactive::Signal<std::string> s;
    return s;
  }
  // Edits the current theme in place, so successive calls in one test add up. It also notifies
  // effects that read the theme.
  static void edit_theme(const std::function<void(Theme&)>& edit) { theme_signal().update(edit); }
};

// Each sample holds a callable, not a finished record, so calling it before and after the scale
// edit gives two readings of the same style. A scaled size of 12 would have to become 18, while a
// px size has to stay equal. The 1.5 ratio presumes that the built-in theme starts at scale 1.
TEST_F(SecurityStyles, ThemeSizesFollowTheScaleAndPxSizesDoNot) {
  const auto styles = sampled_styles();
  std::vector<std::optional<float>> at_one;
  for (const SampledStyle& s : styles) at_one.push_back(s.style().font_size);
  edit_theme([](Theme& t) { t.fonts.scale = 1.5; });
  size_t scaled = 0;
  for (size_t i = 0; i < styles.size(); ++i) {
    const std::optional<float> now = styles[i].style().font_size;
    if (styles[i].scaled) {
      // A scaled entry must have a size at all, since the next line dereferences it.
      ASSERT_TRUE(at_one[i]) << styles[i].name;
      EXPECT_FLOAT_EQ(*now, *at_one[i] * 1.5F) << styles[i].name;
      ++scaled;
    } else {
      EXPECT_EQ(now, at_one[i]) << styles[i].name << " keeps its px size";
    }
  }
  // Without this count the loop would still pass if no sample were marked as scaled.
  EXPECT_GT(scaled, 10u);
  // The fixed 10 to 24 px texts, literally.
  EXPECT_EQ(drawer_heading_style().font_size, 13.0F);
  EXPECT_EQ(drawer_price_style().font_size, 24.0F);
  EXPECT_EQ(drawer_ticker_style().font_size, 18.0F);
  EXPECT_EQ(lot_header_label_style().font_size, 10.0F);
  EXPECT_EQ(range_chip_style(0, 0).font_size, 11.0F);
}

TEST_F(SecurityStyles, DirectReadsFallToGreyWhereTheOthersFollowTheChain) {
  // One text token and one border token go, while TextSecondary and BorderSubtle stay, so a single
  // theme shows both kinds of lookup.
  edit_theme([](Theme& t) {
    t.tokens.erase(T::TextPrimary);
    t.tokens.erase(T::BorderDefault);
  });
  const Theme t = theme::current();
  const Color secondary = theme::color(t, T::TextSecondary);
  const Color subtle = theme::color(t, T::BorderSubtle);
  // If TextSecondary were itself grey, the comparisons below could not tell a kept colour from a
  // fallback.
  ASSERT_NE(secondary, kFallbackGrey) << "the theme's own TextSecondary";

  // Direct: the theme's own table or grey.
  EXPECT_EQ(drawer_heading_style().color, kFallbackGrey);
  EXPECT_EQ(drawer_price_style().color, kFallbackGrey);
  EXPECT_EQ(research::margin_value_style().color, kFallbackGrey);
  EXPECT_EQ(research::history_label_style().color, kFallbackGrey);
  EXPECT_EQ(range_chip_style(2, 2).color, kFallbackGrey);
  EXPECT_EQ(range_chip_style(2, 1).hover->color, kFallbackGrey);
  EXPECT_EQ(drawer_close_style().hover->color, kFallbackGrey);
  EXPECT_EQ(lot_table_row_style().border_bottom.color, kFallbackGrey);
  EXPECT_EQ(drawer_header_row_style().border_bottom.color, kFallbackGrey);
  EXPECT_EQ(research::history_band_style(true, {200, 0}).background, kFallbackGrey);
  // Through the chain: keys the theme holds keep their colours beside the grey ones, and the
  // chain of a missing key ends in the same grey.
  EXPECT_EQ(drawer_close_style().color, secondary);
  EXPECT_EQ(range_chip_style(2, 1).color, secondary);
  EXPECT_EQ(research::bridge_details_style().border_top.color, subtle);
  EXPECT_EQ(research_chart::caption_style().color, theme::fade(kFallbackGrey, 0.4));
  EXPECT_EQ(research_chart::icon_button_style().border_top.color, kFallbackGrey);
  // TextPrimary is still erased from the first edit, so removing TextSecondary leaves its chain
  // with nothing to end on but grey.
  edit_theme([](Theme& th) { th.tokens.erase(T::TextSecondary); });
  EXPECT_EQ(drawer_close_style().color, kFallbackGrey) << "TextSecondary falls to TextPrimary, then grey";
}

// The token's alpha is multiplied by the strength and the product is held to 0 to 255. For Gain,
// 200 × 0.5 gives 100, and 200 × 2 = 400 is capped at 255; capping the strength at 1 instead would
// give 200. A negative or NaN strength gives 0, a background that is present but fully
// transparent.
TEST_F(SecurityStyles, ToneTintScalesTheAlphaWithinItsBounds) {
  edit_theme([](Theme& t) {
    t.tokens[T::BgGain] = Color{10, 200, 10, 200};
    t.tokens[T::BgLoss] = Color{200, 10, 10, 100};
  });
  struct Case {
    research::Tone tone;
    double strength;
    std::optional<uint8_t> alpha;  // none: no background
  };
  const Case cases[] = {
      {research::Tone::Gain, 0.5, 100}, {research::Tone::Gain, 2, 255},
      {research::Tone::Gain, -1, 0},    {research::Tone::Gain, NAN, 0},
      {research::Tone::Loss, 0.25, 25}, {research::Tone::None, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const StyleRecord s = research::tone_tint_style({c.tone, c.strength});
    EXPECT_EQ(s.radius, 6);
    // Tone::None leaves the background unset, which differs from one with alpha 0. The radius is
    // set either way.
    if (!c.alpha) {
      EXPECT_FALSE(s.background);
      continue;
    }
    ASSERT_TRUE(s.background) << c.strength;
    EXPECT_EQ(s.background->a, *c.alpha) << c.strength;
    // The red channel shows which token was used, 10 for BgGain and 200 for BgLoss, and that the
    // strength leaves the colour itself alone.
    EXPECT_EQ(s.background->r, c.tone == research::Tone::Gain ? 10 : 200);
  }
}

TEST_F(SecurityStyles, MarkersStayInPlaceAndHideWithoutAPositionOrFlag) {
  // Both markers, a tick-less recommendation track, and neither, over a 200 px track.
  struct Case {
    std::optional<double> tick, dot;
  };
  for (const Case& c : {Case{30.0, 70.0}, Case{std::nullopt, 70.0}, Case{std::nullopt, std::nullopt}}) {
    // The second argument is the track's width and its top offset. The tick at 30 % of 200 px is
    // 60, less half its 2 px width, so 59; the dot at 70 % is 140, less its 4 px radius, so 136. A
    // missing position counts as 0 %, which gives -1 and -4.
    const StyleRecord t = research::range_tick_style(c.tick, {200, 0});
    const StyleRecord d = research::range_dot_style(c.dot, {200, 0});
    EXPECT_EQ(t.display == Display::None, !c.tick);
    EXPECT_EQ(d.display == Display::None, !c.dot);
    EXPECT_EQ(t.inset.left, c.tick ? 59 : -1) << "centred on its point; an absent one sits at 0 %";
    EXPECT_EQ(d.inset.left, c.dot ? 136 : -4);
    EXPECT_EQ(t.inset.top, -3);
    EXPECT_EQ(d.inset.top, -2);
    EXPECT_EQ(t.position, theme::Position::Absolute);
    EXPECT_EQ(t.width, Length::px(2));
    EXPECT_EQ(d.radius, 4);
  }
  // The valuation-history track: a hidden band keeps the tick and dot where they were.
  const StyleRecord band = research::history_band_style(true, {200, 0});
  EXPECT_EQ(research::history_band_style(false, {200, 0}).display, Display::None);
  EXPECT_EQ(band.inset.left, 50);
  EXPECT_EQ(band.width, Length::px(100));
  EXPECT_EQ(research::history_median_tick_style(true, {200, 0}).inset.left, 99);
  EXPECT_EQ(research::history_median_tick_style(false, {200, 0}).inset.left, 99);
  EXPECT_EQ(research::history_median_tick_style(true, {200, 0}).inset.top, -2);
  EXPECT_EQ(research::history_current_dot_style(12.5, true, {200, 0}).inset.left, 21);
  EXPECT_EQ(research::history_current_dot_style(12.5, true, {200, 0}).inset.top, -1);
  EXPECT_EQ(research::history_current_dot_style(12.5, false, {200, 0}).display, Display::None);
  // A track 5 px down its holder lifts the markers from there.
  EXPECT_EQ(research::range_dot_style(50.0, {200, 5}).inset.top, 3);
  EXPECT_EQ(research::history_band_style(true, {200, 5}).inset.top, 5);
}

TEST_F(SecurityStyles, SignedLooksTreatAZeroAndAMissingChangeAsNeutral) {
  const Theme t = theme::current();
  // The price change pill goes by the percent it shows: 0.00% is neither.
  EXPECT_EQ(change_pill_style(core::Decimal()).color, theme::color(t, T::TextSecondary));
  EXPECT_EQ(change_pill_style(core::Decimal()).background, theme::color(t, T::BgHover));
  // Even this small a positive change takes the gain look, so neutral is not a wide band around
  // zero.
  EXPECT_EQ(change_pill_style(core::dec("0.0001")).background, theme::color(t, T::BgGain));
  EXPECT_EQ(change_pill_style(core::Decimal(-1)).background, theme::color(t, T::BgLoss));
  // The lots' gain pill goes by the sign of its written gain: one that reads zero is neither.
  EXPECT_EQ(gain_pill_label_style(0).color, theme::color(t, T::TextSecondary));
  EXPECT_EQ(gain_pill_style(0).background, theme::color(t, T::BgHover));
  EXPECT_EQ(gain_pill_label_style(1).color, theme::color(t, T::TextPositive));
  EXPECT_EQ(gain_pill_style(1).background, theme::color(t, T::BgGain));
  EXPECT_EQ(gain_pill_label_style(-1).color, theme::color(t, T::TextNegative));
  EXPECT_EQ(gain_pill_style(-1).background, theme::color(t, T::BgLoss));
  EXPECT_EQ(gain_pill_style(0).flex_grow, 2.4);

  EXPECT_EQ(research::margin_change_style(0.0).color, theme::color(t, T::TextSecondary)) << "no change, read";
  // A missing change gets the tertiary colour and a zero the secondary one, so the two stay
  // distinguishable on screen.
  EXPECT_EQ(research::margin_change_style(std::nullopt).color, theme::color(t, T::TextTertiary));
  EXPECT_EQ(research::margin_change_style(0.01).color, theme::color(t, T::TextPositive));
  EXPECT_EQ(research::margin_change_style(-0.01).color, theme::color(t, T::TextNegative));
  EXPECT_EQ(research::margin_change_style(0.01).font_family, "monospace") << "no family installed";
}

// A selected option carries its own background and no hover record, so pointing at it cannot
// replace the selected look. An unselected one has no background until it is hovered.
TEST_F(SecurityStyles, SelectedOptionsDropTheirHoverAndOthersKeepIt) {
  const StyleRecord on = lot_method_option_style(core::LotMethod::Lifo, core::LotMethod::Lifo);
  const StyleRecord off = lot_method_option_style(core::LotMethod::Lifo, core::LotMethod::Fifo);
  EXPECT_EQ(on.font_weight, 700);
  EXPECT_EQ(on.background, theme::color(T::BgSelected));
  EXPECT_FALSE(on.hover);
  EXPECT_FALSE(off.background);
  ASSERT_TRUE(off.hover);
  EXPECT_EQ(off.hover->background, theme::color(T::BgHover));
  EXPECT_FALSE(range_chip_style(1, 1).hover);
  EXPECT_TRUE(range_chip_style(1, 4).hover);
  EXPECT_EQ(research_chart::link_style(false).color, theme::fade(theme::color(T::TextAccent), 0.35));
  EXPECT_EQ(research_chart::link_style(true).color, theme::color(T::TextAccent));
}

TEST_F(SecurityStyles, ABoundChipRestylesWhenTheSelectionOrThemeChanges) {
  reactive::Signal<uint8_t> selection;
  std::array<StyleRecord, 3> looks;
  std::array<int, 3> runs{};
  scope.run([&] {
    selection = reactive::create_signal(uint8_t{0});
    for (uint8_t i = 0; i < 3; ++i) {
      // The index is captured by value because the loop variable changes and then goes away, while
      // the effect runs again later. Creating the effect runs it once, which fills the look and
      // brings its run count to 1.
      reactive::create_effect([&, i] {
        ++runs[i];
        looks[i] = bound_chip_style(selection, i);
      });
    }
  });
  // Both reference looks are taken under the unedited theme, so they are only good for comparison
  // until the BgHover edit below.
  const StyleRecord active = option_chip_style(true);
  const StyleRecord inactive = option_chip_style(false);
  EXPECT_EQ(looks[0], active);
  EXPECT_EQ(looks[2], inactive);
  EXPECT_EQ(set_option(selection, uint8_t{2}), components::EventFlow::Stop);
  EXPECT_EQ(looks[0], inactive);
  EXPECT_EQ(looks[2], active);
  EXPECT_EQ(runs[1], 2) << "every chip of the row re-reads the selection";

  set_option(selection, uint8_t{2});
  EXPECT_EQ(runs[1], 3) << "setting the same option notifies again";

  // The effects read the theme as well as the selection, so this edit reruns them with the
  // selection untouched. Chip 2 is the selected one, and its background comes from BgHover.
  edit_theme([](Theme& t) { t.tokens[T::BgHover] = Color{1, 2, 3, 255}; });
  EXPECT_EQ(looks[2].background, (Color{1, 2, 3, 255})) << "a theme switch recolours without a rebuild";
}

TEST_F(SecurityStyles, TheCapturedWidthMovesOnlyPastItsThreshold) {
  reactive::Signal<double> width;
  scope.run([&] { width = reactive::create_signal(0.0); });
  // A change of exactly 1 px is ignored, 1.5 px is stored.
  width.set(800);
  EXPECT_FALSE(components::follow_length(width, 0, 801, 1.0));
  EXPECT_EQ(width.get_untracked(), 800);
  // The difference is measured from the stored 800, as the ignored 801 was not written. Small
  // steps therefore add up until they pass the threshold, rather than being lost one by one.
  EXPECT_TRUE(components::follow_length(width, 0, 801.5, 1.0));
  EXPECT_EQ(width.get_untracked(), 801.5);
}

// Index 6 is the last distinct label, and 7, one past it, still reads MAX. No theme or scope is
// needed, hence a plain test.
TEST(SecurityWidgetTimeframes, LabelsStopAtMax) {
  const std::array<std::string_view, 8> labels = {"5D", "1M", "3M", "6M", "YTD", "1Y", "MAX", "MAX"};
  for (uint32_t v = 0; v < labels.size(); ++v) EXPECT_EQ(timeframe_label(v), labels[v]) << v;
}

TEST_F(SecurityStyles, AnAnimatedReadGivesItsFrameRequestBackOnce) {
  auto cells = std::make_shared<animation::AmountAnimation>();
  reactive::Signal<core::Decimal> value;
  scope.run([&] {
    value = reactive::create_signal(core::Decimal(0));
    animation::animate_amount([&] { return value.get(); }, animation::MotionKind::Quad200, cells);
  });
  // Reading before any change must not release a frame, as none was requested.
  EXPECT_EQ(animation::amount_value(*cells), core::Decimal(0)) << "nothing ever animated";
  animation::request_frame();  // another animation's request, which must survive
  value.set(core::Decimal(100));
  // One request was made by hand and one by the animation that the new value started.
  EXPECT_EQ(active(), 2u);
  clock->advance(1s);
  // One second takes the clock past the end of the motion, so this read gives the target and hands
  // back the animation's own request, leaving the manual one.
  EXPECT_EQ(animation::amount_value(*cells), core::Decimal(100));
  EXPECT_EQ(active(), 1u);
  EXPECT_EQ(animation::amount_value(*cells), core::Decimal(100)) << "the remembered value";
  EXPECT_EQ(active(), 1u) << "read again after the end: no second release";
  // One request is left and two releases follow, so the second finds the count at zero and must
  // leave it there instead of wrapping the unsigned value.
  animation::release_frame();
  animation::release_frame();
  EXPECT_EQ(active(), 0u) << "never below zero";
}

}  // namespace
}  // namespace vek::app::security
