#pragma once
// One statement account of the review's ACCOUNTS section: where its rows go (a stored
// account picked from a searchable list, or a new account the commit creates), its texts,
// and the small new-account form whose signals the card owns and turns into the
// reference's new-account decision. The card never writes storage: only the decisions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/pages/import_review/review_state.h"
#include "core/import.h"

namespace vek::app::import_review {

// The picker's value for a new account, beside the stored accounts' ids.
inline constexpr std::string_view kNewAccountValue = "__new";
inline constexpr std::string_view kNewAccountLabel = "New account\u2026";
inline constexpr std::string_view kNoAccountChosen = "Choose an account";
inline constexpr std::string_view kSearchAccountsPlaceholder = "Search accounts";
inline constexpr std::string_view kSearchCurrenciesPlaceholder = "Search currencies";
inline constexpr std::string_view kNewAccountHeading = "New account";
inline constexpr std::string_view kAccountNamePlaceholder = "Account name";
inline constexpr std::string_view kSnapshotTargetWarning =
    "Snapshot accounts don't take transactions. Pick a ledger account, or switch this one to Ledger in "
    "Accounts.";
inline constexpr std::string_view kLedgerSwitchNote =
    "Committing switches this account from Snapshot to Ledger tracking, so it takes these transactions.";
inline constexpr std::string_view kLedgerHint =
    "Transactions drive positions, cost basis, and returns. Limit: needs every trade.";
inline constexpr std::string_view kSnapshotHint =
    "Dated position snapshots drive value. Limit: no time-weighted return.";

// The form's values as its controls hold them.
struct DraftValues {
  std::string name;
  std::string type_key = "brokerage";
  std::string custom_type;
  std::string currency = "USD";
  std::optional<std::string> color;  // a TagColor key; none: Auto
  size_t tracking = 0;               // 0 ledger, 1 snapshot
  friend bool operator==(const DraftValues&, const DraftValues&) = default;
};

// The form's signals, one per control.
struct DraftFields {
  state::Signal<std::string> name;
  state::Signal<std::string> type_key;
  state::Signal<std::string> custom_type;
  state::Signal<std::string> currency;
  state::Signal<std::optional<std::string>> color;
  state::Signal<size_t> tracking;
};
DraftFields make_draft_fields(const DraftValues& values);
DraftValues draft_values(const DraftFields& fields);

// The values a card starts its form with: the reference's own new-account override when
// the decisions hold one, else the reference as name, Brokerage, `plan_currency` (the one
// the plan proposes for the account), no colour and Ledger.
DraftValues initial_draft_values(const core::import::ImportDecisions& decisions, std::string_view reference,
                                 core::Currency plan_currency);
// The account the commit creates from the form: the name trimmed, institution "Imported",
// the reference as account number, "custom" with its trimmed label (Brokerage when blank),
// Snapshot for index 1, and USD for a code that names no currency.
core::AccountInput new_account_draft(const DraftValues& values, std::string_view reference);

inline constexpr std::string_view kNameNeededToCommit = "Give the account a name to commit it";
// Why the commit could not create an account of this name, said under the name field:
// kNameNeededToCommit for a blank one, else the name rule's reason ("Account name contains
// control characters (U+0007)"); none for a name the commit takes.
std::optional<std::string> new_account_name_refusal(std::string_view name);
// One line per planned account whose choice in force is a new account the commit would
// refuse ("The new account for U1234 needs a name"), so the commit is blocked before it
// starts instead of failing whole after it.
std::vector<std::string> new_account_blockers(const core::import::ImportPlan& plan);

inline constexpr std::string_view kBlankCustomTypeNote = "Without a type name the account's type is Other";
// The note under the custom type field while its name is blank: the select reads "Custom…"
// while the commit names the type Other, as the accounts page's form does. None once a
// name is typed.
std::optional<std::string> custom_type_note(std::string_view label);
// Under the same field: why the commit would refuse the name typed there (the new account
// form's rule), capitalised; none for a name it takes.
std::optional<std::string> custom_type_refusal(std::string_view label);

// What one card holds.
struct AccountCard {
  core::import::PlannedAccount account;
  core::Currency plan_currency = core::Currency::USD;
  state::Signal<SharedPlan> plan;
  state::Signal<core::import::ImportDecisions> decisions;
  state::Signal<std::string> selection;  // an account id, or "__new"
  state::Signal<bool> is_new;
  DraftFields draft;
};
// In the current scope: the choice in effect starts the picker and the form (the plan's
// choice for the reference, else the planned default); the draft from the decisions.
AccountCard make_account_card(const ImportReviewState& s, const core::import::ImportPlan* plan,
                              core::import::PlannedAccount account);

// The stored accounts of the plan (id, label), then "New account…".
std::vector<components::SelectOption> account_picker_options(const core::import::ImportPlan* plan);
// The chosen option's label; "Choose an account" when none holds the selection.
std::string account_picker_label(const std::vector<components::SelectOption>& options,
                                 std::string_view selection);
// "__new" shows the form (the draft effect writes the choice); any other value hides it
// and records that stored account for the reference, unless the decisions are gone.
void account_picked(const AccountCard& card, const std::string& value);

// How the planner's match reason reads: "id" → "account ID", "number" → "account number",
// "last4" → "last four digits", "nickname" → "name", "waiting" → "the one account without
// transactions yet"; any other as it is.
std::string_view match_reason_text(std::string_view reason);
// "Unassigned", "New account · {name}" ("New account" while it has none), or the stored
// account's label (its id when the plan does not know it), with " (matched by {reason
// text})" while the reference has no override. Empty without a plan.
std::string account_target_label(const core::import::ImportPlan* plan,
                                 const core::import::PlannedAccount& account);
// "1 transaction · 3 positions".
std::string account_counts_line(const core::import::PlannedAccount& account);
// "Cash $650.37 on the statement": the balance the statement states for the account, which
// the commit stores as its cash; "" when it states none. Without it the review showed no
// trace of the cash the commit then added to the total.
std::string account_stated_cash_line(const core::import::ImportPlan* plan,
                                     const core::import::PlannedAccount& account);
inline constexpr std::string_view kNamedAfterFile =
    "The file names no account, so this one is named after the file.";
// kNamedAfterFile for the key the reader gave rows whose file names no account; "" otherwise.
std::string unnamed_account_line(const core::import::ImportPlan* plan, std::string_view account_key);
// The statement's figures for the account that do not read ("Cash balance unreadable: …"),
// each a warning of the card; none without a plan.
std::vector<std::string> account_figure_warnings(const core::import::ImportPlan* plan,
                                                 std::string_view account_key);
// The warning while a reference with transactions goes to a snapshot-tracked stored account;
// empty otherwise.
std::string snapshot_target_warning(const core::import::ImportPlan* plan,
                                    const core::import::PlannedAccount& account);
// kLedgerSwitchNote while the reference's rows go to an empty snapshot-tracked account that
// the commit switches to the ledger; empty otherwise.
std::string ledger_switch_line(const core::import::ImportPlan* plan,
                               const core::import::PlannedAccount& account);
std::string_view tracking_mode_hint(size_t tracking);

// In the current scope: after its first run, while `is_new` holds, every change of a draft
// signal writes the whole draft as the reference's new-account decision, then notifies;
// gone decisions are left alone.
void sync_new_account_draft(const AccountCard& card);
// In the current scope: a decision made for the reference elsewhere (the assignment dialog)
// moves the card to it: a stored account selects it and hides the form; a new account
// takes its values into the form and shows it. The card's own writes change nothing here.
void follow_account_decision(const AccountCard& card);

// Looks: the card's column, the reference, the target and counts lines, the warning
// (hidden without a text), the picker's pill and the form's block.
theme::StyleRecord account_card_column_style();
theme::StyleRecord account_reference_style();
theme::StyleRecord account_target_style();
theme::StyleRecord account_counts_style();
theme::StyleRecord ledger_switch_style(bool shown);
theme::StyleRecord snapshot_warning_style(bool shown);
theme::StyleRecord picker_trigger_style();
theme::StyleRecord new_account_form_style();
theme::StyleRecord color_row_style();

}  // namespace vek::app::import_review
