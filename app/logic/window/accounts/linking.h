#pragma once
// The brokerage link's button and progress line, shown alike by the accounts page and the
// settings' accounts section.

#include <optional>
#include <string>
#include <string_view>

#include "app/logic/window/state/signals.h"

namespace vek::app::accounts {

inline constexpr std::string_view kConnectLabel = "Connect brokerage";
inline constexpr std::string_view kLinkingLabel = "Linking...";
inline constexpr std::string_view kAddManuallyLabel = "Add manually";
// Said once on each page that would offer linking, in a build without the brokerage keys.
inline constexpr std::string_view kLinkingNotSetUp =
    "Linking a brokerage is not set up in this build. Add accounts by hand or import a statement.";

// "Linking..." while a link runs, else "Connect brokerage".
std::string_view connect_button_label(bool running);
// The progress line's text: only while a link runs and the text is not empty.
std::optional<std::string> link_status_text(bool running, const std::optional<std::string>& status);
// The Connect button's click: nothing while a link runs or without an action; otherwise the
// action, once.
void connect_click(const state::Signal<bool>& running, const state::Slot<void()>& action);

}  // namespace vek::app::accounts
