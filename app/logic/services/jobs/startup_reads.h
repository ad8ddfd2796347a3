#pragma once
// The settings rows start-up needs before it builds the window: the start-up state, the
// agent switches (with the carry-over of the old name of the app capability and the
// defaults stored once), the last agent skills export, and the registered brokerage user.
// Each group of keys is read in one job on a worker; one failed read leaves the others, and
// counts as a missing row.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/services/jobs/job_env.h"
#include "core/datetime.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::app::jobs {

// One settings read: the text, none for no row, or the storage error.
using SettingRead = data::repo::RepoResult<std::optional<std::string>>;

// The text of a read, none for a missing row or a failed read.
std::optional<std::string> setting_text(const SettingRead& read);
// Only the exact text "true" is on.
bool setting_on(const SettingRead& read);

// Reads the keys one after another in one job on a worker and waits for it; the results in
// the keys' order. Call from outside the runtime's workers.
std::vector<SettingRead> read_settings_together(const data::RuntimeHandle& runtime,
                                                const data::SqliteRepository& repo,
                                                std::span<const std::string_view> keys);

// Start-up reads one key the same way.
SettingRead read_setting_blocking(const data::RuntimeHandle& runtime, const data::SqliteRepository& repo,
                                  std::string_view key);

inline constexpr std::array<std::string_view, 8> kStartupStateKeys = {
    "onboarding_completed",    "onboarding_step", "sync.last_yahoo_at", "sync.last_snaptrade_at",
    "startup.last_elapsed_ms", "startup.last_at", "encryption_enabled", "demo_seeded"};

struct StartupState {
  SettingRead onboarding_completed = std::optional<std::string>();
  SettingRead onboarding_step = std::optional<std::string>();
  SettingRead last_yahoo_at = std::optional<std::string>();
  SettingRead last_snaptrade_at = std::optional<std::string>();
  SettingRead last_elapsed_ms = std::optional<std::string>();
  SettingRead last_at = std::optional<std::string>();
  SettingRead encryption_enabled = std::optional<std::string>();
  SettingRead demo_seeded = std::optional<std::string>();
  // An account or a transaction is stored: the window waits for the first snapshot instead
  // of offering the empty portfolio's ways in. A read that fails counts as held.
  bool holds_portfolio = false;

  // The row exists, whatever it holds.
  bool onboarding_done() const;
  // On unless the text is exactly "false" (before the environment's override).
  bool encryption_on() const;
  bool demo() const;
  // No last start recorded, or only white space.
  bool first_start() const;
  // The stored step when onboarding is not done and may show itself: "tour", "welcome",
  // "connect" or "personalize"; none otherwise.
  std::optional<std::string> resumed_onboarding_step(bool auto_show_first_run) const;
  // The later of the two sync times; a time that does not read is passed over.
  std::optional<core::Instant> last_sync_instant() const;
  // "Last sync: " and that time as the status bar writes it after a sync (`today` local);
  // a lone stored text that does not read is shown as it is; none when neither reads.
  std::optional<std::string> last_sync_text(core::Date today) const;
  // "<ms> ms — <local %Y-%m-%d %H:%M>" of the last start; none unless both read.
  std::optional<std::string> last_startup_line() const;
};

StartupState load_startup_state(const data::RuntimeHandle& runtime, const data::SqliteRepository& repo);

inline constexpr std::array<std::string_view, 6> kAgentSettingKeys = {
    "agent.enabled",   "agent.cap.read_portfolio", "agent.cap.research",
    "agent.cap.notes", "agent.cap.tags",           "agent.cap.app"};
inline constexpr std::string_view kLegacyAppCapabilityKey = "agent.cap.ui";

// In the order of kAgentSettingKeys.
using AgentSettingValues = std::array<SettingRead, 6>;
AgentSettingValues load_agent_settings(const data::RuntimeHandle& runtime,
                                       const data::SqliteRepository& repo);

struct AgentSwitches {
  bool enabled = false;
  bool read_portfolio = false;
  bool research = false;
  bool notes = false;
  bool tags = false;
  bool app = false;
  // No capability was stored and access is off: the defaults are stored the first time
  // access is switched on.
  bool defaults_pending = false;
  friend bool operator==(const AgentSwitches&, const AgentSwitches&) = default;
};

// The switches from the stored texts. A missing app capability takes the old key's value,
// which moves to the new key; with access on and no capability stored, the defaults (the
// reading capabilities on) are taken and stored. Writes wait for their end and their failures are ignored.
AgentSwitches resolve_agent_switches(const data::RuntimeHandle& runtime, const data::SqliteRepository& repo,
                                     const AgentSettingValues& values);

// Moves the old key's value to "agent.cap.app" and deletes the old key; results ignored.
void migrate_agent_cap_ui(const data::SqliteRepository& repo, std::string_view value);

// "agent.skills.export_dir" and "agent.skills.export_version".
std::pair<SettingRead, SettingRead> read_skills_export_state(const data::RuntimeHandle& runtime,
                                                             const data::SqliteRepository& repo);

// Posts the registered brokerage user's id, when there is one; a failed read is a warning.
void load_snaptrade_user_id(const JobEnv& env);

}  // namespace vek::app::jobs
