/*
 * Reads a start's settings rows in groups and turns their texts into typed answers.
 * load_startup_state and load_agent_settings pass a fixed key list to read_settings_together and
 * take the results back by index, so a key list and the code that unpacks it must change together.
 * The StartupState methods then work on the held results alone, without going back to the
 * database. resolve_agent_switches takes the array load_agent_settings returns, and may write to
 * the database as well as read it.
 */
#include "app/logic/services/jobs/startup_reads.h"

#include <algorithm>
#include <future>
#include <memory>

#include <cctype>
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/effects/service_effects.h"
#include "app/logic/window/mailbox/flow_notices.h"
#include "data/repo/accounts.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

// A missing row, a failed read and a text that is not a valid RFC 3339 time all give none, so
// callers cannot tell them apart.
std::optional<core::Instant> read_instant(const SettingRead& read) {
  auto text = setting_text(read);
  if (!text) return std::nullopt;
  auto at = core::parse_rfc3339(*text);
  if (!at) return std::nullopt;
  return *at;
}

// Empty text counts as blank, since all_of holds for an empty range. Characters are taken as
// unsigned char because isspace is undefined for negative values, which bytes outside ASCII can be
// where char is signed.
bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

std::optional<std::string> setting_text(const SettingRead& read) {
  if (!read) return std::nullopt;
  return *read;
}

// An empty optional never equals a text, so a missing row or a failed read is off.
bool setting_on(const SettingRead& read) { return setting_text(read) == "true"; }

// The lambda holds `repo` by reference and the keys as a view; both stay valid because block_on
// returns only once the job has ended. A key that fails puts its error in its own slot and the
// loop goes on.
std::vector<SettingRead> read_settings_together(const data::RuntimeHandle& runtime,
                                                const data::SqliteRepository& repo,
                                                std::span<const std::string_view> keys) {
  // One job: a job a key waited for a worker and a processor each, behind the start's loads.
  return runtime.block_on([&repo, keys] {
    std::vector<SettingRead> out;
    out.reserve(keys.size());
    for (std::string_view key : keys) out.push_back(data::repo::get_setting(repo, key));
    return out;
  });
}

SettingRead read_setting_blocking(const data::RuntimeHandle& runtime, const data::SqliteRepository& repo,
                                  std::string_view key) {
  return runtime.block_on([&repo, key] { return data::repo::get_setting(repo, key); });
}

bool StartupState::onboarding_done() const { return setting_text(onboarding_completed).has_value(); }

// Here the comparison leans the other way: a missing row or a failed read differs from "false", so
// encryption counts as on.
bool StartupState::encryption_on() const { return setting_text(encryption_enabled) != "false"; }

bool StartupState::demo() const { return setting_text(demo_seeded).has_value(); }

bool StartupState::first_start() const {
  auto text = setting_text(last_at);
  return !text || is_blank(*text);
}

std::optional<std::string> StartupState::resumed_onboarding_step(bool auto_show_first_run) const {
  if (onboarding_done() || !auto_show_first_run) return std::nullopt;
  auto step = setting_text(onboarding_step);
  if (!step) return std::nullopt;
  // A stored step outside this list gives none, so a new onboarding step must be added here too or
  // it is not resumed.
  for (std::string_view known : {"tour", "welcome", "connect", "personalize"})
    if (*step == known) return step;
  return std::nullopt;
}

std::optional<core::Instant> StartupState::last_sync_instant() const {
  const auto yahoo = read_instant(last_yahoo_at);
  const auto brokerage = read_instant(last_snaptrade_at);
  std::optional<core::Instant> later = yahoo;
  // With one readable time, that one is taken. With both, 09:00 and 11:30 on the same day give
  // 11:30.
  if (brokerage && (!later || *brokerage > *later)) later = brokerage;
  return later;
}

std::optional<std::string> StartupState::last_sync_text(core::Date today) const {
  if (const auto later = last_sync_instant()) return window::last_sync_label_text(*later, today);
  const auto yahoo_text = setting_text(last_yahoo_at);
  const auto brokerage_text = setting_text(last_snaptrade_at);
  // A lone time is shown even when it does not parse: there is nothing to compare it with,
  // and a stored text the user can read beats a blank line.
  if (yahoo_text.has_value() != brokerage_text.has_value())
    return "Last sync: " + *(yahoo_text ? yahoo_text : brokerage_text);
  // Reached when neither text is stored, or when both are and neither reads, as then nothing tells
  // which is later.
  return std::nullopt;
}

std::optional<std::string> StartupState::last_startup_line() const {
  auto ms = setting_text(last_elapsed_ms);
  const auto at = read_instant(last_at);
  if (!ms || !at) return std::nullopt;
  // The day as every other date a person reads ("812 ms — Mar 5, 2026 09:14").
  return *ms + " ms — " +
         window::local_timestamp_text(std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at));
}

