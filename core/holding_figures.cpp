#include "core/holding_figures.h"

namespace vek::core {

std::optional<Decimal> bar_over_quote(const Quote* quote, const PriceBar* newest, Currency listed) {
  if (!quote || !newest || !quote->last.is_positive()) return std::nullopt;
  if (quote->currency && *quote->currency != listed) return std::nullopt;
  if (newest->ts <= quote->ts) return std::nullopt;
  return newest->close.checked_div(quote->last);
}

namespace {
std::optional<Decimal> change_against(const Decimal& last, const Decimal& before) {
  if (before.is_zero()) return std::nullopt;
  auto diff = last.checked_sub(before);
  if (!diff) return std::nullopt;
  return diff->checked_div(before);
}

bool usable(const Quote* quote, Currency listed) {
  return quote && quote->last.is_positive() && (!quote->currency || *quote->currency == listed);
}
}  // namespace

std::optional<Decimal> bars_day_change(std::span<const PriceBar> bars, const split_adjust::Splits& splits,
                                       const std::optional<Decimal>& previous_close) {
  if (bars.empty()) return std::nullopt;
  const Decimal& last = bars.back().close;
  if (bars.size() >= 2) {
    // A split on the last bar's day would read as the day's move.
    const Decimal before = split_adjust::adjust(bars.last(2), splits).close.front();
    if (!before.is_zero()) return change_against(last, before);
  }
  if (previous_close) return change_against(last, *previous_close);
  return std::nullopt;
}

std::optional<ShownPrice> shown_price(const Quote* quote, std::span<const PriceBar> bars,
                                      const split_adjust::Splits& splits, Currency listed,
                                      const std::optional<Decimal>& previous_close) {
  // A tie goes to the quote, which the holdings are valued at.
  if (usable(quote, listed) && (bars.empty() || quote->ts >= bars.back().ts)) {
    ShownPrice p{quote->last, std::nullopt, true};
    if (quote->previous_close && quote->previous_close->is_positive())
      p.day_change = change_against(quote->last, *quote->previous_close);
    else if (!bars.empty() && bars.back().ts == quote->ts && bars.back().close == quote->last)
      p.day_change = bars_day_change(bars, splits, previous_close);
    else if (previous_close)
      p.day_change = change_against(quote->last, *previous_close);
    return p;
  }
  if (bars.empty()) return std::nullopt;
  return ShownPrice{bars.back().close, bars_day_change(bars, splits, previous_close), false};
}

bool states_day_move(const Quote& quote) { return quote.previous_close || !quote.day_change.is_zero(); }

}  // namespace vek::core

