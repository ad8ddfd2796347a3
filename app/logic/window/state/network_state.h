#pragma once
// What the background sync last learnt of the network; the values are the window's own
// (0 not yet known, 1 online, 2 offline).

#include <cstdint>

namespace vek::app::state {

enum class NetworkState : uint8_t { Unknown = 0, Online = 1, Offline = 2 };

}  // namespace vek::app::state
