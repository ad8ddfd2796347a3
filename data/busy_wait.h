#pragma once
// How long the connections opened from now on wait for a lock another connection holds
// (sql.cpp). Tests of a locked database pin a shorter wait, so the same give-up paths run
// without seconds of idle; everyone else gets sql::kBusyTimeoutMs.

namespace vek::data::sql {

int busy_timeout_ms();
// Applies to connections opened later; `ms` below one puts back kBusyTimeoutMs.
void pin_busy_timeout_ms(int ms);

}  // namespace vek::data::sql
