/*
 * Holds the logic and looks of the accounts settings: the display editor for an account's name and
 * colour, the row texts, the column widths and the styles. A save or colour pick builds an edit,
 * stamps it with a fresh ticket, keeps the typed text in the window's draft and hands the edit to
 * a job. The draft signal then carries the outcome back: a draft that vanishes without a refusal
 * counts as stored, and one with a refusal brings the editor back with its text. While a draft
 * without a refusal stands, further writes for that account are dropped. If the draft signal is
 * not alive, edits are handed on without a ticket from here and no outcome is followed.
 */
#include "app/logic/pages/settings/accounts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/accounts/account_form.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/frame/page_host.h"
#include "core/ascii.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "core/records.h"
#include "core/unicode.h"

namespace vek::app::settings {

namespace {
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

constexpr std::string_view kPartSeparator = "  \u00b7  ";

// ASCII letters compared without case; the lengths must match.
StyleRecord full_row(double gap) {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

// The path without a draft: a missing or empty action drops the edit silently.
void hand_on(const DisplayEditAction& action, AccountDisplayEdit edit) {
  if (action && *action) (*action)(edit);
}

// The result points into the caller's optional and lives no longer than it, so callers keep the
// signal's value in a local first. The window holds one draft at a time; another account's counts
// as none.
const state::AccountDisplayDraft* draft_of(const std::optional<state::AccountDisplayDraft>& draft,
                                           std::string_view account_id) {
  return draft && draft->account_id == account_id ? &*draft : nullptr;
}

// Hands the edit on under a fresh ticket, the typed text kept in the window's draft until the
// job's word on it; false when there is no action to hand it to.
bool hand_on_drafted(const AccountEditor& editor, const DisplayEditAction& action, AccountDisplayEdit edit,
                     bool closes_editor) {
  if (!action || !*action) return false;
  // One ticket goes into both the draft and the job's call, which ties an answer to the draft it
  // belongs to.
  edit.ticket = state::next_write_ticket();
  // The draft is set before the action runs, so an outcome reported during the call already finds
  // it. It keeps the text as typed, while the edit carries the trimmed name.
  if (editor.draft.is_alive())
    editor.draft.set(state::AccountDisplayDraft{edit.account_id, editor.name_text.get_untracked(),
                                                edit.ticket, edit.color, closes_editor});
  (*action)(edit);
  return true;
}
}  // namespace

// `shared` may be null: linking then reads as not configured and both actions stay unset, while
// the signals are still taken from `flows`.
AccountsInputs run_accounts_inputs(const state::FlowState& flows, const state::SharedHandles* shared) {
  AccountsInputs in;
  in.linking_configured = shared && shared->brokerage_linking_configured;
  in.linking = flows.linking;
  in.link_status = flows.link_status;
  in.link_error = flows.link_error;
  in.rows = flows.account_list_rows;
  in.account_form_request = flows.account_form_request;
  in.positions_request = flows.editing_account;
  in.tracking_request = flows.tracking_dialog_request;
  if (shared) {
    in.on_connect = shared->callbacks.brokerage.connect_account;
    // The lambda captures its own copy of the job handle, so it does not lean on the reference
    // into `shared`. Without a job `on_display_edit` stays null, and a save has nothing to hand
    // its edit to.
    if (const auto& job = shared->callbacks.jobs.accounts.update_account_display; job && *job) {
      in.on_display_edit = std::make_shared<const std::function<void(const AccountDisplayEdit&)>>(
          [job](const AccountDisplayEdit& edit) {
            (*job)(core::AccountId(edit.account_id), edit.display_name, edit.color, edit.ticket);
          });
    }
  }
  in.display_draft = flows.account_display_draft;
  return in;
}

// Creates the editor's signals, resumes a draft the window still holds and starts the effect that
// follows the draft's outcome.
AccountEditor create_account_editor(reactive::Signal<std::optional<state::AccountDisplayDraft>> draft) {
  AccountEditor editor{reactive::create_signal(std::optional<std::string>()),
                       reactive::create_signal(std::string()), reactive::create_signal(false), draft,
                       reactive::create_signal(kActionsColumnWidth)};
  // Without a live draft there is no outcome to follow, so no effect is made; the save and colour
  // paths test the same condition.
  if (!draft.is_alive()) return editor;
  // The draft belongs to the window and can be older than this editor. Its account is opened again
  // with the typed text, whether the write is still under way or was refused.
  if (const std::optional<state::AccountDisplayDraft> held = draft.get_untracked()) {
    editor.name_text.set(held->name_text);
    editor.editing_account.set(held->account_id);
  }
  // The previous draft, which the effect needs to tell a change from a repeat. It starts as the
  // present value, so the first run sees no change and does not treat an old refusal as new.
  auto last = std::make_shared<std::optional<state::AccountDisplayDraft>>(draft.get_untracked());
  reactive::create_effect([editor, last] {
    const std::optional<state::AccountDisplayDraft> now = editor.draft.get();
    const std::optional<state::AccountDisplayDraft> before = std::exchange(*last, now);
    // The draft alone drives this effect; opening or closing the editor must not run it again.
    reactive::untrack([&] {
      const std::optional<std::string> open = editor.editing_account.get_untracked();
      // A Save's draft is gone without a refusal while its account is still open: the write
      // succeeded. A colour pick has `closes_editor` false and leaves the editor open, and
      // dropping a refused draft on cancel is ruled out by `before->refusal`.
      if (before && !now && !before->refusal && before->closes_editor && open &&
          *open == before->account_id) {
        editor.editing_account.set(std::nullopt);  // stored
        return;
      }
      // A refusal counts once per ticket. If ticket 7 is refused and its draft is then set again
      // with another field changed, this is false and an editor closed meanwhile stays closed; a
      // refusal of ticket 8 counts anew.
      const bool refused_now =
          now && now->refusal && !(before && before->refusal && before->ticket == now->ticket);
      // An editor already open on the account keeps its text, which may be newer than the draft's.
      // Otherwise the refused account is opened, even in place of another account's editor.
      if (refused_now && !(open && *open == now->account_id)) {
        editor.name_text.set(now->name_text);
        editor.editing_account.set(now->account_id);
      }
    });
  });
  return editor;
}

std::string account_title(const AccountListRow& row) { return accounts::row_shown_name(row); }

// Institution and type come first in every row; the other parts appear only when they apply. A
// tracking row without a masked number or a differing link source, and with no snapshot, reads
// "<institution>  ·  <type>  ·  no positions yet".
std::string account_subtitle(const AccountListRow& row) {
  std::vector<std::string> parts;
  parts.push_back(row.institution);
  parts.push_back(accounts::account_type_part(row.type_label));
  if (row.nickname) {
    if (auto masked = accounts::masked_number_part(*row.nickname)) parts.push_back(std::move(*masked));
  }
  const std::string_view via = accounts::linked_via_label(row.linked_via);
  // Left out when it would only repeat the institution's name in another case.
  if (!core::ascii::equal_ignoring_case(via, row.institution)) parts.emplace_back(via);
  if (row.tracking) {
    parts.push_back(row.latest_snapshot ? "as of " + core::calendar_date_text(*row.latest_snapshot)
                                        : std::string("no positions yet"));
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kPartSeparator;
    out += parts[i];
  }
  return out;
}

AccountRowButtons account_row_buttons(const AccountListRow& row) {
  const accounts::RowActions actions = accounts::row_actions(row);
  return {actions.update_positions, actions.change_tracking};
}

// The account's own draft goes before the stored name, so text that is being saved or was refused
// is not lost on reopening. The text is set before the account is opened, so whatever reacts to
// the opening finds the right name.
void start_account_display_edit(const AccountEditor& editor, const AccountListRow& row) {
  const auto draft = editor.draft.is_alive() ? editor.draft.get_untracked() : std::nullopt;
  if (const state::AccountDisplayDraft* own = draft_of(draft, row.id))
    editor.name_text.set(own->name_text);
  else
    editor.name_text.set(row.display_name.value_or(std::string()));
  editor.editing_account.set(row.id);
}

void cancel_account_display_edit(const AccountEditor& editor, std::string_view account_id) {
  const auto current = editor.editing_account.get_untracked();
  // A cancel for an account that is no longer the open one must not close another's editor.
  if (!current || *current != account_id) return;
  if (editor.draft.is_alive()) {
    const std::optional<state::AccountDisplayDraft> draft = editor.draft.get_untracked();
    // Only a refused draft is dropped. One still being saved has already been handed on: it stays,
    // and a later refusal opens the editor again.
    if (const state::AccountDisplayDraft* own = draft_of(draft, account_id); own && own->refusal)
      editor.draft.set(std::nullopt);
  }
  editor.editing_account.set(std::nullopt);
}

// A refusal goes before the held lines; a save that is merely under way gives no line.
std::optional<std::string> draft_line(const std::optional<state::AccountDisplayDraft>& draft,
                                      std::string_view account_id) {
  const state::AccountDisplayDraft* own = draft_of(draft, account_id);
  if (!own) return std::nullopt;
  if (own->refusal) return "The name was not saved. " + *own->refusal;
  if (own->held) return std::string(own->quit_asked ? kDraftQuitHeldLine : kDraftHeldLine);
  return std::nullopt;
}

// A draft without a refusal is a write still waiting for its outcome, held ones included.
bool draft_saving(const std::optional<state::AccountDisplayDraft>& draft, std::string_view account_id) {
  const state::AccountDisplayDraft* own = draft_of(draft, account_id);
  return own && !own->refusal;
}

void request_positions(const reactive::Signal<std::optional<std::string>>& positions_request,
                       std::string_view account_id) {
  positions_request.set(std::string(account_id));
}

void request_tracking_change(const reactive::Signal<std::optional<state::TrackingDialogRequest>>& request,
                             const AccountListRow& row) {
  accounts::request_tracking_change(request, row);
}

void add_account_manually_click(const reactive::Signal<std::optional<state::AccountFormRequest>>& request) {
  request.set(state::AccountFormRequest::NewFromSettings);
}

// "  Savings " gives "Savings"; an empty or blank field gives no name at all, the counterpart of
// the empty text the editor shows for a row without a display name.
std::optional<std::string> trimmed_display_name(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Parsing and writing back turns a stored colour into the tag's own key. Text that is no tag
// colour becomes none, and the next save hands on that none.
std::optional<std::string> canonical_color_key(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  const auto tag = core::TagColor::parse(*stored);
  if (!tag) return std::nullopt;
  return std::string(tag->key());
}

std::string editor_placeholder(const std::optional<std::string>& nickname) {
  if (nickname) return accounts::short_account_name(*nickname);
  return std::string(kDisplayNamePlaceholder);
}

void save_account_display(const AccountEditor& editor, std::string_view account_id,
                          const std::optional<std::string>& stored_color, const DisplayEditAction& action) {
  // A refused name ends the save before anything is written, with the editor still open on the
  // typed text.
  if (accounts::account_name_refusal(editor.name_text.get_untracked())) return;
  AccountDisplayEdit edit{std::string(account_id), trimmed_display_name(editor.name_text.get_untracked()),
                          canonical_color_key(stored_color)};
  // No outcome can come back on this path, so the editor closes at once.
  if (!editor.draft.is_alive()) {
    hand_on(action, std::move(edit));
    editor.editing_account.set(std::nullopt);
    return;
  }
  // A second Save during the first would replace the draft, and with it the ticket whose outcome
  // is awaited.
  if (draft_saving(editor.draft.get_untracked(), account_id)) return;
  // Once handed on, the editor stays open until the draft's effect sees the write stored. It
  // closes here only when there was no action to take the edit.
  if (!hand_on_drafted(editor, action, std::move(edit), true)) editor.editing_account.set(std::nullopt);
}

namespace {
// A swatch or "Auto": written at once with the typed name, the editor staying open; a refusal
// of it comes back to the editor as a Save's does.
void hand_on_color(const AccountEditor& editor, std::string_view account_id, std::optional<std::string> color,
                   const DisplayEditAction& action) {
  // An edit carries name and colour together, so a name that cannot be saved holds back the colour
  // too.
  if (accounts::account_name_refusal(editor.name_text.get_untracked())) return;
  AccountDisplayEdit edit{std::string(account_id), trimmed_display_name(editor.name_text.get_untracked()),
                          std::move(color)};
  if (!editor.draft.is_alive()) return hand_on(action, std::move(edit));
  if (draft_saving(editor.draft.get_untracked(), account_id)) return;
  (void)hand_on_drafted(editor, action, std::move(edit), false);
}
}  // namespace

void pick_account_color(const AccountEditor& editor, std::string_view account_id, core::TagColor tag,
                        const DisplayEditAction& action) {
  hand_on_color(editor, account_id, std::string(tag.key()), action);
}

// "Auto" is an edit without a colour; the typed name still goes along.
void clear_account_color(const AccountEditor& editor, std::string_view account_id,
                         const DisplayEditAction& action) {
  hand_on_color(editor, account_id, std::nullopt, action);
}

// True asks the caller to hold the quit, because a write is still waiting. It does so once per
// draft: `quit_asked` makes the second attempt return false. Setting it also switches a held draft
// to the line `kDraftQuitHeldLine`.
bool display_hold_quit(const AccountEditor& editor) {
  if (!editor.draft.is_alive()) return false;
  std::optional<state::AccountDisplayDraft> draft = editor.draft.get_untracked();
  if (!draft || draft->refusal || draft->quit_asked) return false;
  draft->quit_asked = true;
  editor.draft.set(std::move(draft));
  return true;
}

// Covers the opposite case to `display_hold_quit`: a refused draft is handed on once more at quit,
// from the draft's own text and under its old ticket, with no new draft made. A name that still
// fails the check is not tried again. True means handed on, not stored.
bool keep_display_draft_at_quit(const AccountEditor& editor, const DisplayEditAction& action) {
  if (!editor.draft.is_alive() || !action || !*action) return false;
  const std::optional<state::AccountDisplayDraft> draft = editor.draft.get_untracked();
  if (!draft || !draft->refusal || accounts::account_name_refusal(draft->name_text)) return false;
  (*action)({draft->account_id, trimmed_display_name(draft->name_text), draft->color, draft->ticket});
  return true;
}

components::EventFlow account_editor_keys(const keymap::KeyPress& press, const std::function<void()>& save,
                                          const AccountEditor& editor) {
  // The open account is looked up when Escape is pressed, so the handler stays right after the
  // editor moves to another row.
  return components::enter_escape_key(press, save, [editor] {
    if (const auto open = editor.editing_account.get_untracked()) cancel_account_display_edit(editor, *open);
  });
}

const std::vector<components::SelectOption>& base_currency_choices() { return accounts::currency_choices(); }

std::string shown_base_currency(const core::config::LayeredConfig& layers) {
  return std::string(core::code(config::base_currency(layers)));
}

std::string base_currency_label(std::string_view code) { return accounts::currency_label(code); }

// Changes a copy and sets it whole, so watchers get one update with the finished list.
void toggle_column(reactive::Signal<std::vector<std::string>> columns, std::string_view id) {
  if (!columns.is_alive()) return;
  std::vector<std::string> next = columns.get_untracked();
  components::toggle_selected(next, id);
  columns.set(std::move(next));
}

// "All accounts" comes first under the id "all", then the rows in their given order; with no rows
// it is the only choice.
std::vector<components::SelectOption> account_filter_options(const std::vector<AccountListRow>& rows) {
  std::vector<components::SelectOption> out;
  out.reserve(rows.size() + 1);
  out.push_back({"all", "All accounts"});
  for (const AccountListRow& row : rows) {
    // The row's stored name: the nickname a connection delivers, else the institution.
    out.push_back({row.id, accounts::short_account_name(row.nickname ? *row.nickname : row.institution)});
  }
  return out;
}

// ---- Looks ----

theme::StyleRecord accounts_table_style() {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 8;
  return s;
}

// The side padding of 16 and the gap of 12 equal the rows' own, which keeps the headings above
// their columns.
theme::StyleRecord accounts_header_style() {
  StyleRecord s = full_row(12);
  s.padding = theme::Edges{8, 16, 8, 16};
  s.background = theme::color(T::BgSecondary);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord column_heading_style() { return theme::caption_strong_secondary_style(); }

theme::StyleRecord account_row_style() {
  theme::StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 12;
  s.column_gap = 12;
  s.set_padding(16, 12);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord account_line_style() { return full_row(12); }

theme::StyleRecord account_name_column_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  // With a zero basis and growth, the names take the width the other columns leave. The zero
  // minimum lets long names wrap instead of widening the row.
  s.flex_basis = theme::Length::px(0);
  s.min_width = theme::Length::px(0);
  s.row_gap = 2;
  s.column_gap = 2;
  return s;
}

theme::StyleRecord account_title_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_body, T::TextPrimary);
  s.font_weight = t.fonts.weight_strong;
  // A long name takes another line rather than lose its end.
  s.text_overflow = theme::TextOverflow::Wrap;
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord account_subtitle_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_small, T::TextSecondary);
  // A narrow table takes more lines rather than cut the institution and number.
  s.text_overflow = theme::TextOverflow::Wrap;
  s.min_width = Length::px(0);
  return s;
}

// The compact line carries the column's heading in its text, so the time is understood without a
// heading above it.
std::string compact_synced_text(const AccountListRow& row) {
  return std::string(kLastSyncedColumn) + " " + row.last_synced;
}

theme::StyleRecord account_synced_text_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_caption, T::TextSecondary);
  // `account_columns` subtracts this same constant and the text does not shrink, so the computed
  // layout matches the drawn one.
  s.width = Length::px(kSyncedColumnWidth);
  s.flex_shrink = 0;
  return s;
}

