#pragma once
// Why a step of the brokerage flow failed: the words for the activity line and the log,
// which the window shows through `user_error_text`. None carries a credential or the
// portal link.

#include <string>

#include "core/result.h"

namespace vek::app::snaptrade_flow {

struct BrokerageError {
  std::string message;
  friend bool operator==(const BrokerageError&, const BrokerageError&) = default;
};

template <class T>
using BrokerageResult = vek::Result<T, BrokerageError>;

}  // namespace vek::app::snaptrade_flow
