/*
 * Builds the Appearance page: theme, hidden amounts, font, motion and the onboarding replay.
 * Current values are read once, untracked, when the page is built. The theme, the font family and
 * the three motion switches then edit signals of their own, which install_appearance_links is
 * given together with the live preference signals. Hide Amounts edits its preference directly, and
 * the speed goes through a change handler. The disk configuration serves only to tell where a
 * row's value comes from.
 */
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/settings/appearance.h"
#include "app/logic/pages/settings/labels.h"
#include "app/logic/pages/settings/live_sync.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/window/customize/helpers_view.h"
#include "data/themes/load.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

constexpr double kSelectWidth = 240;

QWidget* appearance_heading(std::string_view text) {
  return customize::section_heading(toolkit::text_of(text), T::TextPrimary);
}

// Reads as false when there is no current context or it carries no motion signal. The read is
// untracked, so a later change does not reach a page already built.
bool os_reduce_motion() {
  const ui_context::UiContext* context = ui_context::current();
  return context && context->motion && context->motion->get_untracked().os_reduce_motion;
}
}  // namespace

// The button's text and the list's selection share one signal: a pick writes choice, and the
// tracked read in spec.text then renews the label.
toolkit::View* font_family_picker(reactive::Signal<std::string> choice,
                                  std::vector<app::components::SelectOption> options) {
  components::SearchTriggerSpec spec;
  spec.style = [] {
    StyleRecord s = app::components::select_trigger_style(kSelectWidth, false);
    s.width = app::theme::Length::px(kSelectWidth);
    return s;
  };
  spec.text = [choice] { return logic::font_family_label(choice.get()); };
  spec.options = std::move(options);
  spec.select.value = choice;
  spec.select.placeholder = std::string(logic::kFontFamilyPlaceholder);
  spec.select.max_list_height = logic::kFamilyPopupHeight;
  spec.select.min_width = logic::kFamilyPopupWidth;
  auto* trigger = components::search_select_trigger(std::move(spec));
  trigger->setObjectName(QStringLiteral("settings-font-family"));
  return trigger;
}

// Supplies the installed families and the system's motion flag; the overload below takes both as
// arguments and does all the building.
toolkit::View* appearance_page(const SettingsContext& ctx) {
  return appearance_page(ctx, app::theme::installed_family_names(), os_reduce_motion());
}

