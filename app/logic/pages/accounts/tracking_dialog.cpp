/*
 * Supplies the tracking dialog's texts, its blocking rule and its style records, and carries out
 * its closing actions. Apart from the two constant options nothing is kept between calls: the
 * request brings the account's label, id and transaction count, and state changes go through the
 * signals and the launcher passed in. A card click writes the choice signal; confirming hands that
 * choice to the launcher and empties the open signal, while cancelling only empties it. The
 * coloured styles read the theme when called, so a record built earlier keeps its old colours.
 */
#include "app/logic/pages/accounts/tracking_dialog.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/money_fmt.h"

namespace vek::app::accounts {

namespace {
using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;
}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference and
// the views in it.
const TrackingOption& ledger_option() {
  static const TrackingOption option{false,
                                     "Ledger",
                                     "Transactions drive positions, cost basis, and returns.",
                                     {"Limit: needs every trade."}};
  return option;
}

const TrackingOption& snapshot_option() {
  static const TrackingOption option{true,
                                     "Snapshot",
                                     "Dated position snapshots drive value.",
                                     {"Limit: no time-weighted return; excluded from Return.",
                                      "Note: switch to Ledger later if you get transactions."}};
  return option;
}

std::string tracking_dialog_title(const state::TrackingDialogRequest& request) {
  return "Tracking for " + request.account_label;
}

TrackingMessage tracking_message(const state::TrackingDialogRequest& request) {
  // Zero leaves here, so the wording below handles one or more: 1 gives "transaction", 2 gives
  // "transactions".
  if (request.transaction_count == 0) return {std::string(kTrackingReassurance), false};
  const char* plural = request.transaction_count == 1 ? "" : "s";
  return {"This account has " +
              core::money_fmt::group_thousands_whole(
                  core::Decimal(static_cast<int64_t>(request.transaction_count))) +
              " transaction" + plural +
              ": only an account without any can switch to Snapshot. Keep Ledger, or add another "
              "account for snapshots.",
          true};
}

// The transaction rule works in one direction only. Going from Snapshot to Ledger with
// transactions, (false, true, true), gives false and is allowed; (true, false, true) gives true.
bool tracking_change_blocked(bool choice_snapshot, bool current_snapshot, bool has_transactions) {
  if (choice_snapshot == current_snapshot) return true;
  return choice_snapshot && has_transactions;
}

void confirm_tracking_change(const state::TrackingDialogRequest& request, bool choice_snapshot,
                             state::Signal<std::optional<state::TrackingDialogRequest>> open,
                             const ChangeTracking& change) {
  // The transaction rule is tested again here, so it holds even if the button's state is out of
  // date. This return leaves the dialog open.
  if (choice_snapshot && request.transaction_count != 0) return;
  // Both the launcher and the callable inside it may be empty. In either case no job starts, yet
  // the dialog still closes below.
  if (change && *change) (*change)(core::AccountId(request.account_id), choice_snapshot);
  open.set(std::nullopt);
}

void cancel_tracking_change(state::Signal<std::optional<state::TrackingDialogRequest>> open) {
  open.set(std::nullopt);
}

components::EventFlow select_tracking_mode(state::Signal<bool> choice, bool snapshot) {
  choice.set(snapshot);
  return components::EventFlow::Stop;
}

theme::StyleRecord tracking_dialog_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 12;
  return s;
}

theme::StyleRecord tracking_card_style(bool chosen) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::percent(100);
  s.column_gap = 10;
  s.row_gap = 10;
  s.padding = theme::Edges{12, 12, 12, 12};
  s.radius = 8;
  s.cursor = theme::Cursor::Pointer;
  s.align_items = theme::AlignItems::Start;
  if (chosen) {
    s.set_border(1, theme::color(t, T::TextAccent));
    s.background = theme::color(t, T::BgElevated);
  } else {
    s.set_border(1, theme::color(t, T::BorderSubtle));
    s.background = theme::color(t, T::BgSurface);
    // Only an unchosen card reacts to hover. Its border stays 1 wide in every state, so choosing
    // or hovering does not shift the content.
    s.hover.edit().set_border(1, theme::color(t, T::BorderDefault));
  }
  return s;
}

theme::StyleRecord tracking_radio_style(bool chosen) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::px(12);
  s.height = Length::px(12);
  s.min_width = Length::px(12);
  s.radius = 6;
  // With the minimum width above, this keeps a long text beside it from squeezing the 12 px
  // circle, whose radius of 6 is half its side.
  s.flex_shrink = 0;
  s.margin.top = 2;
  if (chosen) {
    s.set_border(1, theme::color(t, T::TextAccent));
    s.background = theme::color(t, T::TextAccent);
  } else {
    s.set_border(1, theme::color(t, T::BorderStrong));
    // Zero alpha lets the card's own background show through the empty ring.
    s.background = core::theme::Color{0, 0, 0, 0};
  }
  return s;
}

theme::StyleRecord tracking_card_text_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // A zero basis and a zero minimum let the column take just the width the radio leaves, instead
  // of being held open by its longest line.
  s.flex_basis = Length::px(0);
  s.min_width = Length::px(0);
  s.row_gap = 4;
  return s;
}

theme::StyleRecord tracking_card_lines_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 2;
  return s;
}

theme::StyleRecord snapshot_option_wrapper_style(bool blocked) {
  StyleRecord s;
  s.width = Length::percent(100);
  // The colour stays unset while the option is available.
  if (blocked) s.color = theme::color(T::TextTertiary);
  return s;
}

theme::StyleRecord tracking_warning_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, T::TextWarning);
  s.line_height = 1.35;
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord dialog_button_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 12;
  s.row_gap = 12;
  return s;
}

}  // namespace vek::app::accounts
