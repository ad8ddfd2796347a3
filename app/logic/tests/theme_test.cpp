/*
 * Checks the theme layer from single colours up to whole style records. Colour lookups, contrast
 * repair and the raised background are mostly tested as plain functions on small hand-made themes.
 * The store tests install signals into cells that belong to a thread, then check that readers
 * follow a new value and fall back once no live signal is there. Startup choice and font
 * resolution test how names from settings are matched, and the last tests cover copying and
 * layering of style records. Tests that install signals must run through `on_fresh_thread`, or
 * their cells would leak into later tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/focus_ring.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/read_in_place.h"
#include "app/logic/kit/theme/startup_choice.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/records.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::theme {
namespace {

using core::theme::TokenValue;
using T = ThemeToken;

// The theme cells and the signal graph belong to one thread: each store test runs on a
// thread of its own, whose cells start empty.
template <class F>
void on_fresh_thread(F&& body) {
  // The join comes before the return, so the body may refer to locals of the calling test. An
  // exception that leaves the body would end the whole process, since it is thrown on a thread of
  // its own.
  std::thread t(std::forward<F>(body));
  t.join();
}

// Starts from an empty Theme and not from the built-in default, so a token that is not listed is
// truly absent and its lookup has to fall back.
Theme theme_with(std::vector<std::pair<ThemeToken, TokenValue>> entries, ThemeKind kind = ThemeKind::Dark) {
  Theme t;
  t.name = "Test";
  t.kind = kind;
  for (auto& [k, v] : entries) t.tokens[k] = std::move(v);
  return t;
}

// A colour of its own for every key, so a result tells which key it came from.
Color own_colour(ThemeToken t) { return Color{static_cast<uint8_t>(10 + static_cast<int>(t)), 1, 2, 255}; }

// Each key's chain, copied from the design table.
struct ChainRow {
  ThemeToken key;
  // The tokens tried after the key itself, in order. An empty chain means the lookup goes straight
  // to its last resort, which is a shadow default or the fallback grey.
  std::vector<ThemeToken> chain;
};
// Each row spells out its full path down to the last step, because a lookup does not continue into
// the chain of a step. A new token needs a row here, or the size check in
// `EveryKeyFollowsItsChain` fails.
const std::vector<ChainRow> kChains = {
    {T::BgPrimary, {}},
    {T::BgSidebar, {T::BgPrimary}},
    {T::BgSurface, {T::BgPrimary}},
    {T::BgHover, {T::BgPrimary}},
    {T::BgSelected, {T::BgPrimary}},
    {T::BgOverlay, {T::BgPrimary}},
    {T::BgSecondary, {T::BgPrimary}},
    {T::BgElevated, {T::BgSurface, T::BgPrimary}},
    {T::BgMuted, {T::BgSurface, T::BgPrimary}},
    {T::BgGain, {T::BgSurface, T::BgPrimary}},
    {T::BgLoss, {T::BgSurface, T::BgPrimary}},
    {T::BgWarning, {T::BgSurface, T::BgPrimary}},
    {T::BgDanger, {T::BgSurface, T::BgPrimary}},
    {T::BgBackdrop, {T::BgOverlay, T::BgPrimary}},
    {T::TextPrimary, {}},
    {T::TextSecondary, {T::TextPrimary}},
    {T::TextTertiary, {T::TextSecondary, T::TextPrimary}},
    {T::TextAccent, {T::TextPrimary}},
    {T::TextPositive, {T::TextPrimary}},
    {T::TextNegative, {T::TextPrimary}},
    {T::TextWarning, {T::TextAccent, T::TextPrimary}},
    {T::TextNeutral, {T::TextSecondary, T::TextPrimary}},
    {T::TextInverse, {T::TextPrimary}},
    {T::BorderSubtle, {T::BorderDefault}},
    {T::BorderDefault, {}},
    {T::BorderStrong, {T::BorderDefault}},
    {T::BorderFocus, {T::BorderDefault}},
    {T::ChartGrid, {T::TextTertiary, T::TextSecondary, T::TextPrimary}},
    {T::ChartAxis, {T::TextTertiary, T::TextSecondary, T::TextPrimary}},
    {T::ChartCrosshair, {T::TextTertiary, T::TextSecondary, T::TextPrimary}},
    {T::ChartCandleUp, {T::TextPositive, T::TextPrimary}},
    {T::ChartCandleDown, {T::TextNegative, T::TextPrimary}},
    {T::ChartAreaFillStart, {T::TextPositive, T::TextPrimary}},
    {T::ChartAreaFillEnd, {T::TextNegative, T::TextPrimary}},
    {T::ChartBaselinePositive, {T::TextPositive, T::BgGain, T::TextPrimary}},
    {T::ChartBaselineNegative, {T::TextNegative, T::BgLoss, T::TextPrimary}},
    {T::ChartCategoryCash, {T::TextAccent, T::TextPrimary}},
    {T::ChartCategoryEquity, {T::TextAccent, T::TextPrimary}},
    {T::ChartCategoryEtf, {T::TextAccent, T::TextPrimary}},
    {T::ChartCategoryFixedIncome, {T::TextAccent, T::TextPrimary}},
    {T::ChartCategoryOther, {T::TextAccent, T::TextPrimary}},
    {T::EventDividend, {T::TextAccent, T::TextPrimary}},
    {T::EventSplit, {T::TextAccent, T::TextPrimary}},
    {T::EventEarnings, {T::TextAccent, T::TextPrimary}},
    {T::EventNote, {T::TextWarning, T::TextAccent, T::TextPrimary}},
    {T::EventFiling, {T::ChartCategoryCash, T::TextAccent, T::TextPrimary}},
    {T::BrushWindow, {T::ChartGrid, T::TextTertiary, T::TextSecondary, T::TextPrimary}},
    {T::BrushHandle, {T::BorderFocus, T::BorderDefault}},
    {T::BrushOverviewFill, {T::ChartGrid, T::TextTertiary, T::TextSecondary, T::TextPrimary}},
    {T::ShadowSoft, {}},
    {T::ShadowStrong, {}},
    {T::BarContrastDark, {T::TextInverse, T::TextPrimary}},
    {T::BarContrastLight, {T::TextPrimary}},
};

// These two keys end in a translucent black that depends on the theme's kind, where the other keys
// end in grey.
bool is_shadow(ThemeToken t) { return t == T::ShadowSoft || t == T::ShadowStrong; }

TEST(ThemeColor, EveryKeyFollowsItsChain) {
  // Stops at once when the table and the token list differ in length, since a token without a row
  // would otherwise go untested.
  ASSERT_EQ(kChains.size(), core::theme::kThemeTokenCount);
  const Color primary{200, 100, 50, 255};
  Theme empty = theme_with({});
  Theme only_primary = theme_with({{T::TextPrimary, primary}});
  // Non-colour entries count as absent, whatever kind they are.
  std::vector<std::pair<ThemeToken, TokenValue>> non_colours;
  for (ThemeToken t : core::theme::all_tokens()) {
    // The remainder deals out pixels, number and text in turn, so each kind of non-colour value is
    // met by some keys.
    switch (static_cast<int>(t) % 3) {
      case 0: non_colours.emplace_back(t, core::theme::TokenPixels{4}); break;
      case 1: non_colours.emplace_back(t, core::theme::TokenNumber{1}); break;
      default: non_colours.emplace_back(t, core::theme::TokenText{"x"}); break;
    }
  }
  Theme all_non_colours = theme_with(non_colours);

  for (const ChainRow& row : kChains) {
    SCOPED_TRACE(core::theme::token_name(row.key));
    // For a shadow the expected value is taken from the empty theme itself; its exact alphas are
    // checked in `ShadowsFallByKind`. What counts here is that entries of other kinds or a
    // TextPrimary do not change it.
    Color nothing = is_shadow(row.key) ? color(empty, row.key) : kFallbackGrey;
    EXPECT_EQ(color(empty, row.key), nothing);
    EXPECT_EQ(color(all_non_colours, row.key), nothing);
    // Only TextPrimary: the keys that reach it on their chain take it, the others are grey.
    bool reaches_primary = row.key == T::TextPrimary ||
                           std::find(row.chain.begin(), row.chain.end(), T::TextPrimary) != row.chain.end();
    // BgHover, for instance, has just BgPrimary on its chain and stays grey, while ChartGrid
    // reaches TextPrimary at its third step.
    EXPECT_EQ(color(only_primary, row.key), reaches_primary ? primary : nothing);
    // The key itself wins over its chain.
    std::vector<std::pair<ThemeToken, TokenValue>> all;
    for (ThemeToken t : core::theme::all_tokens()) all.emplace_back(t, own_colour(t));
    EXPECT_EQ(color(theme_with(all), row.key), own_colour(row.key));
    // With the key and the first i chain steps absent, the next step answers: one lookup per
    // step, a step's own chain is never followed.
    for (size_t i = 0; i < row.chain.size(); ++i) {
      // Holds the chain from step i onward. For EventNote and i = 1 that is TextAccent and
      // TextPrimary, and the answer must be TextAccent. Because `own_colour` puts the token's
      // number into the red channel, a wrong step shows up as a wrong colour.
      std::vector<std::pair<ThemeToken, TokenValue>> later;
      for (size_t j = i; j < row.chain.size(); ++j)
        later.emplace_back(row.chain[j], own_colour(row.chain[j]));
      EXPECT_EQ(color(theme_with(later), row.key), own_colour(row.chain[i])) << "step " << i;
    }
  }
}

TEST(ThemeColor, BaselineReachesGainWithoutItsOwnChainStep) {
  const Color gain{1, 2, 3, 28}, primary{9, 9, 9, 255};
  Theme t = theme_with({{T::BgGain, gain}, {T::TextPrimary, primary}});
  EXPECT_EQ(color(t, T::TextPositive), primary);
  // TextPositive on its own resolves to the primary text colour, as the line above shows. If the
  // baseline lookup followed that step's chain it would stop there too; since it checks for
  // TextPositive's own entry and finds none, it moves on to BgGain.
  EXPECT_EQ(color(t, T::ChartBaselinePositive), gain);
}

TEST(ThemeColor, ShadowsFallByKind) {
  struct Case {
    ThemeKind kind;
    // The alpha values of the black used for each shadow.
    uint8_t soft, strong;
  };
  for (Case c : {Case{ThemeKind::Dark, 46, 71}, Case{ThemeKind::HighContrast, 46, 71},
                 Case{ThemeKind::Light, 28, 46}}) {
    // Other keys are never consulted for shadows.
    Theme t =
        theme_with({{T::TextPrimary, Color{1, 1, 1, 255}}, {T::BgPrimary, Color{2, 2, 2, 255}}}, c.kind);
    EXPECT_EQ(color(t, T::ShadowSoft), (Color{0, 0, 0, c.soft}));
    EXPECT_EQ(color(t, T::ShadowStrong), (Color{0, 0, 0, c.strong}));
  }
  // An explicit entry beats the default of the kind, and its low alpha of 5 is kept as given, not
  // raised to the 28 of a light theme.
  Theme own = theme_with({{T::ShadowSoft, Color{5, 5, 5, 5}}}, ThemeKind::Light);
  EXPECT_EQ(color(own, T::ShadowSoft), (Color{5, 5, 5, 5}));
}

TEST(ThemeColor, TagAndSeriesColours) {
  EXPECT_EQ(tag_color(ThemeKind::Dark, core::TagColor::Red), core::theme::rgba(0xe06c75ff));
  EXPECT_EQ(tag_color(ThemeKind::HighContrast, core::TagColor::Pink), core::theme::rgba(0xe06cb1ff));
  EXPECT_EQ(tag_color(ThemeKind::Light, core::TagColor::Teal), core::theme::rgba(0x00696eff));
  // Pink is asked for under two kinds and gives two values: a light theme uses a darker shade than
  // a high contrast one.
  EXPECT_EQ(tag_color(ThemeKind::Light, core::TagColor::Pink), core::theme::rgba(0xb0276bff));

  Theme t = core::theme::built_in_default();
  // An index past the end wraps round the palette, so any number of series gets a colour, with
  // repeats.
  EXPECT_EQ(series_color(t, 9), t.chart_palette[1]);
  EXPECT_EQ(series_color(t, 0), t.chart_palette[0]);
  // With no palette there is no length to wrap by, so the lookup has to handle the empty list
  // before it takes a remainder.
  t.chart_palette.clear();
  EXPECT_EQ(series_color(t, 5), core::theme::rgba(0x96aedcff));  // the accent
}

TEST(ThemeContrast, RatioEnds) {
  const Color white{255, 255, 255, 255}, black{0, 0, 0, 255}, grey{128, 128, 128, 10};
  // The upper end of the scale: the ratio is (1 + 0.05) / (0 + 0.05) = 21, with the lighter colour
  // on top whichever argument comes first.
  EXPECT_DOUBLE_EQ(contrast_ratio(white, black), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(black, white), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(grey, grey), 1.0);
  // Swaps the arguments and also changes one alpha from 255 to 0. The equal results show that
  // neither the order nor the alpha enters the ratio.
  EXPECT_DOUBLE_EQ(contrast_ratio(Color{30, 60, 90, 255}, grey), contrast_ratio(grey, Color{30, 60, 90, 0}));
}

TEST(ThemeContrast, RepairKeepsAlphaAndStopsAtTheTarget) {
  const Color bg{128, 128, 128, 255};
  // White reaches only about 3.95 on this grey; black would do better but is not tried.
  EXPECT_EQ(ensure_contrast(Color{100, 100, 100, 77}, bg, 7.0), (Color{255, 255, 255, 77}));
  // Already enough: unchanged.
  EXPECT_EQ(ensure_contrast(Color{0, 0, 0, 9}, bg, 4.5), (Color{0, 0, 0, 9}));
  // Light background: moves toward black.
  Color dark = ensure_contrast(Color{200, 200, 200, 255}, Color{250, 250, 250, 255}, 4.5);
  // The grey of 200 starts at about 1.6:1 on this background. Lightening it could not help, so the
  // red channel must end below 200.
  EXPECT_GE(contrast_ratio(dark, Color{250, 250, 250, 255}), 4.5);
  EXPECT_LT(dark.r, 200);
}

// A focus ring is seen on a box filled near its own colour (a primary button) as on any other.
TEST(ThemeContrast, TheFocusRingStandsOutOfAFillNearItsColour) {
  // The form without a theme argument reads the current theme, so the ring is whatever BorderFocus
  // resolves to there.
  const Color ring = color(T::BorderFocus);
  StyleRecord filled;
  // The hardest case: the fill is the ring colour itself, so a ring drawn unchanged would have a
  // contrast of 1:1 and be invisible.
  filled.background = ring;
  const StyleRecord on_fill = focus_ring(filled);
  // Asserted because the optional colour is dereferenced further down.
  ASSERT_TRUE(on_fill.border_top.color);
  // On the built-in dark theme no colour reaches 3:1 on the accent and on the page at once;
  // white comes closest (2.97 on the accent). Black, 7:1 on the accent, all but vanished on
  // the page around the button.
  const Color drawn = *on_fill.border_top.color;
  EXPECT_GE(contrast_ratio(drawn, ring), 2.9);
  for (const T around : {T::BgPrimary, T::BgSurface})
    EXPECT_GE(contrast_ratio(drawn, color(around)), 3.0) << "seen on what lies around the box";
  EXPECT_EQ(on_fill.border_left.color, on_fill.border_top.color) << "one ring all round";
  EXPECT_EQ(focus_ring(StyleRecord{}).border_top.color, ring) << "no fill: the theme's ring";
}

TEST(ThemeContrast, BisectionFindsTheLeastMixThatReaches) {
  const Color fg{110, 90, 70, 200}, bg{30, 30, 40, 255};
  // The starting colour has about 2.5:1 on this background, so the repair has real work to do
  // before it reaches 7.
  const double min = 7.0;
  Color repaired = ensure_contrast(fg, bg, min);
  // Brute force along the straight line toward white: the first mix that reaches.
  std::optional<Color> first;
  // Walks the mix from 0 to 1 in steps of 1/1048576. The widest channel range is 185, from 70 to
  // 255, so one step moves a channel by far less than one unit and no rounded colour on the way is
  // skipped.
  for (int k = 0; k <= (1 << 20) && !first; ++k) {
    double t = k / double(1 << 20);
    auto ch = [&](uint8_t c) {
      // Mixes toward white and rounds to the nearest unit: a channel of 90 at t = 0.5 becomes
      // 172.5 and then 173.
      return static_cast<uint8_t>(std::min(255.0, std::round(c + (255.0 - c) * t)));
    };
    Color c{ch(fg.r), ch(fg.g), ch(fg.b), fg.a};
    if (contrast_ratio(c, bg) >= min) first = c;
  }
  ASSERT_TRUE(first);
  // Compares exact colours, not just ratios: a repair that overshoots by a single unit in one
  // channel would still reach 7:1 but fail here.
  EXPECT_EQ(repaired, *first);
  EXPECT_GE(contrast_ratio(repaired, bg), min);
}

TEST(ThemeElevated, UnchangedWhenDistinctElseNudged) {
  Theme distinct = theme_with({{T::BgElevated, Color{96, 96, 96, 255}},
                               {T::BgPrimary, Color{16, 16, 16, 255}},
                               {T::BgSurface, Color{32, 32, 32, 255}}});
  // The raised colour differs clearly from both the page and the card, so it is returned as it is.
  EXPECT_EQ(elevated_background(distinct), (Color{96, 96, 96, 255}));
  // Raised surface equal to the card on a dark theme: 9 % toward white.
  Theme dark = theme_with({{T::BgElevated, Color{45, 45, 48, 200}},
                           {T::BgPrimary, Color{30, 30, 30, 255}},
                           {T::BgSurface, Color{45, 45, 48, 255}}});
  // The alpha of 200 differs from the card's 255, yet the two still count as the same colour. The
  // nudge changes the three channels and carries the alpha over.
  EXPECT_EQ(elevated_background(dark), (Color{64, 64, 67, 200}));  // 45 + 210 × 0.09, 48 + 207 × 0.09
  // On a light theme: 9 % toward black.
  Theme light = theme_with({{T::BgElevated, Color{255, 255, 255, 255}},
                            {T::BgPrimary, Color{250, 250, 250, 255}},
                            {T::BgSurface, Color{255, 255, 255, 255}}},
                           ThemeKind::Light);
  // 255 less 9 % is 232.05, rounded to 232. White has no room to go lighter, which is why the
  // direction depends on the kind.
  EXPECT_EQ(elevated_background(light), (Color{232, 232, 232, 255}));
}

TEST(ThemeStore, BeforeInstallTheCodeDefaultWarnsOnce) {
  on_fresh_thread([] {
    log::Capture capture;
    track();  // no signal: nothing happens, nothing is logged
    EXPECT_EQ(capture.records().size(), 0u);
    Theme a = current();
    Theme b = current();
    EXPECT_EQ(a.name, "One Dark Vek");
    EXPECT_EQ(a.kind, ThemeKind::Dark);
    EXPECT_EQ(a.fonts.size_base, 13.0);
    EXPECT_EQ(a, b);
    // Two reads give one warning. A later test expects its own single warning on another fresh
    // thread, so the warning has to be remembered per thread and not once per process.
    EXPECT_EQ(capture.count("theme not initialized; falling back to one_dark_vek"), 1u);
    EXPECT_FALSE(font_family_override());
  });
}

TEST(ThemeStore, ANewThemeReRunsWhatReadIt) {
  on_fresh_thread([] {
    reactive::Scope scope = reactive::Scope::root().child();
    scope.run([] {
      auto signal = reactive::create_signal(core::theme::built_in_default());
      install_theme_signal(signal);
      // The effects hold these locals by reference and live on until the scope is disposed, so the
      // signal must not be set after this lambda returns.
      int current_runs = 0, track_runs = 0, colour_runs = 0;
      Color seen;
      reactive::create_effect([&] {
        ++current_runs;
        (void)current();
      });
      reactive::create_effect([&] {
        ++track_runs;
        track();
      });
      reactive::create_effect([&] {
        ++colour_runs;
        seen = color(T::TextSecondary);
      });
      EXPECT_EQ(seen, core::theme::rgba(0xbebebeffu));
      Theme next = core::theme::built_in_default();
      next.name = "Other";
      next.tokens[T::TextSecondary] = Color{1, 2, 3, 255};
      signal.set(next);
      // One run on creation and one for the new theme. A count of 1 would mean that the read did
      // not subscribe, and 3 that one change caused two runs.
      EXPECT_EQ(current_runs, 2);
      EXPECT_EQ(track_runs, 2);
      EXPECT_EQ(colour_runs, 2);
      EXPECT_EQ(seen, (Color{1, 2, 3, 255}));
      EXPECT_EQ(current().name, "Other");
    });
    scope.dispose();
  });
}

// The styles of a build read single fields: they must see the signal's own value (no copy of
// the whole theme each), follow a new theme, and fall back like `current` when none is there.
TEST(ThemeStore, AReadInPlaceSeesTheSignalsValueAndFollowsItsChanges) {
  on_fresh_thread([] {
    log::Capture capture;
    EXPECT_EQ(read_current([](const Theme& t) { return t.name; }), "One Dark Vek");
    EXPECT_EQ(capture.count("theme not initialized; falling back to one_dark_vek"), 1u);
    reactive::Scope scope = reactive::Scope::root().child();
    scope.run([] {
      auto signal = reactive::create_signal(core::theme::built_in_default());
      install_theme_signal(signal);
      // The address of the value inside the signal. It serves for comparison below and is not
      // dereferenced, as a later set may replace what it points to.
      const Theme* kept = signal.with([](const Theme& t) { return &t; });
      const Theme* read = nullptr;
      int runs = 0;
      reactive::create_effect([&] {
        ++runs;
        read = read_current([](const Theme& t) { return &t; });
      });
      // Equal addresses prove that the reader was handed the stored theme itself; a copy would
      // have an address of its own.
      EXPECT_EQ(read, kept);
      Theme next = core::theme::built_in_default();
      next.fonts.size_caption = 21;
      signal.set(next);
      EXPECT_EQ(runs, 2);
      // Small helpers such as `caption_size` must see the new theme as well, still passed through
      // the usual scaling.
      EXPECT_EQ(caption_size(), scaled_size(next, 21));
    });
    scope.dispose();
    // The scope is gone, so the read gives the built-in caption size again and not the 21 from the
    // disposed signal.
    EXPECT_EQ(read_current([](const Theme& t) { return t.fonts.size_caption; }),
              core::theme::built_in_default().fonts.size_caption);
  });
}

// A process that starts one window after another: the cells still hold the first
// window's signals once its state is gone, and reading them must not touch freed nodes.
TEST(ThemeStore, SignalsOfADisposedStateReadAsNoneInstalled) {
  on_fresh_thread([] {
    reactive::Scope window = reactive::Scope::root().child();
    window.run([] {
      Theme theme = core::theme::built_in_default();
      theme.name = "Window";
      // The signal belongs to the window's scope, while the cell that keeps a handle to it belongs
      // to the thread and outlives that scope.
      install_theme_signal(reactive::create_signal(theme));
      install_font_family_signal(reactive::create_signal(std::string("Noto Serif")));
      EXPECT_EQ(current().name, "Window");
    });
    window.dispose();
    EXPECT_EQ(current().name, core::theme::built_in_default().name);
    EXPECT_FALSE(font_family_override());
    reactive::Scope reader = reactive::Scope::root().child();
    // Subscribing inside an effect is a separate path from reading a value: `track` must notice
    // the dead signal as well and not attach to it.
    reader.run([] { reactive::create_effect([] { track(); }); });
    reader.dispose();
  });
}

TEST(ThemeStartup, PersistedNameChoosesByExactName) {
  std::vector<Theme> themes = data::themes::load_all(std::nullopt);
  Theme user = themes[0];
  user.name = "Solarized Dark";
  user.kind = ThemeKind::Light;  // tells the user file apart from the built-in one
  // Added at the end, so the list now holds two themes called "Solarized Dark", with the built-in
  // one first. The search must stop at the first match.
  themes.push_back(user);

  auto light = choose_startup_theme(themes, "Light Vek");
  ASSERT_TRUE(light.theme);
  EXPECT_EQ(*light.theme, themes[1]);
  EXPECT_FALSE(light.missing);

  auto one_dark = choose_startup_theme(themes, "One Dark Vek");
  ASSERT_TRUE(one_dark.theme);
  EXPECT_EQ(one_dark.theme->fonts.size_base, 14.0);  // the file's version, not the code default
  EXPECT_EQ(color(*one_dark.theme, T::ChartBaselinePositive), core::theme::rgba(0x6eaa8220));

  auto solarized = choose_startup_theme(themes, "Solarized Dark");
  ASSERT_TRUE(solarized.theme);
  EXPECT_EQ(solarized.theme->kind, ThemeKind::Dark);  // the built-in one wins

  log::Capture capture;
  // Differs from an offered name in case alone. Unlike font families, theme names must match
  // exactly, so this counts as missing.
  auto lower = choose_startup_theme(themes, "light vek");
  EXPECT_FALSE(lower.theme);
  ASSERT_TRUE(lower.missing);
  EXPECT_EQ(lower.missing->theme, "light vek");
  log_startup_theme_choice(lower);
  auto records = capture.records();
  // The capture was opened before the choice was made, so a single record covers both choosing and
  // logging.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "vek");
  EXPECT_EQ(records[0].message, "persisted theme not found, keeping default");
  EXPECT_EQ(records[0].fields, (std::vector<std::pair<std::string, std::string>>{{"theme", "light vek"}}));

  // An empty name means that no theme was chosen, which is not the same as a missing one: both
  // results are empty and the log call adds nothing.
  auto empty = choose_startup_theme(themes, "");
  EXPECT_FALSE(empty.theme);
  EXPECT_FALSE(empty.missing);
  log_startup_theme_choice(empty);
  EXPECT_EQ(capture.records().size(), 1u);
}

// Stands in for the system's fonts with a fixed list and counts the calls, so that tests can check
// what is done once and what is repeated.
class FakeFontCatalog : public FontCatalog {
 public:
  explicit FakeFontCatalog(std::vector<std::string> families) : families_(std::move(families)) {}
  void register_built_in_faces() override { ++registrations; }
  std::vector<std::string> installed_families() override {
    ++listings;
    // Checked inside the fake, so it guards every test that lists families, including one that
    // never registers the faces itself and relies on the lookup to do so.
    EXPECT_EQ(registrations, 1) << "the built-in faces are registered before the families are read";
    return families_;
  }
  std::atomic<int> registrations = 0;
  std::atomic<int> listings = 0;

 private:
  std::vector<std::string> families_;
};

TEST(ThemeFonts, ResolutionAgainstTheInstalledFamilies) {
  auto catalog =
      std::make_shared<FakeFontCatalog>(std::vector<std::string>{"Inter", "JetBrains Mono", "DejaVu Sans"});
  install_font_catalog(catalog);
  register_built_in_fonts();
  register_built_in_fonts();
  // Two calls reach the catalog once, so registering again is harmless for any caller that cannot
  // know whether it was done.
  EXPECT_EQ(catalog->registrations, 1);

  struct Case {
    std::string requested;
    std::string expected;
  };
  // Matching ignores case and surrounding spaces, but the answer is the requested text as written:
  // "  dejavu sans" comes back with its spaces. The fallback is returned without a check, as
  // "FALLBACK" is no installed family.
  const Case cases[] = {
      {" Monospace ", " Monospace "},  // generic: as written
      {"sans-serif", "sans-serif"},
      {"", "FALLBACK"},
      {"   ", "FALLBACK"},
      {"Comic Something", "FALLBACK"},
      {"inter", "inter"},  // found under its installed spelling
      {"JetBrains Mono", "JetBrains Mono"},
      {"  dejavu sans", "  dejavu sans"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_font_family(c.requested, "FALLBACK"), c.expected) << c.requested;
  EXPECT_EQ(catalog->listings, 1);  // the family set is built once
}

TEST(ThemeFonts, InterfaceFamilyFromTheSettingOrTheTheme) {
  on_fresh_thread([] {
    // "Noto Serif" is absent from the previous test's catalog, so installing a new one has to
    // discard the family set that was already built.
    install_font_catalog(std::make_shared<FakeFontCatalog>(std::vector<std::string>{"Inter", "Noto Serif"}));
    reactive::Scope scope = reactive::Scope::root().child();
    scope.run([] {
      Theme theme = core::theme::built_in_default();
      auto theme_signal = reactive::create_signal(theme);
      install_theme_signal(theme_signal);
      EXPECT_EQ(ui_font_family(), "Inter");  // no setting installed: the theme's family
      // This value tells the lookup to use the theme's own family; other values are taken as a
      // family name.
      auto family = reactive::create_signal(std::string("@theme-default"));
      install_font_family_signal(family);
      EXPECT_EQ(ui_font_family(), "Inter");
      family.set("Noto Serif");
      EXPECT_EQ(ui_font_family(), "Noto Serif");
      family.set("Not Installed");
      // A family that is not installed falls to the generic one and not back to the theme's
      // "Inter", even though that is available.
      EXPECT_EQ(ui_font_family(), "sans-serif");
      family.set("");
      EXPECT_EQ(ui_font_family(), "sans-serif");
      family.set("@theme-default");
      theme.fonts.ui = "Missing Face";
      theme_signal.set(theme);
      // The theme's family goes through the same check, so a missing face in a theme file also
      // ends in the generic family.
      EXPECT_EQ(ui_font_family(), "sans-serif");

      // An effect that asked for the family runs again when the setting changes.
      int runs = 0;
      std::string seen;
      reactive::create_effect([&] {
        ++runs;
        seen = ui_font_family();
      });
      family.set("Inter");
      // Going through the setting, the theme and the font catalog must still leave the effect
      // subscribed to the setting.
      EXPECT_EQ(runs, 2);
      EXPECT_EQ(seen, "Inter");
    });
    scope.dispose();
  });
}

TEST(StyleRecordValue, EqualityIsDeepAndCopiesStandAlone) {
  StyleRecord a;
  a.width = Length::percent(100);
  a.set_border(1, Color{1, 2, 3, 255});
  // `edit` gives write access to a nested record and creates it when there is none yet, so the
  // call alone already changes the outer record.
  a.hover.edit().background = Color{4, 5, 6, 255};
  a.scroll_view_class.edit().scroll_bars = ScrollBars{};
  a.scroll_view_class.edit().scroll_bars->handle.edit().hover.edit().background = Color{7, 8, 9, 153};

  StyleRecord b = a;
  EXPECT_EQ(a, b);
  // Changes a value four records deep in the copy. If the nested records were shared without a
  // copy on write, the 153 in `a` would turn into 41 as well.
  b.scroll_view_class.edit().scroll_bars->handle.edit().hover.edit().background = Color{7, 8, 9, 41};
  EXPECT_NE(a, b);  // a deep difference counts, and the copy did not share it
  EXPECT_EQ(a.scroll_view_class->scroll_bars->handle->hover->background, (Color{7, 8, 9, 153}));

  StyleRecord empty_hover;
  empty_hover.hover.edit();
  EXPECT_NE(StyleRecord{}, empty_hover);  // an empty state record is still a state record
}

TEST(StyleRecordValue, ALayerReplacesOnlyWhatItSets) {
  StyleRecord base;
  base.font_size = 11.0f;
  base.color = Color{1, 1, 1, 255};
  base.padding.top = 8;
  base.hover.edit().color = Color{2, 2, 2, 255};
  base.hover.edit().cursor = Cursor::Pointer;

  StyleRecord over;
  over.color = Color{3, 3, 3, 255};
  over.padding.left = 6;
  over.hover.edit().background = Color{4, 4, 4, 255};

  // Nested parts are merged field by field: the top padding of 8 stays beside the new left padding
  // of 6, and the hover record keeps its colour and cursor while it gains a background. Replacing
  // the hover record whole would lose those two.
  StyleRecord expected = base;
  expected.color = Color{3, 3, 3, 255};
  expected.padding.left = 6;
  expected.hover.edit().background = Color{4, 4, 4, 255};
  EXPECT_EQ(layered(base, over), expected);
  // An empty layer sets nothing, so the base must come through unchanged, nested hover record
  // included.
  EXPECT_EQ(layered(base, StyleRecord{}), base);
}

}  // namespace
}  // namespace vek::app::theme
