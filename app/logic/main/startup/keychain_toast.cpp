#include "app/logic/main/startup/keychain_toast.h"

#include "app/logic/toast/toast.h"

namespace vek::app::main {

KeychainNotice unencrypted_notice(std::string body) {
  return {std::string(kKeychainToastTitle), std::move(body)};
}

KeychainNotice key_file_notice(const std::filesystem::path& key_folder) {
  return {std::string(kKeyFileToastTitle),
          "The key that encrypts your data is in " + key_folder.string() +
              ", readable only by you. Back up that folder with vek.db.age: the data cannot be opened "
              "without it."};
}

void raise_keychain_toast_later(animation::Scheduler& scheduler,
                                const std::optional<KeychainNotice>& notice) {
  if (!notice) return;
  scheduler.schedule_once(kKeychainToastDelay,
                          [n = *notice] { toast::push(toast::ToastKind::Warning, n.title, n.body); });
}

}  // namespace vek::app::main