// Decides between the one-line and the compact row from measured widths. The insets, border and
// gaps take 2 × 16 + 2 + 4 × 12 = 82 px; a widest badge of 60.2 adds 61, and the dot, the synced
// column and the actions come on top. The row is compact when less than `kNamesMinWidth` remains
// for the names.
AccountColumns account_columns(double table_width, double widest_badge, double widest_buttons) {
  AccountColumns out;
  // Rounded up so that a fraction of a pixel does not cut the buttons, and not below the default
  // column width.
  out.actions_width = std::max(kActionsColumnWidth, std::ceil(widest_buttons));
  // The row's insets and border, the dot, and the line's gaps between its five parts.
  constexpr double kLineGap = 12;
  // These numbers repeat the padding and gap of the row styles and the table's 1 px border on each
  // side; a change there has to be made here too.
  const double beside_names = 2 * 16 + 2 + kColorDotSize + 4 * kLineGap + std::ceil(widest_badge) +
                              kSyncedColumnWidth + out.actions_width;
  // Written as a negated comparison so that a width that is not a number also gives the compact
  // layout, which a plain "less than" would not.
  out.compact = !(table_width - beside_names >= kNamesMinWidth);
  return out;
}

// Takes the width from `account_columns` and does not shrink, so the buttons of different rows end
// at the same edge.
theme::StyleRecord account_actions_style(double width) {
  StyleRecord s = full_row(kActionsGap);
  s.width = Length::px(width);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::End;
  return s;
}

