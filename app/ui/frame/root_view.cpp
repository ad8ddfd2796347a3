/*
 * Assembles the window's root: first the theme picker, then defaults for the palette layer and the
 * command bar's centre where the caller gave none, and last the frame that takes them in.
 */
#include "app/ui/frame/root_view.h"

#include <utility>

#include "app/ui/theme/theme_picker_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

Root build_root(QWidget* window, const state::AppState& s, RootInputs in) {
  Root r;
  app::theme::ThemePickerInputs picker;
  picker.theme = s.prefs.theme;
  picker.open = s.prefs.theme_picker_open;
  picker.preview_active = s.prefs.theme_preview;
  picker.all_themes = std::move(in.themes);
  picker.scheduler = std::move(in.scheduler);
  r.picker = app::theme::build_theme_picker(std::move(picker));
  // The factory holds its own copy of the picker, so it does not depend on `r`.
  in.frame.modals.picker = [p = r.picker](QWidget* w) { return theme::install_theme_picker(w, p); };
  if (!in.frame.modals.palette_layer) {
    // Built while the frame is, before `r` is handed back.
    in.frame.modals.palette_layer = [&r, &s, scheduler = in.scheduler,
                                     folder = in.config_folder](QWidget* w) {
      // Fills the palette part of the result as a side effect; the frame receives only the
      // backdrop.
      r.palette = palette::install_palette(w, s, {scheduler, folder, nullptr, nullptr});
      return r.palette.backdrop;
    };
  }
  // Defaults must be in place before the next statement moves `in.frame` away.
  if (!in.frame.command_bar.centre) in.frame.command_bar.centre = palette::search_trigger(s);
  r.frame = build_window_frame(window, s, std::move(in.frame));
  return r;
}

}  // namespace vek::app::ui::frame
