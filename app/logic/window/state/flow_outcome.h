#pragma once
// A flow's answer as the window receives it: its value, or the message of its failure.

#include <string>

#include "core/result.h"

namespace vek::app::state {

// Why a flow failed: the message the window shows.
struct FlowError {
  std::string message;
  friend bool operator==(const FlowError&, const FlowError&) = default;
};

// A flow's answer: its value, or its failure.
template <class T>
using Outcome = Result<T, FlowError>;

}  // namespace vek::app::state
