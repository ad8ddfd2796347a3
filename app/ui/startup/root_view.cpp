/*
 * Composes the main window in one pass. The theme picker's state and the onboarding slots come
 * first, so that the frame can take the picker and palette as layer builders it calls while it is
 * built. The first-run layers go in last and so lie over the frame. One scheduler is shared by the
 * picker, the palette and those layers.
 */
#include "app/ui/startup/root_view.h"

#include <utility>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/pages/first_launch/setup_screen_view.h"
#include "app/ui/pages/onboarding/overlay_view.h"
#include "app/ui/window/frame/theme_picker_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::startup {

void install_first_run_layers(QWidget* window, const state::AppState& s,
                              app::onboarding::OnboardingContext onboarding,
                              std::shared_ptr<app::animation::Scheduler> scheduler) {
  // `s` is captured by value because the layers keep this function after the call has returned.
  ui::onboarding::install_overlay_layers(
      window, std::move(onboarding), [s] { return app::onboarding::open_surfaces(s); }, scheduler);
  const auto* ui = app::ui_context::current();
  // Without a UI context, or with one that has no clock, the timers fall back to the shared system
  // clock.
  app::first_launch::Timers timers{scheduler, ui && ui->clock ? ui->clock : data::SystemClock::shared()};
  app::first_launch::install_entrance_reveal(s.status.startup_state, s.status.entrance_revealed,
                                             s.status.revealed_regions, s.status.first_start.get_untracked(),
                                             scheduler);
  ui::first_launch::install_setup_screen(
      window,
      app::first_launch::make_setup_screen(s.status.first_start, s.status.startup_state,
                                           s.status.entrance_revealed, s.status.onboarding_deferred,
                                           s.status.onboarding_open),
      timers);
}

Root build_root(QWidget* window, const state::AppState& s, RootInputs in) {
  Root r;
  app::theme::ThemePickerInputs picker;
  picker.theme = s.prefs.theme;
  picker.open = s.prefs.theme_picker_open;
  picker.preview_active = s.prefs.theme_preview;
  picker.all_themes = std::move(in.themes);
  // Copied: the palette and the first-run layers take turns on it too.
  picker.scheduler = in.scheduler;
  r.picker = app::theme::build_theme_picker(std::move(picker));
  // The picker is copied into the builder, so `r.picker` has to be assigned before this line.
  in.frame.modals.picker = [p = r.picker](QWidget* w) { return theme::install_theme_picker(w, p); };
  // The tour's anchor slot is filled before any page registers through it.
  app::onboarding::OnboardingContext onboarding = app::onboarding::context_of(s);
  ui::onboarding::install_slots(window, s, onboarding);
  // A palette layer supplied by the caller is kept, and `r.palette` then stays
  // default-constructed.
  if (!in.frame.modals.palette_layer) {
    // Built while the frame is, before `r` is handed back.
    in.frame.modals.palette_layer = [&r, &s, scheduler = in.scheduler,
                                     folder = in.config_folder](QWidget* w) {
      r.palette = palette::install_palette(w, s, {scheduler, folder, nullptr, nullptr});
      return r.palette.backdrop;
    };
  }
  if (!in.frame.command_bar.centre) in.frame.command_bar.centre = palette::search_trigger(s);
  // Moves only the frame out of `in`; the scheduler is still needed on the next line.
  r.frame = frame::build_window_frame(window, s, std::move(in.frame));
  install_first_run_layers(window, s, std::move(onboarding), in.scheduler);
  return r;
}

}  // namespace vek::app::ui::startup
