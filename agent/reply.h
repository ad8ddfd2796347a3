#pragma once
// How the host objects answer the agent side: an operation that may take a while (a
// database write, the window, the network) reports its outcome once, on any thread, to a
// callback; the caller's cancel token tells it to take no further step.

#include <functional>

#include "agent/error.h"
#include "core/result.h"

namespace vek::agent {

template <class T>
using AgentResult = vek::Result<T, AgentError>;

// Receives the outcome exactly once, on any thread.
template <class T>
using AgentReply = std::function<void(AgentResult<T>)>;

}  // namespace vek::agent
