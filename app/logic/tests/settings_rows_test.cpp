/*
 * Checks the small pure functions behind a settings row: which configuration layer a value comes
 * from, how the badge naming that layer looks, how raw values turn into labels, and when the vault
 * move button is disabled. Layers, themes and paths are built in memory, so no configuration file
 * is read and no folder has to exist.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/settings/labels.h"
#include "app/logic/pages/settings/rows.h"
#include "core/config/config.h"
#include "core/theme/theme.h"

namespace vek::app::settings {
namespace {

using core::config::ConfigValue;
using core::config::LayeredConfig;

// The lookup asks which layer holds the key, not whether its value differs or is usable. Local
// wins over user and user over default, so "ui.theme", set in both files, is reported as Local.
TEST(SettingRows, TheValueSourceIsTheHighestFileHoldingTheKey) {
  LayeredConfig layers;
  core::config::set_dotted(layers.defaults, "search.prefix_cache_size", ConfigValue(200));
  core::config::set_dotted(layers.user, "search.prefix_cache_size",
                           ConfigValue(200));  // equal to the default
  core::config::set_dotted(layers.user, "ui.theme", ConfigValue("Light Vek"));
  core::config::set_dotted(layers.local, "ui.theme", ConfigValue("One Dark Vek"));
  core::config::set_dotted(layers.user, "notifications.export",
                           ConfigValue("yes"));  // a value no reader takes
  // Held by the defaults alone, so it reports Default, the same answer as for a key that no layer
  // holds.
  core::config::set_dotted(layers.defaults, "network.sync_interval_secs", ConfigValue(300));

  EXPECT_EQ(value_source(layers, "ui.theme"), ValueSource::Local);
  EXPECT_EQ(value_source(layers, "search.prefix_cache_size"), ValueSource::User);
  EXPECT_EQ(value_source(layers, "notifications.export"), ValueSource::User);
  EXPECT_EQ(value_source(layers, "network.sync_interval_secs"), ValueSource::Default);
  EXPECT_EQ(value_source(layers, "nothing.here"), ValueSource::Default);

  EXPECT_EQ(value_source_badge_text(ValueSource::User), "user.toml");
  EXPECT_EQ(value_source_badge_text(ValueSource::Local), "local.toml");
  EXPECT_EQ(value_source_badge_text(ValueSource::Default), "");
  EXPECT_EQ(value_source_tooltip_text("200 entries"), "default: 200 entries");
}

// The outline in the colour; the text in it too, moved as far as its 10 px strokes need to
// read on the page and on a card.
TEST(SettingRows, TheBadgeStyleUsesItsColourForTextAndBorder) {
  const core::theme::Color accent{10, 20, 30, 255};
  const theme::StyleRecord s = value_source_badge_style(accent);
  EXPECT_EQ(s.font_size, 10.0f);
  // The colour given is nearly black, so the text colour may have to move to be readable. Both
  // grounds are tested because one text colour serves both, and the 1e-9 absorbs floating-point
  // rounding at the limit.
  for (const auto ground : {core::theme::ThemeToken::BgPrimary, core::theme::ThemeToken::BgSurface})
    EXPECT_GE(theme::contrast_ratio(*s.color, theme::color(ground)), theme::kSmallTextContrast - 1e-9);
  EXPECT_EQ(s.border_left.color, accent);
  EXPECT_EQ(s.border_bottom.width, 1.0);
  EXPECT_EQ(s.width, theme::Length::px(70));
  EXPECT_EQ(s.radius, 3.0);
  EXPECT_EQ(s.padding.left, 6.0);
  EXPECT_EQ(s.padding.top, 2.0);
  EXPECT_EQ(value_source_badge_token(ValueSource::User), core::theme::ThemeToken::TextAccent);
  EXPECT_EQ(value_source_badge_token(ValueSource::Local), core::theme::ThemeToken::TextPositive);
  // The empty placeholder keeps the badge's room, so controls of neighbouring rows line up.
  EXPECT_EQ(value_source_placeholder_style().width, theme::Length::px(70));
  // Without this a narrow row could squeeze the empty placeholder below its 70 px and shift the
  // control beside it.
  EXPECT_EQ(value_source_placeholder_style().flex_shrink, 0.0);
}

TEST(SettingLabels, FontFamilyThemeSpeedAndFontSize) {
  // The marker is matched exactly. A different case makes it an ordinary family name, which is
  // shown as written.
  EXPECT_EQ(font_family_label("@theme-default"), "Theme default");
  EXPECT_EQ(font_family_label("@Theme-Default"), "@Theme-Default");
  EXPECT_EQ(font_family_label(""), "System default");
  EXPECT_EQ(font_family_label("Inter"), "Inter");

  std::vector<core::theme::Theme> themes(2);
  themes[0].name = "One Dark Vek";
  themes[1].name = "Light Vek";
  EXPECT_EQ(theme_choice_label(themes, "Light Vek"), "Light Vek");
  // A name missing from the list is shown as it is, so a configured theme that is not installed
  // still has a label.
  EXPECT_EQ(theme_choice_label(themes, "Solarized"), "Solarized");
  EXPECT_EQ(theme_choice_label({}, "Light Vek"), "Light Vek");

  EXPECT_EQ(speed_label("2"), "2.0×");
  EXPECT_EQ(speed_label("0.5"), "0.5×");
  // Text that is not a number, the empty text included, reads as normal speed.
  EXPECT_EQ(speed_label("abc"), "1.0×");
  EXPECT_EQ(speed_label(""), "1.0×");

  core::theme::Theme t;
  t.fonts.size_base = 13;
  EXPECT_EQ(font_size_readout(t), "13px");
  // A whole size prints without decimals and a fractional one keeps them: 13 gives "13px" and 12.5
  // gives "12.5px".
  t.fonts.size_base = 12.5;
  EXPECT_EQ(font_size_readout(t), "12.5px");
}

TEST(SettingLabels, TheVaultMoveIsDisabledWhileTheFieldNamesTheCurrentFolder) {
  const std::optional<std::string> data = "/home/me/.local/share/vek";
  struct Case {
    const char* field;
    std::optional<std::string> current;
    bool disabled;
  };
  // Both sides are brought to one form before they are compared: outer spaces go, and doubled or
  // trailing slashes do not count. A field of two spaces is blank, so it resolves to the data
  // folder's "notes" and equals the current vault written with a trailing slash. With the vault at
  // /srv/vault, a blank field names a different folder, and the move is allowed.
  const Case cases[] = {
      {"", "/home/me/.local/share/vek/notes", true},  // blank names the default folder
      {"  ", "/home/me/.local/share/vek/notes/", true},
      {"/home/me/.local/share/vek//notes/", "/home/me/.local/share/vek/notes", true},
      {" /srv/vault ", "/srv/vault", true},
      {"/srv/vault2", "/srv/vault", false},
      {"", "/srv/vault", false},
      {"/srv/vault", std::nullopt, true},  // no current vault
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vault_move_disabled(data, c.field, c.current), c.disabled) << '"' << c.field << '"';
  }
  // With neither a data folder nor a current vault the answer is false, unlike the last case
  // above, where a data folder is known.
  EXPECT_FALSE(vault_move_disabled(std::nullopt, "", std::nullopt));
  // A blank field resolves below the data folder, while a path that is given is trimmed and used
  // without it.
  EXPECT_EQ(resolve_vault_dir("", "/data"), "/data/notes");
  EXPECT_EQ(resolve_vault_dir(" /v ", "/data"), "/v");
}

}  // namespace
}  // namespace vek::app::settings
