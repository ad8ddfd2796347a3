/*
 * Checks the style functions that the app's views share, by reading the records they return;
 * nothing is drawn. The functions read the theme, the font family and the keymap from signals that
 * the fixture installs once for the suite and resets before each test. A test changes a signal and
 * calls the function again, or lets an effect do so, and compares colours, sizes and visibility.
 * Popover and tooltip tests move time by hand with the fixture's clock and scheduler. The later
 * tests go through the built-in themes and measure contrast, laying translucent colours over their
 * ground first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/kit/animation/popover_motion.h"
#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/charts/toggle_chips.h"
#include "app/logic/kit/components/card_styles.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/components/filter_bar.h"
#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/components/quote_card.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/components/sidebar.h"
#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/status/status_styles.h"
#include "app/logic/kit/tags/tag_chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/accounts/dated_positions_styles.h"
#include "app/logic/pages/accounts/tracking_dialog.h"
#include "app/logic/pages/allocation/page_styles.h"
#include "app/logic/pages/chart/inspector/catalog_list.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/chart/pane_footer.h"
#include "app/logic/pages/chart/shell/chart_type_menu.h"
#include "app/logic/pages/holdings/saved_views.h"
#include "app/logic/pages/import_review/decisions_panel.h"
#include "app/logic/pages/onboarding/overlay.h"
#include "app/logic/pages/onboarding/sources.h"
#include "app/logic/pages/overview_grid/handlers.h"
#include "app/logic/pages/overview_grid/paged_list.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/performance/chart_card.h"
#include "app/logic/pages/security/lots_styles.h"
#include "app/logic/pages/settings/tags.h"
#include "app/logic/pages/sidebar/footer.h"
#include "app/logic/pages/sidebar/main_sidebar.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/tags/picker_styles.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"
#include "reactive/reactive.h"

namespace vek::app::theme {
namespace {

using core::keymap::Key;
using core::keymap::KeyBinding;
using core::keymap::KeyChord;
using core::keymap::KeyContext;
using core::keymap::Keymap;
using core::keymap::KeymapAction;
using T = ThemeToken;
using namespace std::chrono_literals;

// A text engine that knows no family, so every named family falls back.
class NoFonts final : public FontCatalog {
 public:
  void register_built_in_faces() override {}
  std::vector<std::string> installed_families() override { return {}; }
};

// The theme, font-family and keymap cells the styles read, one set for the whole suite;
// each test starts from the built-in theme.
class SharedStyles : public app::testing::UiContextTest {
 protected:
  // Runs once, before the first test. The signals are created in the root scope, so they outlive
  // the scope of a single test, and they must exist before the install calls hand them to the
  // style code.
  static void SetUpTestSuite() {
    reactive::Scope::root().run([] {
      theme_signal() = reactive::create_signal(core::theme::built_in_default());
      family_signal() = reactive::create_signal(std::string());
      keymap_signal() = reactive::create_signal(std::shared_ptr<const Keymap>(std::make_shared<Keymap>()));
    });
    install_theme_signal(theme_signal());
    install_font_family_signal(family_signal());
    components::install_keymap_signal(keymap_signal());
    install_font_catalog(std::make_shared<NoFonts>());
  }
  // The base class is set up first, then values are put back into the installed signals. Creating
  // new signals here would leave the style code reading the old ones. The empty family stands for
  // the toolkit's default, and the empty keymap has no shortcut to show.
  void SetUp() override {
    UiContextTest::SetUp();
    theme_signal().set(core::theme::built_in_default());
    family_signal().set("");
    keymap_signal().set(std::make_shared<Keymap>());
  }
  // The static starts as an empty handle. The accessor returns a reference so that SetUpTestSuite
  // can assign the real signal into it; using it before then would reach a signal that was not
  // created.
  static reactive::Signal<Theme>& theme_signal() {
    static reactive::Signal<Theme> s;
    return s;
  }
  static reactive::Signal<std::string>& family_signal() {
    static reactive::Signal<std::string> s;
    return s;
  }
  static reactive::Signal<std::shared_ptr<const Keymap>>& keymap_signal() {
    static reactive::Signal<std::shared_ptr<const Keymap>> s;
    return s;
  }
  // Changes the scale inside the current theme and keeps its other values, so it can follow a
  // test's own theme change.
  static void set_scale(double scale) {
    theme_signal().update([scale](Theme& t) { t.fonts.scale = scale; });
  }
  // Replaces the whole keymap with one that holds this single binding, so a second call drops the
  // first binding. Several chords form a sequence pressed one after another, such as g then c.
  static void bind_keys(const KeymapAction& action, std::vector<KeyChord> keys) {
    auto map = std::make_shared<Keymap>();
    map->bindings.push_back(KeyBinding{std::move(keys), KeyContext::global(), action});
    keymap_signal().set(map);
  }
};

KeyChord key(char32_t c) { return KeyChord{Key::character(c)}; }

// Every style with a text size, by name; the fixed rows are listed apart.
struct Sized {
  std::string name;
  // Kept as a function rather than a finished record, because the test calls it again after
  // changing the scale.
  std::function<StyleRecord()> style;
};

// Starts with the shared text styles and adds styles from other places that need arguments or live
// in other modules. A style whose size should follow the scale is checked only if it is listed
// here or is among the shared ones.
std::vector<Sized> scaled_styles() {
  std::vector<Sized> all;
  for (const NamedStyle& n : shared_text_styles()) all.push_back({std::string(n.name), n.style});
  const std::vector<Sized> more = {
      {"body_strong_style",
       [] {
         return body_strong_style(Color{1, 2, 3, 255});
       }},
      {"selected_caption_text_style", [] { return selected_caption_text_style(true, false); }},
      {"metric_value_style", [] { return metric_value_style("1.2", false, false); }},
      {"note_group_header_style", note_group_header_style},
      {"key_stat_value_style", [] { return key_stat_value_style("—"); }},
      {"accent_banner_row_style", [] { return accent_banner_row_style(true, true); }},
      {"ghost_pill_button_style", ghost_pill_button_style},
      {"tile_button_style", tile_button_style},
      {"icon_button_style", [] { return icon_button_style(true); }},
      {"badge_style", badge_style},
      {"inline_input_style", inline_input_style},
      {"tooltip_style", tooltip_style},
      {"contrast_tooltip_style", contrast_tooltip_style},
      {"value_source_tooltip_style", value_source_tooltip_style},
      {"accent_text_button_style", accent_text_button_style},
      {"chip_style", [] { return components::chip_style({}, false); }},
      {"filter_chip_label_style", [] { return components::filter_chip_label_style(std::nullopt); }},
      {"chip_value_text_style", components::chip_value_text_style},
      {"choice_pill_style", [] { return components::choice_pill_style("a", "b"); }},
      {"popover_card_style", [] { return components::popover_card_style({}); }},
      {"tooltip_text_style", components::tooltip_text_style},
      {"info_card_style", components::info_card_style},
      {"card_value_style", components::card_value_style},
      {"key_cap_style", [] { return components::key_cap_style(true); }},
      {"sidebar_caption_style", [] { return components::sidebar_caption_style(false); }},
      {"raw file line_number_style", import_review::line_number_style},
      {"raw file line_text_style", import_review::line_text_style},
      {"raw file strip_text_style", import_review::strip_text_style},
      {"sidebar_title_style",
       [] {
         return components::sidebar_title_style(components::SidebarRowKind::Primary, false, false, false);
       }},
  };
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

TEST_F(SharedStyles, EveryTextSizeFollowsTheScaleAndTheFixedRowsDoNot) {
  const std::vector<Sized> styles = scaled_styles();
  std::vector<float> at_one;
  for (const Sized& s : styles) {
    const StyleRecord r = s.style();
    // Stops the test here if a style has no size, since the next line dereferences it.
    ASSERT_TRUE(r.font_size) << s.name;
    at_one.push_back(*r.font_size);
  }
  set_scale(1.5);
  // The functions are called afresh at the new scale and compared with the sizes noted before.
  // Both loops walk the same list, so index i means the same style in each.
  for (size_t i = 0; i < styles.size(); ++i) {
    EXPECT_FLOAT_EQ(*styles[i].style().font_size, at_one[i] * 1.5F) << styles[i].name;
  }
  // Fixed rows keep their literal sizes.
  EXPECT_EQ(notice_text_style(true, true).font_size, 11.0F);
  EXPECT_EQ(status::entry_time_style().font_size, 11.0F);
  EXPECT_EQ(components::caption_label_style().font_size, 10.0F);
  EXPECT_EQ(components::trend_card_value_style().font_size, 17.0F);
  EXPECT_EQ(components::sidebar_disclosure_glyph_style().font_size, 11.0F);

  // The product is not rounded to whole pixels: a caption of 11 at 1.25 is 13.75. A scale of zero
  // is passed on as it is, with no smallest size to hold it up.
  set_scale(1.25);
  EXPECT_EQ(caption_tertiary_style().font_size, 13.75F);
  set_scale(0.0);
  EXPECT_EQ(caption_tertiary_style().font_size, 0.0F);
}

// Compares each pair once, by starting j after i. Two equal records would mean two names for one
// look. The comparison is made in the built-in default theme.
TEST_F(SharedStyles, NoTwoSharedTextStylesLookTheSame) {
  const auto styles = shared_text_styles();
  for (size_t i = 0; i < styles.size(); ++i) {
    for (size_t j = i + 1; j < styles.size(); ++j) {
      EXPECT_NE(styles[i].style(), styles[j].style()) << styles[i].name << " and " << styles[j].name;
    }
  }
}

TEST_F(SharedStyles, AStyleEffectFollowsTheThemeAndAMissingColourIsGrey) {
  // Creating the effect runs it once and subscribes it to the theme signal. Both token changes are
  // put in one copy and set together, so the total is two runs, not three.
  int runs = 0;
  std::optional<Color> seen;
  scope.run([&] {
    reactive::create_effect([&] {
      ++runs;
      seen = caption_secondary_style().color;
    });
  });
  Theme next = core::theme::built_in_default();
  next.tokens[T::TextSecondary] = Color{1, 2, 3, 255};
  // A size where a colour is expected: the token is present but of the wrong kind, and the style
  // treats it like a missing one and uses the fallback grey.
  next.tokens[T::TextPrimary] = core::theme::TokenPixels{12};
  theme_signal().set(next);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(seen, (Color{1, 2, 3, 255}));
  EXPECT_EQ(caption_primary_style().color, kFallbackGrey);
}

TEST_F(SharedStyles, LinksChangeColourOnlyWhileHovered) {
  const StyleRecord remove = small_remove_link_style();
  EXPECT_EQ(remove.color, color(T::TextTertiary));
  ASSERT_TRUE(remove.hover);
  EXPECT_EQ(remove.hover->color, color(T::TextNegative));
  // The hover record carries only what differs from the resting one. With no size in it the text
  // keeps its size under the pointer, so the line around it does not shift.
  EXPECT_FALSE(remove.hover->font_size);
  EXPECT_EQ(remove.cursor, Cursor::Pointer);
}

TEST_F(SharedStyles, ValueTextsChooseTheirColourByTheWholeText) {
  struct Case {
    const char* text;
    T key_stat;
  };
  // Only a text that is exactly the long dash counts as a missing figure. A plain hyphen, or a
  // dash followed by more, is written in the primary tone.
  for (const Case& c : {Case{"—", T::TextTertiary}, Case{"-", T::TextPrimary}, Case{"—x", T::TextPrimary},
                        Case{"12.5", T::TextPrimary}}) {
    EXPECT_EQ(key_stat_value_style(c.text).color, color(c.key_stat)) << c.text;
  }
  // The flags say that the figure is signed and that it is a gain. The missing figure's dash is
  // looked at before them, so it stays tertiary even when both are set; without the first flag the
  // figure is neutral.
  EXPECT_EQ(metric_value_style("—", true, true).color, color(T::TextTertiary));
  EXPECT_EQ(metric_value_style("4%", true, true).color, color(T::TextPositive));
  EXPECT_EQ(metric_value_style("-4%", true, false).color, color(T::TextNegative));
  EXPECT_EQ(metric_value_style("4", false, false).color, color(T::TextPrimary));
  // A signed figure that reads zero is neither a gain nor a loss, whichever way it was rounded.
  const struct {
    const char* text;
    bool gain;
    T tone;
  } zeros[] = {{"0.00%", true, T::TextSecondary},   {"0.0%", false, T::TextSecondary},
               {"$0.00", true, T::TextSecondary},   {"\u00a50", false, T::TextSecondary},
               {"+0.01%", true, T::TextPositive},   {"-$0.01", false, T::TextNegative},
               {"0.10%/yr", true, T::TextPositive}, {"$10.00", false, T::TextNegative}};
  for (const auto& z : zeros) {
    EXPECT_EQ(figure_tone(z.text, z.gain), z.tone) << z.text;
    EXPECT_EQ(metric_value_style(z.text, true, z.gain).color, color(z.tone)) << z.text;
  }
  // No monospace family is installed here: the generic one.
  EXPECT_EQ(metric_value_style("4", false, false).font_family, "monospace");
}

TEST_F(SharedStyles, CalendarDaysOutsideTheMonthTakeTheTertiaryTextEvenWhenSelected) {
  Theme t = core::theme::built_in_default();
  // An alpha of 200 instead of 255 makes a further fade visible: the expected colour has to come
  // back with the very same alpha.
  t.tokens[T::TextTertiary] = Color{100, 110, 120, 200};
  theme_signal().set(t);
  // Not faded further: the tertiary tone is what still reads 4.5:1.
  const Color dim{100, 110, 120, 200};
  EXPECT_EQ(selected_caption_text_style(false, true).color, dim);
  EXPECT_EQ(selected_caption_text_style(false, false).color, dim);
  // The selected state matters only for days inside the month, where it switches the text to the
  // inverse tone; outside the month both states give the dim tone.
  EXPECT_EQ(selected_caption_text_style(true, true).color, color(T::TextInverse));
  EXPECT_EQ(selected_caption_text_style(true, false).color, color(T::TextPrimary));
}

TEST_F(SharedStyles, VisibilityRulesOfWatchedValues) {
  // A visible style leaves display unset instead of naming a value, so the element keeps whatever
  // layout it has. The notice needs both flags; either one missing hides it.
  EXPECT_EQ(notice_text_style(true, true).display, std::nullopt);
  EXPECT_EQ(notice_text_style(true, false).display, Display::None);
  EXPECT_EQ(notice_text_style(false, true).display, Display::None);
  // Spaces alone count as blank, so a text that would show nothing does not keep its row open.
  EXPECT_EQ(hide_when_blank_style("   ").display, Display::None);
  EXPECT_EQ(hide_when_blank_style("").display, Display::None);
  EXPECT_EQ(hide_when_blank_style(" a ").display, std::nullopt);
  EXPECT_EQ(hide_when_blank_style(" a ").align_items, AlignItems::Center);
  EXPECT_EQ(accent_banner_row_style(true, false).display, Display::None);
  EXPECT_EQ(accent_banner_row_style(false, true).display, Display::None);
  EXPECT_EQ(accent_banner_row_style(true, true).display, std::nullopt);
  EXPECT_EQ(modal_backdrop_style(false).display, Display::None);
  EXPECT_EQ(modal_backdrop_style(true).background, color(T::BgBackdrop));
}

TEST_F(SharedStyles, FilterChipLabelPadsOnlyWhenASummaryIsPresent) {
  EXPECT_EQ(components::filter_chip_label_style(std::nullopt).padding.left, std::nullopt);
  // What counts is whether a summary is present, not whether it has text: the empty string still
  // gets the padding, only nullopt goes without it.
  EXPECT_EQ(components::filter_chip_label_style(std::string()).padding.left, 6);
  EXPECT_EQ(components::filter_chip_label_style(std::string("3 accounts")).padding.left, 6);
  EXPECT_EQ(components::filter_chip_label_style(std::nullopt).hover->color, color(T::TextPrimary));
}

TEST_F(SharedStyles, PopoverCardOffsetScaleAndPlace) {
  // Halfway open the card stands 4 pixels above its place at 0.985 of its size. At 0.9995 the
  // difference from fully open is too small to see, and both transforms are left unset rather than
  // set to nearly nothing.
  const StyleRecord half = popover_card_look(0.5, 800);
  EXPECT_DOUBLE_EQ(*half.translate_y, -4.0);
  EXPECT_DOUBLE_EQ(*half.scale, 0.985);
  const StyleRecord open = popover_card_look(0.9995, 800);
  EXPECT_FALSE(open.translate_y);
  EXPECT_FALSE(open.scale);
  // The top margin grows with the second argument but not below 48: 200 gives 48, and 1000 gives
  // 180.
  EXPECT_DOUBLE_EQ(*popover_card_look(1, 200).margin.top, 48);
  EXPECT_DOUBLE_EQ(*popover_card_look(1, 1000).margin.top, 180);
  EXPECT_EQ(popover_card_look(1, 1000).width, Length::px(520));
}

TEST_F(SharedStyles, PopoverProgressJumpsWithoutMotionAndWaitsForATweenWithIt) {
  const animation::Instant t0 = clock->now();
  animation::MotionPrefs reduce;
  reduce.os_reduce_motion = true;
  animation::PopoverMotion m;
  // With reduced motion the step writes the target into progress at once and reports Settled, so
  // no tween is needed even though the captured flag allows one.
  EXPECT_EQ(animation::popover_progress_step(m, true, reduce, true, t0), animation::PopoverStep::Settled);
  EXPECT_EQ(m.progress, 1.0);

  // Motion allowed: the progress waits for the top bar's tween; a change of 0.001 is none.
  animation::PopoverMotion waiting;
  // AwaitTween leaves progress at 0 because the step does not start a tween itself. Jumping to 1
  // here would show the card fully open for a moment before its animation began.
  EXPECT_EQ(animation::popover_progress_step(waiting, true, animation::MotionPrefs{}, true, t0),
            animation::PopoverStep::AwaitTween);
  EXPECT_EQ(waiting.progress, 0.0);
  animation::PopoverMotion close{0.9995, std::nullopt};
  // The distance to the target is 0.0005, inside the tolerance, so there is nothing to wait for.
  // The value is left at 0.9995 and not rounded up to 1.
  EXPECT_EQ(animation::popover_progress_step(close, true, animation::MotionPrefs{}, true, t0),
            animation::PopoverStep::Settled);
  EXPECT_EQ(close.progress, 0.9995);
  // Without the captured flag the transitions switch decides, and it is off by default.
  animation::PopoverMotion plain;
  EXPECT_EQ(animation::popover_progress_step(plain, true, animation::MotionPrefs{}, false, t0),
            animation::PopoverStep::Settled);
  EXPECT_EQ(plain.progress, 1.0);
}

TEST_F(SharedStyles, PopoverStyleFollowsItsTweenAndGivesTheFrameBackOnce) {
  animation::PopoverMotion m;
  // The held frame raises the active count to 1. The style function has to give this hold back
  // when the tween ends, or frames would go on being requested with nothing moving.
  animation::request_frame();  // the top bar's hold for the tween it starts
  ASSERT_EQ(active(), 1U);
  // Linear easing over 100 ms makes the middle easy to work out: after 50 ms the progress is 0.5,
  // and the card is offset by -4 as in the still version of this check.
  m.tween = animation::Tween{clock->now(), 100ms, 0.0, 1.0, false, animation::Easing::Linear};
  int runs = 0;
  StyleRecord last;
  scope.run([&] {
    reactive::create_effect([&] {
      ++runs;
      // Computing the style also moves m forward: it samples the tween at the clock's time and
      // stores the progress. Running inside an effect, it is called again on each tick while the
      // tween lasts.
      last = animation::popover_card_style(m, true, 1000, true);
    });
  });
  EXPECT_EQ(m.progress, 0.0);
  ASSERT_TRUE(tick(50ms));
  EXPECT_DOUBLE_EQ(m.progress, 0.5);
  EXPECT_DOUBLE_EQ(*last.translate_y, -4.0);
  ASSERT_TRUE(tick(50ms));
  // At the end three things happen together: progress lands exactly on 1, the tween is cleared,
  // and the held frame is released.
  EXPECT_EQ(m.progress, 1.0);
  EXPECT_FALSE(m.tween);
  EXPECT_FALSE(last.scale);
  EXPECT_EQ(active(), 0U);
  // One more tick must not run the effect again, which shows that it no longer depends on frames.
  // The count staying at 0 shows that the hold was not released a second time.
  const int settled = runs;
  tick();
  EXPECT_EQ(runs, settled);
  EXPECT_EQ(active(), 0U);
}

TEST_F(SharedStyles, BoxesThatDependOnTheWindowOrTheCaller) {
  // The first argument is the widest the card may be, and 240 is the narrowest in these cases.
  // Room of 400 gives 376, room of 200 is raised to 240, and room of 1400 is held to 300.
  EXPECT_EQ(tour_card_style(560, 400).width, Length::px(376));
  EXPECT_EQ(tour_card_style(560, 200).width, Length::px(240));
  EXPECT_EQ(tour_card_style(300, 1400).width, Length::px(300));
  const StyleRecord narrow = dropdown_popup_style(false, 120);
  // The list inside the popup is at least 160 wide even under a narrower trigger of 120, while the
  // popup's own minimum stays at 120. A trigger of 300 is already above that floor and passes
  // through unchanged.
  EXPECT_EQ(narrow.dropdown_class->scroll_view_class->min_width, Length::px(160));
  EXPECT_EQ(narrow.dropdown_class->min_width, Length::px(120));
  EXPECT_EQ(narrow.dropdown_class->width, Length::automatic());
  // The flag in the first argument decides the width: off leaves it unset, on makes the control
  // fill its parent.
  EXPECT_FALSE(narrow.width);
  const StyleRecord wide = dropdown_popup_style(true, 300);
  EXPECT_EQ(wide.dropdown_class->scroll_view_class->min_width, Length::px(300));
  EXPECT_EQ(wide.width, Length::percent(100));
}

TEST_F(SharedStyles, RootScrollHandlesTooltipsAndFamily) {
  Theme t = core::theme::built_in_default();
  // The two greys are set by hand and the soft shadow is removed, so the checks below do not rest
  // on the built-in theme happening to have suitable values.
  t.tokens[T::TextTertiary] = Color{200, 200, 200, 255};
  t.tokens[T::TextSecondary] = Color{150, 150, 150, 255};
  t.tokens.erase(T::ShadowSoft);
  t.fonts.ui = "Not Installed Sans";
  theme_signal().set(t);
  const StyleRecord root = root_style();
  const ScrollBars& bars = *root.scroll_view_class->scroll_bars;
  // Handles must stand out from both the page and the card, at rest and hovered. The tiny
  // allowance of 1e-9 is for a colour adjusted to meet the limit exactly, whose ratio may come out
  // a rounding error below it.
  for (const Color ground : {color(T::BgPrimary), color(T::BgSurface)}) {
    EXPECT_GE(contrast_ratio(*bars.handle->background, ground), kGlyphContrast - 1e-9);
    EXPECT_GE(contrast_ratio(*bars.handle->hover->background, ground), kGlyphContrast - 1e-9);
  }
  // A missing shadow key falls to black.
  const Color shadow = root.tooltip_class->shadow->color;
  EXPECT_EQ(shadow.r + shadow.g + shadow.b, 0);
  EXPECT_EQ(root.tooltip_class->z_index, 2000);
  EXPECT_GE(contrast_ratio(*root.tooltip_class->color, *root.tooltip_class->background), 7.0 - 1e-9);

  EXPECT_FALSE(root.font_family);  // empty setting: the toolkit's default
  // This setting is a marker that asks for the theme's own family, not the name of a font. The
  // theme names one that the empty catalog does not know, so the generic sans-serif is used; the
  // generic name "serif" is accepted as it stands.
  family_signal().set("@theme-default");
  EXPECT_EQ(root_style().font_family, "sans-serif");
  family_signal().set("serif");
  EXPECT_EQ(root_style().font_family, "serif");
}

TEST_F(SharedStyles, ChipsCaptionsAndDots) {
  using std::chrono::year_month_day;
  const year_month_day march5{std::chrono::year{2025}, std::chrono::March, std::chrono::day{5}};
  EXPECT_EQ(components::relative_day_text(0), "today");
  EXPECT_EQ(components::relative_day_text(1), "tomorrow");
  // Today and tomorrow have words of their own; from two days on the number is written out.
  EXPECT_EQ(components::relative_day_text(2), "in 2d");
  EXPECT_EQ(components::name_date_caption_text(std::string("Earnings"), march5, 3),
            "Earnings · Mar 5 · in 3d");
  // Without a name its separator goes too, so the caption starts with the date.
  EXPECT_EQ(components::name_date_caption_text(std::nullopt, march5, 0), "Mar 5 · today");
  // The seventh day is still inside the highlighted week and the eighth is outside it.
  EXPECT_EQ(components::name_date_caption_color(7), color(T::EventEarnings));
  EXPECT_EQ(components::name_date_caption_color(8), color(T::TextSecondary));
  // The radius is half of the given size, 7 / 2 = 3.5, which makes the square box a circle.
  EXPECT_EQ(components::color_dot_style(Color{}, 7).radius, 3.5);
  // A shrink factor of 0 keeps the pill at its natural width in a crowded row, instead of
  // squeezing its text.
  EXPECT_EQ(components::pill_look_style().flex_shrink, 0);

  // A chip turned active loses its hover-only colour and gains the hover background.
  const StyleRecord inactive = components::chip_style({}, false);
  const StyleRecord active = components::chip_style({}, true);
  EXPECT_TRUE(inactive.hover);
  EXPECT_FALSE(active.hover);
  EXPECT_EQ(active.background, color(T::BgHover));
  EXPECT_EQ(active.color, color(T::TextPrimary));
}

TEST_F(SharedStyles, ShortcutTextsFollowARebinding) {
  using state::View;
  // With nothing bound the label is the bare name, without the gap that separates a shortcut.
  EXPECT_EQ(components::nav_item_label(View::Chart), "Charts");
  bind_keys(components::open_view_action(View::Chart), {key('g'), key('c')});
  // The chords of a sequence are shown in upper case with a space between them. The Notes label
  // below is unchanged, since the binding is for the Chart view alone.
  EXPECT_EQ(components::nav_item_label(View::Chart), "Charts   G C");
  EXPECT_EQ(components::nav_item_label(View::Notes), "Notes");

  const KeymapAction palette = KeymapAction::plain(KeymapAction::Kind::TogglePalette);
  EXPECT_EQ(components::shortcut_key_cap_text(palette), "");
  EXPECT_EQ(components::key_cap_style(false).display, Display::None);
  // The last flag of the chord is the one printed as Ctrl; with the others off the cap reads
  // "Ctrl+K".
  bind_keys(palette, {KeyChord{Key::character('k'), false, false, false, true}});
  EXPECT_EQ(components::shortcut_key_cap_text(palette), "Ctrl+K");

  // A label bound in an effect follows the keymap signal.
  std::string shown;
  // The effect subscribes to the keymap by computing the label, so bind_keys below changes the
  // shown text without a further call here.
  scope.run([&] { reactive::create_effect([&] { shown = components::nav_item_label(View::Overview); }); });
  EXPECT_EQ(shown, "Overview");
  bind_keys(components::open_view_action(View::Overview), {key('g'), key('o')});
  EXPECT_EQ(shown, "Overview   G O");
}

TEST_F(SharedStyles, SnapshotTooltipNamesTheLatestDateOfTheHolding) {
  using std::chrono::year;
  using std::chrono::year_month_day;
  // The entries differ in date and account only. The one for the other account has the latest date
  // of the three and must be passed over, since symbol and account both have to match.
  const components::SnapshotEntry jan{"ACME", "acct",
                                      year_month_day{year{2025}, std::chrono::January, std::chrono::day{31}}};
  const components::SnapshotEntry mar{"ACME", "acct",
                                      year_month_day{year{2025}, std::chrono::March, std::chrono::day{5}}};
  const components::SnapshotEntry other{"ACME", "other",
                                        year_month_day{year{2026}, std::chrono::May, std::chrono::day{1}}};
  EXPECT_EQ(components::snapshot_tooltip_text("ACME", "acct", std::vector{jan, mar, other}),
            "As of Mar 5, 2025");
  // The same answer with the entries reversed shows that the latest date is looked for, not the
  // last or first match. With no match the text falls back to "Snapshot".
  EXPECT_EQ(components::snapshot_tooltip_text("ACME", "acct", std::vector{mar, jan}), "As of Mar 5, 2025");
  EXPECT_EQ(components::snapshot_tooltip_text("ACME", "acct", std::vector{other}), "Snapshot");
}

TEST_F(SharedStyles, HintTooltipsOpenAfterTheRestOrAtOnceOnAClick) {
  auto timing = std::make_shared<components::TooltipTiming>();
  timing->delay = components::kHintTooltipDelay;
  timing->open_on_click = true;
  int shows = 0;
  int hides = 0;
  timing->show = [&] { ++shows; };
  timing->hide = [&] { ++hides; };

  // Entering only schedules the opening; show is not called until the scheduler fires.
  components::tooltip_pointer_entered(timing, *scheduler);
  ASSERT_EQ(scheduler->pending.size(), 1U);
  EXPECT_EQ(scheduler->pending[0].delay, 220ms);
  EXPECT_EQ(shows, 0);
  scheduler->fire();
  EXPECT_EQ(shows, 1);
  components::tooltip_pointer_left(*timing);
  EXPECT_EQ(hides, 1);

  // Leaving before the delay drops the waiting opening.
  components::tooltip_pointer_entered(timing, *scheduler);
  components::tooltip_pointer_left(*timing);
  scheduler->fire();
  EXPECT_EQ(shows, 1);
  // The count of hides stays at 1: the tooltip was not open on this second visit, so leaving it
  // had nothing to hide.
  EXPECT_EQ(hides, 1);

  // A click opens at once; the delayed opening then finds it open.
  components::tooltip_pointer_entered(timing, *scheduler);
  components::tooltip_pressed(*timing);
  EXPECT_EQ(shows, 2);
  scheduler->fire();
  EXPECT_EQ(shows, 2);

  timing->open_on_click = false;
  // Leaving first closes the tooltip opened by the click above. The press that follows then meets
  // a closed tooltip, so the unchanged count comes from the switch being off and not from it being
  // open already.
  components::tooltip_pointer_left(*timing);
  components::tooltip_pressed(*timing);
  EXPECT_EQ(shows, 2);
}

TEST_F(SharedStyles, CardTextsReachTheirContrastOnTheTooltipSurface) {
  // Text tones of 235 and 220 on a ground of 250 can hardly be read. The card styles therefore
  // have to move them away from the theme's values, which lets the test see that they correct
  // contrast and do not just copy tokens.
  Theme light = core::theme::built_in_default();
  light.kind = ThemeKind::Light;
  light.tokens[T::BgElevated] = Color{250, 250, 250, 255};
  light.tokens[T::TextTertiary] = Color{235, 235, 235, 255};
  light.tokens[T::TextSecondary] = Color{220, 220, 220, 255};
  theme_signal().set(light);
  const Color bg = elevated_background();
  // A card's notes and footnotes are read as its figures are: 4.5:1 at least.
  EXPECT_GE(contrast_ratio(*components::card_note_style().color, bg), 4.5 - 1e-9);
  // The upper limit shows that the note is darkened just enough: pushing it straight to black
  // would pass the lower limit but lose the quiet tone of a note.
  EXPECT_LT(contrast_ratio(*components::card_note_style().color, bg), 4.8) << "raised no further";
  EXPECT_GE(contrast_ratio(*components::card_footnote_style().color, bg), 4.5 - 1e-9);
  EXPECT_GE(contrast_ratio(*components::card_heading_style().color, bg), 4.5 - 1e-9);
  EXPECT_GE(contrast_ratio(*components::card_value_style().color, bg), 7.0 - 1e-9);

  theme_signal().set(core::theme::built_in_default());
  EXPECT_EQ(components::card_footnote_style().font_size, 11.0F);
  EXPECT_EQ(components::card_note_style().font_size, 10.0F);

  // A theme without its own TextPrimary writes formulas in grey, not along the chain.
  Theme bare = core::theme::built_in_default();
  bare.tokens.erase(T::TextPrimary);
  theme_signal().set(bare);
  EXPECT_EQ(components::trend_card_value_style().color, kFallbackGrey);
}

TEST_F(SharedStyles, InfoNotesAndTrendCaptionRoom) {
  using components::note_text;
  EXPECT_EQ(note_text(std::string("a"), std::string("b")), "a · b");
  EXPECT_EQ(note_text(std::nullopt, std::string("b")), "b");
  // An empty text is still a note that is present and gives an empty string; nullopt comes back
  // only when both parts are absent.
  EXPECT_EQ(note_text(std::string(), std::nullopt), "");
  EXPECT_EQ(note_text(std::nullopt, std::nullopt), std::nullopt);

  // Only the first number differs between these two calls: at 30 there is room for the caption, at
  // 40 there is not and it is hidden. With the three numbers at zero the caption is shown.
  EXPECT_EQ(components::trend_card_caption_style(30, 120, 60).display, std::nullopt);
  EXPECT_EQ(components::trend_card_caption_style(40, 120, 60).display, Display::None);
  EXPECT_EQ(components::trend_card_caption_style(0, 0, 0).display, std::nullopt);
  EXPECT_EQ(components::trend_card_change_style(false).color, color(T::TextNegative));
  // The brackets around the percentage are dropped and the text inside them kept.
  EXPECT_EQ(components::trend_card_change_text("12 (3.1%)"), "12 3.1%");
}

TEST_F(SharedStyles, SidebarRowsByKindAndState) {
  using components::SidebarRowKind;
  EXPECT_EQ(components::sidebar_title_text(SidebarRowKind::SectionHeader, "Pinned"), "PINNED");
  EXPECT_EQ(components::sidebar_title_text(SidebarRowKind::Primary, "Pinned"), "Pinned");
  // The capital form of ß is two letters, so the title grows by one. Changing case one character
  // at a time within ASCII would leave it as it was.
  EXPECT_EQ(components::sidebar_title_text(SidebarRowKind::SectionHeader, "straße"), "STRASSE");

  // The header is asked for as selected and still has neither a fill nor a hover look: a section
  // title is not shown as a chosen row.
  const StyleRecord header = components::sidebar_row_style(SidebarRowKind::SectionHeader, true, false);
  EXPECT_FALSE(header.background);
  EXPECT_FALSE(header.hover);
  EXPECT_EQ(header.column_gap, 5);
  // A section's name is read: secondary, primary while its row is hot.
  EXPECT_EQ(components::sidebar_title_style(SidebarRowKind::SectionHeader, true, false, false).color,
            color(T::TextPrimary));
  EXPECT_EQ(components::sidebar_title_style(SidebarRowKind::SectionHeader, false, false, false).color,
            color(T::TextSecondary));
  EXPECT_EQ(components::sidebar_title_style(SidebarRowKind::SectionHeader, false, false, false).font_size,
            10.5F);

  const StyleRecord selected = components::sidebar_row_style(SidebarRowKind::Primary, true, false);
  EXPECT_EQ(selected.background, color(T::BgSelected));
  // A selected row has no hover record, so its selection fill is not replaced by the hover fill
  // while the pointer is on it.
  EXPECT_FALSE(selected.hover);
  // The third argument narrows the gap between the parts of a secondary row by one pixel, from 8
  // to 7.
  EXPECT_EQ(components::sidebar_row_style(SidebarRowKind::Secondary, false, true).column_gap, 7);
  EXPECT_EQ(components::sidebar_row_style(SidebarRowKind::Secondary, false, false).column_gap, 8);
  EXPECT_EQ(components::sidebar_row_style(SidebarRowKind::Secondary, false, false).hover->background,
            color(T::BgHover));
  EXPECT_EQ(components::sidebar_title_style(SidebarRowKind::Primary, false, false, true).flex_shrink, 0);
  // The box is hidden for just one of the combinations tried, the first flag on and the second
  // off; the other two leave display unset.
  EXPECT_EQ(components::sidebar_disclosure_box_style(true, false).display, Display::None);
  EXPECT_EQ(components::sidebar_disclosure_box_style(true, true).display, std::nullopt);
  EXPECT_EQ(components::sidebar_disclosure_box_style(false, false).display, std::nullopt);
}

TEST_F(SharedStyles, ModalCardReadsTheThemesOwnBorderAndShadow) {
  Theme t = core::theme::built_in_default();
  t.tokens[T::BorderDefault] = Color{1, 2, 3, 255};
  t.tokens[T::ShadowStrong] = Color{4, 5, 6, 7};
  theme_signal().set(t);
  StyleRecord card = app::components::modal_card_style(420);
  EXPECT_EQ(card.width, Length::px(420));
  EXPECT_EQ(card.border_top.color, (Color{1, 2, 3, 255}));
  EXPECT_EQ(card.border_left.width, 1);
  EXPECT_EQ(card.radius, 10);
  EXPECT_EQ(card.padding.left, 24);
  EXPECT_EQ(card.shadow->blur, 18);
  EXPECT_EQ(card.shadow->offset_y, 6);
  EXPECT_EQ(card.shadow->color, (Color{4, 5, 6, 7}));

  // Without the keys: grey #3C3C3C (no fallback chain) and black by the theme's kind.
  t.tokens.erase(T::BorderDefault);
  t.tokens.erase(T::ShadowStrong);
  theme_signal().set(t);
  card = app::components::modal_card_style(420);
  EXPECT_EQ(card.border_top.color, (Color{0x3C, 0x3C, 0x3C, 255}));
  // The alpha 0x47 is 71 of 255, about 28 %, and the light theme's 0x2E is 46 of 255, about 18 %,
  // so the fallback shadow is weaker on a light ground.
  EXPECT_EQ(card.shadow->color, (Color{0, 0, 0, 0x47}));
  t.kind = ThemeKind::Light;
  theme_signal().set(t);
  EXPECT_EQ(app::components::modal_card_style(420).shadow->color, (Color{0, 0, 0, 0x2E}));

  EXPECT_EQ(app::components::label_with_detail("Price", std::string("USD")), "Price \u00b7 USD");
  // Here an empty detail counts as none and the separator is dropped, unlike note_text, which
  // keeps an empty text as a present note.
  EXPECT_EQ(app::components::label_with_detail("Price", std::string()), "Price");
  EXPECT_EQ(app::components::label_with_detail("Price", std::nullopt), "Price");
}

TEST_F(SharedStyles, TagChipsTintTheirOwnColour) {
  const Color teal = tag_color(core::TagColor::Teal);
  const StyleRecord chip = tags::tag_chip_style(true, core::TagColor::Teal);
  // The tint keeps the colour's channels and lowers its alpha with a bitwise and. For an opaque
  // colour 255 & 0x24 is 0x24, or 36; for other alphas this is not the same as scaling.
  EXPECT_EQ(chip.background, (Color{teal.r, teal.g, teal.b, static_cast<uint8_t>(teal.a & 0x24)}));
  EXPECT_EQ(chip.hover->background, (Color{teal.r, teal.g, teal.b, static_cast<uint8_t>(teal.a & 0x42)}));
  EXPECT_EQ(chip.cursor, Cursor::Pointer);
  EXPECT_EQ(chip.font_size, caption_size());
  EXPECT_EQ(chip.font_weight, current().fonts.weight_emphasis);
  EXPECT_EQ(chip.padding.left, 8);
  EXPECT_EQ(chip.padding.top, 2);
  EXPECT_EQ(chip.flex_shrink, 0);

  // A chip that cannot be clicked shows neither the pointer nor a hover tint, so it does not look
  // like a button.
  const StyleRecord still = tags::tag_chip_style(false, core::TagColor::Teal);
  EXPECT_FALSE(still.cursor);
  EXPECT_FALSE(still.hover);

  // A light theme takes the light table.
  Theme light = core::theme::built_in_default();
  light.kind = ThemeKind::Light;
  theme_signal().set(light);
  // Fading an opaque colour by 0x24 / 255 gives the same alpha of 36 as the mask above. The light
  // table is named outright, so a chip that went on using the dark one would fail.
  EXPECT_EQ(tags::tag_chip_style(true, core::TagColor::Teal).background,
            theme::fade(tag_color(ThemeKind::Light, core::TagColor::Teal), 0x24 / 255.0));
}

// A line of a few chips keeps the first ones and counts the rest in "+N", naming them in order.
TEST(TagChipLine, TheFirstFewShowAndTheRestAreCounted) {
  std::vector<tags::TagChip> chips;
  for (const char* name : {"Core", "AI", "Dividend", "Value", "Growth"})
    chips.push_back({core::TagId(std::string("t-") + name), name, core::TagColor::Blue});
  const struct {
    size_t count;
    size_t shown;
    std::optional<std::string> more;
    std::string hidden;
  } cases[] = {
      {0, 0, std::nullopt, ""},
      {3, 3, std::nullopt, ""},
      {4, 3, "+1", "Value"},
      {5, 3, "+2", "Value, Growth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // The limit is 3 shown chips. A fourth is folded into "+1" rather than drawn in the counter's
    // place, and three chips or fewer have no counter and an empty list of hidden names.
    const tags::ChipLine line =
        tags::chip_line(std::vector<tags::TagChip>(chips.begin(), chips.begin() + c.count), 3);
    EXPECT_EQ(line.shown, std::vector<tags::TagChip>(chips.begin(), chips.begin() + c.shown));
    EXPECT_EQ(line.more, c.more);
    EXPECT_EQ(line.hidden_names, c.hidden);
  }
}

// Every tag colour's chip text reads 4.5:1 at rest and hovered, on the page, on the card and
// in a hovered or selected table row, in every built-in theme, however the painter rounds the
// tint's blend.
TEST_F(SharedStyles, TagChipTextReadsOnItsTintAtRestAndHovered) {
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    // The chip styles read the theme signal, so it has to be set before they are called; the
    // records are then computed anew for each theme.
    theme_signal().set(t);
    for (uint8_t tag = 0; tag < core::TagColor::kCount; ++tag) {
      const StyleRecord chip =
          tags::tag_chip_style(true, core::TagColor(static_cast<core::TagColor::Code>(tag)));
      for (const ThemeToken ground :
           {ThemeToken::BgSurface, ThemeToken::BgPrimary, ThemeToken::BgHover, ThemeToken::BgSelected}) {
        const Color under = color(ground);
        // The tint is translucent, so the text is measured against the blend of tint and ground
        // and not against the tint itself. One ground can give more than one blend, depending on
        // rounding, and each must pass.
        for (const Color rest : laid_over_either_way(*chip.background, under))
          EXPECT_GE(contrast_ratio(*chip.color, rest), 4.5)
              << int(tag) << " on " << core::theme::token_name(ground);
        for (const Color hovered : laid_over_either_way(*chip.hover->background, under))
          EXPECT_GE(contrast_ratio(*chip.hover->color, hovered), 4.5)
              << int(tag) << " hovered on " << core::theme::token_name(ground);
      }
    }
  }
}

// A control's outline is what shows where it is: it stands 3:1 from the control's own fill
// (laid over the page) and from the surfaces a control sits on, at rest and hovered, in
// every built-in theme. Card borders and dividers only decorate and are not measured here.
TEST_F(SharedStyles, ControlOutlinesStandThreeToOneFromTheirFillAndSurfaceInEveryTheme) {
  // The styles are held as functions so that they are computed after each theme is set. The name
  // goes into the trace and tells which control failed.
  const std::vector<std::pair<const char*, std::function<StyleRecord()>>> controls = {
      {"secondary button",
       [] {
         return components::button_style(components::ButtonVariant::Secondary, components::ButtonSize::Small,
                                         false, false);
       }},
      {"text input", [] { return components::text_input_style(); }},
      {"form field", [] { return components::form_field_style(); }},
      {"select", [] { return components::select_trigger_style(120, false); }},
      {"segmented control", [] { return theme::segmented_group_style(); }},
      {"switch, off", [] { return theme::switch_track_style(false); }},
      {"chart square button", [] { return chart_shell::square_28_button_style(); }},
      {"chip", [] { return components::pill_look_style(); }},
      {"choice pill", [] { return components::choice_pill_style("a", "b"); }},
      {"radio ring", [] { return accounts::tracking_radio_style(false); }},
      {"chart range presets", [] { return chart_pane::range_preset_group_style(); }},
      {"chart range button", [] { return chart_pane::range_button_style(); }},
      {"number input", [] { return components::number_input_style(72); }},
      {"outline button", [] { return outline_button_style(80); }},
  };
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    theme_signal().set(t);
    for (const auto& [name, style] : controls) {
      SCOPED_TRACE(name);
      const StyleRecord rest = style();
      // A control without a visible border has no outline to measure, so this counts as a failure
      // and ends the test before the colour is dereferenced.
      ASSERT_TRUE(rest.border_top.width > 0.0 && rest.border_top.color);
      const Color outline = *rest.border_top.color;
      for (const ThemeToken page : {ThemeToken::BgPrimary, ThemeToken::BgSurface, ThemeToken::BgElevated}) {
        const Color under = color(page);
        EXPECT_GE(contrast_ratio(outline, under), 3.0) << "on the surface";
        // Some controls have no fill of their own, and then the surface alone is compared. A fill
        // is laid over the surface first, because a translucent one takes on part of its colour.
        if (rest.background) {
          EXPECT_GE(contrast_ratio(outline, laid_over(*rest.background, under)), 3.0) << "on its fill";
        }
        if (rest.hover && rest.hover->background) {
          // A hover record that names no border colour leaves the resting outline in place, so
          // that colour is measured against the hovered fill.
          const Color line = rest.hover->border_top.color.value_or(outline);
          EXPECT_GE(contrast_ratio(line, laid_over(*rest.hover->background, under)), 3.0) << "hovered";
        }
      }
    }
  }
}

// A selected option's fill sits just inside its group's outline: the outline stands 3:1 from
// that fill too (laid over the group's own fill and the page or card), in every built-in
// theme.
TEST_F(SharedStyles, AGroupsOutlineStandsThreeToOneFromTheSelectedOptionInIt) {
  // Each group is paired with its option in the selected state, the one whose fill touches the
  // outline from inside.
  const std::vector<std::tuple<const char*, std::function<StyleRecord()>, std::function<StyleRecord()>>>
      groups = {
          {"segmented control", [] { return theme::segmented_group_style(); },
           [] { return components::segmented_option_style(false, true); }},
          {"chart range presets", [] { return chart_pane::range_preset_group_style(); },
           [] { return tags::range_pill_style(true); }},
      };
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    theme_signal().set(t);
    for (const auto& [name, group_style, option_style] : groups) {
      SCOPED_TRACE(name);
      const StyleRecord group = group_style();
      const StyleRecord option = option_style();
      ASSERT_TRUE(group.border_top.color && group.background && option.background);
      for (const ThemeToken page : {ThemeToken::BgPrimary, ThemeToken::BgSurface}) {
        // The layers are blended from the bottom up: the page, then the group's fill, then the
        // selected option's fill. With translucent fills another order would give a colour that is
        // not seen on screen.
        const Color fill = laid_over(*option.background, laid_over(*group.background, color(page)));
        EXPECT_GE(contrast_ratio(*group.border_top.color, fill), 3.0) << core::theme::token_name(page);
      }
    }
  }
}

// Closures that views of other pages attach: the tag colour menu's "Auto" and the 52-week
// bar's fill.
TEST_F(SharedStyles, SmallClosuresOfOtherViews) {
  // The page state is created inside the test's scope, which then owns its signals.
  const settings::TagsPageState page = scope.run([] { return settings::create_tags_page_state(); });
  std::vector<state::TagMutation> sent;
  const settings::TagEditAction edit = std::make_shared<const std::function<void(const state::TagMutation&)>>(
      [&](const state::TagMutation& m) { sent.push_back(m); });
  // The first pass has no action, the second has one. The target is set again in each pass because
  // picking a colour clears it. One recorded mutation after both passes shows that the null action
  // was passed over without stopping the menu from closing.
  for (const bool with_action : {false, true}) {
    page.palette_target.set(core::TagId("t1"));
    settings::pick_tag_color(page, core::TagId("t1"), std::nullopt, with_action ? edit : nullptr);
    EXPECT_EQ(page.palette_target.get_untracked(), std::nullopt) << "the menu closes, action or not";
  }
  ASSERT_EQ(sent.size(), 1u);
  const auto* recolor = std::get_if<state::tag_edit::Recolor>(&sent[0]);
  ASSERT_TRUE(recolor);
  EXPECT_EQ(recolor->tag_id, core::TagId("t1"));
  EXPECT_EQ(recolor->color, std::nullopt) << "Auto: no colour";

  struct Fill {
    double position;
    double percent;
  } fills[] = {{0.0, 0}, {0.25, 25}, {1.0, 100}, {1.4, 100}, {-0.2, 0}, {std::nan(""), 0}};
  // Positions outside 0 to 1 are held to the ends: 1.4 gives 100 and -0.2 gives 0. NaN has to
  // become 0 by a check of its own or a suitably ordered comparison, since comparisons with it are
  // false and it can slip through a plain clamp.
  for (const Fill& f : fills) {
    const StyleRecord st = security::week52_fill_style(f.position);
    ASSERT_TRUE(st.width) << f.position;
    EXPECT_EQ(st.width->unit, Length::Unit::Percent);
    EXPECT_DOUBLE_EQ(st.width->value, f.percent) << f.position;
    EXPECT_EQ(st.background, color(ThemeToken::TextAccent));
    EXPECT_EQ(st.radius, 2.0);
  }
}

// Captions a person reads (a region's note, "Recent", a section's name, "Skip tour", an
// option's caption, the sync line, a chart's ticks) reach 4.5:1 on the surfaces they sit on
// in every built-in theme; only placeholders, disabled controls and a missing figure's "—"
// may be faint.
TEST_F(SharedStyles, ReadCaptionsReachFourAndAHalfToOneInEveryBuiltInTheme) {
  using T = core::theme::ThemeToken;
  // Page captions are measured on both the page and the card ground, sidebar captions on the
  // sidebar's ground alone, where they are drawn.
  const std::vector<T> page = {T::BgPrimary, T::BgSurface};
  const std::vector<T> sidebar = {T::BgSidebar};
  const struct {
    const char* name;
    std::function<StyleRecord()> style;
    std::vector<T> surfaces;
  } captions[] = {
      {"allocation region note", allocation::region_note_style, page},
      {"sidebar \"Recent\"", sidebar::caption_secondary_small_style, sidebar},
      {"sidebar section name",
       [] {
         return components::sidebar_title_style(components::SidebarRowKind::SectionHeader, false, false,
                                                false);
       },
       sidebar},
      {"sidebar row caption", [] { return components::sidebar_caption_style(false); }, sidebar},
      {"sidebar sync line", sidebar::footer_sync_style, sidebar},
      {"tour hint", onboarding::hint_style, page},
      {"skip tour", onboarding::skip_link_style, page},
      {"widget option caption", overview_grid::option_caption_style, page},
      {"quote caption", [] { return components::quote_caption_style(false); }, page},
      {"lots account", security::lots_account_title_style, page},
      {"dated positions column", [] { return accounts::column_header_text_style(80); }, page},
      {"tag card subtitle", tags::tag_card_subtitle_style, page},
      {"table group count", components::table::group_badge_style, page},
      {"caption text", caption_secondary_style, page},
      {"small text", small_secondary_text_style, page},
      {"section title", caption_strong_secondary_style, page},
  };
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    theme_signal().set(t);
    for (const auto& c : captions) {
      const StyleRecord s = c.style();
      // A style without a colour would inherit one that this test cannot see, so it is reported by
      // name instead of being dereferenced.
      ASSERT_TRUE(s.color) << c.name;
      for (const T surface : c.surfaces)
        EXPECT_GE(contrast_ratio(*s.color, color(surface)), 4.5 - 1e-9)
            << c.name << " on " << core::theme::token_name(surface);
    }
  }
  theme_signal().set(core::theme::built_in_default());
}

// A disabled control looks disabled beside an enabled one by more than a shade: its colour is
// the enabled one faded (alpha well below), its contrast clearly lower, and it has no hover
// look and no pointer; its text still reads 4.5:1 (a glyph 3:1) on the grounds it sits on (the
// page, a card or dialog, the sidebar), and as faint text must on a menu's raised panel (3.2:1),
// in every built-in theme.
TEST_F(SharedStyles, DisabledControlsFadeYetStayReadableInEveryBuiltInTheme) {
  using T = core::theme::ThemeToken;
  using components::ButtonSize;
  using components::ButtonVariant;
  struct Case {
    const char* name;
    // Takes true for disabled. Some of the style functions take an enabled flag instead, which is
    // why several rows below pass the negated value.
    std::function<StyleRecord(bool disabled)> style;
    // The lowest contrast the disabled look may have: 4.5 for text, 3.0 for glyphs and 3.2 for the
    // menu row.
    double min_ratio;
    std::optional<T> fill;  // the control's own ground; none: the page's, a card's, the sidebar's
    bool raised = false;    // on a menu's raised panel
  };
  const auto button = [](ButtonVariant v) {
    // The variant is captured by value, since the returned function is called long after this one
    // has ended.
    return [v](bool off) { return components::button_style(v, ButtonSize::Small, off, false); };
  };
  // Disabled by its view's state: the view lays the disabled record over it and drops hover.
  const auto icon_button = [](bool off) {
    StyleRecord s = components::icon_button_style(24, std::nullopt, false);
    if (!off) return s;
    // The disabled record is merged first and hover removed last, so no hover look is left
    // whichever of the two records brought it.
    if (s.disabled) s = layered(s, *s.disabled);
    s.hover.reset();
    return s;
  };
  const Case cases[] = {
      {"ghost button", button(ButtonVariant::Ghost), 4.5, std::nullopt},
      {"secondary button", button(ButtonVariant::Secondary), 4.5, T::BgElevated},
      {"danger button", button(ButtonVariant::Danger), 4.5, std::nullopt},
      {"command bar toggle (Back, Forward)",
       [](bool off) { return components::icon_toggle_style(!off, false); }, 3.0, std::nullopt},
      {"icon button", icon_button, 3.0, std::nullopt},
      {"segmented option", [](bool off) { return components::segmented_option_style(off, false); }, 4.5,
       std::nullopt},
      {"chart chip", [](bool off) { return charts::toggle_chip_style(!off, false); }, 4.5, T::BgSurface},
      {"chart type row (a menu's raised panel: the faint text's floor)",
       [](bool off) { return chart_type_menu::row_style(off, false); }, 3.2, std::nullopt, true},
      {"save view", [](bool off) { return holdings::save_view_button_style(!off); }, 4.5, std::nullopt},
      {"pager", [](bool off) { return overview_grid::pager_button_style(!off); }, 3.0, std::nullopt},
      {"performance range", [](bool off) { return performance::range_chip_style(off, false); }, 4.5,
       std::nullopt},
      {"onboarding source", [](bool off) { return onboarding::source_title_style(!off); }, 4.5, std::nullopt},
      {"indicator catalog name", [](bool off) { return inspector::catalog_abbreviation_style(off); }, 4.5,
       std::nullopt},
      {"indicator add glyph", [](bool off) { return inspector::add_glyph_style(off); }, 3.0, std::nullopt},
  };
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    theme_signal().set(t);
    const std::vector<Color> page = {color(T::BgPrimary), color(T::BgSurface), color(T::BgSidebar)};
    for (const Case& c : cases) {
      const StyleRecord on = c.style(false);
      const StyleRecord off = c.style(true);
      ASSERT_TRUE(on.color && off.color) << c.name;
      // The raised panel is tried first, then the control's own fill, and the three page grounds
      // are used when neither applies.
      const std::vector<Color> grounds = c.raised
                                             ? std::vector<Color>{color(T::BgElevated), elevated_background()}
                                         : c.fill ? std::vector<Color>{color(*c.fill)}
                                                  : page;
      // On the ground where it reads least, it fades a fifth of the way or down to the floor
      // (15 % above): a colour the theme gives little room keeps what readability needs.
      double least = 21, beside = 21;
      for (const Color g : grounds) {
        // The disabled colour is translucent and is blended with the ground before measuring; its
        // bare channels would give a ratio that nobody sees.
        const double disabled = contrast_ratio(laid_over(*off.color, g), g);
        EXPECT_GE(disabled, c.min_ratio - 1e-9) << c.name << ": still read";
        if (disabled < least) {
          least = disabled;
          // The enabled look is measured on the same ground as the lowest disabled value. Taking
          // its own minimum from another ground would compare two different places.
          beside = contrast_ratio(laid_over(*on.color, g), g);
        }
      }
      // An enabled ratio of 10 with a floor of 4.5 must fall to 8 or less. An enabled ratio of 5
      // would have to fall to 4, below the floor, so there the limit is 4.5 * 1.15 = 5.175
      // instead.
      EXPECT_LE(least, std::max(beside * 0.8, c.min_ratio * 1.15))
          << c.name << ": " << least << " beside " << beside;
      // The fade has to come from a lower alpha, so an opaque but duller colour would not pass
      // even if its contrast did.
      EXPECT_LT(off.color->a, on.color->a) << c.name << ": faded";
      EXPECT_FALSE(off.hover.has_value()) << c.name << ": no hover";
      // An unset cursor counts as the default one; what is ruled out is the pointer of a clickable
      // control.
      EXPECT_EQ(off.cursor.value_or(Cursor::Default), Cursor::Default) << c.name;
    }
    // The primary button: a faded fill, and text that reads on it.
    const StyleRecord primary =
        components::button_style(ButtonVariant::Primary, ButtonSize::Small, true, false);
    for (const Color g : page) {
      // The primary button's text lies on its own faded fill, so two blends are needed: the fill
      // over the ground, then the text over that result. This is why it is checked apart from the
      // table.
      const Color fill = laid_over(*primary.background, g);
      EXPECT_GE(contrast_ratio(laid_over(*primary.color, fill), fill), 4.5 - 1e-9) << "disabled primary";
    }
    EXPECT_LT(primary.background->a, color(T::TextAccent).a);
  }
  theme_signal().set(core::theme::built_in_default());
}

}  // namespace
}  // namespace vek::app::theme