StartupState load_startup_state(const data::RuntimeHandle& runtime, const data::SqliteRepository& repo) {
  // A packaged_task cannot be copied, but a lambda holding a shared_ptr to it can, and the pointer
  // keeps the task alive until the worker has run it.
  auto held = std::make_shared<std::packaged_task<bool()>>([&repo] {
    auto read = data::repo::holds_portfolio(repo);
    if (!read)
      vek::log::warn(kLogTarget, "could not tell whether a portfolio is stored: " + read.error().fmt());
    return !read || *read;
  });
  auto holds = held->get_future();
  // Spawned before the settings read so the two can overlap; this thread waits for the answer only
  // at holds.get().
  runtime.spawn([held] { (*held)(); });
  auto reads = read_settings_together(runtime, repo, kStartupStateKeys);
  StartupState s;
  // The indexes follow kStartupStateKeys: a key inserted in the middle of that list shifts the
  // fields after it.
  s.onboarding_completed = std::move(reads[0]);
  s.onboarding_step = std::move(reads[1]);
  s.last_yahoo_at = std::move(reads[2]);
  s.last_snaptrade_at = std::move(reads[3]);
  s.last_elapsed_ms = std::move(reads[4]);
  s.last_at = std::move(reads[5]);
  s.encryption_enabled = std::move(reads[6]);
  s.demo_seeded = std::move(reads[7]);
  s.holds_portfolio = holds.get();
  return s;
}

AgentSettingValues load_agent_settings(const data::RuntimeHandle& runtime,
                                       const data::SqliteRepository& repo) {
  auto reads = read_settings_together(runtime, repo, kAgentSettingKeys);
  return {std::move(reads[0]), std::move(reads[1]), std::move(reads[2]),
          std::move(reads[3]), std::move(reads[4]), std::move(reads[5])};
}

void migrate_agent_cap_ui(const data::SqliteRepository& repo, std::string_view value) {
  (void)data::repo::set_setting(repo, "agent.cap.app", value);
  (void)data::repo::delete_setting(repo, kLegacyAppCapabilityKey);
}

AgentSwitches resolve_agent_switches(const data::RuntimeHandle& runtime, const data::SqliteRepository& repo,
                                     const AgentSettingValues& values) {
  std::array<std::optional<std::string>, 5> caps;
  // values[0] is the access switch, so capability i sits at i + 1: caps[0] is read_portfolio and
  // caps[4] is app.
  for (size_t i = 0; i < caps.size(); ++i) caps[i] = setting_text(values[i + 1]);
  auto& app = caps[4];
  if (!app) {
    auto legacy = setting_text(read_setting_blocking(runtime, repo, kLegacyAppCapabilityKey));
    if (legacy) {
      // The old value is used for this start directly, without reading back what the move stored.
      app = legacy;
      runtime.block_on([&repo, value = *legacy] { migrate_agent_cap_ui(repo, value); });
    }
  }
  AgentSwitches out;
  out.enabled = setting_on(values[0]);
  // Counted after the carry-over, so an old app value counts as stored: with "false" under the old
  // key and no other capability, the defaults are not taken and app stays off.
  const bool none_stored =
      std::none_of(caps.begin(), caps.end(), [](const auto& c) { return c.has_value(); });
  if (out.enabled && none_stored) {
    const auto& d = window::kAgentCapabilityDefaults;
    out.read_portfolio = d[0].on;
    out.research = d[1].on;
    out.notes = d[2].on;
    out.tags = d[3].on;
    out.app = d[4].on;
    runtime.block_on([&repo] { window::persist_agent_cap_defaults(repo); });
    return out;
  }
  const auto on = [](const std::optional<std::string>& c) { return c == "true"; };
  out.read_portfolio = on(caps[0]);
  out.research = on(caps[1]);
  out.notes = on(caps[2]);
  out.tags = on(caps[3]);
  out.app = on(caps[4]);
  // With access on and nothing stored the function has already returned, so this is true only
  // while access is off.
  out.defaults_pending = none_stored;
  return out;
}

std::pair<SettingRead, SettingRead> read_skills_export_state(const data::RuntimeHandle& runtime,
                                                             const data::SqliteRepository& repo) {
  constexpr std::array<std::string_view, 2> keys = {"agent.skills.export_dir", "agent.skills.export_version"};
  auto reads = read_settings_together(runtime, repo, keys);
  return {std::move(reads[0]), std::move(reads[1])};
}

void load_snaptrade_user_id(const JobEnv& env) {
  auto user = data::repo::get_snaptrade_user(*env.repo);
  if (!user) {
    log::warn(kLogTarget, "snaptrade user id load failed: " + user.error().fmt());
    return;
  }
  // The read succeeded but no user is registered, which is no reason for a warning.
  if (!*user) return;
  env.mailbox.write([&](window::UiMailbox& m) { m.brokerage_user.put(std::move((*user)->user_id)); });
}

}  // namespace vek::app::jobs
