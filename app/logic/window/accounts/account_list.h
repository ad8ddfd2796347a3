#pragma once
// The accounts list of the accounts page: what one account row shows (its name, tracking
// badge, source, last sync or latest snapshot, and which actions it offers), what its
// actions set, the "No accounts yet" empty state, and the looks of the row's pieces. The
// views in app/ui/pages/accounts/ lay these out; nothing here touches storage.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/accounts_status.h"
#include "app/logic/window/state/signals.h"
#include "core/records.h"

namespace vek::app::accounts {

using state::AccountListRow;

inline constexpr std::string_view kNoAccountsTitle = "No accounts yet";
inline constexpr std::string_view kNoAccountsMessage =
    "Connect a brokerage with SnapTrade to sync automatically, or add an account by hand and keep its "
    "positions up to date yourself.";
// A build without brokerage linking offers only what it can do.
inline constexpr std::string_view kNoAccountsManualMessage =
    "Add an account by hand: keep its positions up to date yourself, or fill it from an imported "
    "statement.";
inline constexpr std::string_view kUpdatePositionsLabel = "Update positions";
inline constexpr std::string_view kChangeTrackingLabel = "Change\u2026";
inline constexpr std::string_view kImportStatementLabel = "Import\u2026";
// What an empty ledger account says in place of its last sync: how its transactions come in.
inline constexpr std::string_view kEmptyLedgerHint = "No transactions yet \u00b7 import a statement";
inline constexpr std::string_view kSnapshotBadge = "Snapshot";
inline constexpr std::string_view kLedgerBadge = "Ledger";
// A briefcase, filled in the current colour.
inline constexpr std::string_view kBriefcaseSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
    R"(<path d="M9 4a1 1 0 0 0-1 1v2H4a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2V9a2 2 0 0 0-2-2h-4V5)"
    R"(a1 1 0 0 0-1-1H9zm5 3h-4V6h4v1z"/></svg>)";

// Column widths shared by the rows and the page's headings; the last-synced column takes
// what is left.
inline constexpr double kAccentColumn = 22;
inline constexpr double kTypeColumn = 140;
inline constexpr double kNameColumn = 200;
// Once the type column hides, the name leads the row in a narrower column.
inline constexpr double kNarrowNameColumn = 150;
inline constexpr double kTrackingColumn = 120;
inline constexpr double kActionsColumn = 210;
inline constexpr double kAccentDot = 10;
// Between the cells of a row or of the headings, and their sides (12 left, 10 right).
inline constexpr double kRowGap = 12;
inline constexpr double kRowLeft = 12;
inline constexpr double kRowRight = 10;
// The narrowest a row goes, its last-synced cell at nothing: the six cells and five gaps,
// and once the type column hides the five cells and four gaps.
inline constexpr double kWideRowLeast = kRowLeft + kAccentColumn + kTypeColumn + kNameColumn +
                                        kTrackingColumn + kActionsColumn + 5 * kRowGap + kRowRight;
inline constexpr double kNarrowRowLeast =
    kRowLeft + kAccentColumn + kNarrowNameColumn + kTrackingColumn + kActionsColumn + 4 * kRowGap + kRowRight;

// "SnapTrade", "Plaid", "OFX", "Manual".
std::string_view linked_via_label(core::LinkedVia via);

// The display name as stored; else the short form of the nickname, else of the institution.
// An account that reads like another ends as the pickers end it ("Broker 1 (2)" for
// "Brokerage · Broker 1 (2)", "Fidelity ··1234" for "Brokerage ··1234"), its kind left to
// the kind's column.
std::string row_shown_name(const AccountListRow& row);
// The fields of the account's row that its shown name reads (id, kind, institution,
// nickname, display name and the name that tells it from alike accounts); `listed` is the
// distinct names of every account.
AccountListRow named_row(const core::Account& account, const std::map<std::string, std::string>& listed);
// Every account's shown name by account id: the one this page, Settings and the notices
// about an account's typed work call it by.
std::map<std::string, std::string> shown_account_names(std::span<const core::Account> accounts);

// Snapshot tracking: "Snapshot · as of " and the newest snapshot's date ("Jan 5"), or
// "Snapshot · no positions yet"; ledger tracking: the last brokerage sync, or the empty
// ledger's import hint for a statement-fed account without a transaction.
std::string row_subtitle(const AccountListRow& row);

// Which actions a row offers: "Update positions" for snapshot tracking, "Change…" unless an
// aggregator (SnapTrade, Plaid) feeds the account, "Import…" for a ledger account that no
// aggregator feeds while it has no transaction.
struct RowActions {
  bool update_positions = false;
  bool change_tracking = false;
  bool import_statement = false;
  friend bool operator==(const RowActions&, const RowActions&) = default;
};
RowActions row_actions(const AccountListRow& row);

// "Change…": opens the change-tracking dialog for the row's account, under its shown name, or
// the name that tells it from alike accounts (kind included) where it has one.
void request_tracking_change(const state::Signal<std::optional<state::TrackingDialogRequest>>& request,
                             const AccountListRow& row);
// "Update positions": opens the dated positions editor of the row's account.
void request_update_positions(const state::Signal<std::optional<std::string>>& editing_account,
                              const AccountListRow& row);

// The empty state's "Connect brokerage" only with an action to run and linking configured.
bool empty_state_offers_connect(bool has_connect_action, bool linking_configured);
std::string_view no_accounts_message(bool offers_connect);

// The next steps of an empty holdings page, the first its main button: linking only where
// this build has it, importing only where the window can.
enum class HoldingsStep : uint8_t { Connect, Import, AddAccount };
std::vector<HoldingsStep> holdings_empty_steps(bool linking_configured, bool can_import);
std::string_view holdings_empty_message(bool linking_configured);
std::string_view holdings_step_label(HoldingsStep step);

// Looks. TextPrimary and BorderDefault are read from the theme's own table ("direct").
// The row: BgSelected while selected, otherwise BgHover under the pointer. The last row
// leaves its bottom line to the card's border.
theme::StyleRecord account_row_style(bool selected, bool last = false);
// Not displayed in the narrow layout.
theme::StyleRecord row_type_label_style(bool narrow);
// The row's bold primary text in the narrow layout, a secondary caption otherwise.
theme::StyleRecord row_name_label_style(bool narrow);
// The account type under the name in the narrow layout, so two accounts of one name but of
// different types still read apart; not displayed otherwise.
theme::StyleRecord row_name_type_style(bool narrow);
theme::StyleRecord row_subtitle_style();
theme::StyleRecord tracking_badge_style(bool snapshot);
theme::StyleRecord row_action_button_style();
// The boxes of the accent and tracking columns.
theme::StyleRecord accent_cell_style();
theme::StyleRecord tracking_cell_style();
// The actions column of the rows (and the empty heading above it): as wide as the row's
// buttons, at most 210, never shrunk, packed to the end; the last sync takes the rest, so a
// row with one button cuts no date it has room for.
theme::StyleRecord update_actions_style();
// The same with the row's 8 px gap between buttons, centred.
theme::StyleRecord row_actions_style();

}  // namespace vek::app::accounts
