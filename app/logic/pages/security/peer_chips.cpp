#include "app/logic/pages/security/peer_chips.h"

#include <vector>

namespace vek::app::security {}  // namespace vek::app::security
