#include "app/logic/services/workers/snapshot/valuation.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/logic/window/display/account_labels.h"
#include "core/allocation.h"
#include "core/cost_basis.h"
#include "core/holding_figures.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "data/repo/holding_snapshots.h"

namespace vek::app::services::snapshot {

namespace {

using core::Currency;
using core::Decimal;

const Decimal kHundred(100);

template <class Map>
auto find_ptr(const Map& map, const std::string& key) -> typename Map::mapped_type {
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

std::optional<Decimal> convert(const core::FxRates& fx, const Decimal& amount, Currency from, Currency base) {
  return fx.convert(base, amount, from);
}

// amount ÷ whole × 100, none when `whole` is zero or the quotient leaves the range.
std::optional<Decimal> percent_of(const Decimal& amount, const Decimal& whole) {
  auto ratio = amount.checked_div(whole);
  if (!ratio) return std::nullopt;
  return ratio->checked_mul(kHundred);
}

std::string money_text(const Decimal& amount, Currency currency) {
  return core::Money{amount, currency}.fmt();
}

std::string symbol_of(const core::Holding& h, const core::Security* s) {
  if (data::repo::is_value_only_security(h.security_id.str())) return "";
  if (!s) return h.security_id.str();
  if (s->ticker) return *s->ticker;
  if (s->cusip) return *s->cusip;
  return h.security_id.str();
}

std::string name_of(const core::Holding& h, const core::Security* s, const std::string& symbol) {
  if (s && !s->name.empty()) return s->name;
  if (data::repo::is_value_only_security(h.security_id.str())) return "Account value";
  return symbol;
}

bool add_to(Decimal& sum, const Decimal& amount) {
  auto next = sum.checked_add(amount);
  if (next) sum = *next;
  return next.has_value();
}

void set_weights(std::vector<state::PositionRow>& rows, const Decimal& whole) {
  if (!whole.is_positive()) return;
  for (auto& row : rows) {
    if (row.not_converted) continue;
    // Without a price its share of the portfolio is unknown, not nothing: no text, as its
    // price, value and gain cells beside it have none.
    if (!row.priced) continue;
    if (auto pct = percent_of(row.value, whole)) {
      row.weight_pct = *pct;
      row.weight_text = core::money_fmt::weight_text(*pct);
    }
  }
}

void sort_by_value(std::vector<state::PositionRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
}

state::ChangeDirection direction_of(const std::optional<Decimal>& change) {
  if (!change) return state::ChangeDirection::Unknown;
  if (change->is_zero()) return state::ChangeDirection::Flat;
  return change->is_negative() ? state::ChangeDirection::Down : state::ChangeDirection::Up;
}

// "+$1.00 (+0.50%)"; a part that rounds to zero reads bare: "$0.00 (0.00%)".
std::string amount_and_percent(const Decimal& amount, const Decimal& percent, Currency base) {
  const bool gain = amount.round_dp(core::decimals(base)).is_positive();
  return (gain ? "+" : "") + money_text(amount, base) + " (" + signed_percent_text(percent) + ")";
}

}  // namespace

std::string signed_percent_text(const core::Decimal& percent) {
  return core::money_fmt::signed_percent(percent, 2).text;
}

uint8_t asset_class_code(const core::Security* security) {
  return static_cast<uint8_t>(core::allocation::asset_class_of_type(security));
}

Valuation value_portfolio(const AccountsById& accounts, std::span<const core::Holding> holdings,
                          const SecuritiesById& securities, const QuotesById& quotes, const core::FxRates& fx,
                          core::Currency base, const core::cost_basis::PositionCosts& lots) {
  Valuation out;
  state::SnapshotTotals& totals = out.totals;
  std::map<std::string, Decimal> account_cash, account_value;
  // Amounts held that no rate brings into the base currency, and whether any amount did.
  bool converted = false;
  std::set<Currency> unconverted_in;
  bool cash_unconverted = false;  // cash held that no rate converts: its total is not zero
  // Per account, what no rate converted, by its own currency: shown in that currency when
  // it is the account's only one and nothing of it converted.
  std::map<std::string, std::map<Currency, Decimal>> account_local;
  // Per account, the cash no rate converted, by its own currency.
  std::map<std::string, std::map<Currency, Decimal>> account_cash_local;
  std::vector<const core::Account*> account_list;
  for (const auto& [id, account] : accounts) account_list.push_back(account);
  // Names that tell alike accounts apart, so no list or grouping merges two.
  const std::map<std::string, std::string> names = window::distinct_account_names(account_list);

  core::PortfolioTotals sums;
  for (const auto& [id, account] : accounts) {
    if (!account->cash_balance.is_positive()) continue;
    out.currencies_in_use.insert(account->cash_currency);
    auto cash = convert(fx, account->cash_balance, account->cash_currency, base);
    if (!cash) {
      unconverted_in.insert(account->cash_currency);
      cash_unconverted = true;
      add_to(account_local[id][account->cash_currency], account->cash_balance);
      add_to(account_cash_local[id][account->cash_currency], account->cash_balance);
      continue;
    }
    converted = true;
    add_to(account_cash[id], *cash);
    add_to(account_value[id], *cash);
    core::holding::add_cash(sums, *cash);
  }

  for (const core::Holding& h : holdings) {
    const core::Security* security = find_ptr(securities, h.security_id.str());
    const core::Quote* quote = find_ptr(quotes, h.security_id.str());
    const core::Account* account = find_ptr(accounts, h.account_id.str());
    const std::string& account_id = h.account_id.str();
    const core::HoldingFigures f = core::holding::figures(h, security, quote, lots, fx, base);
    core::holding::add_holding(sums, f);
    out.currencies_in_use.insert(f.valued_in);
    out.currencies_in_use.insert(core::holding::cost(h).currency);
    if (!f.value && !f.local_value.is_zero()) {
      unconverted_in.insert(f.valued_in);
      add_to(account_local[account_id][f.valued_in], f.local_value);
    }
    if (f.value && !f.local_value.is_zero()) converted = true;
    if (f.value) add_to(account_value[account_id], *f.value);
    if (f.cash_like) {
      if (f.value)
        add_to(account_cash[account_id], *f.value);
      else if (!f.local_value.is_zero())
        add_to(account_cash_local[account_id][f.valued_in], f.local_value);
      continue;
    }
    const std::optional<Decimal>& value = f.value;
    const std::optional<Decimal>& day_change = f.day_change;
    const std::optional<Decimal> cost_base = f.cost ? std::optional(f.cost->amount) : std::nullopt;
    // The gain as the row writes it beside its value and cost; its percent from the exact one.
    const std::optional<Decimal> gain = f.gain && f.basis_value && cost_base
                                            ? core::holding::shown_gain(*f.basis_value, *cost_base, base)
                                            : std::nullopt;
    const Decimal last = quote ? quote->last : Decimal();
    std::optional<Decimal> gain_pct;
    if (f.gain && cost_base && !cost_base->is_zero()) gain_pct = percent_of(*f.gain, *cost_base);
    std::optional<Decimal> day_pct;
    if (quote && quote->previous_close && quote->previous_close->is_positive())
      if (auto move = last.checked_sub(*quote->previous_close))
        day_pct = percent_of(*move, *quote->previous_close);

    state::PositionRow row;
    row.security_id = h.security_id.str();
    row.account_id = account_id;
    row.symbol = symbol_of(h, security);
    row.name = name_of(h, security, row.symbol);
    row.account_name = account ? names.at(account_id) : "";
    row.account_color = account ? account->color : std::nullopt;
    row.source = h.source;
    row.price_currency = f.prices_in;
    row.security_type = security ? static_cast<uint8_t>(security->security_type) : 255;
    row.asset_class_code = asset_class_code(security);
    row.value = value.value_or(Decimal());
    row.priced = f.priced;
    row.not_converted = !value;
    row.gain_non_negative = !gain || !gain->is_negative();
    row.day_change_non_negative = !day_change || !day_change->is_negative();
    row.gain_direction = direction_of(gain);
    row.day_direction = direction_of(day_change);
    row.day_change_pct = day_pct;
    row.cost = f.no_basis ? std::nullopt : cost_base;
    if (f.cost && !f.no_basis) row.cost_rate = f.cost->rate;
    row.shares_without_basis = f.shares_without_basis;
    row.basis_value = f.basis_value;
    row.gain_pct = gain_pct;
    if (f.priced && value && quote) row.day_change = day_change;
    row.quantity = h.quantity;
    row.quantity_text = core::money_fmt::quantity_text(h.quantity);
    row.gain = gain;
    if (f.priced) {
      row.price = last;
      row.local_value = f.local_value;
      row.price_text = core::money_fmt::format_price(last, f.prices_in);
      row.local_value_text = money_text(f.local_value, f.prices_in);
      if (value) row.value_text = money_text(*value, base);
      if (value && quote && day_change)
        row.day_change_text = core::money_fmt::format_signed(*day_change, base);
    }
    if (f.no_basis)
      row.cost_text = std::string(state::kNoCostBasis);
    else if (cost_base)
      row.cost_text = money_text(*cost_base, base);
    if (day_pct) row.day_change_pct_text = signed_percent_text(*day_pct);
    if (gain) row.gain_text = core::money_fmt::format_signed(*gain, base);
    if (gain_pct) row.gain_pct_text = signed_percent_text(*gain_pct);
    out.positions.push_back(std::move(row));
  }

  totals.value = sums.value;
  totals.cash = sums.cash;
  totals.day_change = sums.day_change;
  totals.cost_basis = sums.cost_basis;
  totals.value_without_basis = sums.value_without_basis;
  totals.unpriced_positions = sums.unpriced_positions;
  totals.positions_without_basis = sums.positions_without_basis;
  totals.unrealized_gain = core::holding::unrealized_gain(sums);

  sort_by_value(out.positions);
  set_weights(out.positions, totals.value);

  for (const auto& [id, account] : accounts) {
    state::AccountSummary summary;
    summary.account_id = id;
    summary.display_name = names.at(id);
    summary.kind_label = window::account_kind_label(account->account_type);
    summary.color = account->color;
    summary.value = account_value.contains(id) ? account_value[id] : Decimal();
    summary.cash = account_cash.contains(id) ? account_cash[id] : Decimal();
    summary.value_text = money_text(summary.value, base);
    // What converts reads in the base currency; cash no rate converts reads beside it in its
    // own currency, as a position's value does, so the row never leaves money out.
    std::string cash_text;
    if (summary.cash.is_positive()) cash_text = money_text(summary.cash, base);
    if (const auto local = account_cash_local.find(id); local != account_cash_local.end())
      for (const auto& [currency, amount] : local->second) {
        if (!amount.is_positive()) continue;
        cash_text += (cash_text.empty() ? "" : " + ") + money_text(amount, currency);
      }
    if (!cash_text.empty()) summary.cash_text = std::move(cash_text);
    summary.valued = account_value.contains(id);
    if (const auto local = account_local.find(id); local != account_local.end())
      for (const auto& [currency, amount] : local->second) summary.unconverted_in.push_back(currency);
    // Nothing of it converts and it holds one currency: its value needs no rate.
    if (const auto local = account_local.find(id);
        local != account_local.end() && local->second.size() == 1 && !account_value.contains(id))
      summary.value_text = money_text(local->second.begin()->second, local->second.begin()->first);
    out.accounts.push_back(std::move(summary));
  }
  std::stable_sort(out.accounts.begin(), out.accounts.end(),
                   [](const auto& a, const auto& b) { return a.value > b.value; });

  totals.day_change_non_negative = !totals.day_change.is_negative();
  // Against what the portfolio was worth before today's move, as the agent answers it.
  const std::optional<Decimal> day_pct = core::holding::day_change_percent(sums);
  totals.day_change_pct = day_pct.value_or(Decimal());
  totals.gain_non_negative = !totals.unrealized_gain.is_negative();

  state::SummaryTexts& t = out.texts;
  t.total_value = money_text(totals.value, base);
  t.day_change = amount_and_percent(totals.day_change, totals.day_change_pct, base);
  t.day_change_pct = signed_percent_text(totals.day_change_pct);
  // With nothing worth anything before the move the percent is unknown, not 0.00%.
  if (!day_pct) {
    t.day_change = (totals.day_change.round_dp(core::decimals(base)).is_positive() ? "+" : "") +
                   money_text(totals.day_change, base);
    t.day_change_pct = "\u2014";
  }
  // Nothing priced has a day's move (statement prices alone): the day change is unknown.
  if (!core::holding::day_change_known(sums)) t.day_change = t.day_change_pct = "—";
  t.cash = cash_unconverted && totals.cash.is_zero() ? "—" : money_text(totals.cash, base);
  if (totals.cost_basis.is_positive()) {
    // Rounded once from the exact gain, as the database gives it; beside the total, cash and
    // cost tiles (each rounded on its own) it may read a cent apart.
    const Decimal gain_pct = percent_of(totals.unrealized_gain, totals.cost_basis).value_or(Decimal());
    t.cost = money_text(totals.cost_basis, base);
    t.unrealized_gain = amount_and_percent(totals.unrealized_gain, gain_pct, base);
    t.gain_pct = signed_percent_text(gain_pct);
  } else {
    t.cost = t.unrealized_gain = t.gain_pct = "—";
  }
  if (totals.unpriced_positions != 0) {
    const std::string unpriced = std::to_string(totals.unpriced_positions) + " unpriced";
    // A note follows its figure, "—" when the figure is unknown, and never takes its place:
    // the tiles draw the figure in its gain or loss colour and the note apart.
    t.unrealized_gain = *t.unrealized_gain + " \u00b7 " + unpriced;
    // The basis is the priced positions' alone, as the gain's: it says what it leaves out.
    const std::string left_out = unpriced + " left out";
    t.cost = *t.cost + " \u00b7 " + left_out;
  }
  if (totals.positions_without_basis != 0) {
    const std::string without = std::to_string(totals.positions_without_basis) + " without cost basis";
    t.unrealized_gain = *t.unrealized_gain + " \u00b7 " + without;
  }
  // Nothing held converts (no rate into the base currency yet): the totals are unknown, not
  // zero, and say so.
  totals.unconverted_in.assign(unconverted_in.begin(), unconverted_in.end());
  if (auto reason = core::fx::unknown_reason(totals.unconverted_in, converted, base)) {
    totals.known = false;
    t.total_value = t.day_change = t.day_change_pct = t.cash = t.cost = t.unrealized_gain = t.gain_pct = "—";
    t.totals_wait = std::move(reason);
  }
  return out;
}

}  // namespace vek::app::services::snapshot
