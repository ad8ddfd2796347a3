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
#include "core/holding_figures.h"
#include "core/money.h"
#include "core/region.h"
#include "core/region_profile.h"
#include "core/sector_profile.h"
#include "core/unicode.h"
#include "data/classifications/assign.h"
#include "data/classifications/rules.h"
#include "data/regions/dataset.h"

namespace vek::agent::tools {

namespace {
namespace allocation_detail {

namespace checked = vek::core::checked;
using vek::core::Decimal;
using Slices = std::vector<dto::AllocationSliceDto>;

AgentError zero_total() { return AgentError::invalid_params(std::string(vek::core::allocation::kZeroTotal)); }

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

Decimal percent(const Decimal& part, const Decimal& total) {
  return checked::mul(checked::div(part, total), Decimal(100));
}

// One position as the window's breakdowns value it: each holding, then each account's cash
// above zero.
struct Row {
  const vek::core::Holding* holding = nullptr;  // none: the account's cash
  const vek::core::Account* account = nullptr;  // the cash's account
  vek::core::allocation::PositionValue valued;

  const vek::core::AccountId& account_id() const { return holding ? holding->account_id : account->id; }
};

struct Rows {
  std::vector<Row> rows;
  // The securities held that are not cash-like and have no quote: their value is unknown,
  // so as on the Allocation page they add nothing to any slice.
  std::set<vek::core::SecurityId> unpriced;
};

// Not cash-like and without a quote: its value is unknown.
bool unpriced(const PortfolioBook& book, const vek::core::Holding& h) {
  const auto* s = stored(book, h.security_id);
  return !book.quotes_by_id.contains(h.security_id) && !(s && vek::core::sweep::is_cash_like_security(*s));
}

Rows rows_of(const PortfolioBook& book) {
  namespace allocation = vek::core::allocation;
  Rows out;
  out.rows.reserve(book.holdings.size() + book.accounts.size());
  for (const auto& h : book.holdings) {
    const auto* s = stored(book, h.security_id);
    const auto quote = book.quotes_by_id.find(h.security_id);
    const vek::core::Quote* q = quote == book.quotes_by_id.end() ? nullptr : quote->second;
    const bool cash_like = s && vek::core::sweep::is_cash_like_security(*s);
    if (unpriced(book, h)) out.unpriced.insert(h.security_id);
    // Beyond the decimal range the value is not known: an error, never a zero.
    if (q && !cash_like) (void)checked::mul(h.quantity, q->last);
    out.rows.push_back({&h, nullptr, allocation::holding_value(h, s, q, book.fx.rates, book.fx.base)});
  }
  for (const auto& a : book.accounts)
    if (const auto cash = allocation::cash_value(a, book.fx.rates, book.fx.base))
      out.rows.push_back({nullptr, &a, *cash});
  return out;
}

// Sums by key, in the keys' order, as the slices of one whole.
template <class Key>
AgentResult<std::vector<std::pair<Key, Decimal>>> shares(const std::map<Key, Decimal>& sums) {
  Decimal total;
  for (const auto& [key, sum] : sums) total = checked::add(total, sum);
  if (total.is_zero()) return Err(zero_total());
  std::vector<std::pair<Key, Decimal>> out;
  out.reserve(sums.size());
  for (const auto& [key, sum] : sums) out.emplace_back(key, percent(sum, total));
  return out;
}

// How the window writes a breakdown: each value rounded once at the base currency's places,
// as the same amount reads on every page, and each weight rounded once from its exact share.
void write_values(Slices& slices, vek::core::Currency base) {
  for (auto& slice : slices) {
    slice.value = vek::core::round_to_minor(slice.value, base);
    slice.weight_pct = vek::core::allocation::written_weight(slice.weight_pct);
  }
}

// Every converted holding, of any sign: a short position is its own slice below zero.
AgentResult<Slices> security_slices(const PortfolioBook& book, const Rows& rows) {
  std::map<std::string, Decimal> sums;
  for (const Row& r : rows.rows) {
    // Without a price its value is unknown: no 0 % slice of its own.
    if (!r.holding || !r.valued.converted || rows.unpriced.contains(r.holding->security_id)) continue;
    Decimal& sum = sums[r.holding->security_id.str()];
    sum = checked::add(sum, r.valued.value);
  }
  VEK_TRY(const auto weights, shares(sums));
  Slices out;
  for (const auto& [id, weight] : weights) {
    const auto* s = stored(book, vek::core::SecurityId(id));
    out.push_back({id, s && s->ticker ? *s->ticker : id, weight, sums.at(id)});
  }
  return out;
}

AgentResult<Slices> account_slices(const PortfolioBook& book, const Rows& rows) {
  if (book.accounts.empty()) return Err(zero_total());
  std::map<std::string, Decimal> sums;
  for (const Row& r : rows.rows) {
    if (!vek::core::allocation::counted(r.valued)) continue;
    Decimal& sum = sums[r.account_id().str()];
    sum = checked::add(sum, r.valued.value);
  }
  VEK_TRY(const auto weights, shares(sums));
  const std::map<std::string, Decimal> weight_of(weights.begin(), weights.end());
  const auto names = account_names(book.accounts);
  Slices out;
  for (const auto& a : book.accounts) {
    // An account with nothing counted is no 0 % slice, as in the window: it holds nothing,
    // or only what no rate converts, whose value is unknown.
    const std::string id = a.id.str();
    const auto sum = sums.find(id);
    if (sum == sums.end()) continue;
    out.push_back({alias::account_alias(id), names.at(id), weight_of.at(id), sum->second});
  }
  return out;
}

// Every converted position, of any sign, as the window's asset classes count them.
AgentResult<Slices> asset_class_slices(const Rows& rows) {
  std::map<size_t, Decimal> sums;  // by class, in the classes' order
  for (const Row& r : rows.rows) {
    // No rate converts it: its share is unknown, not nothing, and no slice takes it.
    if (!r.valued.converted) continue;
    Decimal& sum = sums[static_cast<size_t>(r.valued.asset_class)];
    sum = checked::add(sum, r.valued.value);
  }
  VEK_TRY(const auto weights, shares(sums));
  Slices out;
  for (const auto& [i, weight] : weights)
    out.push_back(
        {std::string(kAssetClassWords[i].key), std::string(kAssetClassWords[i].label), weight, sums.at(i)});
  return out;
}

AgentResult<Slices> sector_slices(const PortfolioSource& source, const Rows& rows) {
  VEK_TRY(const auto profiles, readonly::list_sector_profiles(source.pool));
  std::map<size_t, Decimal> sums;  // by sector, in the sectors' order
  for (const Row& r : rows.rows) {
    if (!vek::core::allocation::counted(r.valued)) continue;
    const auto profile = r.holding ? profiles.find(r.holding->security_id.str()) : profiles.end();
    const auto parts = vek::core::allocation::sector_parts(
        r.valued.asset_class, r.valued.value, profile == profiles.end() ? nullptr : &profile->second);
    if (!parts) throw checked::Overflow{};
    for (const auto& [sector, part] : *parts) {
      Decimal& sum = sums[sector.kind];
      sum = checked::add(sum, part);
    }
  }
  VEK_TRY(const auto weights, shares(sums));
  Slices out;
  for (const auto& [i, weight] : weights) {
    const vek::core::Sector sector(static_cast<vek::core::Sector::Kind>(i));
    out.push_back({std::string(kSectorKeys[i]), std::string(sector.label()), weight, sums.at(i)});
  }
  return out;
}

// Parsed once and shared: the compiled-in text never changes while the program runs.
const vek::data::regions::RegionDataset& region_dataset() {
  static const vek::data::regions::RegionDataset dataset = vek::data::regions::dataset();
  return dataset;
}

// The window's region weights of each security: the user's rules, then the built-in data.
AgentResult<Slices> region_slices(const PortfolioSource& source, const PortfolioBook& book,
                                  const Rows& rows) {
  const auto rules = vek::data::classifications::load_in(source.config_folder);
  std::map<std::string, Decimal> sums;  // by label, in byte order
  for (const Row& r : rows.rows) {
    if (!vek::core::allocation::counted(r.valued)) continue;
    std::optional<vek::core::RegionProfile> weights;
    if (const auto* s = r.holding ? stored(book, r.holding->security_id) : nullptr)
      weights = vek::data::classifications::assign(rules, region_dataset(), *s).region_weights;
    const auto parts = vek::core::allocation::region_parts(
        r.valued.asset_class, r.valued.value,
        weights ? std::span<const vek::core::RegionWeight>(weights->weights)
                : std::span<const vek::core::RegionWeight>());
    if (!parts) throw checked::Overflow{};
    for (const auto& [label, part] : *parts) {
      Decimal& sum = sums[std::string(label)];
      sum = checked::add(sum, part);
    }
  }
  VEK_TRY(const auto weights, shares(sums));
  Slices out;
  for (const auto& [label, weight] : weights)
    out.push_back({region_slug(label), label, weight, sums.at(label)});
  return out;
}

// By the currency each position is held in, as the Allocation page groups them: every
// counted position, priced or not (a holding without a quote has no value to place), keyed
// and labelled by the currency's code.
AgentResult<Slices> currency_slices(const Rows& rows) {
  std::map<std::string, Decimal> sums;  // by code, in byte order
  for (const Row& r : rows.rows) {
    if (!vek::core::allocation::counted(r.valued)) continue;
    Decimal& sum = sums[std::string(vek::core::code(r.valued.currency))];
    sum = checked::add(sum, r.valued.value);
  }
  VEK_TRY(const auto weights, shares(sums));
  Slices out;
  for (const auto& [code, weight] : weights) out.push_back({code, code, weight, sums.at(code)});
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
  if (!known_dimension(dimension)) return Err(unknown_dimension(dimension));
  const Rows rows = rows_of(book);
  const vek::core::Currency base = book.fx.base;
  auto written = [&](AgentResult<Slices> slices) -> AgentResult<Slices> {
    if (slices) write_values(*slices, base);
    return slices;
  };
  if (dimension == "security") return written(security_slices(book, rows));
  if (dimension == "account") return written(account_slices(book, rows));
  if (dimension == "asset_class") return written(asset_class_slices(rows));
  if (dimension == "sector") return written(sector_slices(source, rows));
  if (dimension == "currency") return written(currency_slices(rows));
  return written(region_slices(source, book, rows));
}

// The tickers of the securities held without a quote (the id where none), in byte order.
std::vector<std::string> unpriced_tickers(const PortfolioBook& book) {
  std::set<std::string> out;
  for (const auto& h : book.holdings) {
    if (!unpriced(book, h)) continue;
    const auto* s = stored(book, h.security_id);
    out.insert(s && s->ticker ? *s->ticker : h.security_id.str());
  }
  return {out.begin(), out.end()};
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
    // A cost no rate converts is left out of the cost basis and the gain: the status bar
    // names its currency as missing too.
    const vek::core::Money& cost = vek::core::holding::cost(h);
    if (!cash_like && !book.fx.rates.convert(book.fx.base, cost.amount, cost.currency))
      left_out.insert(cost.currency);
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
  out.unpriced = allocation_detail::unpriced_tickers(book);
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