theme::StyleRecord account_compact_actions_style() {
  StyleRecord s = full_row(kActionsGap);
  s.margin.top = 6;
  s.min_width = Length::px(0);
  // Full width instead of a fixed column, and free to shrink with a narrow table.
  return s;
}

theme::StyleRecord account_action_button_style(bool secondary_text) {
  return caption_button_style(secondary_text ? core::theme::ThemeToken::TextSecondary
                                             : core::theme::ThemeToken::TextPrimary);
}

theme::StyleRecord caption_button_style(core::theme::ThemeToken text) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_caption, text);
  s.set_padding(10, 4);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 6;
  s.background = theme::color(t, T::BgSurface);
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

theme::StyleRecord account_editor_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 10;
  s.column_gap = 10;
  s.padding.left = 22;
  return s;
}

theme::StyleRecord editor_line_style(double gap) {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

theme::StyleRecord account_name_input_style() {
  return text_field_style({280, 120, 5, core::theme::ThemeToken::BorderDefault, 6});
}

// `look.width` is the wished width: in a tight line the field shrinks, but not below
// `look.min_width`.
theme::StyleRecord text_field_style(const TextFieldLook& look) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_body, T::TextPrimary);
  s.width = Length::px(look.width);
  s.flex_shrink = 1;
  s.min_width = Length::px(look.min_width);
  s.set_padding(8, look.padding_y);
  s.set_border(1, theme::color(t, look.border));
  s.radius = look.radius;
  s.background = theme::color(t, T::BgElevated);
  return s;
}

