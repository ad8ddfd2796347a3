/*
 * Gives the import's threads their context values, their names for files and layouts, and their
 * way to speak to the window. A stage calls post_running, keeps the sequence number, and passes it
 * to post_update to rewrite that line or to report_import_failure to mark it failed; post_finished
 * needs no number, as its line is complete at once. All of it reaches the window through
 * ctx.mailbox. plan_statement builds the plan first and then renames its accounts from a list read
 * after it.
 */
#include "app/logic/flows/import/handover.h"

#include <ctime>
#include <utility>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/display/account_labels.h"
#include "core/unicode.h"
#include "data/import/account_label.h"
#include "data/import/statement_file.h"
#include "data/import_commit/prepare.h"
#include "data/repo/accounts.h"

namespace vek::app::import_flow {

const data::Clock& ImportContext::clock_ref() const { return clock ? *clock : *data::SystemClock::shared(); }

core::config::LayeredConfig ImportContext::config() const {
  return load_config ? load_config() : config::load_or_empty();
}

// The client is tested first, so online is not asked without one. An empty online is never called,
// since an empty std::function throws.
bool ImportContext::market_data_online() const { return market_data && (!online || online()); }

std::string layout_label(std::string_view layout) {
  if (layout.empty() || layout == "generic") return "generic CSV";
  if (layout == "ofx") return "OFX";
  return data::import::layout_broker(layout).value_or(std::string(layout));
}

std::string statement_file_name(const std::filesystem::path& path) {
  std::string name = data::import::statement_source_name(path);
  return name.empty() ? "statement" : name;
}

core::LocalDateTime local_now(const data::Clock& clock) {
  const auto wall = clock.wall();
  const std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&t, &local);
  // to_time_t may drop the fraction of a second, so the broken-down time supplies just the zone
  // offset and the nanoseconds come from wall. With an offset of 7200 seconds, 10:00:00.25 UTC
  // gives 12:00:00.25; the offset is the one in force at that instant, summer time included.
  const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(wall.time_since_epoch());
  return core::LocalDateTime(since_epoch + std::chrono::seconds(local.tm_gmtoff));
}

uint64_t post_running(const ImportContext& ctx, std::string message) {
  auto entry = activity::activity_entry(activity::ActivityKind::Import, std::move(message), ctx.clock_ref());
  const uint64_t sequence = entry.sequence;
  window::post(ctx.mailbox, std::move(entry));
  return sequence;
}

void post_finished(const ImportContext& ctx, uint8_t outcome, std::string message) {
  // Logged first, since the message is moved into the entry below.
  activity::log_activity(activity::ActivityKind::Import, outcome == activity::kFailed, message);
  window::post(ctx.mailbox, activity::activity_entry_with_outcome(activity::ActivityKind::Import, outcome,
                                                                  std::move(message), ctx.clock_ref()));
}

// Writes no log line of its own; report_import_failure does that before calling it.
void post_update(const ImportContext& ctx, uint64_t sequence, std::string message, uint8_t outcome,
                 uint8_t status) {
  window::post(ctx.mailbox, window::ActivityUpdate{std::move(message), sequence, outcome, status});
}

void report_import_failure(const ImportContext& ctx, uint64_t sequence, const std::string& message) {
  activity::log_activity(activity::ActivityKind::Import, true, message);
  post_update(ctx, sequence, message, activity::kFailed, activity::kStateFailed);
  ctx.mailbox.write([&](window::UiMailbox& m) { m.import_outcome.put(state::ImportFailed{message}); });
}

void name_known_accounts(core::import::ImportPlan& plan, std::span<const core::Account> accounts) {
  const std::map<std::string, std::string> names = window::distinct_account_names(accounts);
  for (core::import::KnownAccount& k : plan.known_accounts)
    if (const auto it = names.find(k.id.str()); it != names.end()) k.label = it->second;
}

data::repo::RepoResult<core::import::ImportPlan> plan_statement(
    const ImportContext& ctx, std::shared_ptr<const core::ParsedStatement> statement, bool online) {
  VEK_TRY(auto plan,
          data::import_commit::prepare_plan(std::move(statement), *ctx.repo, ctx.market_data.get(), online));
  VEK_TRY(const auto accounts, data::repo::list_accounts(*ctx.repo));
  name_known_accounts(plan, accounts);
  return plan;
}

}  // namespace vek::app::import_flow
