#pragma once
// The Sync section without a display: when prices and brokerage holdings were last synced,
// the last brokerage attempt's sentence, the resync button's label, enabling and click, the
// relink warning's reconnect, each linked account's transaction sync lines, the two switches
// (previewed in the live configuration, so the resync scheduler and the statement import
// see them before Save), and the section's texts and looks. The section writes none of the
// window's signals; every action belongs to the window.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/status_state.h"
#include "core/config/config.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

using state::BrokerageSyncAttempt;
using state::TransactionSyncRow;
using SectionAction = components::Action;

// The window's signals and actions the section reads; a null action leaves its button
// disabled.
struct SyncInputs {
  reactive::Signal<std::optional<std::string>> last_price_sync;      // as stored
  reactive::Signal<std::optional<std::string>> last_brokerage_sync;  // as stored
  reactive::Signal<std::optional<BrokerageSyncAttempt>> attempt;
  reactive::Signal<std::optional<std::string>> relink_notice;
  reactive::Signal<std::optional<std::string>> brokerage_error;
  reactive::Signal<bool> resyncing;
  // A price refresh runs: the Refresh prices button is greyed, as the command bar's is.
  reactive::Signal<bool> prices_refreshing;
  bool configured = false;  // the brokerage credentials were found at start
  reactive::Signal<std::vector<TransactionSyncRow>> transaction_rows;
  SectionAction refresh_prices;
  SectionAction resync;
  SectionAction reconnect;  // null: the connect action stands in
  SectionAction connect;
  SectionAction forget_column_maps;
  // Today's local date for the transaction rows, read once per row build.
  std::shared_ptr<const data::Clock> clock;
};
SyncInputs run_sync_inputs(const state::StatusState& status, const state::FlowState& flows,
                           const state::SharedHandles* shared);

inline constexpr std::string_view kAutoSyncKey = "sync.snaptrade_auto_daily";
inline constexpr std::string_view kSkipReviewKey = "import.skip_review_for_known_layouts";
// The switches' values: the key's boolean, else on for automatic sync and off for the skip.
bool auto_sync_on(const core::config::LayeredConfig& layers);
bool skip_review_on(const core::config::LayeredConfig& layers);

// "Never" without a timestamp; the stored RFC 3339 time as local "%Y-%m-%d %H:%M"; "—"
// for a text that does not parse.
std::string last_sync_label(const std::optional<std::string>& stored);

// "Resyncing..." while a resync runs, else "Resync SnapTrade Now".
std::string_view resync_button_label(bool resyncing);
// Disabled while resyncing, without credentials or without an action.
bool resync_disabled(bool resyncing, bool configured, bool has_action);
// Reads the busy flag again (untracked) and runs the resync only when it may start.
void resync_click(const SyncInputs& in);
// The relink warning's button: the reconnect action, else the connect action; null: none.
SectionAction reconnect_or_connect(const SyncInputs& in);

// "No sync attempted yet this install.", "Last attempt: … (manual), completed." or
// "Last attempt: … (automatic) failed: <error> <advice>"; a time that does not parse
// stands as stored.
std::string sync_status_sentence(const std::optional<BrokerageSyncAttempt>& attempt);
// TextWarning while the last attempt carries an error, else TextSecondary.
core::theme::ThemeToken sync_status_token(const std::optional<BrokerageSyncAttempt>& attempt);

// One account's lines under "Transaction history"; absent lines take no room.
struct TransactionSyncLines {
  std::string sync_text;
  core::theme::ThemeToken sync_token = core::theme::ThemeToken::TextSecondary;
  std::optional<std::string> activity;
  std::optional<std::string> missing;
  friend bool operator==(const TransactionSyncLines&, const TransactionSyncLines&) = default;
};
// Pending until the first sync; "Synced through <text>" in warning colour once a
// "%Y-%m-%d" date lies 3 days or more before today (any other text as it is, secondary).
TransactionSyncLines transaction_sync_lines(const TransactionSyncRow& row, core::Date today);
// The local date the clock reads now.
core::Date local_today(const data::Clock& clock);

inline constexpr std::string_view kHowSyncHeading = "How sync works";
inline constexpr std::string_view kHowSyncFirst =
    "Vek keeps a local copy of your holdings. When you first connect a brokerage, the broker assembles "
    "your data on their side, so positions and transactions can keep arriving over the next few minutes "
    "after linking.";
inline constexpr std::string_view kHowSyncSecond =
    "A manual resync pulls the latest available snapshot in a few seconds and updates your holdings live. "
    "If something looks missing right after connecting, wait a minute and resync.";
