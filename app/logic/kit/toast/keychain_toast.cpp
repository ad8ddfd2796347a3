/*
 * Builds the texts of the start-up notices and raises them as warning toasts after a short delay.
 * The notice functions only fill in a KeychainNotice, so several can be gathered and handed over
 * together. raise_keychain_toast_later then shows each one and writes it to the activity log. A
 * notice's subject decides whether a later toast or a withdrawal can end it.
 */
#include "app/logic/kit/toast/keychain_toast.h"

#include "app/logic/kit/toast/toast.h"
#include "data/clock.h"

namespace vek::app::toast {

KeychainNotice unencrypted_notice(std::string body) {
  return {std::string(kKeychainToastTitle), std::move(body)};
}

KeychainNotice key_file_notice(const std::filesystem::path& key_folder) {
  return {std::string(kKeyFileToastTitle),
          "The key that encrypts your data is in " + key_folder.string() +
              ", readable only by you. Back up that folder with vek.db.age: the data cannot be opened "
              "without it.",
          std::string(kKeyFileSubject)};
}

// Compares whole path elements, not characters, so /data/vek2 does not count as lying in
// /data/vek. With the key folder /data/vek/keys, `named` /data/vek/ and `now` /mnt/vek, the walk
// matches /, data and vek, and the left-over keys gives /mnt/vek/keys. When both folders are the
// same, the result is `now` itself.
std::optional<std::filesystem::path> key_folder_moved(const std::filesystem::path& key_folder,
                                                      const std::filesystem::path& named,
                                                      const std::filesystem::path& now) {
  // Normalised first, so . and .. elements do not defeat the comparison. The disk is not read, so
  // symbolic links are not resolved.
  const auto key = key_folder.lexically_normal();
  const auto from = named.lexically_normal();
  auto k = key.begin();
  for (auto f = from.begin(); f != from.end(); ++f, ++k) {
    if (f->empty()) break;  // a trailing separator
    if (k == key.end() || *k != *f) return std::nullopt;
  }
  std::filesystem::path out = now;
  for (; k != key.end(); ++k) out /= *k;
  return out;
}

KeychainNotice config_file_notice(std::string problem) {
  return {std::string(kConfigFileTitle),
          std::move(problem) +
              ". Vek started with its other configuration files; fix this one and it is read "
              "again."};
}

KeychainNotice config_reload_notice(std::string problem) {
  return {std::string(kConfigReloadTitle),
          std::move(problem) + ". Vek keeps the settings it had; fix the file and it is read again."};
}

KeychainNotice plaintext_left_notice(const std::filesystem::path& data_dir, data::at_rest::Leftover how) {
  using data::at_rest::Leftover;
  const std::string where = "vek.db in " + data_dir.string();
  // Starts with a space because it is appended straight after a finished sentence.
  const std::string then = " Vek is using it as it is and will encrypt it when you quit this time.";
  switch (how) {
    case Leftover::StoppedSeal:
      return {std::string(kPlaintextLeftTitle),
              "Vek was stopped while it encrypted your data as it last quit, so " + where +
                  " is still unencrypted and vek.db.age was not written. This run's key opens the "
                  "previous encrypted copy, vek.db.age.bak." +
                  then};
    case Leftover::StoppedFirstSeal:
      return {std::string(kPlaintextLeftTitle),
              "Vek was stopped while it encrypted your data for the first time, so " + where +
                  " is still unencrypted and no encrypted copy was written." + then};
    // These share the general text below; naming them instead of writing a default lets a compiler
    // warn when an enumerator is added.
    case Leftover::None:
    case Leftover::Session:
    case Leftover::OnlyBackup:
    case Leftover::OnlyTraces: break;
  }
  return {std::string(kPlaintextLeftTitle),
          "The last session ended before Vek re-encrypted your data (it was stopped or it crashed), so " +
              where + " is still unencrypted." + then};
}

void raise_keychain_toast_later(animation::Scheduler& scheduler, const std::vector<KeychainNotice>& notices,
                                NoticeLog log) {
  if (notices.empty()) return;
  // The notices are copied in, as the caller's vector may be gone when the callback runs.
  scheduler.schedule_once(kKeychainToastDelay, [notices, log = std::move(log)] {
    for (const KeychainNotice& n : notices) {
      if (n.subject.empty())
        toast::push_until_dismissed(toast::ToastKind::Warning, n.title, n.body);
      else
        toast::push_until_dismissed_about(n.subject, toast::ToastKind::Warning, n.title, n.body);
      const std::string line = n.title + ". " + n.body;
      activity::log_activity(activity::ActivityKind::Ui, false, line);
      if (log)
        log(activity::activity_entry_with_outcome(activity::ActivityKind::Ui, activity::kSucceeded, line,
                                                  *data::SystemClock::shared()));
    }
  });
}

}  // namespace vek::app::toast
