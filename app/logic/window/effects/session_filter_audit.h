#pragma once
// Every change of the allocation page's session filter goes to the audit log: set or
// changed, with its scheme and segment, or cleared. The effect only watches; the write is
// a job on the runtime that nothing waits for.

#include <memory>
#include <optional>
#include <string_view>

#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/records.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "data/runtime.h"
#include "data/stored/audit.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::window {

inline constexpr std::string_view kSessionFilterSetAction = "allocation.session_filter_set";
inline constexpr std::string_view kSessionFilterClearedAction = "allocation.session_filter_cleared";

// "AssetClass", "Sector", "Region", "AccountType", "Custom", "Currency".
std::string_view session_scheme_variant_name(state::SessionDimension dimension);

// The entry a change from `before` to `after` writes, stamped `at`; none when nothing
// changed (equal filters, or none to none).
std::optional<data::stored::AuditEntry> session_filter_audit_entry(
    const std::optional<state::SessionFilter>& before, const std::optional<state::SessionFilter>& after,
    core::Instant at);

// The job: appends the entry, or logs "failed to log session-filter audit entry: {}".
void log_session_filter_audit(const data::SqliteRepository& repo, const data::stored::AuditEntry& entry);

struct AuditWriter {
  data::RuntimeHandle runtime;
  std::shared_ptr<const data::SqliteRepository> repo;
  std::shared_ptr<const data::Clock> clock;  // null: the system clock
};

// The first run only remembers the filter that is set at start-up.
void install_session_filter_audit_effect(const state::HoldingsState& holdings, AuditWriter writer);

}  // namespace vek::app::window