inline constexpr std::string_view kHowSyncThird =
    "Reconnecting a disabled connection repairs the existing link in place, so no duplicate accounts "
    "appear and nothing is imported twice. Holdings and transactions are also refreshed a few times a "
    "day in the background, so coming back after days or weeks only needs Vek open for a minute. "
    "Clearing your data deletes the brokerage registration but keeps the accounts; the next connection "
    "registers again and merges them.";
inline constexpr std::string_view kPriceSyncLabel = "Yahoo prices";
inline constexpr std::string_view kBrokerageSyncLabel = "SnapTrade holdings";
inline constexpr std::string_view kRefreshPricesButton = "Refresh Prices Now";
inline constexpr std::string_view kReconnectButton = "Reconnect";
inline constexpr std::string_view kMissingCredentialsNote =
    "Linking a brokerage is not set up in this build, so there are no holdings to resync. Prices refresh and "
    "statements import as they are.";
inline constexpr std::string_view kTransactionHistoryHeading = "Transaction history";
inline constexpr std::string_view kTransactionHistoryNote =
    "SnapTrade syncs transactions once a day with a one-day delay, so very recent trades can take up to "
    "a day to appear here even when holdings are current.";
inline constexpr std::string_view kAutoSyncHeading = "Automatic sync";
inline constexpr std::string_view kAutoSyncLabel = "Automatic background sync";
inline constexpr std::string_view kAutoSyncHelp =
    "When on, Vek checks every 15 minutes while it is open and pulls SnapTrade's latest cached snapshot "
    "once the last sync is more than 6 hours old, sooner when transactions are known to be behind, and "
    "retries a failed sync after 15 minutes. It never triggers a billed broker refresh.";
inline constexpr std::string_view kImportsHeading = "Imports";
inline constexpr std::string_view kSkipReviewLabel = "Skip review for recognized layouts";
inline constexpr std::string_view kSkipReviewHelp =
    "Only when a known broker layout imports with nothing to decide. The completion notice always offers "
    "Open review.";
inline constexpr std::string_view kColumnMapsNote =
    "A generic CSV whose columns you mapped is remembered by its header row, so the next file with the "
    "same columns parses without asking. Forgetting them makes every generic file ask again.";
inline constexpr std::string_view kForgetColumnMapsButton = "Forget remembered column mappings";

// ---- Looks ----

// A last-sync row: full width, items centred, padding 10 × 4, a BorderSubtle line below.
theme::StyleRecord divided_row_style();
// The transaction sync row: full width, items at the top, padding 4 × 10, a line below;
// its label (260 px; 40 % of a row narrower than 650 px; 120 px until the row is measured);
// its lines' column (grows, 2 px apart).
theme::StyleRecord sync_status_row_style();
theme::StyleRecord sync_status_label_style(double row_width = 0);
theme::StyleRecord sync_status_lines_style();
// A value's fixed 200 px label in body size, TextPrimary (sync and start-up rows).
theme::StyleRecord status_value_style();
// Body size: the sync line in its token, the muted line (TextTertiary), the warning line.
theme::StyleRecord sync_line_style(core::theme::ThemeToken token);
theme::StyleRecord sync_status_muted_style();
theme::StyleRecord sync_warning_text_style();
// The relink box: full width, warning background, radius 8, padding 12, gaps 12, items
// centred, 16 px below; its text (caption, TextWarning, grows).
theme::StyleRecord relink_box_style();
theme::StyleRecord relink_text_style();
// "How sync works": a column 2 px apart with 16 px below; its paragraphs (caption,
// TextSecondary, at most 560 px).
theme::StyleRecord how_sync_style();
theme::StyleRecord help_paragraph_style();
// The buttons' row: 20 px above, 8 px apart.
theme::StyleRecord sync_buttons_style();
// The missing-credentials note and the help texts are rows.h's `section_note_style`.
// The brokerage error: caption, TextNegative, 8 px above.
theme::StyleRecord sync_error_style();
// The transaction history block: full width, 24 px above, its pieces 2 px apart.
theme::StyleRecord transaction_history_style();
// The transaction history note: caption, TextSecondary, at most 560 px, 8 px below.
theme::StyleRecord history_note_style();
// A card: full width, 24 px above; the status sentence (caption times the scale, at most
// 560 px, 8 px above, in its token); the forget button's box (full width, 12 px above).
theme::StyleRecord sync_card_style();
theme::StyleRecord sync_status_sentence_style(core::theme::ThemeToken token);
theme::StyleRecord forget_box_style();

}  // namespace vek::app::settings
