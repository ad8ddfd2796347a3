#include "agent/tools/holdings.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/cursor/cursor.h"
#include "agent/log_text.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/tools/one_currency_sum.h"
#include "agent/tools/reconstruction.h"
#include "agent/tools/transactions.h"
#include "core/checked_math.h"
#include "core/cost_basis.h"
#include "core/datetime.h"
#include "core/holding_figures.h"
#include "core/money.h"
#include "core/unicode.h"
#include "data/clock.h"
#include "data/repo/read_cache.h"

namespace vek::agent::tools {

namespace {
namespace holdings_detail {

namespace checked = vek::core::checked;

constexpr cursor::PageSizes kPageSizes{200, 500};

cursor::Pair key_of(const dto::HoldingDto& h) { return {h.account_id, h.security_id}; }
using vek::core::Decimal;

AgentResult<const vek::core::Tag*> find_tag(const std::vector<vek::core::Tag>& tags,
                                            const std::string& name) {
  const std::string wanted = vek::core::unicode::ascii_lower(vek::core::unicode::trim(name));
  for (const auto& t : tags)
    if (vek::core::unicode::ascii_lower(t.name) == wanted) return &t;
  return Err(AgentError::not_found("no tag named '" + log_text(name) + "'"));
}

dto::HoldingDto holding_dto(const PortfolioBook& book, const vek::core::cost_basis::PositionCosts& lots,
                            const vek::core::Holding& h) {
  const auto security = book.securities_by_id.find(h.security_id);
  const vek::core::Security* s = security == book.securities_by_id.end() ? nullptr : &security->second;
  dto::HoldingDto d;
  d.account_id = alias::account_alias(h.account_id.str());
  if (s) d.ticker = s->ticker;
  d.security_id = h.security_id.str();
  d.name = s ? s->name : std::string();
  const auto quote = book.quotes_by_id.find(h.security_id);
  const bool quoted = quote != book.quotes_by_id.end();
  const auto currency = quoted && quote->second->currency ? *quote->second->currency
                        : s                               ? s->currency
                                                          : vek::core::Currency::USD;
  d.currency = std::string(vek::core::code(currency));
  d.quantity = h.quantity;
  // The window's Cost: the broker's figure when one is reported, what was paid in the base
  // each lot at its trade date's rate. Each amount as the page writes it: rounded once from
  // the exact figure to its currency's smallest unit.
  using vek::core::round_to_minor;
  const vek::core::Currency base = book.fx.base;
  const vek::core::Money& cost = vek::core::holding::cost(h);
  // The figures the Holdings page shows. Cash-like, as the portfolio's totals count it: at its
  // cost, with no day's move. Otherwise a price of zero or below is no price, and a quote's
  // zero move without a previous close no day's move: none of them is answered as a 0.
  const auto f =
      vek::core::holding::figures(h, s, quoted ? quote->second : nullptr, lots, book.fx.rates, base);
  // No share of known cost is no cost, not a cost of nothing.
  if (!f.no_basis) {
    d.cost_basis = round_to_minor(cost.amount, cost.currency);
    d.cost_currency = std::string(vek::core::code(cost.currency));
    if (const auto paid =
            vek::core::cost_basis::base_cost(h.account_id, h.security_id, cost,
                                             vek::core::calendar_date(h.as_of), lots, book.fx.rates, base)) {
      d.cost_basis_base = round_to_minor(paid->amount, base);
      d.cost_basis_base_rate = {std::string(dto::kCostRateWords[static_cast<size_t>(paid->rate)])};
    }
  }
  if (const auto unbased = vek::core::holding::shares_without_basis(h); unbased.is_positive())
    d.shares_without_basis = unbased;
  const auto in_base = [&](const std::optional<Decimal>& amount) {
    return amount ? std::optional(round_to_minor(*amount, base)) : std::nullopt;
  };
  if (f.cash_like) {
    if (quoted) d.last_price = quote->second->last;
    d.currency = std::string(vek::core::code(f.valued_in));
    d.market_value = round_to_minor(f.local_value, f.valued_in);
    d.market_value_base = in_base(f.value);
  } else if (quoted && f.priced) {
    // The price as stored: a per-share figure, not an amount.
    d.last_price = quote->second->last;
    d.market_value = round_to_minor(checked::mul(h.quantity, quote->second->last), currency);
    d.market_value_base = in_base(f.value);
    if (f.local_day_change) d.day_change = round_to_minor(*f.local_day_change, currency);
    d.day_change_base = in_base(f.day_change);
  }
  d.as_of = h.as_of;
  return d;
}

// One entry per security over its holdings in every account: the security of the ticker,
// or every security a holding refers to, by id, of those whose entry's ticker is `listed`
// (the others would never be looked up). Keyed by the entry's ticker; a later entry of the
// same ticker replaces an earlier one.
AgentResult<std::map<std::string, dto::CostBasisEntryDto>> cost_basis_entries(
    const PortfolioSource& source, const std::optional<std::string>& ticker,
    const std::set<std::string>& listed, vek::core::Date today) {
  VEK_TRY(const auto holdings, readonly::list_holdings(source.pool));
  VEK_TRY(const auto securities, readonly::list_securities(source.pool));
  VEK_TRY(const auto fx, readonly::load_fx(source.pool, source.config_folder));
  std::set<vek::core::SecurityId> held;
  for (const auto& h : holdings) held.insert(h.security_id);
  std::set<vek::core::SecurityId> ids;
  if (ticker) {
    // Read again: the security may be gone since the body looked for it.
    auto found = readonly::find_security_by_ticker(securities, *ticker);
    if (!found) return Err(AgentError::not_found("no security with ticker '" + log_text(*ticker) + "'"));
    ids.insert(found->id);
  } else
    ids = held;

  // By id, the first of a repeated id as a walk of the list would find it.
  std::unordered_map<vek::core::SecurityId, const vek::core::Security*> by_id;
  by_id.reserve(securities.size());
  for (const auto& s : securities) by_id.try_emplace(s.id, &s);
  std::vector<std::pair<vek::core::SecurityId, std::string>> wanted;
  for (const auto& id : ids) {
    const auto s = by_id.find(id);
    std::string entry_ticker = s != by_id.end() && s->second->ticker ? *s->second->ticker : id.str();
    if (listed.contains(entry_ticker)) wanted.emplace_back(id, std::move(entry_ticker));
  }
  // A few securities' rows are read alone while the whole ledger is not at hand; most of
  // them wait for the whole, which is then kept for the calls after.
  std::vector<vek::core::SecurityId> wanted_ids;
  for (const auto& w : wanted) wanted_ids.push_back(w.first);
  const bool few = wanted.size() * 2 <= held.size();
  using Lots = std::shared_ptr<const vek::core::cost_basis::History>;
  VEK_TRY(const Lots kept, few ? lots_of_securities(source.pool, fx.base, wanted_ids, source.keep)
                               : kept_lots(source.pool, fx.base, source.keep));
  const auto& history = *kept;
  using Positions = std::shared_ptr<const vek::core::cost_basis::PositionCosts>;
  VEK_TRY(const Positions positions,
          few ? position_costs_of_securities(source.pool, fx.base, wanted_ids, source.keep)
              : kept_position_costs(source.pool, fx.base, source.keep));

  std::unordered_map<vek::core::SecurityId, std::vector<const vek::core::Holding*>> holdings_of;
  for (const auto& h : holdings) holdings_of[h.security_id].push_back(&h);
  std::map<std::string, dto::CostBasisEntryDto> out;
  for (auto& [id, entry_ticker] : wanted) {
    dto::CostBasisEntryDto e;
    e.ticker = std::move(entry_ticker);
    // Each sum in one currency, or none: costs in two currencies add up to no figure. Across
    // them the position's cost is the one in the base, as paid, the security page's Cost.
    OneCurrencySum stored, reported;
    std::vector<vek::core::PositionPart> parts;
    const auto security = by_id.find(id);
    const vek::core::Security* s = security == by_id.end() ? nullptr : security->second;
    for (const vek::core::Holding* held_row : holdings_of[id]) {
      const auto& h = *held_row;
      e.quantity = checked::add(e.quantity, h.quantity);
      if (!stored.add(h.cost_basis.amount, h.cost_basis.currency)) throw checked::Overflow();
      if (h.basis_reported && !reported.add(h.basis_reported->amount, h.basis_reported->currency))
        throw checked::Overflow();
      parts.push_back(vek::core::holding::position_part(
          h, vek::core::holding::figures(h, s, nullptr, *positions, fx.rates, fx.base)));
    }
    const auto written = [](const OneCurrencySum& sum, std::optional<std::string>& currency) {
      if (!sum.value() || !sum.currency) return std::optional<Decimal>();
      currency = std::string(vek::core::code(*sum.currency));
      return std::optional(vek::core::round_to_minor(*sum.value(), *sum.currency));
    };
    e.cost_basis = written(stored, e.currency);
    e.basis_reported = written(reported, e.basis_reported_currency);
    if (!parts.empty())
      if (const auto cost = vek::core::holding::position_in_base(parts).cost)
        e.cost_basis_base = vek::core::round_to_minor(*cost, fx.base);
    e.base_currency = std::string(vek::core::code(fx.base));
    if (const auto points = history.find(id); points != history.end()) {
      for (const auto& p : points->second)
        if (p.trade_date <= today) e.computed_basis_at = p.cost_basis;
      if (e.computed_basis_at) e.computed_basis_at = vek::core::round_to_minor(*e.computed_basis_at, fx.base);
    }
    out.insert_or_assign(e.ticker, std::move(e));
  }
  return out;
}

// The whole list a call's filters give, before paging: worked out once for the file's
// version and the day, so that each page of a long list costs its own rows alone.
struct WholeList {
  std::vector<dto::HoldingDto> holdings;
  std::string base_currency;
  vek::core::Date today;  // the day the cost-basis entries were taken at
};

AgentResult<WholeList> whole_list(const PortfolioSource& source, const ListHoldingsParams& params,
                                  const std::optional<vek::core::AccountId>& account, vek::core::Date today) {
  PortfolioBook book;
  VEK_TRY(book.holdings, readonly::list_holdings(source.pool));
  VEK_TRY(book.securities, readonly::list_securities(source.pool));
  VEK_TRY(book.quotes, readonly::list_live_quotes(source.pool));
  VEK_TRY(book.fx, readonly::load_fx(source.pool, source.config_folder));
  for (const auto& s : book.securities) book.securities_by_id.insert_or_assign(s.id, s);
  for (const auto& q : book.quotes) book.quotes_by_id.insert_or_assign(q.security_id, &q);

  std::optional<vek::core::SecurityId> security;
  if (params.ticker) {
    auto found = readonly::find_security_by_ticker(book.securities, *params.ticker);
    if (!found)
      return Err(AgentError::not_found("no security with ticker '" + log_text(*params.ticker) + "'"));
    security = found->id;
  }
  std::optional<std::set<std::string>> members;
  if (params.tag) {
    VEK_TRY(const auto tags, readonly::list_tags(source.pool));
    VEK_TRY(const vek::core::Tag* tag, find_tag(tags, *params.tag));
    VEK_TRY(const auto memberships, readonly::list_tag_memberships(source.pool));
    members.emplace();
    for (const auto& m : memberships)
      if (m.tag_id == tag->id.str()) members->insert(m.security_id);
  }

  std::vector<const vek::core::Holding*> listed_rows;
  for (const auto& h : book.holdings) {
    if (account && h.account_id != *account) continue;
    if (security && h.security_id != *security) continue;
    if (members && !members->count(h.security_id.str())) continue;
    listed_rows.push_back(&h);
  }
  // The listed securities' positions: their own rows when they are few and the whole ledger
  // is not at hand, as their cost-basis entries are read.
  std::set<vek::core::SecurityId> held, listed_ids;
  for (const auto& h : book.holdings) held.insert(h.security_id);
  for (const auto* h : listed_rows) listed_ids.insert(h->security_id);
  const std::vector<vek::core::SecurityId> ids(listed_ids.begin(), listed_ids.end());
  VEK_TRY(const auto lots, ids.size() * 2 <= held.size()
                               ? position_costs_of_securities(source.pool, book.fx.base, ids, source.keep)
                               : kept_position_costs(source.pool, book.fx.base, source.keep));
  WholeList out;
  for (const auto* h : listed_rows) out.holdings.push_back(holding_dto(book, *lots, *h));
  if (params.include_lots.value_or(false)) {
    std::set<std::string> listed;
    for (const auto& d : out.holdings)
      if (d.ticker) listed.insert(*d.ticker);
    VEK_TRY(const auto entries, cost_basis_entries(source, params.ticker, listed, today));
    for (auto& d : out.holdings) {
      if (!d.ticker) continue;
      if (auto e = entries.find(*d.ticker); e != entries.end()) d.lots = e->second;
    }
  }
  out.base_currency = std::string(vek::core::code(book.fx.base));
  out.today = today;
  return out;
}

// The filters and the base currency that decide the whole list (the setting is no part of
// the file's version); a list of one ticker is short and not kept. Each part is written with
// its length, so no account id or tag name can run into the next part.
std::string whole_list_key(const ListHoldingsParams& params,
                           const std::optional<vek::core::AccountId>& account, vek::core::Currency base) {
  std::string key = std::string(kWholeListKey) + std::string(vek::core::code(base)) + ";";
  auto part = [&](const std::optional<std::string>& value) {
    key += value ? std::to_string(value->size()) + ":" + *value + ";" : std::string("-;");
  };
  part(account ? std::optional<std::string>(account->str()) : std::nullopt);
  part(params.tag);
  key += params.include_lots.value_or(false) ? "lots" : "-";
  return key;
}

AgentResult<dto::HoldingListDto> list(const PortfolioSource& source, const ListHoldingsParams& params) {
  std::optional<vek::core::AccountId> account;
  if (params.account_id) {
    VEK_TRY(account, alias::resolve_account(source.pool, *params.account_id));
  }
  // The person's day, as the window and get_performance take it.
  const vek::core::Date today = vek::data::local_calendar_date(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(source.now()));
  std::shared_ptr<const WholeList> whole;
  if (!params.ticker) {
    const auto repo = readonly::repository_over(source.pool);
    VEK_TRY(const auto fx, readonly::load_fx(source.pool, source.config_folder));
    // The basis at hand follows the day: a list kept from an earlier day is worked out again.
    VEK_TRY(whole, repo.read_cache().get_on<WholeList>(whole_list_key(params, account, fx.base), today, [&] {
      return whole_list(source, params, account, today);
    }));
  }
  if (!whole) {
    VEK_TRY(auto fresh, whole_list(source, params, account, today));
    whole = std::make_shared<const WholeList>(std::move(fresh));
  }

  // Every call is paged, an argument-less one too: the whole list at a large portfolio is
  // several times the answer's limit.
  std::optional<cursor::Pair> after;
  if (params.cursor) {
    VEK_TRY(after, cursor::decode_pair(*params.cursor));
  }
  const std::span<const dto::HoldingDto> all(whole->holdings);
  VEK_TRY(auto page, cursor::paginate_within(all, &key_of, after, params.limit, kPageSizes,
                                             &cursor::encoded_size<dto::HoldingDto>, cursor::kPageBudget));
  dto::HoldingListDto out;
  out.holdings.assign(page.items.begin(), page.items.end());
  out.base_currency = whole->base_currency;
  out.page = std::move(page.meta);
  return out;
}

}  // namespace holdings_detail
}  // namespace

AgentResult<dto::HoldingListDto> list_holdings_body(const PortfolioSource& source,
                                                    const ListHoldingsParams& params) {
  try {
    return holdings_detail::list(source, params);
  } catch (const vek::core::checked::Overflow&) {
    return Err(value_out_of_range("holding values"));
  }
}

}  // namespace vek::agent::tools