namespace vek::core::holding {

namespace {

void add(PortfolioTotals& totals, Decimal& sum, const Decimal& amount) {
  if (auto next = sum.checked_add(amount))
    sum = *next;
  else
    totals.beyond = true;
}

}  // namespace

const Money& cost(const Holding& h) { return h.basis_reported ? *h.basis_reported : h.cost_basis; }

HoldingFigures figures(const Holding& h, const Security* security, const Quote* quote,
                       const cost_basis::PositionCosts& lots, const FxRates& fx, Currency base) {
  HoldingFigures f;
  f.cash_like = security && sweep::is_cash_like_security(*security);
  f.prices_in = quote && quote->currency ? *quote->currency : security ? security->currency : base;
  if (f.cash_like) {
    // Its cost is what it holds, counted as cash.
    f.priced = true;
    f.valued_in = h.cost_basis.currency;
    f.local_value = h.cost_basis.amount;
    f.value = fx.convert(base, f.local_value, f.valued_in);
    return f;
  }
  const Decimal last = quote ? quote->last : Decimal();
  f.valued_in = f.prices_in;
  f.local_value = h.quantity.checked_mul(last).value_or(Decimal());
  f.priced = last.is_positive();
  f.value = fx.convert(base, f.local_value, f.valued_in);
  // A quote that states no day's move leaves it unknown, not flat.
  if (quote && states_day_move(*quote))
    if (auto local = quote->day_change.checked_mul(h.quantity)) {
      f.local_day_change = *local;
      f.day_change = fx.convert(base, *local, f.prices_in);
    }
  // Shares whose cost is not known (moved in without one) have a value but no gain: the gain
  // is the other shares' value less their cost, never as if these had cost nothing.
  f.shares_without_basis = shares_without_basis(h);
  f.no_basis = f.shares_without_basis.is_positive() && f.shares_without_basis == h.quantity.abs();
  f.basis_value = f.value;
  if (f.value && f.shares_without_basis.is_positive()) {
    const std::optional<Decimal> unknown = value_without_basis(h, *f.value);
    f.basis_value = unknown ? f.value->checked_sub(*unknown) : std::nullopt;
  }
  f.cost = f.no_basis ? std::optional(BaseCost{})
                      : cost_basis::base_cost(h.account_id, h.security_id, cost(h), calendar_date(h.as_of),
                                              lots, fx, base);
  if (f.basis_value && f.cost && f.priced && !f.no_basis) f.gain = f.basis_value->checked_sub(f.cost->amount);
  return f;
}

void add_holding(PortfolioTotals& totals, const HoldingFigures& f) {
  if (f.value) add(totals, totals.value, *f.value);
  if (f.cash_like) {
    if (f.value) add(totals, totals.cash, *f.value);
    return;
  }
  if (f.day_change) add(totals, totals.day_change, *f.day_change);
  if (f.priced) {
    totals.priced_any = true;
    totals.moved_any = totals.moved_any || f.day_change.has_value();
  }
  // No price means no market value and no gain: its cost stays out of the gain's basis.
  if (f.cost && f.priced) add(totals, totals.cost_basis, f.cost->amount);
  if (!f.priced) ++totals.unpriced_positions;
  // A cost no rate brings into the base is not known: its whole value stays out of the gain,
  // as the value of shares moved in without a cost does, rather than all of it read as gain.
  const bool cost_unknown = !f.cost && f.priced && f.value;
  if (f.shares_without_basis.is_positive() || cost_unknown) ++totals.positions_without_basis;
  if (cost_unknown)
    add(totals, totals.value_without_basis, *f.value);
  else if (f.priced && f.value && f.basis_value)
    if (auto unknown = f.value->checked_sub(*f.basis_value))
      add(totals, totals.value_without_basis, *unknown);
}

PositionPart position_part(const Holding& h, const HoldingFigures& f) {
  PositionPart p;
  p.quantity = h.quantity;
  p.cash_like = f.cash_like;
  if (f.priced) p.value = f.value;
  if (p.value) p.basis_value = f.basis_value;
  if (f.cost && !f.no_basis) p.cost = f.cost->amount;
  p.shares_without_basis = f.shares_without_basis;
  return p;
}

bool revalue(PositionPart& part, const Decimal& ratio) {
  if (!part.value) return false;
  const std::optional<Decimal> value = part.value->checked_mul(ratio);
  const std::optional<Decimal> basis = part.basis_value ? part.basis_value->checked_mul(ratio) : std::nullopt;
  if (!value || (part.basis_value && !basis)) return false;
  part.value = value;
  part.basis_value = basis;
  return true;
}

PositionInBase position_in_base(std::span<const PositionPart> parts) {
  // A sum that left the decimal range, or took an amount not known, is not known.
  const auto add_to = [](std::optional<Decimal>& sum, const std::optional<Decimal>& amount) {
    sum = sum && amount ? sum->checked_add(*amount) : std::nullopt;
  };
  PositionInBase out;
  out.quantity = out.value = out.cost = out.shares_without_basis = Decimal();
  std::optional<Decimal> basis = Decimal(), based = Decimal();
  bool cash_like = false;
  for (const PositionPart& p : parts) {
    cash_like = cash_like || p.cash_like;
    add_to(out.quantity, p.quantity);
    add_to(out.value, p.value);
    add_to(basis, p.value ? p.basis_value : std::nullopt);
    // Shares none of which has a cost add none; a cost with no rate is unknown, not nothing.
    const bool none_known =
        p.shares_without_basis.is_positive() && p.shares_without_basis == p.quantity.abs();
    if (!none_known) add_to(out.cost, p.cost);
    add_to(based, p.quantity.is_negative() ? p.quantity + p.shares_without_basis
                                           : p.quantity - p.shares_without_basis);
    add_to(out.shares_without_basis, p.shares_without_basis);
  }
  if (cash_like) out.cost.reset();
  out.no_basis =
      based && based->is_zero() && out.shares_without_basis && out.shares_without_basis->is_positive();
  if (out.no_basis) out.cost.reset();
  if (basis && out.cost) {
    out.basis_value = basis;
    out.gain = basis->checked_sub(*out.cost);
  }
  if (based && out.cost && !based->is_zero()) out.average_cost = out.cost->checked_div(*based);
  return out;
}

std::optional<Decimal> shown_gain(const Decimal& basis_value, const Decimal& cost, Currency currency) {
  return round_to_minor(basis_value, currency).checked_sub(round_to_minor(cost, currency));
}

void add_cash(PortfolioTotals& totals, const Decimal& cash) {
  add(totals, totals.value, cash);
  add(totals, totals.cash, cash);
}

std::optional<Decimal> day_change_percent(const PortfolioTotals& totals) {
  // Against the value before today's move, as a holding's is against its previous close.
  const std::optional<Decimal> before = totals.value.checked_sub(totals.day_change);
  if (!before || !before->is_positive()) return std::nullopt;
  const std::optional<Decimal> ratio = totals.day_change.checked_div(*before);
  return ratio ? ratio->checked_mul(Decimal(100)) : std::nullopt;
}

bool day_change_known(const PortfolioTotals& totals) { return !totals.priced_any || totals.moved_any; }

Decimal unrealized_gain(const PortfolioTotals& totals) {
  const std::optional<Decimal> held = totals.value.checked_sub(totals.cash);
  const Decimal invested =
      (held ? held->checked_sub(totals.value_without_basis) : std::nullopt).value_or(Decimal());
  return invested.checked_sub(totals.cost_basis).value_or(Decimal());
}

}  // namespace vek::core::holding
