#pragma once
// The main window's root, composed once at start-up: the frame with its layers, and the
// theme picker over them with its own state. The theme picker's list is read here, once.

#include <QWidget>
#include <memory>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/pages/onboarding/overlay.h"
#include "app/logic/window/frame/theme_picker.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/window/frame/window_frame.h"

namespace vek::app::ui::startup {

struct RootInputs {
  frame::FrameInputs frame;
  std::vector<core::theme::Theme> themes;                // what the picker offers
  std::shared_ptr<app::animation::Scheduler> scheduler;  // the picker's preview timer, the palette's turns
  std::optional<std::filesystem::path> config_folder;    // where the palette writes; none: the run's
};

struct Root {
  frame::Frame frame;
  app::theme::ThemePicker picker;
  palette::PaletteWindow palette;
};

// The onboarding overlay's layers, then the first-launch setup screen over them, with the
// entrance reveal's flag.
void install_first_run_layers(QWidget* window, const state::AppState& s,
                              app::onboarding::OnboardingContext onboarding,
                              std::shared_ptr<app::animation::Scheduler> scheduler);

// Builds in the current reactive scope (the window's); `window` receives the frame's root as
// its lowest child and the layers over it.
Root build_root(QWidget* window, const state::AppState& s, RootInputs in);

}  // namespace vek::app::ui::startup
