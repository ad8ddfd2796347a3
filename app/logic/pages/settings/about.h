#pragma once
// The About section without a display: the updates card (the running version, the status
// and last-check lines, the one button's label, enabling and click, and the download link),
// the update check note, and the three start-up switches (through the draft without preview:
// they take effect at the next launch). Every text and colour is a function of the window's
// update signals; the card only pulls the window's check and install triggers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/status_state.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::settings {

using state::ReleaseDetails;
using state::UpdateProgress;

// What the card shows, read at one moment.
struct UpdateCardValues {
  UpdateProgress phase{};
  std::optional<ReleaseDetails> release{};
  bool checking = false;
  std::optional<std::string> message{};  // the check's or the card's latest notice
  bool offline = false;
  friend bool operator==(const UpdateCardValues&, const UpdateCardValues&) = default;
};

// The window's update signals and triggers, and the relaunch into an installed update.
struct UpdateCardInputs {
  reactive::Signal<UpdateProgress> phase;
  reactive::Signal<std::optional<ReleaseDetails>> release;
  reactive::Signal<bool> checking;
  reactive::Signal<std::optional<std::string>> message;
  reactive::Signal<uint8_t> network_state;  // a state::NetworkState
  reactive::Trigger check;
  reactive::Trigger install;
  // Starts the relauncher for the installed folder and quits; empty: nothing happens.
  std::function<void(const std::string& install_folder)> relaunch;
  std::shared_ptr<platform::Opener> opener;  // the download link's; null: the link is inert
};
// Read tracked: a label or style that calls it follows every input.
UpdateCardValues read_update_card(const UpdateCardInputs& in);
UpdateCardValues read_update_card_untracked(const UpdateCardInputs& in);

// "Vek 0.3.0".
std::string version_line();
// "<our web host>/download", the download page without its scheme.
std::string download_link_text();

// The phase's label while an update runs or failed; else "Checking for updates…", "Vek
// checks for updates automatically." or what the last check found.
std::string update_status_label(const UpdateCardValues& v);
// TextNegative for a required release, TextWarning for an available one or any phase but
// Idle, else TextSecondary.
core::theme::ThemeToken update_status_token(const UpdateCardValues& v);
// The failure's message, the notice, "Last checked <time>" or "Not checked yet.".
std::string last_checked_label(const UpdateCardValues& v);
std::string update_button_label(const UpdateCardValues& v);
bool update_button_disabled(const UpdateCardValues& v);

// What a click of the button does in a state.
enum class UpdateClick : uint8_t { Nothing, Relaunch, Install, Check, Offline };
UpdateClick update_click_kind(const UpdateCardValues& v);
// The click: reads the signals again untracked and relaunches, installs or starts a check.
void update_button_click(const UpdateCardInputs& in);
// Puts the check in the window's page actions, for the menu and the update banner.
void install_update_check(const state::AppState& s);

// A check, from the card or the menu: nothing while one runs; offline, only "You appear to
// be offline."; else the notice cleared and the checking flag set, then the check trigger.
void start_update_check(const UpdateCardInputs& in);
// Opens the download page on a thread of its own; returns at once.
void open_download_page(const UpdateCardInputs& in);

// ---- About ----

struct StartupSwitch {
  std::string_view key;
  std::string_view label;
};
// "Defer data load", "Defer background sync", "Defer search index seed".
std::span<const StartupSwitch> startup_switches();
// The switch's value read from the `startup` table; on for all three when the table is
// missing or unreadable.
bool startup_switch_on(const core::config::LayeredConfig& layers, std::string_view key);

// The window's signals the section reads besides the card's.
struct AboutInputs {
  UpdateCardInputs card;
  reactive::Signal<std::optional<std::string>> last_startup;  // "812 ms — 2026-03-05 09:14"
  reactive::Signal<std::optional<std::string>> brokerage_user;
};
AboutInputs run_about_inputs(const state::StatusState& status, const state::FlowState& flows,
                             reactive::Trigger check, reactive::Trigger install);

// "Vek automatically asks <our web host> about once a day …".
std::string update_check_note();
inline constexpr std::string_view kCustomerIdLabel = "SnapTrade customer ID";
inline constexpr std::string_view kNotConnected = "Not connected";
inline constexpr std::string_view kStartupHeading = "Startup";
inline constexpr std::string_view kStartupApplyNote = "Changes apply on the next launch.";
inline constexpr std::string_view kLastStartupLabel = "Last startup";
inline constexpr std::string_view kNever = "Never";
inline constexpr std::string_view kDeferNote =
    "Deferring loads paints the window immediately and streams portfolio data in. Turning a deferral off "
    "restores the blocking behavior for that stage.";
// The value or its stand-in.
std::string customer_id_text(const std::optional<std::string>& user);
std::string last_startup_text(const std::optional<std::string>& line);

// ---- Looks ----

// The version line is the subtitle text style, the download link the caption link style.
// The card: full width, gaps 16, padding 16, 8 px above, a 1 px BorderSubtle border,
// radius 8, BgSurface; its left column (grows, minimum width 0, 4 px apart) and its right
// column (never shrinks, 6 px apart, at the end).
theme::StyleRecord update_card_style();
theme::StyleRecord update_card_main_style();
theme::StyleRecord update_card_side_style();
// The status line: body size in its token.
theme::StyleRecord update_status_text_style(core::theme::ThemeToken token);
// The last-check line: caption, TextTertiary.
theme::StyleRecord last_checked_style();
// The About notes: caption, TextSecondary, at most 560 px, 8 px above and below; the
// deferral note 16 px above. The start-up note is accounts.h's `caption_note_bottom_style`.
theme::StyleRecord startup_note_style();
theme::StyleRecord defer_note_style();
// A read-only value row: full width, items centred, padding 10 × 4, a BorderSubtle line.
theme::StyleRecord about_value_row_style();

}  // namespace vek::app::settings
