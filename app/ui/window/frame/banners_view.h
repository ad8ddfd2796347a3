#pragma once
// The version banner above the pages, while this build is too old to keep syncing
// accounts, and the welcome panel a page shows while the portfolio is empty.

#include <functional>
#include <optional>
#include <string>

#include "app/logic/window/frame/banners.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::frame {

struct UpdateFlow {
  // The update flow's status text for its state; none while it has nothing to say.
  std::function<std::optional<std::string>(uint8_t)> status_label;
  // Restarts into an installed update.
  std::function<void()> restart;
};

// The banner: a warning strip with the update link and the re-check link.
toolkit::View* version_banner(const state::AppState& s, UpdateFlow flow);
// The banner's slot: the banner while the release feed requires an update, else empty.
toolkit::View* version_banner_slot(const state::AppState& s, UpdateFlow flow);

toolkit::View* welcome_panel(shell::WelcomeInputs in);
// The welcome inputs of the window state.
shell::WelcomeInputs welcome_inputs(const state::AppState& s);

}  // namespace vek::app::ui::frame
