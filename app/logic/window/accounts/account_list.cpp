/*
 * Turns account rows into the texts, action flags and styles of the accounts list. named_row keeps
 * an account's entry from the distinct names as alike_name only when it differs from the plain
 * display name; row_shown_name then shortens it for the list, and shown_account_names runs both
 * over a whole span. The subtitle and the offered actions rest on the same two predicates, so the
 * import hint and the import action appear together. The click helpers only set a signal. Styles
 * with colours or fonts read the current theme at each call, so a record built earlier keeps the
 * older look.
 */
#include "app/logic/window/accounts/account_list.h"

#include <array>
#include <cstdio>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/account_names.h"
#include "core/datetime.h"

namespace vek::app::accounts {

namespace {
using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// A weight of nullopt leaves the record without a weight of its own.
StyleRecord text_of(const core::theme::Theme& t, double size, std::optional<uint16_t> weight,
                    core::theme::Color colour) {
  StyleRecord s;
  s.font_size = theme::scaled_size(t, size);
  s.font_weight = weight;
  s.color = colour;
  return s;
}

// Zero shrink keeps the cell at its width in a tight row, so cells stay in line from row to row
// and the subtitle cell gives way instead.
StyleRecord fixed_column(double width) {
  StyleRecord s;
  s.width = Length::px(width);
  s.flex_shrink = 0;
  return s;
}
}  // namespace

std::string_view linked_via_label(core::LinkedVia via) {
  switch (via) {
    case core::LinkedVia::SnapTrade: return "SnapTrade";
    case core::LinkedVia::Plaid: return "Plaid";
    case core::LinkedVia::Ofx: return "OFX";
    case core::LinkedVia::Manual: return "Manual";
  }
  // Reached only by a value outside the enumerators. With no default case, a compiler that checks
  // enum switches can point out a newly added one.
  return "Manual";
}

std::string row_shown_name(const AccountListRow& row) {
  const std::string own = row.display_name
                              ? *row.display_name
                              : short_account_name(row.nickname ? *row.nickname : row.institution);
  // An account that reads like another takes what tells it apart in the pickers, so no two
  // rows read the same.
  const std::string& alike = row.alike_name;
  if (alike.empty()) return own;
  // Named by its kind alone, its pickers' name starts with the kind, which has its own
  // column here: the row goes on from what follows it.
  const bool by_kind = !row.display_name && !row.nickname && !row.type_label.empty();
  // A name that came from a display name or nickname is returned whole, since it need not start
  // with the kind.
  if (!by_kind || !alike.starts_with(row.type_label)) return alike;
  const std::string_view rest = std::string_view(alike).substr(row.type_label.size());
  constexpr std::string_view kInstitution = " \u00b7 ";
  // With the kind "Brokerage", "Brokerage · Broker 1 (2)" leaves " · Broker 1 (2)" and returns
  // "Broker 1 (2)". "Brokerage ··1234" leaves " ··1234", which lacks the space after its first
  // dot, so it falls through and is appended to the row's own name.
  if (rest.starts_with(kInstitution)) return std::string(rest.substr(kInstitution.size()));
  return own + std::string(rest);
}

// Fills only what row_shown_name reads. Tracking, source and transaction count keep their
// defaults, so the result is no input for row_subtitle or row_actions.
AccountListRow named_row(const core::Account& account, const std::map<std::string, std::string>& listed) {
  AccountListRow row;
  row.id = account.id.str();
  row.type_label = window::account_kind_label(account.account_type);
  row.institution = account.institution;
  row.nickname = account.nickname;
  row.display_name = account.display_name;
  // An id that is not in the map leaves alike_name empty, the same as a name no other account
  // shares.
  if (auto it = listed.find(account.id.str());
      it != listed.end() && it->second != window::account_display_name(account))
    row.alike_name = it->second;
  return row;
}

// Pass every account, not a selection: names are told apart only within the given span. Should an
// id repeat, emplace keeps the first name.
std::map<std::string, std::string> shown_account_names(std::span<const core::Account> accounts) {
  const std::map<std::string, std::string> listed = window::distinct_account_names(accounts);
  std::map<std::string, std::string> out;
  for (const core::Account& a : accounts) out.emplace(a.id.str(), row_shown_name(named_row(a, listed)));
  return out;
}

namespace {
bool aggregated(const AccountListRow& row) {
  return row.linked_via == core::LinkedVia::SnapTrade || row.linked_via == core::LinkedVia::Plaid;
}
// OFX and manual accounts both count here; an aggregated account without transactions does not,
// and keeps its sync text.
bool empty_ledger(const AccountListRow& row) {
  return !row.tracking && !aggregated(row) && row.transaction_count == 0;
}
}  // namespace

std::string row_subtitle(const AccountListRow& row) {
  // Must come before the next test: an empty ledger is untracked too and would otherwise show its
  // last sync.
  if (empty_ledger(row)) return std::string(kEmptyLedgerHint);
  if (!row.tracking) return row.last_synced;
  // With its year: a snapshot may be months old, beside sync times that carry theirs.
  if (row.latest_snapshot) return "Snapshot \u00b7 as of " + core::calendar_date_text(*row.latest_snapshot);
  return "Snapshot \u00b7 no positions yet";
}

RowActions row_actions(const AccountListRow& row) {
  // Filled by position, and all three are bools, so a changed field order in RowActions would
  // still compile. A manual ledger without transactions gives false, true, true; a SnapTrade
  // snapshot account gives true, false, false.
  return {row.tracking, !aggregated(row), empty_ledger(row)};
}

void request_tracking_change(const state::Signal<std::optional<state::TrackingDialogRequest>>& request,
                             const AccountListRow& row) {
  // The dialog has no kind column: an account alike to others goes by the pickers' name.
  const std::string label = row.alike_name.empty() ? row_shown_name(row) : row.alike_name;
  request.set(state::TrackingDialogRequest{row.id, label, row.transaction_count, row.tracking});
}

void request_update_positions(const state::Signal<std::optional<std::string>>& editing_account,
                              const AccountListRow& row) {
  editing_account.set(row.id);
}

bool empty_state_offers_connect(bool has_connect_action, bool linking_configured) {
  return has_connect_action && linking_configured;
}

std::string_view no_accounts_message(bool offers_connect) {
  return offers_connect ? kNoAccountsMessage : kNoAccountsManualMessage;
}

std::vector<HoldingsStep> holdings_empty_steps(bool linking_configured, bool can_import) {
  std::vector<HoldingsStep> steps;
  if (linking_configured) steps.push_back(HoldingsStep::Connect);
  if (can_import) steps.push_back(HoldingsStep::Import);
  // Fills up to two steps and keeps the list from being empty: linking alone gives Connect and
  // AddAccount, both give Connect and Import, neither gives AddAccount alone.
  if (steps.size() < 2) steps.push_back(HoldingsStep::AddAccount);
  return steps;
}

std::string_view holdings_empty_message(bool linking_configured) {
  return linking_configured ? "Connect a brokerage or import a statement to see your positions here."
                            : "Import a statement or add an account to see your positions here.";
}

std::string_view holdings_step_label(HoldingsStep step) {
  switch (step) {
    case HoldingsStep::Connect: return "Connect a brokerage";
    case HoldingsStep::Import: return "Import a statement";
    case HoldingsStep::AddAccount: return "Add an account";
  }
  return {};
}

theme::StyleRecord account_row_style(bool selected, bool last) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = kRowGap;
  s.column_gap = kRowGap;
  // The walked row's bar stands in the inset, so the cells stay under the header's.
  s.padding = theme::Edges{10, kRowRight, 10, kRowLeft - theme::kWalkedBarWidth};
  if (!last) s.border_bottom = theme::BorderSide{1, theme::direct_color(t, T::BorderDefault)};
  theme::mark_walked_row(s, selected);
  // A selected row gets no hover fill, so the pointer does not paint over its selected background.
  if (!selected) s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

// Hidden exactly when row_name_type_style is displayed, so give both the same flag or the kind
// shows twice or not at all.
theme::StyleRecord row_type_label_style(bool narrow) {
  const core::theme::Theme t = theme::current();
  StyleRecord s =
      text_of(t, t.fonts.size_body, t.fonts.weight_strong, theme::direct_color(t, T::TextPrimary));
  s.width = Length::px(kTypeColumn);
  s.flex_shrink = 0;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  if (narrow) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord row_name_label_style(bool narrow) {
  const core::theme::Theme t = theme::current();
  StyleRecord s =
      narrow ? text_of(t, t.fonts.size_body, t.fonts.weight_strong, theme::direct_color(t, T::TextPrimary))
             : text_of(t, t.fonts.size_caption, std::nullopt, theme::color(t, T::TextSecondary));
  // The narrow layout saves 140 for the type column, 12 for its gap and 50 here, which takes the
  // least row width from 774 to 572.
  s.width = Length::px(narrow ? kNarrowNameColumn : kNameColumn);
  s.flex_shrink = 0;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord row_name_type_style(bool narrow) {
  const core::theme::Theme t = theme::current();
  StyleRecord s = text_of(t, t.fonts.size_caption, std::nullopt, theme::color(t, T::TextSecondary));
  s.width = Length::px(kNarrowNameColumn);
  s.flex_shrink = 0;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  if (!narrow) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord row_subtitle_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = text_of(t, t.fonts.size_caption, std::nullopt, theme::color(t, T::TextSecondary));
  // Growing from a zero basis, the cell takes what the fixed columns leave, whatever its text: 126
  // in a 900 px wide row with the actions at their full 210. The zero minimum lets it shrink below
  // its text, which is then cut with an ellipsis.
  s.flex_grow = 1;
  s.flex_basis = Length::px(0);
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord tracking_badge_style(bool snapshot) {
  const core::theme::Theme t = theme::current();
  const core::theme::Color accent = theme::color(t, T::TextAccent);
  // Contrast needs the colour the eye sees, so the faint accent is first laid over the surface
  // colour. The 0.1 here must match the one in the background below.
  const core::theme::Color fill =
      snapshot ? theme::laid_over(theme::fade(accent, 0.1), theme::color(t, T::BgSurface))
               : theme::color(t, T::BgElevated);
  // Small text on its tint: its colour keeps the margin its strokes need to read.
  const core::theme::Color text = theme::ensure_contrast(
      snapshot ? accent : theme::color(t, T::TextSecondary), fill, theme::kSmallTextContrast);
  StyleRecord s = text_of(t, t.fonts.size_small, t.fonts.weight_strong, text);
  s.padding = theme::Edges{2, 7, 2, 7};
  s.radius = 4;
  // The snapshot badge paints the faint tint itself, not the blended fill, so the row's own
  // background shows through it.
  s.background = snapshot ? theme::fade(accent, 0.1) : fill;
  return s;
}

theme::StyleRecord row_action_button_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = text_of(t, t.fonts.size_caption, std::nullopt, theme::direct_color(t, T::TextPrimary));
  s.set_padding(10, 4);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 6;
  s.background = theme::color(t, T::BgSurface);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

theme::StyleRecord accent_cell_style() {
  StyleRecord s = fixed_column(kAccentColumn);
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord tracking_cell_style() {
  StyleRecord s = fixed_column(kTrackingColumn);
  s.row_gap = 3;
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord update_actions_style() {
  // A maximum and no fixed width: a row with fewer buttons stays narrower and leaves the rest to
  // the subtitle.
  StyleRecord s;
  s.flex_shrink = 0;
  s.max_width = Length::px(kActionsColumn);
  s.justify_content = theme::JustifyContent::End;
  return s;
}

theme::StyleRecord row_actions_style() {
  // Built on the heading's style, so a change to the cap or the packing reaches both.
  theme::StyleRecord s = update_actions_style();
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

}  // namespace vek::app::accounts
