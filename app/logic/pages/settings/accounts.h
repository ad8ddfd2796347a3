#pragma once
// The Accounts section without a display: what the section acts through (the window's
// brokerage link state, account rows, connect hook, account form, positions and tracking
// requests, the account display job), what one account row shows and offers, the inline
// display-name and colour editor's steps, the base currency's choices, and the two pieces
// the Holdings section shares (the column chips' toggle and the account filter's options).
// The section writes nothing itself: every change goes through these handles or the draft.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/accounts/linking.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/config/config.h"
#include "core/currency.h"
#include "core/records.h"
#include "core/theme/token.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

using state::AccountListRow;

// An absent name clears the stored display name; an absent colour clears the stored key
// (the account takes its id colour again). The ticket names the hand-on for the job's word
// on it (state::next_write_ticket); equal edits are equal whatever ticket they went under.
struct AccountDisplayEdit {
  std::string account_id;
  std::optional<std::string> display_name;
  std::optional<std::string> color;
  uint64_t ticket = 0;
  friend bool operator==(const AccountDisplayEdit& a, const AccountDisplayEdit& b) {
    return a.account_id == b.account_id && a.display_name == b.display_name && a.color == b.color;
  }
};
using DisplayEditAction = state::Slot<void(const AccountDisplayEdit&)>;

// The window's handles the section reads and acts through.
struct AccountsInputs {
  bool linking_configured = false;
  reactive::Signal<bool> linking;
  reactive::Signal<std::optional<std::string>> link_status;
  reactive::Signal<std::optional<std::string>> link_error;
  reactive::Signal<std::vector<AccountListRow>> rows;
  state::Slot<void()> on_connect;     // null: no connect hook
  DisplayEditAction on_display_edit;  // null: the editor only closes
  // The window's edit handed on and not stored yet, or refused; not alive: a save closes the
  // editor at once.
  reactive::Signal<std::optional<state::AccountDisplayDraft>> display_draft;
  reactive::Signal<std::optional<state::AccountFormRequest>> account_form_request;
  reactive::Signal<std::optional<std::string>> positions_request;  // the positions drawer's account
  reactive::Signal<std::optional<state::TrackingDialogRequest>> tracking_request;
  // The base the window's figures are being worked out in (none: they are current).
  reactive::Signal<std::optional<core::Currency>> recomputing_in;
};
// The run's handles; the display edit goes to the account display job.
AccountsInputs run_accounts_inputs(const state::FlowState& flows, const state::SharedHandles* shared);

// The section's own state, created with each build and shared by its rows: the account
// whose editor is open (at most one), the name being typed there, whether the table is
// too narrow for its last-synced column, and the actions column's width as its rows'
// buttons measure; with the window's draft of an edit handed on.
struct AccountEditor {
  reactive::Signal<std::optional<std::string>> editing_account;
  reactive::Signal<std::string> name_text;
  reactive::Signal<bool> compact;
  reactive::Signal<std::optional<state::AccountDisplayDraft>> draft;  // the window's; may be dead
  reactive::Signal<double> actions_width;
};
// In the current scope. A draft the window holds opens its editor with its typed text, as
// does a refusal that comes while the editor is closed; the stored word of a Save's draft
// closes the editor on it.
AccountEditor create_account_editor(reactive::Signal<std::optional<state::AccountDisplayDraft>> draft = {});

inline constexpr std::string_view kPortfolioHeading = "Portfolio";
inline constexpr std::string_view kLinkedAccountsHeading = "Linked Accounts";
inline constexpr std::string_view kLinkingNotConfigured = accounts::kLinkingNotSetUp;
inline constexpr std::string_view kNoLinkedAccounts = "No linked accounts yet.";
inline constexpr std::string_view kAccountColumn = "Account";
inline constexpr std::string_view kLastSyncedColumn = "Last synced";
inline constexpr std::string_view kDisplayNameButton = "Display name";
inline constexpr std::string_view kCancelButton = "Cancel";
inline constexpr std::string_view kSaveButton = "Save";
inline constexpr std::string_view kPositionsButton = "Positions";
inline constexpr std::string_view kDisplayNamePlaceholder = "Display name";
inline constexpr std::string_view kBaseCurrencyKey = "general.base_currency";
inline constexpr std::string_view kBaseCurrencyLabel = "Base currency";
inline constexpr std::string_view kBaseCurrencyDefault = "USD";
inline constexpr std::string_view kCurrencySearch = "Search currencies...";
inline constexpr std::string_view kBaseCurrencyNote =
    "Totals, gains and allocation weights are converted to this currency using daily exchange rates. "
    "Prices and transaction amounts stay in the currency they are quoted in.";
