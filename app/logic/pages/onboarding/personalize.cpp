/*
 * Reads and writes the keymap choice of the setup step and styles its tiles. The configured layer
 * list decides everything: vim_selected derives the selected tile from it, and choose_keymap
 * replaces it with what keymap_layers builds, on disk first and then in the live signal. The style
 * functions read the current theme on every call, so a tile's look is only as fresh as its last
 * build.
 */
#include "app/logic/pages/onboarding/personalize.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/onboarding/overlay.h"
#include "core/config/readers.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::onboarding {

namespace {
using app::theme::Length;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// Both branches use the same key, interval and texts; only the receiver differs, the target's own
// toasts when it has them and the free function otherwise.
void raise_toast(const window::ConfigWriteTarget& target) {
  constexpr std::string_view title = "Couldn't save setting";
  constexpr std::string_view body = "Your change may not survive a restart.";
  if (target.toasts)
    target.toasts->push_throttled(window::kConfigWriteToastKey, window::kConfigWriteToastSeconds,
                                  toast::ToastKind::Error, title, body);
  else
    toast::push_throttled(window::kConfigWriteToastKey, window::kConfigWriteToastSeconds,
                          toast::ToastKind::Error, title, body);
}
}  // namespace

bool vim_selected(const core::config::LayeredConfig& config) {
  const auto layers = core::config::get_keymap(config);
  const auto* names = layers.get();
  return names && std::find(names->begin(), names->end(), "vim") != names->end();
}

// The result replaces the configured list as a whole, so other layer names in it are dropped:
// choosing Default over ["default", "vim", "extra"] leaves ["default"].
std::vector<std::string> keymap_layers(bool vim) {
  if (vim) return {"default", "vim"};
  return {"default"};
}

void choose_keymap(reactive::Signal<core::config::LayeredConfig> config, bool vim,
                   const window::ConfigWriteTarget& target) {
  core::config::ConfigArray list;
  for (std::string& name : keymap_layers(vim)) list.emplace_back(std::move(name));
  auto written = target.folder.empty() ? data::config::set_user_value("keymap", list)
                                       : data::config::set_user_value(target.folder, "keymap", list);
  if (!written) {
    log::warn(kLogTarget, "failed to persist setting: " + written.error().fmt());
    raise_toast(target);
  }
  // Runs after a failed write too. It edits the user layer alone, the same layer the file write
  // addresses, and leaves the other layers as they are.
  config.update([&](core::config::LayeredConfig& c) { core::config::set_dotted(c.user, "keymap", list); });
}

app::theme::StyleRecord keymap_tile_style(bool selected) {
  const auto t = app::theme::current();
  StyleRecord s;
  s.padding = app::theme::Edges{12, 12, 12, 12};
  s.width = Length::px(200);
  s.radius = 7;
  s.cursor = app::theme::Cursor::Pointer;
  // Both branches draw a 1 px border, so selecting a tile does not change its size. The hover fill
  // exists only on the unselected tile; the selected one keeps its background under the pointer.
  if (selected) {
    s.background = app::theme::color(t, T::BgSelected);
    s.set_border(1, app::theme::color(t, T::TextAccent));
  } else {
    s.set_border(1, app::theme::color(t, T::BorderSubtle));
    s.hover.edit().background = app::theme::color(t, T::BgHover);
  }
  return s;
}

app::theme::StyleRecord keymap_subtitle_style() {
  const auto t = app::theme::current();
  app::theme::StyleRecord s;
  s.font_size = app::theme::scaled_size(t, t.fonts.size_caption);
  s.color = app::theme::color(t, T::TextSecondary);
  s.margin.top = 3;
  return s;
}

app::theme::StyleRecord keyboard_label_style() {
  app::theme::StyleRecord s = app::theme::body_emphasis_primary_style();
  s.margin.top = 18;
  return s;
}

}  // namespace vek::app::onboarding
