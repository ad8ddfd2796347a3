/*
 * Words the Connect button and its progress line from the running flag, and lets a click through
 * only while no link runs.
 */
#include "app/logic/window/accounts/linking.h"

namespace vek::app::accounts {

std::string_view connect_button_label(bool running) { return running ? kLinkingLabel : kConnectLabel; }

std::optional<std::string> link_status_text(bool running, const std::optional<std::string>& status) {
  if (!running || !status || status->empty()) return std::nullopt;
  return status;
}

void connect_click(const state::Signal<bool>& running, const state::Slot<void()>& action) {
  // Read untracked, so a click subscribes nothing to the flag.
  if (running.get_untracked()) return;
  if (action && *action) (*action)();
}

}  // namespace vek::app::accounts
