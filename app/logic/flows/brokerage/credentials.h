#pragma once
// The brokerage credentials, held by the process instead of its environment: start-up
// moves SNAPTRADE_CLIENT_ID and SNAPTRADE_CONSUMER_KEY here and unsets them, so no child
// process (the browser opened for the portal included) inherits the signing key. The
// copies are wiped when replaced and at exit.

#include <optional>
#include <string_view>

#include "data/secret.h"

namespace vek::app::snaptrade_flow {

inline constexpr const char* kClientIdVariable = "SNAPTRADE_CLIENT_ID";
inline constexpr const char* kConsumerKeyVariable = "SNAPTRADE_CONSUMER_KEY";

// Replaces what is held; none leaves that credential unset.
void hold_credentials(std::optional<std::string_view> client_id,
                      std::optional<std::string_view> consumer_key);
// Copies of what is held, exactly as it was given (it may not be valid text).
std::optional<data::Secret> held_client_id();
std::optional<data::Secret> held_consumer_key();
// Both held and both valid UTF-8.
bool credentials_held();

}  // namespace vek::app::snaptrade_flow
