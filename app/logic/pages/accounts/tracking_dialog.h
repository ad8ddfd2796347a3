#pragma once
// The change-tracking dialog: which of the two modes an existing account may switch to (a
// Ledger account with transactions may not become Snapshot), its message, its buttons, the
// two option cards it shares with the new account form, and their looks. The switch itself
// is the tracking job's, whose outcome the mailbox raises as a toast.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/accounts_status.h"
#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::accounts {

inline constexpr std::string_view kTrackingCancelLabel = "Cancel";
inline constexpr std::string_view kChangeTrackingButton = "Change tracking";
inline constexpr std::string_view kTrackingReassurance =
    "Snapshot rows keep feeding history for dates before the first transaction, so switching back to Ledger "
    "loses nothing.";

// One option card's texts.
struct TrackingOption {
  bool snapshot = false;  // the mode the card stands for
  std::string_view title;
  std::string_view description;
  std::vector<std::string_view> lines;
};
// Ledger, then Snapshot.
const TrackingOption& ledger_option();
const TrackingOption& snapshot_option();

// "Tracking for {label}".
std::string tracking_dialog_title(const state::TrackingDialogRequest& request);
// The dialog's message: a warning naming the transactions while the account has any, the
// reassurance otherwise.
struct TrackingMessage {
  std::string text;
  bool warning = false;
};
TrackingMessage tracking_message(const state::TrackingDialogRequest& request);

// "Change tracking" is disabled while the choice is the current mode, or while Snapshot is
// chosen for an account with transactions.
bool tracking_change_blocked(bool choice_snapshot, bool current_snapshot, bool has_transactions);

using ChangeTracking = state::Launcher<void(const core::AccountId&, bool snapshot)>;

// "Change tracking": nothing while blocked by transactions; otherwise the job (when there
// is one) gets the account and the choice, and the dialog closes.
void confirm_tracking_change(const state::TrackingDialogRequest& request, bool choice_snapshot,
                             state::Signal<std::optional<state::TrackingDialogRequest>> open,
                             const ChangeTracking& change);
void cancel_tracking_change(state::Signal<std::optional<state::TrackingDialogRequest>> open);
// A card's click sets the choice to its mode and stops there.
components::EventFlow select_tracking_mode(state::Signal<bool> choice, bool snapshot);

// Looks.
theme::StyleRecord tracking_dialog_column_style();
// The card: accent border on the elevated background while chosen; otherwise the subtle
// border on the surface, the default border on hover.
theme::StyleRecord tracking_card_style(bool chosen);
theme::StyleRecord tracking_radio_style(bool chosen);
theme::StyleRecord tracking_card_text_style();
theme::StyleRecord tracking_card_lines_style();
// The Snapshot card's wrapper: tertiary text while blocked.
theme::StyleRecord snapshot_option_wrapper_style(bool blocked);
// Caption size, warning colour, line height 1.35.
theme::StyleRecord tracking_warning_style();
theme::StyleRecord dialog_button_row_style();

}  // namespace vek::app::accounts
