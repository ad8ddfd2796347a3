#include "app/logic/window/display/transaction_row.h"

#include <cstdio>

#include "app/logic/window/display/account_labels.h"
#include "core/datetime.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/perf_flows.h"
#include "core/unicode.h"

namespace vek::app::window {

namespace {

using core::TransactionKind;

std::string kind_label(const core::Transaction& t) {
  if (t.kind == TransactionKind::Other && t.subtype &&
      core::unicode::ascii_upper(*t.subtype).find("SWEEP") != std::string::npos)
    return "Sweep";
  switch (t.kind) {
    case TransactionKind::Buy: return "Buy";
    case TransactionKind::Sell: return "Sell";
    case TransactionKind::Dividend: return "Div";
    case TransactionKind::Split: return "Split";
    case TransactionKind::Interest: return "Int";
    case TransactionKind::Fee: return "Fee";
    case TransactionKind::Transfer: return "Xfer";
    case TransactionKind::Other: return "Other";
  }
  return "Other";
}

// The cash effect, money in positive. A stored amount is positive when cash leaves the
// account, so a transfer or other amount counts negated: a stored -500 transfer is a deposit.
int8_t direction(const core::Transaction& t) {
  switch (t.kind) {
    case TransactionKind::Buy:
    case TransactionKind::Fee: return -1;
    case TransactionKind::Sell:
    case TransactionKind::Dividend:
    case TransactionKind::Interest: return 1;
    case TransactionKind::Split: return 0;
    case TransactionKind::Transfer:
    case TransactionKind::Other: return static_cast<int8_t>(-t.amount.amount.signum());
  }
  return 0;
}

std::string date_text(core::Date d) { return core::calendar_date_text(d); }

}  // namespace

state::TransactionRow build_transaction_row(const core::Transaction& t, const AccountsById& accounts,
                                            const SecuritiesById& securities, const core::FxRates& fx,
                                            core::Currency base, const core::valuation::SeriesMap* bars) {
  state::TransactionRow row;
  row.id = t.id.str();
  row.account_id = t.account_id.str();
  auto account = accounts.find(row.account_id);
  row.account_label = account != accounts.end() ? account_display_name(*account->second) : row.account_id;
  row.date_text = date_text(t.trade_date);
  row.kind_label = kind_label(t);
  row.security_id = t.security_id.str();
  row.symbol = row.security_id;
  auto found = securities.find(row.security_id);
  if (found != securities.end()) {
    const core::Security& s = *found->second;
    const bool cash_like = core::sweep::is_cash_like_security(s);
    const std::string own_symbol = s.ticker ? std::string(core::unicode::trim(*s.ticker)) : std::string();
    if (!own_symbol.empty())
      row.symbol = own_symbol;
    else if (cash_like)
      row.symbol = "Cash";
    const std::string name(core::unicode::trim(s.name));
    if (!cash_like && core::unicode::ascii_lower(name) != core::unicode::ascii_lower(row.symbol))
      row.security_name = name;
  }
  // A dividend has no shares and no price, a split no cash: those cells show no figure.
  const std::string none(core::num_fmt::kNoFigure);
  row.quantity_text = t.quantity.is_zero() ? none : core::money_fmt::quantity_text(t.quantity);
  row.price_text =
      t.price.amount.is_zero() ? none : core::money_fmt::format_price(t.price.amount, t.price.currency);
  // Shares moved in or out move no cash: the row shows the shares, not the cost they carry.
  // A cash-like holding's units are cash, and a security not known is taken as one.
  core::performance::BaseAmounts amounts =
      core::performance::base_amounts(t, found != securities.end() ? found->second : nullptr, bars, fx, base);
  const bool moves_shares = amounts.moves_shares;
  row.moves_shares = moves_shares;
  const std::string magnitude = core::Money{t.amount.amount.abs(), t.amount.currency}.fmt();
  // An amount that reads zero moves no cash either way: no sign, no gain or loss colour.
  row.direction = moves_shares || core::money_fmt::reads_zero(magnitude) ? 0 : direction(t);
  const std::string sign = row.direction > 0 ? "+" : row.direction < 0 ? "-" : "";
  // A split moves no cash whatever amount it was stored with: the listing sorts, filters and
  // sums it as none, and so does every cash balance.
  row.amount_text = core::performance::lists_amount(t.kind, moves_shares) ? sign + magnitude : none;
  row.source = t.source;
  row.subtype = t.subtype;
  if (t.memo) row.memo = std::string(core::unicode::trim(*t.memo));
  row.quantity = t.quantity;
  row.price = t.price.amount;
  row.amount = t.amount.amount;
  row.trade_date = t.trade_date;
  row.kind = t.kind;
  row.currency = t.amount.currency;
  row.amount_in_base = std::move(amounts.amount_in_base);
  row.moved_value_in_base = std::move(amounts.moved_value_in_base);
  return row;
}

}  // namespace vek::app::window
