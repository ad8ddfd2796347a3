#pragma once
// The Privacy section without a display: the run's encryption status as the page shows it,
// the saved encryption switch and its handler, and the reset-all-data dialog's word check,
// button label and clicks. The dialog's three signals are the window's: the reset job's
// drain clears the running flag and, after a success, closes the dialog and empties the word.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/settings/live_sync.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/status_state.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

// "On", "Off", "Off (session override)", "Unavailable" (the reason shows only below).
std::string_view encryption_status_label(const state::EncryptionStatus& status);
// The explanation under the switch; Unavailable embeds its reason.
std::string encryption_description(const state::EncryptionStatus& status);

inline constexpr std::string_view kEncryptionHeading = "Encryption";
inline constexpr std::string_view kEncryptionRowLabel = "Database encryption";
inline constexpr std::string_view kTelemetryNote = "No telemetry or crash reports leave the device.";
inline constexpr std::string_view kDangerZoneHeading = "Danger Zone";
inline constexpr std::string_view kDangerZoneNote =
    "Remove all accounts, holdings, transactions, price history, and SnapTrade credentials from this "
    "machine. "
    "Themes and keyboard shortcuts are preserved.";
inline constexpr std::string_view kResetButton = "Reset All Data";

inline constexpr std::string_view kResetTitle = "Reset all data?";
inline constexpr std::string_view kResetText =
    "This deletes every account, holding, transaction, and price from your local database and removes "
    "SnapTrade credentials from your keychain. This cannot be undone.";
inline constexpr std::string_view kResetPrompt = "Type RESET to confirm:";
inline constexpr std::string_view kResetWord = "RESET";
inline constexpr std::string_view kResetCancel = "Cancel";

// What the dialog works on: the window's signals and the reset's start (null: none).
struct ResetAllDataState {
  std::shared_ptr<const std::function<void()>> reset_action;
  reactive::Signal<std::string> confirm_text;
  reactive::Signal<bool> open;
  reactive::Signal<bool> in_progress;
};

// "Deleting..." while a reset runs, else "Yes, delete everything".
std::string_view reset_confirm_label(bool in_progress);
// Enabled only for exactly "RESET" (no trimming, case counts) while no reset runs.
bool reset_confirm_disabled(std::string_view confirm_text, bool in_progress);
// The confirm click: the word and the flag read again (untracked); with an action the
// flag is set, then the action runs. Two quick clicks start one reset.
void reset_confirm_click(const ResetAllDataState& reset);
// "Cancel": the word empties and the dialog closes; a running reset goes on.
void reset_dialog_cancel(const ResetAllDataState& reset);

// The window's handles of the section.
struct PrivacyInputs {
  reactive::Signal<state::EncryptionStatus> status;
  reactive::Signal<bool> saved_switch;  // the stored "encryption_enabled"
  EncryptionHandler toggle;             // null: no switch shows
  ResetAllDataState reset;
};
PrivacyInputs run_privacy_inputs(const state::StatusState& status, const state::FlowState& flows,
                                 const state::SharedHandles* shared);

// The explanation (12 px above), the telemetry note (6 above) and the danger zone's note
// (12 below): caption size, TextSecondary, at most 560 px.
theme::StyleRecord encryption_note_style();
theme::StyleRecord telemetry_note_style();
theme::StyleRecord danger_note_style();
// The dialog's prompt (caption, TextSecondary, 4 px below), its field (full width, padding
// 6, BgSurface, a BorderDefault border turning BorderFocus on focus, radius 4, caption
// size) and its button row (full width, 12 apart, 20 px above, at the end).
theme::StyleRecord reset_prompt_style();
theme::StyleRecord reset_field_style();
theme::StyleRecord reset_buttons_style();
// The title: large size, emphasis weight, TextPrimary, 12 px below.
theme::StyleRecord reset_title_style();
// The explanation: the section hint's look, at most as wide as the card's content, so it
// wraps to the lines it needs there.
inline constexpr double kDialogTextWidth = 370;
theme::StyleRecord reset_text_style();

}  // namespace vek::app::settings