toolkit::View* appearance_page(const SettingsContext& ctx, const std::vector<std::string>& families,
                               bool os_reduce_motion) {
  const state::PreferenceState& p = ctx.prefs;
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-appearance"));
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : ctx.config.get_untracked();
  // Holds disk by reference, so it may be called only while this function runs; a handler must not
  // capture it.
  auto source = [&disk](std::string_view key) { return logic::value_source(disk, key); };

  std::vector<core::theme::Theme> themes = vek::data::themes::load_all();
  const core::config::MotionConfig motion = p.motion.get_untracked();
  logic::AppearanceLinks links;
  // Each choice starts at the live value, so that opening the page shows what is in force. The
  // live signal goes beside it as the other end of the link.
  links.theme_choice = reactive::create_signal(p.theme.get_untracked().name);
  links.live_theme = p.theme;
  links.family_choice = reactive::create_signal(p.ui_font_family.get_untracked());
  links.live_family = p.ui_font_family;
  links.motion_enabled = reactive::create_signal(motion.enabled);
  links.flash_enabled = reactive::create_signal(motion.flash.enabled);
  links.transitions_enabled = reactive::create_signal(motion.transitions_enabled);
  links.live_motion = p.motion;
  // Filled before themes is moved into links, after which the local list can no longer be relied
  // on. The name serves as both the option's value and its label.
  std::vector<app::components::SelectOption> theme_options;
  theme_options.reserve(themes.size());
  for (const core::theme::Theme& t : themes) theme_options.push_back({t.name, t.name});
  links.themes = std::move(themes);
  // Needs the fields of links set first. links itself is still read by the controls below.
  logic::install_appearance_links(links);

  toolkit::View* rows = page;
  // Takes its own copy of the theme list, because the binding outlives this function.
  auto shown_theme = [themes = links.themes, choice = links.theme_choice] {
    return logic::theme_choice_label(themes, choice.get());
  };
  // No change handler is passed: a pick reaches the live theme through the links.
  toolkit::View* theme_select = choice_select(std::move(theme_options), links.theme_choice, {}, shown_theme);
  theme_select->setObjectName(QStringLiteral("settings-theme"));
  rows->add(setting_row("Theme", theme_select, "One Dark Vek", source("ui.theme")));
  auto* hide = components::toggle_switch(p.hide_amounts);
  hide->setObjectName(QStringLiteral("settings-switch-ui.hide_amounts"));
  rows->add(setting_row("Hide Amounts", hide, "Off", source("ui.hide_amounts")));
  auto* size = new toolkit::TextLabel;
  size->setObjectName(QStringLiteral("settings-font-size"));
  // Follows the live theme, so the readout changes when another theme is applied. The row is a
  // plain label and edits nothing.
  toolkit::bind_text(size, [theme = p.theme] { return logic::font_size_readout(theme.get()); });
  toolkit::bind(size, app::theme::body_primary_style);
  rows->add(setting_row("Font Size", size, "13px", source("ui.font_size")));
  rows->add(setting_row("Font Family",
                        font_family_picker(links.family_choice, logic::font_family_options(families)),
                        "Theme default", source("ui.font_family")));
  page->add(wrapped(logic::kFontNote, logic::section_intro_style));

  page->add(appearance_heading("Motion"));
  toolkit::View* motion_rows = page;
  auto* enabled = components::toggle_switch(links.motion_enabled);
  enabled->setObjectName(QStringLiteral("settings-switch-motion.enabled"));
  motion_rows->add(setting_row("Enable motion", enabled, "On", source("motion.enabled")));
  // A stored scale need not equal one of the offered speeds, so the select starts at the one
  // nearest_speed gives. Creating the signal writes nothing back; the handler below does that on a
  // pick.
  auto speed = reactive::create_signal(logic::nearest_speed(motion.scale));
  toolkit::View* speed_select = choice_select(
      logic::speed_options(), speed,
      [live = p.motion](const std::string& v) { logic::apply_motion_speed(v, live); },
      [speed] { return logic::speed_label(speed.get()); });
  speed_select->setObjectName(QStringLiteral("settings-speed"));
  motion_rows->add(setting_row("Speed", speed_select, "1.0×", source("motion.scale")));
  auto* flash = components::toggle_switch(links.flash_enabled);
  flash->setObjectName(QStringLiteral("settings-switch-motion.flash.enabled"));
  motion_rows->add(setting_row("Flash on change", flash, "On", source("motion.flash.enabled")));
  auto* transitions = components::toggle_switch(links.transitions_enabled);
  transitions->setObjectName(QStringLiteral("settings-switch-motion.transitions_enabled"));
  motion_rows->add(
      setting_row("Panel & chart transitions", transitions, "Off", source("motion.transitions_enabled")));
  // Plain text made from the flag given at the build, not a binding.
  auto* reduce = wrapped(logic::reduce_motion_text(os_reduce_motion), logic::section_note_style);
  reduce->setObjectName(QStringLiteral("settings-reduce-motion"));
  page->add(reduce);
  page->add(wrapped(logic::kReduceMotionNote, logic::section_note_tight_style));
  page->add(wrapped(logic::kEssentialMotionNote, logic::section_note_tight_style));

  page->add(appearance_heading("Onboarding"));
  // Stays null if the shared handles have gone. The button's handler keeps this pointer, so it
  // holds the callback and not the handles.
  std::shared_ptr<const std::function<void()>> replay;
  if (auto shared = ctx.shared.lock()) replay = shared->callbacks.pages.replay_onboarding;
  auto* button =
      labelled_button("Replay onboarding tour", components::ButtonVariant::Secondary, action([replay] {
                        // Tests the pointer and then the function it points to, since calling an
                        // empty std::function throws.
                        if (replay && *replay) (*replay)();
                      }));
  button->setObjectName(QStringLiteral("settings-replay-onboarding"));
  page->add(leading(button));
  page->add(wrapped(logic::kReplayNote, logic::section_note_style));
  return page;
}

}  // namespace vek::app::ui::settings
