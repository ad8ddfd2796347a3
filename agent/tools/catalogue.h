#pragma once
// The 21 tools of a session: each route pairs the published definition with the call
// handler that decodes the arguments and runs the body inside the envelope.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "agent/context.h"
#include "agent/router.h"
#include "agent/server/envelope.h"

namespace vek::agent::tools {

inline constexpr size_t kToolCount = 21;

// When this session's agent last moved the window; show_in_app allows one move every 2 s.
struct NavigationSlot {
  std::mutex mu;
  std::optional<std::chrono::steady_clock::time_point> last;
};

// The router of one session; null when a record's schema is unusable (a programming
// error, logged).
std::unique_ptr<ToolRouter> build_tool_router(const std::shared_ptr<const AgentContext>& context,
                                              server::EnvelopeOptions options = {});

}  // namespace vek::agent::tools