theme::StyleRecord account_color_swatch_style(core::TagColor tag, bool selected) {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.width = Length::px(18);
  s.height = Length::px(18);
  s.flex_shrink = 0;
  // Half of the 18 px side, which makes the swatch a circle.
  s.radius = 9;
  s.background = theme::tag_color(t.kind, tag);
  s.cursor = theme::Cursor::Pointer;
  const core::theme::Color ring = theme::color(t, T::TextPrimary);
  // The selected swatch wears the ring all the time; the others show the same ring only under the
  // pointer, as a preview of the choice.
  if (selected)
    s.set_border(2, ring);
  else
    s.hover.edit().set_border(2, ring);
  return s;
}

theme::StyleRecord small_chip_button_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_caption, T::TextSecondary);
  s.set_padding(8, 2);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

theme::StyleRecord error_caption_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_caption, T::TextNegative);
  // A refusal's reason can be long, and it wraps so that all of it can be read.
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord empty_list_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_body, T::TextSecondary);
  s.padding = theme::Edges{20, 16, 20, 16};
  return s;
}

// Empty when nothing is being recomputed, so the caller can use the text without a test of its
// own.
std::string base_currency_progress(const std::optional<core::Currency>& recomputing_in) {
  return recomputing_in ? window::recomputing_title(*recomputing_in) : std::string();
}

theme::StyleRecord caption_note_bottom_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_caption, T::TextSecondary);
  s.padding.bottom = 8;
  return s;
}

theme::StyleRecord chip_style(bool selected) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_caption, selected ? T::TextPrimary : T::TextSecondary);
  s.font_weight = t.fonts.weight_emphasis;
  s.set_padding(10, 4);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  // Both states have a 1 px border, so selecting a chip does not move its neighbours. Only an
  // unselected chip reacts to the pointer.
  if (selected) {
    s.background = theme::color(t, T::BgSelected);
    s.set_border(1, theme::color(t, T::TextAccent));
  } else {
    s.set_border(1, theme::color(t, T::BorderSubtle));
    StyleRecord& hover = s.hover.edit();
    hover.background = theme::color(t, T::BgHover);
    hover.color = theme::color(t, T::TextPrimary);
  }
  return s;
}

theme::StyleRecord chip_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  // Chips that do not fit the width go on to another line, 6 px below.
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

}  // namespace vek::app::settings
