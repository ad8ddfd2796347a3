/*
 * Turns changes of the session filter into audit entries and writes them off the window's thread.
 * The effect compares the filter with the one it saw last, a pure function decides whether that
 * makes an entry and which, and a spawned job appends it. Nothing is reported back to the window;
 * a failed append ends as a warning in the log.
 */
#include "app/logic/window/effects/session_filter_audit.h"

#include <string>

#include "app/logic/window/state/app_state.h"
#include "data/repo/audit.h"
#include "data/repo/repository.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
constexpr std::string_view kLogTarget = "vek";

// What the effect saw last: nothing before its first run, then the filter or none.
struct SeenFilter {
  // Kept apart from the filter because an empty filter is also a real state: without this flag a
  // filter present at start-up would be logged as newly set.
  bool ran = false;
  std::optional<state::SessionFilter> filter;
};
}  // namespace

std::string_view session_scheme_variant_name(state::SessionDimension dimension) {
  switch (dimension) {
    case state::SessionDimension::AssetClass: return "AssetClass";
    case state::SessionDimension::Sector: return "Sector";
    case state::SessionDimension::Region: return "Region";
    case state::SessionDimension::AccountType: return "AccountType";
    case state::SessionDimension::Custom: return "Custom";
    case state::SessionDimension::Currency: return "Currency";
  }
  // Reached just for a value outside the enumerators, since each case above returns.
  return "AssetClass";
}

// From none to Sector with segment "Energy" gives the set action with "scheme=Sector
// segment=Energy"; from there to none gives the cleared action, which leaves the detail unset.
std::optional<data::stored::AuditEntry> session_filter_audit_entry(
    const std::optional<state::SessionFilter>& before, const std::optional<state::SessionFilter>& after,
    core::Instant at) {
  data::stored::AuditEntry entry;
  entry.created_at = at;
  entry.actor = data::stored::AuditActor::User;
  if (!after) {
    if (!before) return std::nullopt;
    entry.action = data::stored::AuditAction::custom(std::string(kSessionFilterClearedAction));
    return entry;
  }
  // A change of the key alone counts too, even when the detail reads the same.
  if (before == after) return std::nullopt;
  entry.action = data::stored::AuditAction::custom(std::string(kSessionFilterSetAction));
  entry.detail =
      "scheme=" + std::string(session_scheme_variant_name(after->dimension)) + " segment=" + after->second;
  return entry;
}

void log_session_filter_audit(const data::SqliteRepository& repo, const data::stored::AuditEntry& entry) {
  auto written = data::repo::append_audit_entry(repo, entry);
  if (!written)
    vek::log::warn(kLogTarget, "failed to log session-filter audit entry: " + written.error().fmt());
}

void install_session_filter_audit_effect(const state::HoldingsState& holdings, AuditWriter writer) {
  // Filled in once here, so the effect can use the clock without a null check.
  if (!writer.clock) writer.clock = data::SystemClock::shared();
  auto seen = std::make_shared<SeenFilter>();
  reactive::create_effect([filter = holdings.session_filter, writer = std::move(writer), seen] {
    std::optional<state::SessionFilter> now = filter.get();
    if (seen->ran) {
      // Stamped when the change is seen, not when the job gets to it.
      const core::Instant at = std::chrono::time_point_cast<std::chrono::nanoseconds>(writer.clock->wall());
      // Without a repository the entry is dropped, yet the filter is still remembered below. The
      // job holds its own share of the repository, which keeps it alive until the write has run.
      if (auto entry = session_filter_audit_entry(seen->filter, now, at); entry && writer.repo)
        writer.runtime.spawn(
            [repo = writer.repo, entry = std::move(*entry)] { log_session_filter_audit(*repo, entry); });
    }
    seen->ran = true;
    // Updated on every run, so the next change is measured from this filter and not from the one
    // at start-up.
    seen->filter = std::move(now);
  });
}

}  // namespace vek::app::window