inline constexpr double kCurrencyPickerMinWidth = 240;
inline constexpr double kCurrencyListHeight = 420;
inline constexpr double kSyncedColumnWidth = 150;
inline constexpr double kActionsColumnWidth = 230;
inline constexpr double kColorDotSize = 10;
// The gap between a row's buttons.
inline constexpr double kActionsGap = 6;
// The room the names keep beside the badge, the last-synced column and the buttons.
inline constexpr double kNamesMinWidth = 160;

// The table's columns for its width, from what its rows measure: the widest tracking badge
// and the widest row of buttons (their widths and the gaps between). The actions column is
// as wide as those buttons, never under kActionsColumnWidth, so none is cut; compact when
// the names would keep less than kNamesMinWidth beside the columns: the last sync goes
// under the names, the badge and buttons too, where they wrap to a second line.
struct AccountColumns {
  double actions_width = kActionsColumnWidth;
  bool compact = false;
  friend bool operator==(const AccountColumns&, const AccountColumns&) = default;
};
AccountColumns account_columns(double table_width, double widest_badge, double widest_buttons);

// ---- One account row ----

// The display name as stored; else the short name of the nickname, else of the institution.
std::string account_title(const AccountListRow& row);
// Institution · type · masked number · source (unless the institution already says it) ·
// "as of Mar  5" or "no positions yet" for snapshot tracking; joined by "  ·  ".
std::string account_subtitle(const AccountListRow& row);
// The last-synced column's text as a line under the subtitle while the table is too narrow
// for the column: "Last synced 2026-06-30 09:15", "Last synced Never".
std::string compact_synced_text(const AccountListRow& row);
// "Positions" for snapshot tracking, "Change…" for OFX and manual accounts.
struct AccountRowButtons {
  bool positions = false;
  bool change_tracking = false;
  friend bool operator==(const AccountRowButtons&, const AccountRowButtons&) = default;
};
AccountRowButtons account_row_buttons(const AccountListRow& row);

// "Display name": the text becomes the stored display name (empty without one), or the
// row's draft's typed text, then the editor opens on this row (closing any other).
void start_account_display_edit(const AccountEditor& editor, const AccountListRow& row);
// "Cancel" and Escape: closes the editor only while it is still this row's; a refused draft
// of the row is given up with it (one still being written goes on).
void cancel_account_display_edit(const AccountEditor& editor, std::string_view account_id);
// "Positions": the positions drawer follows the request to the account.
void request_positions(const reactive::Signal<std::optional<std::string>>& positions_request,
                       std::string_view account_id);
// "Change…": the tracking dialog opens for the account under its title.
void request_tracking_change(const reactive::Signal<std::optional<state::TrackingDialogRequest>>& request,
                             const AccountListRow& row);
// "Add manually": the new-account form opens.
void add_account_manually_click(const reactive::Signal<std::optional<state::AccountFormRequest>>& request);

// ---- The display editor ----

// Trimmed (Unicode white space); blank is no name.
std::optional<std::string> trimmed_display_name(std::string_view text);
// The stored key as the account job accepts it: the canonical key of a known colour, none
// for anything else (an older build's "grey", a hand edit), which the row shows as the id
// colour already.
std::optional<std::string> canonical_color_key(const std::optional<std::string>& stored);
// The placeholder: the nickname's short name, else "Display name".
std::string editor_placeholder(const std::optional<std::string>& nickname);
// Save and Enter: hands the trimmed name and the stored colour on. With the window's draft the
// editor stays open on the typed text, "Saving…", until the job's word: stored closes it,
// refused keeps the text with the reason. Without a draft it closes at once (also without an
// action). A refused name is kept in the open editor and nothing is handed on. Nothing while
// the row's draft is being written.
void save_account_display(const AccountEditor& editor, std::string_view account_id,
                          const std::optional<std::string>& stored_color, const DisplayEditAction& action);
// A swatch: the trimmed name with the swatch's key; "Auto": with no colour. Both keep the
// editor open and do nothing without an action or while the name is refused.
void pick_account_color(const AccountEditor& editor, std::string_view account_id, core::TagColor tag,
                        const DisplayEditAction& action);
void clear_account_color(const AccountEditor& editor, std::string_view account_id,
                         const DisplayEditAction& action);
// What the editor says under the field about the row's draft: that it waits for another
// program's hold, or that it was refused and why; none while nothing is to say.
std::optional<std::string> draft_line(const std::optional<state::AccountDisplayDraft>& draft,
                                      std::string_view account_id);
// Whether the row's draft is being written (its Save shows "Saving…" and does nothing).
bool draft_saving(const std::optional<state::AccountDisplayDraft>& draft, std::string_view account_id);
inline constexpr std::string_view kSavingButton = "Saving\u2026";
inline constexpr std::string_view kDraftHeldLine =
    "Another program holds the database. Vek keeps trying and saves the name once it is free.";
