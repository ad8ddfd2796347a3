#include "app/logic/main/startup/keychain_toast.h"

#include "app/logic/toast/toast.h"

namespace vek::app::main {

void raise_keychain_toast_later(animation::Scheduler& scheduler, const std::optional<std::string>& notice) {
  if (!notice) return;
  scheduler.schedule_once(kKeychainToastDelay, [text = *notice] {
    toast::push(toast::ToastKind::Warning, kKeychainToastTitle, text);
  });
}

}  // namespace vek::app::main
