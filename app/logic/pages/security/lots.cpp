/*
 * Turns a loaded holding into the texts of its lots tables. compute_position_lots builds one lot
 * book per account and sets a single price beside them, and lot_row_texts then formats one lot at
 * a time against that price. Decimal steps are checked, so an overflow travels on as an empty
 * optional and ends as the no-figure text. shows_account is the one test of whether an account has
 * something to show, and the two list-wide questions both rest on it.
 */
#include "app/logic/pages/security/lots.h"

#include <algorithm>
#include <chrono>

#include "app/logic/pages/security/price_headline.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::security {

namespace {
// "+12.34%" of a fraction, rounded half to even; none past the decimal range.
std::optional<std::string> signed_percent(const core::Decimal& fraction) {
  // A fraction of 0.1234 becomes 12.34 here, then "+12.34%" at two decimals.
  const std::optional<core::Decimal> hundredfold = fraction.checked_mul(core::Decimal(100));
  if (!hundredfold) return std::nullopt;
  return core::money_fmt::signed_percent(*hundredfold, 2).text;
}
}  // namespace

std::optional<LotsListState> compute_position_lots(const std::optional<state::PositionDetail>& holding,
                                                   core::LotMethod method) {
  if (!holding) return std::nullopt;
  LotsListState out;
  out.currency = holding->currency;
  // The headline's price above the lots: they are valued at the price the drawer shows.
  out.price = last_close(holding);
  out.accounts.reserve(holding->accounts.size());
  for (const state::PositionAccount& account : holding->accounts) {
    // Lots are matched within one account at a time, so a sale in one account never uses up shares
    // bought in another.
    core::LotBook book = core::lots::build_lots(account.transactions, method, account.disposals);
    // The fields are filled by position: the book's shares_without_basis lands in
    // sold_without_basis. Moving the lots out leaves the book's two share counts intact for the
    // arguments after it.
    out.accounts.push_back(
        AccountLots{account.label, std::move(book.lots), book.held_without_basis, book.shares_without_basis});
  }
  return out;
}

bool shows_account(const AccountLots& account) {
  return !account.lots.empty() || account.held_without_basis.is_positive() ||
         account.sold_without_basis.is_positive();
}

// An account that has only a note counts too, since its note needs the account's name as much as a
// table does.
bool several_accounts_with_lots(const LotsListState& state) {
  return std::count_if(state.accounts.begin(), state.accounts.end(), shows_account) > 1;
}

bool has_any_lot(const LotsListState& state) {
  return std::any_of(state.accounts.begin(), state.accounts.end(), shows_account);
}

std::vector<std::string> basis_notes(const AccountLots& account) {
  std::vector<std::string> out;
  if (account.held_without_basis.is_positive())
    out.push_back(core::money_fmt::quantity_text(account.held_without_basis) +
                  " sh held without a cost basis");
  if (account.sold_without_basis.is_positive())
    out.push_back(core::money_fmt::quantity_text(account.sold_without_basis) +
                  " sh sold without a cost basis: no gain is counted for them");
  return out;
}

std::string acquisition_text(core::Date acquired, core::Date today) {
  using std::chrono::sys_days;
  std::string text = core::calendar_date_text(acquired);
  // An invalid date has no meaningful day count, so this test must come before the conversion to
  // sys_days.
  if (!acquired.ok() || !today.ok()) return text;
  const int64_t age = (sys_days(today) - sys_days(acquired)).count();
  if (age < 0) return text;
  text += " \u00b7 ";
  if (age == 0) return text + "today";
  // Months are 30 days and years 365, both rounded down: 29 days read "29d ago", 30 read "1mo
  // ago", 364 read "12mo ago" and 365 read "1y ago".
  if (age < 30) return text + std::to_string(age) + "d ago";
  if (age < 365) return text + std::to_string(age / 30) + "mo ago";
  return text + std::to_string(age / 365) + "y ago";
}

LotRowTexts lot_row_texts(const core::Lot& lot, const std::optional<core::Decimal>& price,
                          core::Currency currency, core::Date today) {
  auto money = [currency](const core::Decimal& d) { return core::Money{d, currency}.fmt(); };
  LotRowTexts t;
  t.acquired = acquisition_text(lot.trade_date, today);
  t.quantity = core::money_fmt::quantity_text(lot.quantity);
  // No shares give no cost a share, not one of nothing.
  const std::optional<core::Decimal> per_share =
      lot.quantity.is_zero() ? std::nullopt : lot.cost_basis.checked_div(lot.quantity);
  t.cost_per_share = per_share ? money(*per_share) : std::string(core::num_fmt::kNoFigure);
  // Value, gain and percentage form a chain in which a missing link empties the rest. Ten shares
  // with a cost of 1000 at a price of 120 give a value of 1200, a gain of 200 and "(+20.00%)".
  const std::optional<core::Decimal> value = price ? lot.quantity.checked_mul(*price) : std::nullopt;
  t.value = value ? money(*value) : std::string(core::num_fmt::kNoFigure);
  const std::optional<core::Decimal> gain = value ? value->checked_sub(lot.cost_basis) : std::nullopt;
  if (!gain) {
    t.gain = std::string(core::num_fmt::kNoFigure);
    return t;
  }
  std::string amount = money(*gain);
  // The test is on the rounded text, not the decimal: a tiny loss can print as a negative zero, so
  // its minus sign is dropped and gain_sign keeps its default of 0.
  if (core::money_fmt::reads_zero(amount)) {
    if (amount.starts_with('-')) amount.erase(0, 1);
  } else {
    t.gain_sign = gain->signum();
  }
  // A lot that cost nothing gained no share of its cost: its percentage is unknown, as the
  // holding's G/L % is, not 0.00 %.
  const std::optional<core::Decimal> fraction =
      lot.cost_basis.is_zero() ? std::nullopt : gain->checked_div(lot.cost_basis);
  const std::optional<std::string> percent = fraction ? signed_percent(*fraction) : std::nullopt;
  t.gain = amount + " (" + percent.value_or(std::string(core::num_fmt::kNoFigure)) + ")";
  return t;
}

void select_lot_method(const reactive::Signal<core::LotMethod>& method, core::LotMethod choice) {
  method.set(choice);
}

}  // namespace vek::app::security
