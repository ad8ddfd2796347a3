#pragma once
// The keychain notice start-up left for the window: raised as a warning toast a moment
// after the window opens, so it is not lost behind the window's first paint.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/animation/scheduler.h"

namespace vek::app::main {

inline constexpr std::chrono::milliseconds kKeychainToastDelay{1200};
// The key could not be had: nothing is encrypted at rest this run.
inline constexpr std::string_view kKeychainToastTitle = "Your database is not encrypted";
// The key is kept in the owner-only key file: the data is encrypted, and the file needs a backup.
inline constexpr std::string_view kKeyFileToastTitle = "Your encryption key is stored in a file";

struct KeychainNotice {
  std::string title;
  std::string body;
  friend bool operator==(const KeychainNotice&, const KeychainNotice&) = default;
};

// A keychain that refused or failed: the database stays unencrypted.
KeychainNotice unencrypted_notice(std::string body);
// No desktop keyring: where the key file lies and what to back up with the data.
KeychainNotice key_file_notice(const std::filesystem::path& key_folder);

// Schedules the toast when there is a notice; nothing otherwise.
void raise_keychain_toast_later(animation::Scheduler& scheduler, const std::optional<KeychainNotice>& notice);

}  // namespace vek::app::main
