#pragma once
// The window's side of the agent's UI requests, run by the mailbox drain on the main
// thread: a surface change replaces that surface's list in the window, a state query
// answers where the window is, and a navigation request moves the window unless one of
// its dialogs is open.
//
// What an agent can be shown is one table in agent_requests.cpp, a row per kind of
// request. A page that lands adds its row there, naming the request it answers and the
// function that opens it, as in
//     target<agent::ShowTag, show_tag>(),
// A kind without a row is refused as not found, with a text naming what was asked for.

#include <string_view>

#include "agent/ui_bridge.h"
#include "app/logic/window/mailbox/agent_request_handlers.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/subject_state.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

inline constexpr std::string_view kAgentDialogOpen =
    "a dialog is open in Vek; ask the user to close it first";

// Where the window is: its page's name, and the subject of the security or tag page while
// that page shows.
agent::WindowState agent_window_state(const state::NavigationState& nav, const state::SubjectState& subject);

// True while one of the window's dialogs shows.
bool agent_dialog_open(const state::AppState& s);

// Replaces the window's list of the request's surface; an unknown surface is dropped.
void apply_agent_ui_pref(const state::AppState& s, UiPrefRequest request);

// Answers a state query with the window's state; moves the window for a navigation request
// and answers its state after the move, or the refusal text.
void answer_agent_request(const state::AppState& s, ShowRequest request);

// The two above, as the drain takes them.
AgentRequestHandlers agent_request_handlers();

}  // namespace vek::app::window
