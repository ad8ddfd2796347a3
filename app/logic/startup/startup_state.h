#pragma once
// What start-up reads of earlier runs into the window state: the onboarding progress, the
// demo flag, the last syncs and start, whether the data at rest is encrypted this run, and
// the agent switches with the skills export.

#include <filesystem>
#include <functional>
#include <optional>

#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/window/state/app_state.h"
#include "data/at_rest.h"

namespace vek::app::startup {

// The status the privacy settings show. `key_check` is asked only when encryption should
// be on whatever the stored preference says, or the preference and the start-up switch
// both want it.
state::EncryptionStatus decide_encryption_status(data::at_rest::EncryptionOverride override, bool preference,
                                                 bool startup_switch,
                                                 const std::function<state::EncryptionStatus()>& key_check);

// On with an encrypted copy on disk or a passphrase; otherwise the keychain key, created
// when missing. A key that cannot be had is logged and makes the status Unavailable.
state::EncryptionStatus encryption_key_check(bool blob_present, const data::at_rest::KeySource& source);

// Where this run's key is: the passphrase when one is given, the key file in
// `<data dir>/keyring` when the store is the file back end, else the OS keychain.
struct KeyLocation {
  state::EncryptionStatus::KeyPlace place = state::EncryptionStatus::KeyPlace::Keychain;
  std::filesystem::path folder;  // KeyFile only
};
KeyLocation key_location(const data::at_rest::KeySource& source,
                         const std::optional<std::filesystem::path>& data_dir);

// The start-up rows into the window's signals. Onboarding opens (first-run or resume) only
// when it is not done and `auto_show_first_run` allows it.
void apply_startup_state(const state::AppState& s, const jobs::StartupState& st, bool auto_show_first_run);

// The resolved agent switches and, when both rows exist, the last skills export.
void apply_agent_settings(const state::AppState& s, const jobs::AgentSwitches& switches,
                          const std::pair<jobs::SettingRead, jobs::SettingRead>& skills_export);

}  // namespace vek::app::startup