inline constexpr std::string_view kDraftQuitHeldLine =
    "Another program holds the database, so Vek didn't quit yet: it keeps trying and saves the name "
    "once it is free. Quit again to quit now; the name is kept and saved when Vek next starts.";
// Asked before a quit the person asks for: true while a draft's write runs and no quit was
// asked for it yet (the quit goes on once it is stored; while a hold keeps it waiting the
// editor says so, kDraftQuitHeldLine); a second quit goes at once.
bool display_hold_quit(const AccountEditor& editor);
// A quit asks nothing and drops no refused name: the row's draft another program's hold
// refused is handed on once more (the quit waits for the write); true when it was.
bool keep_display_draft_at_quit(const AccountEditor& editor, const DisplayEditAction& action);
// Enter saves, Escape closes without saving; other keys go on to the field.
components::EventFlow account_editor_keys(const keymap::KeyPress& press, const std::function<void()>& save,
                                          const AccountEditor& editor);

// ---- Base currency ----

// The 36 currencies, USD first: their code and "USD · US dollar".
const std::vector<components::SelectOption>& base_currency_choices();
// The code the readers use for the merged layers: USD when missing or unknown, GBX for pence.
std::string shown_base_currency(const core::config::LayeredConfig& layers);
// The trigger's text: the code's label, the code itself when no choice has it.
std::string base_currency_label(std::string_view code);

// ---- Pieces the Holdings section shares ----

// The column chips' click: the id's first occurrence leaves the list, or it joins at the end.
void toggle_column(reactive::Signal<std::vector<std::string>> columns, std::string_view id);
// ("all", "All accounts"), then each account's id with its short name, in list order.
std::vector<components::SelectOption> account_filter_options(const std::vector<AccountListRow>& rows);

// ---- Looks ----

// The accounts table (1 px BorderSubtle, radius 8), its header line and column headings.
theme::StyleRecord accounts_table_style();
theme::StyleRecord accounts_header_style();
theme::StyleRecord column_heading_style();
// The row: full width, padding 16 × 12, gaps 12, a BorderSubtle line below; its main line.
theme::StyleRecord account_row_style();
theme::StyleRecord account_line_style();
theme::StyleRecord account_name_column_style();
theme::StyleRecord account_title_style();
theme::StyleRecord account_subtitle_style();
theme::StyleRecord account_synced_text_style();
// The 230 px actions box and its button line, pushed to the right.
theme::StyleRecord account_actions_style(double width = kActionsColumnWidth);
// A compact row's badge and buttons under its names, wrapping onto more lines when even
// that is too narrow.
theme::StyleRecord account_compact_actions_style();
// Padding 10 × 4, BorderSubtle, radius 6, BgSurface, caption size; BgHover on hover.
theme::StyleRecord account_action_button_style(bool secondary_text = false);
// The same button with its text in `text`: the settings sections' small buttons.
theme::StyleRecord caption_button_style(core::theme::ThemeToken text);
// The editor: a column indented 22 px, 10 px gaps; its lines.
theme::StyleRecord account_editor_style();
theme::StyleRecord editor_line_style(double gap);
// 280 px, shrinking to 120, padding 8 × 5, BorderDefault, radius 6.
theme::StyleRecord account_name_input_style();
// A settings text field: body size, TextPrimary on BgElevated, a 1 px border, padding 8 ×
// `padding_y`, `width` px shrinking to `min_width`.
struct TextFieldLook {
  double width;
  double min_width;
  double padding_y;
  core::theme::ThemeToken border;
  double radius;
};
theme::StyleRecord text_field_style(const TextFieldLook& look);
// 18 px circle of the tag colour; a 2 px TextPrimary ring when selected, else on hover.
theme::StyleRecord account_color_swatch_style(core::TagColor tag, bool selected);
// Caption size, TextSecondary, padding 8 × 2, 1 px BorderSubtle.
theme::StyleRecord small_chip_button_style();
// Caption TextNegative (the link error) and the empty list's line.
theme::StyleRecord error_caption_style();
theme::StyleRecord empty_list_style();
// Beside the picker while the figures are worked out in the base chosen: the pages' words.
std::string base_currency_progress(const std::optional<core::Currency>& recomputing_in);
// The base currency note: caption, TextSecondary, 8 px below.
theme::StyleRecord caption_note_bottom_style();
// A column chip: selected on BgSelected with a TextAccent border.
theme::StyleRecord chip_style(bool selected);
// The chips' row: wraps, full width, 6 px gaps.
theme::StyleRecord chip_row_style();

}  // namespace vek::app::settings
