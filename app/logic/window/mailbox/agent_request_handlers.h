#pragma once
// Where the agent's UI requests go: start-up installs the window's (window/agent_requests.h).
// Without them a preference request is logged and dropped and a navigation request is
// answered with an error.

#include <functional>

#include "app/logic/window/mailbox/ui_mailbox.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

struct AgentRequestHandlers {
  std::function<void(const state::AppState&, UiPrefRequest)> ui_pref;
  std::function<void(const state::AppState&, ShowRequest)> show;
};

}  // namespace vek::app::window
