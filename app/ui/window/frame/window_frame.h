#pragma once
// The main window's frame, assembled in one place: the command bar across the top, the
// sidebar and the main column (version banner, the notices that stay, page area, status bar)
// below it, and the layers over them: side drawers, context menu, modal dialogs, the hotkey
// dialog, the passing toasts over the command bar's free room, and the palette and picker
// layers. The root view's effects and bindings are installed with it.
// Start-up calls this once, inside the window's reactive scope, and places the root.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/logic/kit/toast/stack.h"
#include "app/logic/window/effects/root_view_effects.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/frame/banners_view.h"
#include "app/ui/window/frame/command_bar_view.h"
#include "app/ui/window/frame/drawer_view.h"
#include "app/ui/window/frame/modal_frames_view.h"
#include "app/ui/window/frame/page_host_view.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::frame {

// What the frame holds that pages build. Start-up hands these in (`ui::startup::frame_pages`),
// so the frame names no page; a part left empty is not shown.
struct FramePages {
  std::function<QWidget*(const state::AppState&, std::function<QWidget*()> tags_body)> sidebar;
  std::function<toolkit::View*(QWidget* window, const state::AppState&)> positions_drawer;
  std::function<void(QWidget* window, const state::AppState&)> calendar_layer;
  // Restarts into the update unpacked in that folder.
  std::function<void(const std::string& install_folder)> relaunch_into_update;
  // A holding's dated history in the holdings drawer's placeholder.
  HoldingHistory holding_history;
};

struct FrameInputs {
  toast::EntryList toasts;
  std::shared_ptr<const toast::ActionHandler> toast_action;  // none: cards show no action
  CommandBarInputs command_bar;
  PageBuilders pages;
  FramePages parts;
  // The sidebar's body; the parts' sidebar while none is given.
  std::function<QWidget*()> sidebar_body;
  // The main sidebar's Tags rows while the section is expanded; a hint while none is given.
  std::function<QWidget*()> sidebar_tags_body;
  DrawerContents drawers;
  ModalContents modals;
  UpdateFlow update;
  std::optional<window::FundamentalsListener> fundamentals;
  std::optional<window::SecurityOpenListener> security_open;
};

struct Frame {
  toolkit::View* root = nullptr;
  state::Signal<double> root_width;
  Drawers drawers;
  ModalFrames modals;
  toolkit::View* positions_drawer = nullptr;
};

// `window` is the top-level widget the layers stack over; `root` comes as its child, under
// the layers, and the caller lays it out there.
Frame build_window_frame(QWidget* window, const state::AppState& s, FrameInputs in);

// The window's shortcut for the toast actions: the update opens the settings at About, the
// review opens the import review.
std::shared_ptr<const toast::ActionHandler> toast_actions(const state::AppState& s,
                                                          state::Signal<bool> review_flag);

}  // namespace vek::app::ui::frame
