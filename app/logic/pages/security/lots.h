#pragma once
// The open lots of a drawer's security: one list per account under the chosen method, the
// texts of one lots table row, and the method switch.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/window/state/position_detail.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/lots.h"
#include "reactive/reactive.h"

namespace vek::app::security {

struct AccountLots {
  std::string label;
  std::vector<core::Lot> lots;  // empty when the account holds no open lot
  // Shares no lot holds, as their cost is not known: still held, and sold.
  core::Decimal held_without_basis{};
  core::Decimal sold_without_basis{};
  friend bool operator==(const AccountLots&, const AccountLots&) = default;
};

struct LotsListState {
  std::vector<AccountLots> accounts;  // in the holding's order
  // The live quote, as the holdings table values the position, else the last bar's close;
  // none without either.
  std::optional<core::Decimal> price;
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const LotsListState&, const LotsListState&) = default;
};

// None while the holding is not loaded. Spec-ID honours the stored disposals and falls back
// to first in, first out where none apply.
std::optional<LotsListState> compute_position_lots(const std::optional<state::PositionDetail>& holding,
                                                   core::LotMethod method);
// More than one account shows (see shows_account): each table then names its account.
bool several_accounts_with_lots(const LotsListState& state);
// Some account shows: else the list reads "No lots available".
bool has_any_lot(const LotsListState& state);
// What the account's lots leave out, under them: "20 sh held without a cost basis", "5 sh sold
// without a cost basis" (their gain is in no figure); empty when every share has its cost.
std::vector<std::string> basis_notes(const AccountLots& account);
// An account shows under the lots when it holds a lot or has a note.
bool shows_account(const AccountLots& account);

// "Nov 2, 2026 · today", "… 29d ago", "… 1mo ago", "… 1y ago"; a lot dated after today
// reads its date alone. Days are counted between calendar dates.
std::string acquisition_text(core::Date acquired, core::Date today);

// What one row shows; texts are unmasked, the view masks them. A value beyond the decimal
// range reads "—".
struct LotRowTexts {
  std::string acquired;
  std::string quantity;  // trailing fractional zeros dropped, no grouping
  std::string cost_per_share;
  std::string value;
  std::string gain;  // the amount in the lot's currency, then its percent: "… (+20.00%)"
  // The colour's sign (-1, 0, 1) goes by the amount as written: one that reads zero is
  // neither a gain nor a loss, whatever the exact difference.
  int gain_sign = 0;
  friend bool operator==(const LotRowTexts&, const LotRowTexts&) = default;
};
// Without a price the value and the gain read "—": a lot is not worth nothing because no
// price is known.
LotRowTexts lot_row_texts(const core::Lot& lot, const std::optional<core::Decimal>& price,
                          core::Currency currency, core::Date today);

// The switch's options, left to right.
inline constexpr std::array<std::pair<std::string_view, core::LotMethod>, 3> kLotMethodChoices = {{
    {"FIFO", core::LotMethod::Fifo},
    {"LIFO", core::LotMethod::Lifo},
    {"Spec-ID", core::LotMethod::SpecificId},
}};
// Sets the method; the same method again still tells the readers, so the lots recompute.
void select_lot_method(const reactive::Signal<core::LotMethod>& method, core::LotMethod choice);

inline constexpr std::string_view kNoLotsAvailable = "No lots available";

}  // namespace vek::app::security
