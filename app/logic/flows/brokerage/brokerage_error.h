#pragma once
// Why a step of the brokerage flow failed: its kind, which decides the sentence the window
// shows, and the flow's own words for the log. None carries a credential or the portal link.

#include <string>
#include <string_view>

#include "core/result.h"
#include "data/error.h"

namespace vek::app::snaptrade_flow {

enum class BrokerageErrorKind {
  NotSetUp,        // this build holds no brokerage credentials, or the client could not be made
  Keychain,        // the secrets store is missing or refused the brokerage login
  Browser,         // the sign-in page could not be handed to a browser
  SignInTimedOut,  // the sign-in was not finished before the deadline
  OutdatedBuild,   // the service refused this build's credentials
  Service,         // a call to the service failed, or the network did
  Storage,         // the database refused a step
  Interrupted,     // the attempt ended without saying why
};

struct BrokerageError {
  BrokerageErrorKind kind = BrokerageErrorKind::Service;
  std::string message;
  friend bool operator==(const BrokerageError&, const BrokerageError&) = default;
};

// Whether the service's answer means this build's credentials are outdated (its code 1076).
bool means_outdated_build(const data::DataError& error);
// A failed service call, `what` first: OutdatedBuild when the answer means that, else Service.
BrokerageError service_error(std::string_view what, const data::DataError& error);

template <class T>
using BrokerageResult = vek::Result<T, BrokerageError>;

}  // namespace vek::app::snaptrade_flow
