#pragma once
// The new account form: its choices (type, currency, colour), the state one opening holds,
// its submit and close steps, its keys, and the looks of its pieces; and the overlay host's
// rules around it (the card's width, the error cleared when the form closes). The form
// never writes storage: submit hands a checked record to the creation job, whose outcome
// the mailbox brings back (closing the form, or filling the write error).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/state/typed_at_quit.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/accounts_status.h"
#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/signals.h"
#include "core/records.h"

namespace vek::app::accounts {

inline constexpr std::string_view kFormTitle = "Add account";
inline constexpr std::string_view kIdentityHeading = "IDENTITY";
inline constexpr std::string_view kTrackingSection = "TRACKING";
inline constexpr std::string_view kCustomTypeKey = "custom";
inline constexpr std::string_view kNoStorageMessage = "Account storage is unavailable.";
inline constexpr std::string_view kAutoColorLabel = "Auto";
inline constexpr std::string_view kAccountNumberNote =
    "Helps match statements you import later. Masked in lists.";
inline constexpr std::string_view kOnboardingHint =
    "An account you add by hand usually has no trade history, so Snapshot is preselected.";
inline constexpr std::string_view kCurrencySearchPlaceholder = "Search currencies...";
inline constexpr double kFormCaptionWidth = 96;
inline constexpr double kFormSelectWidth = 184;
inline constexpr double kCurrencyPopupWidth = 420;
inline constexpr double kTrackingColumnWidth = 260;
inline constexpr double kTrackingDialogWidth = 460;
// The narrowest card that holds the two sections side by side (a 290 px row, the 24 px gap
// and the 260 px tracking column inside 24 px of padding); narrower cards stack them, each
// caption over its control.
inline constexpr double kSideBySideCardWidth = 622;

// The five account types, in the order the select offers them.
const std::vector<components::SelectOption>& account_type_choices();
// One choice per currency, in the currencies' own order: the code and "{code} · {name}".
const std::vector<components::SelectOption>& currency_choices();
// The closed Type select's text: the key's label, "Brokerage" for a key no choice holds.
std::string account_type_label(std::string_view key);
// The closed Currency select's text: the code's label, the bare code for an unknown one.
std::string currency_label(std::string_view code);
// The type a key builds: "custom" takes the trimmed custom name, "Other" when that is
// blank; any key but the four others is Brokerage.
core::AccountType account_type_from_key(std::string_view key, std::string_view custom_name);
// Exactly "custom": the custom type name is asked for.
bool is_custom_choice(std::string_view key);
// Why a custom type name is not taken, as a clause ("type name is longer than 120
// characters"): it is shown wherever the account's type is, so it keeps to the name rule.
// None for a name that passes, or a blank one (which reads "Other").
std::optional<std::string> custom_type_reason(std::string_view custom_name);
// Why the commit's check of an account refuses a name, as a clause ("account name is longer
// than 120 characters"); none for a name it takes, and for a blank one, which each door
// words its own way (a new account needs one, a display name goes back to the account's).
std::optional<std::string> account_name_reason(std::string_view name);
// The same reason as said under a name field ("Account name is longer than 120 characters").
std::optional<std::string> account_name_refusal(std::string_view name);
// Hands `feed` whether the text is "custom", now and after every change of the text. In the
// current scope.
void custom_choice_flag_updater(state::Signal<std::string> text, std::function<void(bool)> feed);

// What one opening of the form holds; made afresh for each request.
struct AccountFormFields {
  state::Signal<std::string> name;
  state::Signal<std::string> institution;
  state::Signal<std::string> type_key;
  state::Signal<std::string> custom_type;
  state::Signal<std::string> currency;
  state::Signal<std::optional<std::string>> color;  // a TagColor key; none: Auto
  state::Signal<bool> tracking;                     // true: Snapshot
  state::Signal<std::string> account_number;
  state::Signal<std::optional<std::string>> error;
};
// Empty texts, "brokerage", the base currency's code, no colour; Snapshot only for the
// Onboarding request. In the current scope.
AccountFormFields make_account_form_fields(state::AccountFormRequest request, core::Currency base);

using CreateAccount = state::Launcher<void(const core::AccountInput&)>;

// What the form hands the creation job, from the fields as they stand: texts trimmed, an
// account number that trims to nothing none, an unknown currency code USD.
core::AccountInput account_input(const AccountFormFields& fields);
// Submit: without a creation job the form says storage is unavailable; a blank name says
// that it needs one (until a name is typed); a record the validator refuses, or a custom
// type name the name rule refuses, shows its text and keeps the values; otherwise both errors are cleared and
// the job gets the record. The form stays open. While `pending` (when alive) holds the name
// of a creation not answered yet, a submit does nothing: a second click during a slow write (a
// script holding the database) would make the account twice.
void submit_account_form(const AccountFormFields& fields, const CreateAccount& create,
                         state::Signal<std::optional<std::string>> write_error,
                         state::Signal<std::optional<std::string>> pending = {});
// What a quit does with the open form: a name, institution or number typed is submitted as
// Add submits it (a creation already asked for is awaited); a form Add refuses holds the
// quit, its error line saying why and that the quit waited.
state::TypedAtQuit account_form_at_quit(const AccountFormFields& fields, const CreateAccount& create,
                                        state::Signal<std::optional<std::string>> write_error,
                                        state::Signal<std::optional<std::string>> pending);
// The Add button's text: "Adding…" while a creation is not answered.
std::string_view add_account_label(bool pending);
void close_account_form(state::Signal<std::optional<state::AccountFormRequest>> request);
// "Add account" is disabled while the trimmed name is empty, and says why.
bool account_name_blank(std::string_view name);
inline constexpr std::string_view kNameNeededMessage = "Give the account a name to add it";
std::optional<std::string> add_account_refusal(std::string_view name);
// The error line: the form's own error, else the last failed account write; none hides it.
std::optional<std::string> form_error_text(const std::optional<std::string>& form_error,
                                           const std::optional<std::string>& write_error);
// Enter submits and Escape closes, both consumed, whatever modifiers are held; every other
// key goes on.
components::EventFlow account_form_key_handler(const keymap::KeyPress& press,
                                               const std::function<void()>& submit,
                                               const std::function<void()>& close);
// A swatch's click: that colour's key. Auto's click: no colour.
components::EventFlow pick_account_color(state::Signal<std::optional<std::string>> color, core::TagColor tag);
components::EventFlow clear_account_color(state::Signal<std::optional<std::string>> color);
// Whether the colour signal holds this swatch's colour.
bool swatch_chosen(const std::optional<std::string>& color, core::TagColor tag);

// The overlay host. The form card is min(640, max(window width − 64, 240)) wide.
double form_card_width(double window_width);
bool form_stacked(double card_width);
// The card keeps 32 px above and below it: the window's height less 64, at least 240.
double form_card_max_height(double window_height);
// The host's one effect on the form request: each time the request is none the write error
// (and the mark of a creation not answered) is cleared, so no failure outlives the form; a
// message set while the form is closed does not run it. In the current scope.
void clear_write_error_on_close(state::Signal<std::optional<state::AccountFormRequest>> request,
                                state::Signal<std::optional<std::string>> write_error,
                                state::Signal<std::optional<std::string>> pending = {});

// Looks.
// Titles of the account dialogs: large size, title weight, primary.
theme::StyleRecord editor_title_style();
// Caption size, secondary, line height 1.35.
theme::StyleRecord editor_subtitle_style();
// Small size, tertiary, line height 1.35.
theme::StyleRecord form_hint_style();
theme::StyleRecord form_column_style();
theme::StyleRecord form_body_style(bool stacked);
theme::StyleRecord identity_section_style(bool stacked);
theme::StyleRecord tracking_section_style(bool stacked);
theme::StyleRecord form_section_heading_style();
// A caption left of its control: full width, centred, 10 px gaps; stacked, the caption
// stands over its control, 4 px apart.
theme::StyleRecord form_row_style(bool stacked);
theme::StyleRecord form_caption_style(bool stacked);
// The account form's tight row: items centred, gaps 4.
theme::StyleRecord form_tight_row_style();
theme::StyleRecord swatch_row_style();
// A 16 px tag-coloured circle ringed in primary text while chosen, or else on hover.
theme::StyleRecord swatch_style(core::TagColor tag, bool chosen);
// Bordered in primary text while no colour is set.
theme::StyleRecord auto_chip_style(bool no_color);
// A text field as wide as the select beside it, narrower when its row is.
theme::StyleRecord form_field_fit_style();
theme::StyleRecord form_footer_style();
// The right margin of the footer's first button.
theme::StyleRecord form_footer_gap_style();
theme::StyleRecord form_error_style();

}  // namespace vek::app::accounts
