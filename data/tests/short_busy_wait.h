#pragma once
// While one lives, the connections opened give up on a lock another connection holds after a
// fifth of a second instead of seconds, so a test of a held database reaches its give-up path
// at once. A fixture keeps one as a member: it is made before SetUp opens the database.

#include "data/busy_wait.h"

namespace vek::data::testing {

struct ShortBusyWait {
  ShortBusyWait() { sql::pin_busy_timeout_ms(200); }
  ~ShortBusyWait() { sql::pin_busy_timeout_ms(0); }
  ShortBusyWait(const ShortBusyWait&) = delete;
  ShortBusyWait& operator=(const ShortBusyWait&) = delete;
};

}  // namespace vek::data::testing
