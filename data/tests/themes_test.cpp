/*
 * Checks the built-in themes, the theme file parser and the loading of a user's own themes.
 * Expected colours, names and sizes stand in tables whose order matters: the loaded list is
 * compared with them by index, and user themes are expected after the last built-in row. The
 * contrast tests parse the built-in texts directly, add the default theme held in code, and
 * measure text and outline colours against the backgrounds they are paired with. The loading tests
 * write files into a temporary folder, call load_all on it, and compare both the themes returned
 * and the warnings logged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/theme/theme.h"
#include "data/tests/temp_dir.h"
#include "data/themes/builtin.h"
#include "data/themes/load.h"
#include "data/themes/theme_file.h"
#include "log/log.h"

namespace vek::data::themes {
namespace {

using core::theme::Color;
using core::theme::Theme;
using core::theme::ThemeKind;
using core::theme::ThemeToken;

// Reads "#rrggbbaa", where channel i starts at character 1 + 2 * i: "#7696d246" gives 118, 150,
// 210, 70. All nine characters must be there, as the alpha pair has no default and std::stoi
// throws on an empty piece.
Color hex(std::string_view h) {
  auto byte = [&](size_t i) {
    return static_cast<uint8_t>(std::stoi(std::string(h.substr(1 + 2 * i, 2)), nullptr, 16));
  };
  return Color{byte(0), byte(1), byte(2), byte(3)};
}

// The first three built-in themes as their files hold them (#rrggbbaa): the design colours
// with the texts and outlines raised to their contrast.
struct OwnThemeRow {
  // Looked up with token_from_name, so it has to match the token's name exactly, capitals
  // included.
  std::string_view key;
  // The columns stand for themes 0, 1 and 2 of load_all, in that order.
  std::string_view one_dark, light, high_contrast;
};
// One row for each of the 49 tokens that the built-in files are expected to set, so a colour
// changed in one of the first three files has to be changed here too.
const OwnThemeRow kOwnThemes[] = {
    {"BgPrimary", "#1e1e1eff", "#fafafaff", "#000000ff"},
    {"BgSidebar", "#252526ff", "#f2f2f3ff", "#0a0a0aff"},
    {"BgSurface", "#2d2d30ff", "#ffffffff", "#121212ff"},
    {"BgHover", "#37373aff", "#e8e8ebff", "#232328ff"},
    {"BgSelected", "#414146ff", "#dadee6ff", "#003c78ff"},
    {"BgOverlay", "#28282bff", "#f5f5f7ff", "#0f0f12ff"},
    {"BgSecondary", "#222224ff", "#f6f6f8ff", "#080808ff"},
    {"BgElevated", "#343438ff", "#ffffffff", "#161618ff"},
    {"BgMuted", "#323236ff", "#ececeeff", "#1c1c20ff"},
    {"BgGain", "#50c8781c", "#148c3c16", "#00ff6428"},
    {"BgLoss", "#f050501c", "#c8282816", "#ff3c3c28"},
    {"BgWarning", "#f0be3c24", "#b4780020", "#ffdc0032"},
    {"BgDanger", "#f0505024", "#c8282820", "#ff3c3c32"},
    {"BgBackdrop", "#000000a0", "#00000064", "#000000c8"},
    {"TextPrimary", "#e4e4e4ff", "#1e1e1eff", "#ffffffff"},
    {"TextSecondary", "#bebebeff", "#56565bff", "#dcdcdcff"},
    {"TextTertiary", "#adadadff", "#626266ff", "#b4b4b4ff"},
    {"TextAccent", "#96aedcff", "#3962a0ff", "#50b4ffff"},
    {"TextPositive", "#87b897ff", "#316d41ff", "#00ff64ff"},
    {"TextNegative", "#e09b9bff", "#a44242ff", "#ff8080ff"},
    {"TextWarning", "#d2af64ff", "#7c5c1cff", "#ffdc00ff"},
    {"TextNeutral", "#b4b4b9ff", "#626266ff", "#c8c8c8ff"},
    {"TextInverse", "#141416ff", "#ffffffff", "#000000ff"},
    {"BorderSubtle", "#323236ff", "#e6e6e8ff", "#505050ff"},
    {"BorderDefault", "#3c3c41ff", "#d2d2d7ff", "#8c8c8cff"},
    {"BorderStrong", "#8c8c8fff", "#7c7c80ff", "#c8c8c8ff"},
    {"BorderFocus", "#7696d2ff", "#4678c3ff", "#ffdc00ff"},
    {"ChartGrid", "#2a2a2eff", "#e8e8eaff", "#323232ff"},
    {"ChartAxis", "#6e6e76ff", "#8c8c91ff", "#c8c8c8ff"},
    {"ChartCrosshair", "#a0a0a8ff", "#6e6e76ff", "#ffffffff"},
    {"ChartCandleUp", "#6eaa82ff", "#3c8750ff", "#00ff64ff"},
    {"ChartCandleDown", "#d26e6eff", "#c85050ff", "#ff3c3cff"},
    {"ChartAreaFillStart", "#7696d246", "#4678c33c", "#50b4ff64"},
    {"ChartAreaFillEnd", "#7696d20a", "#4678c308", "#50b4ff0f"},
    {"ChartBaselinePositive", "#6eaa8220", "#3c87501c", "#00ff6430"},
    {"ChartBaselineNegative", "#d26e6e20", "#c850501c", "#ff3c3c30"},
    {"ChartCategoryCash", "#5c8cb4ff", "#4673a0ff", "#78c8ffff"},
    {"ChartCategoryEquity", "#6eaa82ff", "#3c8750ff", "#00ff64ff"},
    {"ChartCategoryEtf", "#7696d2ff", "#4678c3ff", "#50b4ffff"},
    {"ChartCategoryFixedIncome", "#c8965fff", "#be7337ff", "#ffc828ff"},
    {"ChartCategoryOther", "#aa82beff", "#825ab4ff", "#e68cffff"},
    {"EventDividend", "#c8965fff", "#be7337ff", "#ffc828ff"},
    {"EventSplit", "#aa82beff", "#825ab4ff", "#e68cffff"},
    {"EventEarnings", "#8c96dcff", "#5f64c8ff", "#96a0ffff"},
    {"EventNote", "#d2af64ff", "#af8228ff", "#ffa500ff"},
    {"EventFiling", "#5fafafff", "#238287ff", "#00e6dcff"},
    {"BrushWindow", "#ffffff0e", "#1e1e1e10", "#ffffff16"},
    {"BrushHandle", "#7696d2ff", "#4678c3ff", "#ffdc00ff"},
    {"BrushOverviewFill", "#7696d228", "#4678c31c", "#50b4ff37"},
};
// The first index is the theme, in the column order of kOwnThemes; the second is the place in that
// theme's chart palette, where order counts.
const std::string_view kOwnPalettes[3][8] = {
    {"#7696d2ff", "#6eaa82ff", "#d26e6eff", "#c8aa64ff", "#aa82beff", "#dc965aff", "#6eb4b4ff", "#be82aaff"},
    {"#4678c3ff", "#3c8750ff", "#c85050ff", "#af8228ff", "#825ab4ff", "#be7337ff", "#328c8cff", "#af5087ff"},
    {"#50b4ffff", "#00ff64ff", "#ff3c3cff", "#ffdc00ff", "#c878ffff", "#ffa028ff", "#00f0f0ff", "#ff64c8ff"},
};

// What is expected of one built-in theme: the file it is embedded from, the name and kind it
// declares, and the three font sizes that its file has to give.
struct BuiltinRow {
  std::string_view file, name;
  ThemeKind kind;
  double base, small, large;
};
// The rows are in the order expected of both load_all and builtin_theme_texts. The length of this
// table also tells the loading tests where user themes begin, so a new built-in theme needs its
// row at the matching place.
const BuiltinRow kBuiltins[] = {
    {"one-dark-vek.toml", "One Dark Vek", ThemeKind::Dark, 14, 12, 18},
    {"light-vek.toml", "Light Vek", ThemeKind::Light, 14, 12, 18},
    {"high-contrast.toml", "High Contrast", ThemeKind::HighContrast, 15, 13, 20},
    {"github-light.toml", "GitHub Light", ThemeKind::Light, 14, 12, 18},
    {"solarized-light.toml", "Solarized Light", ThemeKind::Light, 14, 12, 18},
    {"catppuccin-latte.toml", "Catppuccin Latte", ThemeKind::Light, 14, 12, 18},
    {"rose-pine-dawn.toml", "Rose Pine Dawn", ThemeKind::Light, 14, 12, 18},
    {"gruvbox-light.toml", "Gruvbox Light", ThemeKind::Light, 14, 12, 18},
    {"tokyo-night-day.toml", "Tokyo Night Day", ThemeKind::Light, 14, 12, 18},
    {"github-dark.toml", "GitHub Dark", ThemeKind::Dark, 14, 12, 18},
    {"solarized-dark.toml", "Solarized Dark", ThemeKind::Dark, 14, 12, 18},
    {"catppuccin-mocha.toml", "Catppuccin Mocha", ThemeKind::Dark, 14, 12, 18},
    {"rose-pine.toml", "Rose Pine", ThemeKind::Dark, 14, 12, 18},
    {"gruvbox-dark.toml", "Gruvbox Dark", ThemeKind::Dark, 14, 12, 18},
    {"tokyo-night.toml", "Tokyo Night", ThemeKind::Dark, 14, 12, 18},
};

// Counts only records of the theme loader's own target, so that a message from elsewhere does not
// disturb a test that expects silence. The records are held in a local first, since begin and end
// must come from the same container.
size_t theme_log_records(const log::Capture& capture) {
  auto records = capture.records();
  return std::count_if(records.begin(), records.end(),
                       [](const log::Record& r) { return r.target == "vek_data::themes"; });
}

TEST(BuiltinThemes, FifteenInTheirOrderWithKindsSizesAndDefaults) {
  // Made before the call to load_all, so that whatever loading logs is there to be counted at the
  // end.
  log::Capture capture;
  std::vector<Theme> themes = load_all(std::nullopt);
  // These two size checks must stop the test on failure, because the loop uses one index for the
  // themes, the embedded texts and the table.
  ASSERT_EQ(themes.size(), std::size(kBuiltins));
  ASSERT_EQ(builtin_theme_texts().size(), std::size(kBuiltins));
  for (size_t i = 0; i < themes.size(); ++i) {
    const Theme& t = themes[i];
    const BuiltinRow& row = kBuiltins[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(builtin_theme_texts()[i].file, row.file);
    EXPECT_EQ(t.name, row.name);
    EXPECT_EQ(t.kind, row.kind);
    EXPECT_EQ(t.fonts.size_base, row.base);
    EXPECT_EQ(t.fonts.size_small, row.small);
    EXPECT_EQ(t.fonts.size_large, row.large);
    EXPECT_EQ(t.fonts.ui, "Inter");
    EXPECT_EQ(t.fonts.mono, "JetBrains Mono");
    // Starts from the default fonts and copies in just the five values that a file must give.
    // Comparing the whole struct then shows that the other font settings, such as weights and
    // scale, were left at their defaults.
    core::theme::ThemeFonts defaults;
    defaults.ui = t.fonts.ui;
    defaults.mono = t.fonts.mono;
    defaults.size_base = row.base;
    defaults.size_small = row.small;
    defaults.size_large = row.large;
    EXPECT_EQ(t.fonts, defaults);
    EXPECT_EQ(t.series_fill_alpha, 30);
    EXPECT_EQ(t.crosshair_alpha, 76);
    EXPECT_EQ(t.chart_palette.size(), 8u);
    // Every key up to the brush keys is a colour; shadows and bar contrast are left to the
    // fallback rules.
    EXPECT_EQ(t.tokens.size(), 49u);
    // The comparison with BrushOverviewFill relies on the order of the enum: a colour token added
    // after it and set in a built-in file would fail here, and the count of 49 would no longer
    // hold.
    for (const auto& [token, value] : t.tokens) {
      EXPECT_LE(token, ThemeToken::BrushOverviewFill) << core::theme::token_name(token);
      EXPECT_TRUE(std::holds_alternative<Color>(value)) << core::theme::token_name(token);
    }
  }
  EXPECT_EQ(theme_log_records(capture), 0u);
}

// Compares the loaded colours with the table, value by value. token_color returns an optional, so
// a token that is missing or is not a colour fails the comparison instead of being skipped.
TEST(BuiltinThemes, OwnThemesHoldTheDesignColours) {
  std::vector<Theme> themes = load_all(std::nullopt);
  ASSERT_GE(themes.size(), 3u);
  for (const OwnThemeRow& row : kOwnThemes) {
    SCOPED_TRACE(row.key);
    auto token = core::theme::token_from_name(row.key);
    ASSERT_TRUE(token);
    EXPECT_EQ(core::theme::token_color(themes[0], *token), hex(row.one_dark));
    EXPECT_EQ(core::theme::token_color(themes[1], *token), hex(row.light));
    EXPECT_EQ(core::theme::token_color(themes[2], *token), hex(row.high_contrast));
  }
  for (size_t t = 0; t < 3; ++t) {
    // Must hold before the palette is indexed below; a shorter palette ends the test here.
    ASSERT_EQ(themes[t].chart_palette.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
      EXPECT_EQ(themes[t].chart_palette[i], hex(kOwnPalettes[t][i])) << t << " " << i;
  }
}

// Relative luminance as contrast ratios use it, from 0 for black to 1 for white. Each channel is
// made linear before it is weighted. Alpha is ignored, so a translucent colour has to be laid over
// its ground before it is measured.
double luminance(Color c) {
  auto channel = [](uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The order of the arguments does not matter, as the lighter colour always goes on top of the
// fraction. Equal colours give 1, and black with white gives 1.05 / 0.05 = 21.
double ratio(Color a, Color b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The darkest and the lightest colour the painter's blend of a translucent `top` over `under`
// can give: it rounds each channel's exact mix down or up.
std::array<Color, 2> laid_over_either_way(Color top, Color under) {
  // An alpha of 28 is a share of about 0.11. Red 80 laid over red 30 is then 30 + 50 * 28 / 255 =
  // 35.49, which gives 35 in the darker colour and 36 in the lighter one.
  const double a = top.a / 255.0;
  auto blend = [&](bool up) {
    auto mix = [&](uint8_t t, uint8_t u) {
      const double exact = t * a + u * (1 - a);
      return static_cast<uint8_t>(up ? std::ceil(exact) : std::floor(exact));
    };
    // The result is opaque, which assumes that `under` is opaque too; its alpha is not looked at.
    return Color{mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
  };
  return {blend(false), blend(true)};
}

// Every theme that comes with the program, as its file holds it, and the code's default.
std::vector<std::pair<std::string, Theme>> themes_to_measure() {
  // The texts are parsed here without load_all. A file that does not parse is reported and left
  // out, so the remaining themes are still measured. EXPECT is used because ASSERT cannot return
  // from a function that has a result.
  std::vector<std::pair<std::string, Theme>> themes;
  for (const BuiltinThemeText& b : builtin_theme_texts()) {
    auto t = parse_theme(b.text);
    EXPECT_TRUE(t.ok()) << b.file;
    if (t.ok()) themes.emplace_back(std::string(b.file), *t);
  }
  themes.emplace_back("code default", core::theme::built_in_default());
  return themes;
}

// Backgrounds measured directly, with nothing beneath them. A translucent colour added here would
// be measured as if it were solid, because luminance ignores alpha; such a fill belongs in a pair
// that names what lies under it.
const ThemeToken kOpaqueBackgrounds[] = {
    ThemeToken::BgPrimary,   ThemeToken::BgSidebar,  ThemeToken::BgSurface,
    ThemeToken::BgHover,     ThemeToken::BgSelected, ThemeToken::BgOverlay,
    ThemeToken::BgSecondary, ThemeToken::BgElevated, ThemeToken::BgMuted};

// Every text stands out 4.5:1 and every control outline 3:1 from each background it is drawn
// on, hovered and selected fills included, in every theme that comes with the program; a
// tinted fill is measured laid over the page and the card, rounded either way as the painter
// may.
TEST(BuiltinThemes, TextsAndOutlinesReachTheirContrastOnTheBackgroundsTheyAreDrawnOn) {
  using T = ThemeToken;
  // TextInverse is missing on purpose of the pairing: it is drawn on a TextAccent fill, and has a
  // pair of its own for that further down.
  const std::vector<T> texts = {T::TextPrimary,  T::TextSecondary, T::TextTertiary, T::TextAccent,
                                T::TextPositive, T::TextNegative,  T::TextWarning,  T::TextNeutral};
  const std::vector<T> page_and_card = {T::BgPrimary, T::BgSurface};
  struct Pair {
    // Each of these is measured against each ground made from `bg`, so one entry can stand for
    // many checks.
    std::vector<T> fg;
    T bg;
    std::vector<T> under;  // empty: the background is opaque
    // The lowest contrast ratio allowed; reaching it exactly is enough.
    double least;
  };
  std::vector<Pair> pairs;
  for (T bg : kOpaqueBackgrounds) pairs.push_back({texts, bg, {}, 4.5});
  // A tinted fill is held only to primary text and the text colour that shares its meaning. With
  // two colours beneath and two ways of rounding, BgGain makes four grounds, and its two text
  // colours make eight checks per theme.
  pairs.push_back({{T::TextPrimary, T::TextPositive}, T::BgGain, page_and_card, 4.5});
  pairs.push_back({{T::TextPrimary, T::TextNegative}, T::BgLoss, page_and_card, 4.5});
  pairs.push_back({{T::TextPrimary, T::TextNegative}, T::BgDanger, page_and_card, 4.5});
  pairs.push_back({{T::TextPrimary, T::TextWarning}, T::BgWarning, page_and_card, 4.5});
  // Primary buttons and the chosen calendar day.
  pairs.push_back({{T::TextInverse}, T::TextAccent, {}, 4.5});
  // Control outlines, a hovered control's and the one a selected option's fill meets included;
  // BorderDefault and BorderSubtle only decorate (cards, dividers, table rules) and are not
  // held to it.
  for (T bg : kOpaqueBackgrounds) pairs.push_back({{T::BorderStrong, T::BorderFocus}, bg, {}, 3.0});

  for (const auto& [file, theme] : themes_to_measure())
    for (const Pair& p : pairs) {
      // A missing background would leave nothing to measure, so it ends the test with the file and
      // token named, before the optional is dereferenced.
      const auto bg = core::theme::token_color(theme, p.bg);
      ASSERT_TRUE(bg) << file << " " << core::theme::token_name(p.bg);
      // The colours that the text may really meet, each with a note for the failure message. An
      // opaque background is its own single ground; a tinted one adds two for each colour beneath
      // it, the darker and the lighter blend.
      std::vector<std::pair<Color, std::string>> grounds;
      if (p.under.empty()) grounds.emplace_back(*bg, "");
      for (T u : p.under)
        for (Color g : laid_over_either_way(*bg, *core::theme::token_color(theme, u)))
          grounds.emplace_back(g, std::string(" over ") + std::string(core::theme::token_name(u)));
      for (T f : p.fg) {
        const auto fg = core::theme::token_color(theme, f);
        ASSERT_TRUE(fg) << file << " " << core::theme::token_name(f);
        // The text must pass on every ground, so the worse of the two roundings decides.
        for (const auto& [ground, where] : grounds)
          EXPECT_GE(ratio(*fg, ground), p.least) << file << " " << core::theme::token_name(f) << " on "
                                                 << core::theme::token_name(p.bg) << where;
      }
    }
}

// Primary text stands out from every background at least as much as secondary text, and
// secondary at least as much as tertiary, so the tones read in their order of prominence.
TEST(BuiltinThemes, TheThreeTextTonesKeepTheirOrderOnEveryBackground) {
  // Contrast is compared and not brightness, so the same two checks serve light and dark themes.
  // Equal contrast passes, which lets a theme use one colour for two neighbouring tones.
  for (const auto& [file, theme] : themes_to_measure())
    for (ThemeToken bg : kOpaqueBackgrounds) {
      const Color ground = *core::theme::token_color(theme, bg);
      const double primary = ratio(*core::theme::token_color(theme, ThemeToken::TextPrimary), ground);
      const double secondary = ratio(*core::theme::token_color(theme, ThemeToken::TextSecondary), ground);
      const double tertiary = ratio(*core::theme::token_color(theme, ThemeToken::TextTertiary), ground);
      EXPECT_GE(primary, secondary) << file << " on " << core::theme::token_name(bg);
      EXPECT_GE(secondary, tertiary) << file << " on " << core::theme::token_name(bg);
    }
}

// The theme built in code shares its name with the first built-in file, but is not a copy of it.
// This test pins the differences, so that bringing the two into line by accident is noticed.
TEST(BuiltinThemes, CodeDefaultDiffersFromTheFileOfItsName) {
  Theme d = core::theme::built_in_default();
  EXPECT_EQ(d.name, "One Dark Vek");
  EXPECT_EQ(d.kind, ThemeKind::Dark);
  // The file of the same name has 14 here; the small and large sizes agree with it.
  EXPECT_EQ(d.fonts.size_base, 13.0);
  EXPECT_EQ(d.fonts.size_small, 12.0);
  EXPECT_EQ(d.fonts.size_large, 18.0);
  // The 49 tokens of a file, less the two chart baselines, plus two shadows and two bar contrast
  // colours: 49 - 2 + 4 = 51.
  EXPECT_EQ(d.tokens.size(), 51u);
  for (const OwnThemeRow& row : kOwnThemes) {
    auto token = *core::theme::token_from_name(row.key);
    if (token == ThemeToken::ChartBaselinePositive || token == ThemeToken::ChartBaselineNegative) {
      // Looks in the token map itself, since what matters is that the default does not set these
      // two. All other rows must equal the first column of the table.
      EXPECT_FALSE(d.tokens.contains(token)) << row.key;
    } else {
      EXPECT_EQ(core::theme::token_color(d, token), hex(row.one_dark)) << row.key;
    }
  }
  // These four are set in the default theme, while the built-in files leave them out.
  EXPECT_EQ(core::theme::token_color(d, ThemeToken::ShadowSoft), hex("#0000002e"));
  EXPECT_EQ(core::theme::token_color(d, ThemeToken::ShadowStrong), hex("#00000047"));
  EXPECT_EQ(core::theme::token_color(d, ThemeToken::BarContrastDark), hex("#141820e6"));
  EXPECT_EQ(core::theme::token_color(d, ThemeToken::BarContrastLight), hex("#f5f7faf0"));
  // at() throws on a palette that is too short, where plain indexing would read past its end.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(d.chart_palette.at(i), hex(kOwnPalettes[0][i]));
}

// Holds the five font keys that a file must have. It starts with a line break, so it can follow
// any text, and it ends inside the [fonts] table, so a line appended after it becomes one more
// font key.
constexpr std::string_view kFonts = R"(
[fonts]
ui = "Inter"
mono = "JetBrains Mono"
size_base = 14.0
size_small = 12.0
size_large = 18.0
)";

// A theme file with the given tokens and palette lines and the required fonts.
std::string theme_text(std::string_view tokens, std::string_view rest = "chart_palette = []\n") {
  // `rest` has to come before [tokens], because in TOML a plain key after a table header belongs
  // to that table. A case that passes its own `rest` replaces the default empty palette and must
  // supply one itself.
  return "name = \"T\"\nkind = \"Dark\"\n" + std::string(rest) + "[tokens]\n" + std::string(tokens) +
         std::string(kFonts);
}

// An empty palette and an empty token table are accepted as long as both are present. The
// remaining values are optional, and this pins what each one becomes when it is left out.
TEST(ThemeFile, MinimalFileTakesTheDefaults) {
  auto t = parse_theme(theme_text(""));
  ASSERT_TRUE(t) << t.error().message;
  EXPECT_EQ(t->name, "T");
  EXPECT_TRUE(t->tokens.empty());
  EXPECT_TRUE(t->chart_palette.empty());
  EXPECT_EQ(t->series_fill_alpha, 30);
  EXPECT_EQ(t->crosshair_alpha, 76);
  EXPECT_EQ(t->fonts.size_caption, 11.0);
  EXPECT_EQ(t->fonts.size_hero, 32.0);
  EXPECT_EQ(t->fonts.scale, 1.0);
  EXPECT_EQ(t->fonts.weight_title, 700);
}

TEST(ThemeFile, AcceptedForms) {
  struct Case {
    const char* what;
    std::string text;
    // Runs only on a theme that has parsed, and checks just what its case is about.
    std::function<void(const Theme&)> check;
  };
  const Case cases[] = {
      {"colour as an array", theme_text("BgPrimary = { Color = [30, 30, 30, 255] }\n"),
       [](const Theme& t) {
         EXPECT_EQ(core::theme::token_color(t, ThemeToken::BgPrimary), (Color{30, 30, 30, 255}));
       }},
      {"pixels kept, not a colour",
       theme_text(
           "BgPrimary = { Pixels = 4 }\nTextPrimary = { Number = 1.5 }\nTextAccent = { Text = \"x\" }\n"),
       [](const Theme& t) {
         // The file says 4 without a fraction, yet the stored value is the floating-point 4.0. The
         // parser takes any kind of value for any token, even pixels for a background.
         EXPECT_EQ(t.tokens.at(ThemeToken::BgPrimary),
                   core::theme::TokenValue(core::theme::TokenPixels{4.0}));
         EXPECT_EQ(t.tokens.at(ThemeToken::TextPrimary),
                   core::theme::TokenValue(core::theme::TokenNumber{1.5}));
         EXPECT_EQ(t.tokens.at(ThemeToken::TextAccent), core::theme::TokenValue(core::theme::TokenText{"x"}));
         // A value of another kind is kept in the map, but asking for it as a colour gives
         // nothing.
         EXPECT_FALSE(core::theme::token_color(t, ThemeToken::BgPrimary));
       }},
      {"integer size, alphas, weights",
       "name = \"T\"\nkind = \"Light\"\nseries_fill_alpha = 0\ncrosshair_alpha = 255\nchart_palette = "
       "[]\n[tokens]\n"
       "[fonts]\nui = \"A\"\nmono = \"B\"\nsize_base = 14\nsize_small = 12\nsize_large = 18\nscale = "
       "2\nweight_normal = 450\n",
       [](const Theme& t) {
         EXPECT_EQ(t.kind, ThemeKind::Light);
         EXPECT_EQ(t.fonts.size_base, 14.0);
         EXPECT_EQ(t.fonts.scale, 2.0);
         // A weight between the usual hundreds is kept as it is, not rounded.
         EXPECT_EQ(t.fonts.weight_normal, 450);
         // Zero is a value like any other and does not fall back to the default of 30. Together
         // with 255 for the crosshair it covers both ends of the range.
         EXPECT_EQ(t.series_fill_alpha, 0);
         EXPECT_EQ(t.crosshair_alpha, 255);
       }},
      {"unknown keys ignored",
       "name = \"T\"\nkind = \"HighContrast\"\nextra = 1\nchart_palette = []\n[tokens]\n"
       "BgPrimary = { Color = { r = 1, g = 2, b = 3, a = 4, note = \"x\" } }\n"
       "[fonts]\nui = \"A\"\nmono = \"B\"\nsize_base = 14\nsize_small = 12\nsize_large = 18\nfancy = true\n",
       [](const Theme& t) {
         EXPECT_EQ(t.kind, ThemeKind::HighContrast);
         // Extra keys are passed over at the top level, inside a colour and among the fonts. The
         // token table is stricter: an unknown name there refuses the file, as the next test
         // shows.
         EXPECT_EQ(core::theme::token_color(t, ThemeToken::BgPrimary), (Color{1, 2, 3, 4}));
       }},
      {"palette sections in order",
       theme_text(
           "",
           "[[chart_palette]]\nr = 1\ng = 2\nb = 3\na = 4\n[[chart_palette]]\nr = 5\ng = 6\nb = 7\na = 8\n"),
       [](const Theme& t) {
         // Inside a lambda this returns from the lambda alone, so the loop still goes on to the
         // next case.
         ASSERT_EQ(t.chart_palette.size(), 2u);
         EXPECT_EQ(t.chart_palette[1], (Color{5, 6, 7, 8}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = parse_theme(c.text);
    ASSERT_TRUE(t) << t.error().message;
    c.check(*t);
  }
}

// Each case breaks one rule and names a part of the message that must appear. Wording is compared
// because it is what tells the writer of a theme file which key or value to correct.
TEST(ThemeFile, RefusedFilesSayWhy) {
  // Written out in full because kFonts always includes size_large.
  const std::string without_size_large =
      "name = \"T\"\nkind = \"Dark\"\nchart_palette = []\n[tokens]\n"
      "[fonts]\nui = \"A\"\nmono = \"B\"\nsize_base = 14\nsize_small = 12\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message_part;
  };
  // Names and kinds are matched with their capitals, so bgprimary and dark are refused. Channels
  // must be integers from 0 to 255: 256, -2, 1.0 and "1" each fail with their own message. The
  // fractional weight is appended after the text, where it lands in [fonts].
  const Case cases[] = {
      {"unknown key", theme_text("Nope = { Color = [1, 2, 3, 4] }\n"),
       "unknown variant `Nope`, expected one of `BgPrimary`"},
      {"key in another case", theme_text("bgprimary = { Color = [1, 2, 3, 4] }\n"),
       "unknown variant `bgprimary`"},
      {"colour without a", theme_text("BgPrimary = { Color = { r = 1, g = 2, b = 3 } }\n"),
       "missing field `a`"},
      {"channel of 256", theme_text("BgPrimary = { Color = { r = 256, g = 2, b = 3, a = 4 } }\n"),
       "invalid value: integer `256`, expected u8"},
      {"negative channel", theme_text("BgPrimary = { Color = [1, -2, 3, 4] }\n"),
       "invalid value: integer `-2`, expected u8"},
      {"float channel", theme_text("BgPrimary = { Color = { r = 1.0, g = 2, b = 3, a = 4 } }\n"),
       "invalid type: floating point `1`, expected u8"},
      {"string channel", theme_text("BgPrimary = { Color = { r = \"1\", g = 2, b = 3, a = 4 } }\n"),
       "invalid type: string \"1\", expected u8"},
      {"three-element array", theme_text("BgPrimary = { Color = [30, 30, 30] }\n"), "invalid length 3"},
      {"empty value", theme_text("BgPrimary = {}\n"), "map with 0 entries"},
      {"two-entry value", theme_text("BgPrimary = { Color = [1, 2, 3, 4], Pixels = 4 }\n"),
       "map with 2 entries"},
      {"unknown value kind", theme_text("BgPrimary = { Colour = [1, 2, 3, 4] }\n"),
       "unknown variant `Colour`"},
      {"no palette", "name = \"T\"\nkind = \"Dark\"\n[tokens]\n" + std::string(kFonts),
       "missing field `chart_palette`"},
      {"no tokens", "name = \"T\"\nkind = \"Dark\"\nchart_palette = []\n" + std::string(kFonts),
       "missing field `tokens`"},
      {"no size_large", without_size_large, "missing field `size_large` for key `fonts`"},
      {"fractional weight", theme_text("") + "weight_normal = 450.5\n", "expected u16"},
      {"unknown kind", "name = \"T\"\nkind = \"dark\"\nchart_palette = []\n[tokens]\n" + std::string(kFonts),
       "unknown variant `dark`"},
      {"not TOML", "name = ", "at line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = parse_theme(c.text);
    ASSERT_FALSE(t);
    // Searches for a part only, so the message may carry more around it, such as the position in
    // the file.
    EXPECT_NE(t.error().message.find(c.message_part), std::string::npos) << t.error().message;
  }
  // The unknown-key error lists all 53 names in their order.
  auto t = parse_theme(theme_text("Nope = { Color = [1, 2, 3, 4] }\n"));
  ASSERT_FALSE(t);
  std::string expected;
  // Builds the list as the message prints it, each name in backquotes with a comma and a blank
  // between them. Taking the names from all_tokens makes a new token part of the expectation by
  // itself.
  for (ThemeToken token : core::theme::all_tokens()) {
    expected += (expected.empty() ? "`" : ", `") + std::string(core::theme::token_name(token)) + "`";
  }
  EXPECT_NE(t.error().message.find(expected), std::string::npos) << t.error().message;
}

// The smallest valid theme with a chosen name. The name goes in unescaped, so it must not contain
// a quote or a backslash.
std::string named_theme(std::string_view name) {
  return "name = \"" + std::string(name) + "\"\nkind = \"Dark\"\nchart_palette = []\n[tokens]\n" +
         std::string(kFonts);
}

// Writes the bytes as given, which the file with text that is not UTF-8 depends on. The stream
// closes on return, so the content is on hand for the load_all call that follows.
void write_file(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Skips as many themes as there are built-in rows, relying on those coming first. A list with no
// more than that gives an empty result.
std::vector<std::string> user_names(const std::vector<Theme>& themes) {
  std::vector<std::string> out;
  for (size_t i = std::size(kBuiltins); i < themes.size(); ++i) out.push_back(themes[i].name);
  return out;
}

TEST(LoadAll, NoThemesFolderGivesTheBuiltInThemesSilently) {
  testing::TempDir config;
  log::Capture capture;
  // load_all takes the configuration folder and looks for "themes" inside it. Having no such
  // folder is normal, so it must not cause a warning.
  auto themes = load_all(config.path());
  EXPECT_EQ(themes.size(), std::size(kBuiltins));
  EXPECT_EQ(theme_log_records(capture), 0u);
}

// Bytes are compared, so capitals come before small letters: Zeta sorts ahead of alpha. The file
// names run in a different order from the theme names, which shows that the latter decide. A user
// theme named like a built-in one is kept beside it, not merged.
TEST(LoadAll, UserThemesSortByNameBytesAfterTheBuiltInOnes) {
  testing::TempDir config;
  std::filesystem::create_directory(config / "themes");
  write_file(config / "themes" / "a.toml", named_theme("Zeta"));
  write_file(config / "themes" / "b.toml", named_theme("alpha"));
  write_file(config / "themes" / "c.toml", named_theme("Beta"));
  write_file(config / "themes" / "d.toml", named_theme("Solarized Dark"));
  auto themes = load_all(config.path());
  EXPECT_EQ(user_names(themes), (std::vector<std::string>{"Beta", "Solarized Dark", "Zeta", "alpha"}));
  EXPECT_EQ(themes[10].name, "Solarized Dark");  // the built-in one comes first
}

// Themes with equal names must stay in the order in which the folder lists them, so the sort has
// to be stable. All three files are created first, to settle that order before it is read.
TEST(LoadAll, SameNamesKeepTheFolderOrder) {
  testing::TempDir config;
  std::filesystem::create_directory(config / "themes");
  for (const char* file : {"one.toml", "two.toml", "three.toml"})
    write_file(config / "themes" / file, named_theme("Same"));
  // Tell the files apart by a palette length set per file, in the folder's own order.
  std::vector<std::string> listed;
  // The order of a directory listing is unspecified, so the test reads it instead of assuming the
  // order of creation or of names.
  for (const auto& e : std::filesystem::directory_iterator(config / "themes"))
    listed.push_back(e.path().filename());
  for (size_t i = 0; i < listed.size(); ++i) {
    std::string text = "name = \"Same\"\nkind = \"Dark\"\nchart_palette = [";
    // The file listed at place i gets i colours: [] for the first, then one, then two. Rewriting
    // an existing file leaves its folder entry in place, so the listing taken above still holds.
    for (size_t k = 0; k < i; ++k) text += std::string(k ? ", " : "") + "[1, 1, 1, 1]";
    text += "]\n[tokens]\n" + std::string(kFonts);
    write_file(config / "themes" / listed[i], text);
  }
  auto themes = load_all(config.path());
  ASSERT_EQ(themes.size(), std::size(kBuiltins) + 3);
  // User theme i having i colours means that the listing order survived the sort.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(themes[std::size(kBuiltins) + i].chart_palette.size(), i);
}

// One folder holds every kind of entry at once, so this also shows that a bad entry does not keep
// the good ones after or before it from loading.
TEST(LoadAll, WhichEntriesAreReadAndWhatIsLogged) {
  testing::TempDir config;
  const auto dir = config / "themes";
  std::filesystem::create_directory(dir);
  write_file(dir / "upper.TOML", named_theme("Upper"));       // not the extension: skipped silently
  write_file(dir / "notes.txt", named_theme("Text"));         // skipped silently
  write_file(dir / ".toml", named_theme("Dot only"));         // no extension: skipped silently
  write_file(dir / ".hidden.toml", named_theme("Hidden"));    // read
  std::filesystem::create_directory(dir / "folder.toml");     // read fails, logged
  // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
  // here, so a loader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe.toml").c_str(), 0600), 0);  // never opened for a blocking read
  write_file(dir / "broken.toml", "name = \"Broken\"\n");     // parse fails, logged
  write_file(dir / "latin1.toml", "name = \"caf\xe9\"\n");    // not UTF-8: read fails, logged
  write_file(dir / "good.toml", named_theme("Good"));

  // Capturing starts only once the folder is ready, just ahead of the call under test.
  log::Capture capture;
  auto themes = load_all(config.path());
  EXPECT_EQ(user_names(themes), (std::vector<std::string>{"Good", "Hidden"}));

  // Keyed by file name, so the comparison below does not depend on the order in which the folder
  // was read.
  std::map<std::string, std::string> warned;  // file name -> message
  for (const log::Record& r : capture.records()) {
    if (r.target != "vek_data::themes") continue;
    EXPECT_EQ(r.level, log::Level::Warn);
    // Stops the test before the two fields are indexed; their order, path and then error, is part
    // of what is checked.
    ASSERT_EQ(r.fields.size(), 2u);
    EXPECT_EQ(r.fields[0].first, "path");
    EXPECT_EQ(r.fields[1].first, "error");
    EXPECT_FALSE(r.fields[1].second.empty());
    warned[std::filesystem::path(r.fields[0].second).filename()] = r.message;
  }
  // The whole map is compared, so a warning about a skipped file or about one that loaded would
  // fail the test too. Only broken.toml gets as far as the parser; the other three fail while
  // being read.
  EXPECT_EQ(warned, (std::map<std::string, std::string>{
                        {"broken.toml", "failed to parse user theme file"},
                        {"folder.toml", "failed to read user theme file"},
                        {"latin1.toml", "failed to read user theme file"},
                        {"pipe.toml", "failed to read user theme file"},
                    }));
}

// Unlike a missing folder, a plain file in its place is worth one warning. The built-in themes are
// returned all the same.
TEST(LoadAll, ThemesPathThatIsNotAFolderIsLogged) {
  testing::TempDir config;
  write_file(config / "themes", "not a folder");
  log::Capture capture;
  auto themes = load_all(config.path());
  EXPECT_EQ(themes.size(), std::size(kBuiltins));
  EXPECT_EQ(capture.count("failed to read user themes directory"), 1u);
}

TEST(LoadAll, ThemeExtension) {
  struct Case {
    std::string_view name;
    bool theme;
  };
  // A leading dot does not start an extension, so ".toml" has none while ".a.toml" does. Only the
  // part after the last dot counts, which accepts "a.b.toml" and refuses "x.toml.bak", and
  // capitals make a difference.
  for (const Case& c :
       {Case{"x.toml", true}, Case{".a.toml", true}, Case{"a.b.toml", true}, Case{".toml", false},
        Case{"x.TOML", false}, Case{"x.toml.bak", false}, Case{"toml", false}, Case{"x.", false}}) {
    EXPECT_EQ(has_theme_extension(c.name), c.theme) << c.name;
  }
}

}  // namespace
}  // namespace vek::data::themes
