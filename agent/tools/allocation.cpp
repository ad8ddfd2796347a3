#include "agent/tools/allocation.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include "agent/alias/alias.h"
#include "agent/log_text.h"
#include "agent/mask/mask.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/tools/reconstruction.h"
#include "core/account_labels.h"
#include "core/checked_math.h"
#include "core/fx_rates.h"
#include "core/region.h"
#include "core/sector_profile.h"
#include "core/unicode.h"
#include "data/regions/dataset.h"

namespace vek::agent::tools {

namespace {
namespace allocation_detail {

namespace checked = vek::core::checked;
using vek::core::Decimal;
using Slices = std::vector<dto::AllocationSliceDto>;

AgentError zero_total() { return AgentError::invalid_params(std::string(vek::core::allocation::kZeroTotal)); }

AgentError unknown_security(const vek::core::SecurityId& id) {
  return AgentError::from_core(vek::core::CoreError::unknown_security(id.str()));
}

// The snake-case keys of the sectors, in the sectors' order.
constexpr std::array<std::string_view, vek::core::Sector::kCount> kSectorKeys = {"technology",
                                                                                 "financial_services",
                                                                                 "healthcare",
                                                                                 "consumer_cyclical",
                                                                                 "consumer_defensive",
                                                                                 "industrials",
                                                                                 "energy",
                                                                                 "utilities",
                                                                                 "real_estate",
                                                                                 "basic_materials",
                                                                                 "communication_services",
                                                                                 "cash",
                                                                                 "fixed_income",
                                                                                 "unclassified"};

struct AssetClassWords {
  std::string_view key;
  std::string_view label;
};

// In the asset classes' order, which is also their keys' byte order.
constexpr std::array<AssetClassWords, 5> kAssetClassWords = {AssetClassWords{"cash", "Cash"},
                                                             {"equity", "Equity"},
                                                             {"etf", "ETF"},
                                                             {"fixed_income", "Fixed Income"},
                                                             {"other", "Other"}};

const vek::core::Security* stored(const PortfolioBook& book, const vek::core::SecurityId& id) {
  auto it = book.securities_by_id.find(id);
  return it == book.securities_by_id.end() ? nullptr : &it->second;
}

// Quantity times the quote's last price, in the quote's own currency, else the stored
// security's, else already in the base currency.
std::optional<Decimal> position_value(const PortfolioBook& book, const vek::core::Holding& h,
                                      const vek::core::Quote& quote) {
  const Decimal amount = checked::mul(h.quantity, quote.last);
  vek::core::Currency currency = book.fx.base;
  if (quote.currency)
    currency = *quote.currency;
  else if (const auto* s = stored(book, h.security_id))
    currency = s->currency;
  return in_base(book.fx, amount, currency);
}

// The sum of the holdings' priced values.
Decimal holdings_market_value(const PortfolioBook& book) {
  Decimal total;
  for (const auto& h : book.holdings)
    if (auto v = priced_value(book, h)) total = checked::add(total, *v);
  return total;
}

Decimal percent(const Decimal& part, const Decimal& total) {
  return checked::mul(checked::div(part, total), Decimal(100));
}

AgentResult<Slices> security_slices(const PortfolioBook& book) {
  auto weights = vek::core::allocation::by_security(book.holdings, book.quotes, book.securities_by_id,
                                                    book.fx.rates, book.fx.base);
  if (!weights) return Err(AgentError::from_core(std::move(weights).error()));
  std::map<std::string, Decimal> values;
  for (const auto& h : book.holdings) {
    if (auto v = priced_value(book, h)) {
      Decimal& sum = values[h.security_id.str()];
      sum = checked::add(sum, *v);
    }
  }
  Slices out;
  for (const auto& [id, weight] : *weights) {
    const auto* s = stored(book, vek::core::SecurityId(id));
    const auto value = values.find(id);
    out.push_back({id, s && s->ticker ? *s->ticker : id, checked::mul(weight, Decimal(100)),
                   value == values.end() ? Decimal() : value->second});
  }
  return out;
}

AgentResult<Slices> account_slices(const PortfolioBook& book) {
  if (book.accounts.empty()) return Err(zero_total());
  std::vector<Decimal> values;
  Decimal total;
  for (const auto& a : book.accounts) {
    Decimal value = in_base(book.fx, a.cash_balance, a.cash_currency).value_or(Decimal());
    for (const auto& h : book.holdings) {
      if (h.account_id != a.id) continue;
      if (auto v = priced_value(book, h)) value = checked::add(value, *v);
    }
    total = checked::add(total, value);
    values.push_back(value);
  }
  if (total.is_zero()) return Err(zero_total());
  const auto names = account_names(book.accounts);
  Slices out;
  for (size_t i = 0; i < book.accounts.size(); ++i) {
    const auto& a = book.accounts[i];
    // Holding only what no rate converts, its value is unknown: it is no 0 % slice.
    const std::string id = a.id.str();
    if (const Convertible c = convertible(book, std::span(&id, 1)); !c.any && !c.left_out.empty()) continue;
    out.push_back(
        {alias::account_alias(a.id.str()), names.at(a.id.str()), percent(values[i], total), values[i]});
  }
  return out;
}

// The accounts' cash above zero in the base currency, as the window's breakdowns count it
// beside the holdings; an account whose currency has no rate adds nothing.
Decimal accounts_cash(const PortfolioBook& book) {
  Decimal cash;
  for (const auto& a : book.accounts)
    if (const auto c = vek::core::allocation::cash_value(a, book.fx.rates, book.fx.base); c && c->converted)
      cash = checked::add(cash, c->value);
  return cash;
}

// Every holding and every account's cash above zero, valued as the window's allocation
// values them, by class.
AgentResult<Slices> asset_class_slices(const PortfolioBook& book) {
  namespace allocation = vek::core::allocation;
  std::array<std::optional<Decimal>, kAssetClassWords.size()> sums;
  auto add_to = [&](const allocation::PositionValue& v) {
    // No rate converts it: its share is unknown, not nothing, and no slice takes it.
    if (!v.converted) return;
    auto& sum = sums[static_cast<size_t>(v.asset_class)];
    sum = checked::add(sum.value_or(Decimal()), v.value);
  };
  for (const auto& h : book.holdings) {
    const auto* s = stored(book, h.security_id);
    const auto quote = book.quotes_by_id.find(h.security_id);
    const bool quoted = quote != book.quotes_by_id.end();
    // A cash-like holding counts at its cost basis; any other needs its price.
    if (!quoted && !(s && vek::core::sweep::is_cash_like_security(*s)))
      return Err(unknown_security(h.security_id));
    add_to(allocation::holding_value(h, s, quoted ? quote->second : nullptr, book.fx.rates, book.fx.base));
  }
  if (const Decimal cash = accounts_cash(book); cash.is_positive())
    add_to(allocation::PositionValue{allocation::AssetClass::Cash, book.fx.base, cash, true});
  Decimal total;
  for (const auto& sum : sums)
    if (sum) total = checked::add(total, *sum);
  if (total.is_zero()) return Err(zero_total());
  Slices out;
  for (size_t i = 0; i < sums.size(); ++i)
    if (sums[i])
      out.push_back({std::string(kAssetClassWords[i].key), std::string(kAssetClassWords[i].label),
                     percent(*sums[i], total), *sums[i]});
  return out;
}

// As the window's sector breakdown: a cash-like holding at its cost and the accounts' cash
// in Cash, the rest spread by its profile with what the profile leaves in Unclassified.
AgentResult<Slices> sector_slices(const PortfolioSource& source, const PortfolioBook& book) {
  namespace allocation = vek::core::allocation;
  VEK_TRY(const auto profiles, readonly::list_sector_profiles(source.pool));
  std::array<std::optional<Decimal>, vek::core::Sector::kCount> sums;
  Decimal total;
  auto add_to = [&](vek::core::Sector sector, const Decimal& amount) {
    auto& sum = sums[sector.kind];
    sum = checked::add(sum.value_or(Decimal()), amount);
    total = checked::add(total, amount);
  };
  for (const auto& h : book.holdings) {
    const auto* s = stored(book, h.security_id);
    const auto quote = book.quotes_by_id.find(h.security_id);
    const bool quoted = quote != book.quotes_by_id.end();
    if (s && vek::core::sweep::is_cash_like_security(*s)) {
      const auto v =
          allocation::holding_value(h, s, quoted ? quote->second : nullptr, book.fx.rates, book.fx.base);
      if (v.converted) add_to(vek::core::Sector::Cash, v.value);
      continue;
    }
    if (!quoted) return Err(unknown_security(h.security_id));
    const auto value = position_value(book, h, *quote->second);
    if (!value) continue;
    const auto profile = profiles.find(h.security_id.str());
    if (profile == profiles.end() || profile->second.entries.empty()) {
      add_to(vek::core::Sector::Unclassified, *value);
      continue;
    }
    Decimal left = *value;
    for (const auto& e : profile->second.entries) {
      const Decimal part = checked::mul(*value, e.weight);
      add_to(e.sector, part);
      left = checked::sub(left, part);
    }
    if (left.is_positive()) add_to(vek::core::Sector::Unclassified, left);
  }
  if (const Decimal cash = accounts_cash(book); cash.is_positive()) add_to(vek::core::Sector::Cash, cash);
  if (total.is_zero()) return Err(zero_total());
  Slices out;
  for (size_t i = 0; i < sums.size(); ++i) {
    if (!sums[i]) continue;
    const vek::core::Sector sector(static_cast<vek::core::Sector::Kind>(i));
    out.push_back(
        {std::string(kSectorKeys[i]), std::string(sector.label()), percent(*sums[i], total), *sums[i]});
  }
  return out;
}

// Parsed once and shared: the compiled-in text never changes while the program runs.
const vek::data::regions::RegionDataset& region_dataset() {
  static const vek::data::regions::RegionDataset dataset = vek::data::regions::dataset();
  return dataset;
}

// The fund's country weights from the built-in dataset, by ticker, then by CUSIP.
std::optional<std::vector<vek::core::RegionWeight>> fund_regions(const vek::core::Security& security) {
  auto profile = vek::data::regions::lookup_by_ticker_or_cusip(region_dataset(), security);
  if (!profile) return std::nullopt;
  return std::move(profile->weights);
}

AgentResult<Slices> region_slices(const PortfolioBook& book) {
  namespace allocation = vek::core::allocation;
  const auto look_through = allocation::look_through_in(book.securities_by_id, &fund_regions);
  const Decimal cash = accounts_cash(book);
  auto weights =
      allocation::by_region(book.holdings, book.quotes, book.securities_by_id, book.fx.rates, book.fx.base,
                            look_through, allocation::cash_like_in(book.securities_by_id));
  // Nothing held but cash: the breakdown is the cash alone, as the window's.
  const bool only_cash =
      !weights && weights.error() == vek::core::CoreError::invalid_input(std::string(allocation::kZeroTotal));
  if (!weights && !(only_cash && cash.is_positive()))
    return Err(AgentError::from_core(std::move(weights).error()));
  std::map<std::string, Decimal> values;
  if (weights) {
    const Decimal market_value = holdings_market_value(book);
    for (const auto& [label, weight] : *weights) values[label] = checked::mul(weight, market_value);
  }
  // The accounts' cash counts with the holdings', as the window counts it.
  if (cash.is_positive()) {
    Decimal& in_cash = values[std::string(allocation::kCash)];
    in_cash = checked::add(in_cash, cash);
  }
  Decimal total;
  for (const auto& [label, value] : values) total = checked::add(total, value);
  if (total.is_zero()) return Err(zero_total());
  Slices out;
  for (const auto& [label, value] : values)
    out.push_back({region_slug(label), label, percent(value, total), value});
  return out;
}

AgentError unknown_dimension(std::string_view dimension) {
  return AgentError::invalid_params("unknown allocation dimension '" + log_text(std::string(dimension)) +
                                    "'");
}

bool known_dimension(std::string_view dimension) {
  return std::find(dto::kAllocationDimensionWords.begin(), dto::kAllocationDimensionWords.end(), dimension) !=
         dto::kAllocationDimensionWords.end();
}

AgentResult<Slices> slices_of(const PortfolioSource& source, const PortfolioBook& book,
                              std::string_view dimension) {
  if (dimension == "security") return security_slices(book);
  if (dimension == "account") return account_slices(book);
  if (dimension == "asset_class") return asset_class_slices(book);
  if (dimension == "sector") return sector_slices(source, book);
  if (dimension == "region") return region_slices(book);
  return Err(unknown_dimension(dimension));
}

}  // namespace allocation_detail
}  // namespace

AgentResult<PortfolioBook> load_book(const PortfolioSource& source) {
  PortfolioBook book;
  VEK_TRY(book.holdings, readonly::list_holdings(source.pool));
  VEK_TRY(book.securities, readonly::list_securities(source.pool));
  book.securities_by_id.reserve(book.securities.size());
  for (const auto& s : book.securities) book.securities_by_id.insert_or_assign(s.id, s);
  VEK_TRY(book.accounts, kept_accounts_with_cash(source.pool, source.keep));
  VEK_TRY(book.quotes, readonly::list_live_quotes(source.pool));
  VEK_TRY(book.fx, readonly::load_fx(source.pool, source.config_folder));
  book.quotes_by_id.reserve(book.quotes.size());
  for (const auto& q : book.quotes) book.quotes_by_id.insert_or_assign(q.security_id, &q);
  return book;
}

AgentError value_out_of_range(std::string_view what) {
  return AgentError::invalid_params("portfolio value out of range, cannot compute " + std::string(what));
}

std::optional<vek::core::Decimal> in_base(const readonly::FxContext& fx, const vek::core::Decimal& amount,
                                          vek::core::Currency from) {
  if (from == fx.base) return amount;
  const auto rate = fx.rates.cross_rate(from, fx.base);
  if (!rate) return std::nullopt;
  return vek::core::checked::mul(amount, *rate);
}

std::optional<vek::core::Decimal> priced_value(const PortfolioBook& book, const vek::core::Holding& holding) {
  const auto quote = book.quotes_by_id.find(holding.security_id);
  if (quote == book.quotes_by_id.end()) return std::nullopt;
  const auto* security = allocation_detail::stored(book, holding.security_id);
  const auto currency = security ? security->currency : vek::core::Currency::USD;
  return in_base(book.fx, vek::core::checked::mul(holding.quantity, quote->second->last), currency);
}

Convertible convertible(const PortfolioBook& book, std::span<const std::string> account_ids) {
  namespace allocation = vek::core::allocation;
  auto in_scope = [&](const vek::core::AccountId& id) {
    return account_ids.empty() ||
           std::find(account_ids.begin(), account_ids.end(), id.str()) != account_ids.end();
  };
  std::set<vek::core::Currency> left_out;
  Convertible out;
  auto take = [&](const allocation::PositionValue& v) {
    if (v.converted)
      out.any = true;
    else
      left_out.insert(v.currency);
  };
  for (const auto& h : book.holdings) {
    if (!in_scope(h.account_id)) continue;
    const auto* s = allocation_detail::stored(book, h.security_id);
    const auto quote = book.quotes_by_id.find(h.security_id);
    const vek::core::Quote* q = quote == book.quotes_by_id.end() ? nullptr : quote->second;
    const bool cash_like = s && vek::core::sweep::is_cash_like_security(*s);
    // Without a price (or of no amount) it has no value to convert, as in the window.
    if (cash_like ? h.cost_basis.amount.is_zero() : (!q || q->last.is_zero() || h.quantity.is_zero()))
      continue;
    take(allocation::holding_value(h, s, q, book.fx.rates, book.fx.base));
  }
  for (const auto& a : book.accounts)
    if (in_scope(a.id))
      if (const auto cash = allocation::cash_value(a, book.fx.rates, book.fx.base)) take(*cash);
  out.left_out.assign(left_out.begin(), left_out.end());
  return out;
}

std::optional<std::string> values_unknown(const PortfolioBook& book,
                                          std::span<const std::string> account_ids) {
  const Convertible c = convertible(book, account_ids);
  return vek::core::fx::unknown_reason(c.left_out, c.any, book.fx.base);
}

std::vector<std::string> currency_codes(std::span<const vek::core::Currency> currencies) {
  std::vector<std::string> out;
  out.reserve(currencies.size());
  for (const vek::core::Currency c : currencies) out.emplace_back(vek::core::code(c));
  return out;
}

std::map<std::string, std::string> account_names(std::span<const vek::core::Account> accounts) {
  auto names = vek::core::distinct_account_names(accounts);
  for (auto& [id, name] : names) name = mask::mask_digit_runs(name);
  return names;
}

std::string region_slug(std::string_view label) {
  const std::string lower = vek::core::unicode::to_lower(vek::core::unicode::trim(label));
  std::string out;
  for (size_t i = 0; i < lower.size();) {
    const size_t start = i;
    vek::core::unicode::next_scalar(lower, i);
    const char c = lower[start];
    const bool plain = i == start + 1 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    out += plain ? c : '_';
  }
  return out;
}

AgentResult<dto::AllocationDto> compute_allocation(const PortfolioSource& source,
                                                   std::string_view dimension) {
  VEK_TRY(const PortfolioBook book, load_book(source));
  dto::AllocationDto out;
  out.dimension.text = std::string(dimension);
  out.base_currency = std::string(vek::core::code(book.fx.base));
  out.as_of = source.now();
  const Convertible convert = convertible(book);
  out.fx_missing = currency_codes(convert.left_out);
  // Nothing held converts: every share is unknown, not a zero total.
  if ((out.values_unknown = vek::core::fx::unknown_reason(convert.left_out, convert.any, book.fx.base))) {
    if (!allocation_detail::known_dimension(dimension))
      return Err(allocation_detail::unknown_dimension(dimension));
    return out;
  }
  auto run = [&]() -> AgentResult<allocation_detail::Slices> {
    try {
      return allocation_detail::slices_of(source, book, dimension);
    } catch (const vek::core::checked::Overflow&) {
      return Err(value_out_of_range("allocation"));
    }
  };
  VEK_TRY(out.slices, run());
  return out;
}

}  // namespace vek::agent::tools
