#pragma once
// Two notices of the root layout: the version banner, shown while the release feed says
// this build is too old to keep syncing accounts, with a link into the update flow; and the
// welcome panel over the page area while the portfolio is empty, offering the ways to get
// data in.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::shell {

inline constexpr std::string_view kVersionBannerText = "This version of Vek can no longer sync accounts.";
// The update flow's state once an installed update waits for a restart.
inline constexpr uint8_t kUpdateReadyToRestart = 4;

// The update flow's status label when it has one, else "Update now".
std::string update_link_text(const std::optional<std::string>& status_label);
// Ready to restart: restarts into the update; otherwise opens the settings at About.
void update_link_click(uint8_t update_flow_state, const state::NavigationState& nav,
                       const std::function<void()>& restart);

// "Re-check now", or "Checking…" while a release check runs.
std::string_view recheck_link_text(bool checking);
// Asks the release feed again, as the About card does; nothing while a check runs.
void recheck_release(const state::AppState& s);

// What the welcome panel is given; an absent action shows no button.
struct WelcomeInputs {
  state::Slot<void()> connect;
  bool connect_allowed = false;
  state::Slot<void()> import;
  state::Slot<void()> load_demo;
  state::Signal<bool> demo_loading;
  bool brokerage_available = false;
};

inline constexpr std::string_view kWelcomeTitle = "Welcome to Vek";
inline constexpr std::string_view kConnectLabel = "Connect account";
inline constexpr std::string_view kImportLabel = "Import a statement";
std::string_view welcome_message(bool brokerage_available);
bool shows_connect(const WelcomeInputs& in);
bool shows_import(const WelcomeInputs& in);
bool shows_demo_link(const WelcomeInputs& in);
std::string_view demo_link_text(bool loading);
// The welcome panel's line chart glyph, 24 × 24 strokes in currentColor.
std::string_view welcome_icon_svg();

// The demo link's click: while no demo load runs, marks one running and starts it; a
// click during the load does nothing, so the loader runs once per load.
void load_demo_once(state::Signal<bool> loading, const state::Slot<void()>& loader);

// Looks.
theme::StyleRecord version_banner_style();
theme::StyleRecord version_banner_text_style();
theme::StyleRecord version_banner_link_style();
theme::StyleRecord welcome_panel_style();
theme::StyleRecord welcome_stack_style();
theme::StyleRecord empty_state_icon_style();
theme::StyleRecord empty_state_title_style();
theme::StyleRecord empty_state_message_style();
theme::StyleRecord empty_state_actions_style();
theme::StyleRecord demo_link_style(bool loading);

}  // namespace vek::app::shell
