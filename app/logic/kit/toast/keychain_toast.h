#pragma once
// The notices about the data at rest start-up left for the window: raised as warning
// toasts a moment after the window opens, so they are not lost behind the window's first
// paint; each stays until the person closes it and is written in the activity log.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/animation/scheduler.h"
#include "data/at_rest.h"

namespace vek::app::toast {

inline constexpr std::chrono::milliseconds kKeychainToastDelay{1200};
// The key could not be had: nothing is encrypted at rest this run.
inline constexpr std::string_view kKeychainToastTitle = "Your database is not encrypted";
// The key is kept in the owner-only key file: the data is encrypted, and the file needs a backup.
inline constexpr std::string_view kKeyFileToastTitle = "Your encryption key is stored in a file";
// The last run ended without its exit step: its plain database is used and encrypted at this quit.
inline constexpr std::string_view kPlaintextLeftTitle = "Your database was left unencrypted";
inline constexpr std::string_view kConfigFileTitle = "A configuration file was not read";
// A configuration file edited while Vek runs could not be read: the settings in effect stay.
inline constexpr std::string_view kConfigReloadTitle = "A configuration change was not applied";

// What the key-file notice is about: a newer one, naming the key folder's new place, ends it.
inline constexpr std::string_view kKeyFileSubject = "key file place";

struct KeychainNotice {
  std::string title;
  std::string body;
  std::string subject{};  // empty: none
  friend bool operator==(const KeychainNotice&, const KeychainNotice&) = default;
};

// A keychain that refused or failed: the database stays unencrypted.
KeychainNotice unencrypted_notice(std::string body);
// No desktop keyring: where the key file lies and what to back up with the data.
KeychainNotice key_file_notice(const std::filesystem::path& key_folder);
// Where the key folder is once the data folder `named` is at `now`: a default data folder
// holds it and takes it along. None when the key folder lies outside the data folder.
std::optional<std::filesystem::path> key_folder_moved(const std::filesystem::path& key_folder,
                                                      const std::filesystem::path& named,
                                                      const std::filesystem::path& now);
// A configuration file start-up did not read; `problem` names it (and a syntax error's line).
KeychainNotice config_file_notice(std::string problem);
// A configuration file that changed while Vek ran and could not be read; `problem` names it.
KeychainNotice config_reload_notice(std::string problem);
// The last session was stopped or crashed before it re-encrypted `vek.db` in `data_dir`,
// or while it did (`how`).
KeychainNotice plaintext_left_notice(const std::filesystem::path& data_dir, data::at_rest::Leftover how);

// Takes a notice's activity line into the window's log; called on the UI thread.
using NoticeLog = std::function<void(activity::ActivityEntry)>;

// Schedules the toast for each notice there is, and hands its line to `log` when given.
void raise_keychain_toast_later(animation::Scheduler& scheduler, const std::vector<KeychainNotice>& notices,
                                NoticeLog log = nullptr);

}  // namespace vek::app::toast
