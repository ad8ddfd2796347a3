#pragma once
// The app tools: where the user is in the window, taking the user somewhere (at most one
// move every 2 s per session), and changing a customizable surface. The window does the
// work through the UI bridge.

#include <memory>

#include "agent/context.h"
#include "agent/dto/ui.h"
#include "agent/tools/params.h"
#include "agent/ui_bridge.h"
#include "data/clock.h"

namespace vek::agent::tools {

struct NavigationSlot;

inline constexpr std::chrono::seconds kNavMinInterval{2};

void get_app_state_body(const std::shared_ptr<UiBridge>& ui, const GetAppStateParams& params,
                        CancelToken cancel, AgentReply<dto::AppStateDto> reply);

// The window request a target asks for, or the invalid_params error.
AgentResult<WindowRequest> show_target(const ShowTargetParam& target);

// Takes one move from the session's limit at `now`; rate_limited while the last one is
// less than 2 s old.
AgentResult<Unit> take_navigation(NavigationSlot& slot, vek::data::Clock::TimePoint now);

void show_in_app_body(const std::shared_ptr<UiBridge>& ui, NavigationSlot& slot,
                      const vek::data::Clock& clock, const ShowInAppParams& params, CancelToken cancel,
                      AgentReply<dto::AppStateDto> reply);

void set_ui_preferences_body(const std::shared_ptr<UiBridge>& ui, const SetUiPreferencesParams& params,
                             CancelToken cancel, AgentReply<dto::UiSurfaceDto> reply);

}  // namespace vek::agent::tools
