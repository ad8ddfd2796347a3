#include "agent/tools/company.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/capabilities.h"
#include "agent/log_text.h"
#include "agent/readonly/fx.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/selectors/resolve.h"
#include "agent/tools/current_multiples.h"
#include "agent/tools/one_currency_sum.h"
#include "agent/tools/reconstruction.h"
#include "agent/tools/research_fetch.h"
#include "agent/vocabulary.h"
#include "core/earnings_listing.h"
#include "core/fundamentals/fundamentals.h"
#include "core/holding_figures.h"
#include "core/money.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::agent::tools {

namespace {
namespace company_detail {

using selectors::SectionStatusDto;
using vek::core::Decimal;

std::string normalized_ticker(std::string_view text) {
  return vek::core::unicode::to_upper(vek::core::unicode::trim(text));
}

vek::core::Instant now_of(const ResearchScope& scope) {
  return scope.now ? scope.now() : vek::core::now_utc();
}

AgentError out_of_range(std::string_view what) {
  return AgentError::invalid_params("position value out of range, cannot compute " + std::string(what));
}

// The sector look-through of the known security with this ticker; empty for an unknown
// ticker or one without a stored profile.
AgentResult<std::vector<dto::SectorEntryDto>> sector_weights(const readonly::ReadOnlyPool& pool,
                                                             const std::string& ticker) {
  VEK_TRY(const auto securities, readonly::list_securities(pool));
  const auto security = readonly::find_security_by_ticker(securities, ticker);
  std::vector<dto::SectorEntryDto> out;
  if (!security) return out;
  VEK_TRY(const auto profiles, readonly::list_sector_profiles(pool));
  const auto found = profiles.find(security->id.str());
  if (found == profiles.end()) return out;
  for (const auto& entry : found->second.entries) out.push_back(dto::SectorEntryDto::from_entry(entry));
  return out;
}

bool has_ownership_data(const vek::core::CompanyOverview& o) {
  // Funds, insider transactions and net activity alone do not make an ownership picture.
  return o.ownership || o.short_interest || !o.institutions.empty() || !o.insider_holders.empty();
}

bool links_security(const vek::core::UserEvent& note, const vek::core::SecurityId& id) {
  const auto links = note.effective_links();
  return std::any_of(links.begin(), links.end(), [&](const vek::core::NoteLinkTarget& link) {
    const auto* security = link.as<vek::core::NoteLinkTarget::Security>();
    return security && security->id == id;
  });
}

// The price the security page reads the analysts' targets against: the newest stored daily
// close; none without one.
AgentResult<std::optional<std::string>> target_reference_price(const readonly::ReadOnlyPool& pool,
                                                               const std::string& ticker) {
  VEK_TRY(const auto securities, readonly::list_securities(pool));
  const auto security = readonly::find_security_by_ticker(securities, ticker);
  if (!security) return std::optional<std::string>();
  VEK_TRY(const auto bars, readonly::price_bars(pool, security->id.str(), 1));
  if (bars.empty()) return std::optional<std::string>();
  return std::optional(bars.front().close.to_string());
}

// Each of the security's holdings with its figures in the base (core/holding_figures.h):
// its value at the latest rate, its cost as paid at its lots' trade dates.
struct HeldFigures {
  std::vector<std::pair<const vek::core::Holding*, vek::core::HoldingFigures>> held;
  vek::core::Currency base = vek::core::Currency::USD;
};

AgentResult<HeldFigures> held_figures(const ResearchScope& scope, const vek::core::Security& security,
                                      std::span<const vek::core::Holding> holdings,
                                      const vek::core::Quote* quote) {
  VEK_TRY(const auto fx, scope.config_folder ? readonly::load_fx(scope.pool, *scope.config_folder)
                                             : readonly::load_fx(scope.pool));
  const vek::core::SecurityId ids[] = {security.id};
  VEK_TRY(const auto lots, position_costs_of_securities(scope.pool, fx.base, ids));
  HeldFigures out;
  out.base = fx.base;
  for (const auto& h : holdings)
    if (h.security_id == security.id)
      out.held.emplace_back(&h, vek::core::holding::figures(h, &security, quote, *lots, fx.rates, fx.base));
  return out;
}

// The position in the base currency as the security's page shows it: each holding's
// figures at the page's price (`ratio`: a newer bar's over the quote's), summed as the
// page's position strip sums them.
void position_in_base(const HeldFigures& figures, const std::optional<vek::core::Decimal>& ratio,
                      dto::InPortfolioDto& out) {
  out.base_currency = std::string(vek::core::code(figures.base));
  std::vector<vek::core::PositionPart> parts;
  for (const auto& [h, f] : figures.held) {
    parts.push_back(vek::core::holding::position_part(*h, f));
    if (ratio && !parts.back().cash_like) vek::core::holding::revalue(parts.back(), *ratio);
  }
  if (parts.empty()) return;
  const vek::core::PositionInBase position = vek::core::holding::position_in_base(parts);
  // Rounded once from the exact sums, as the position strip writes them.
  const auto written = [&](const std::optional<vek::core::Decimal>& amount) {
    return amount ? std::optional(vek::core::round_to_minor(*amount, figures.base)) : std::nullopt;
  };
  out.market_value_base = written(position.value);
  out.cost_basis_base = written(position.cost);
  // The gain as the strip writes it: the written value of the shares with a cost less the
  // written cost.
  if (position.gain && position.basis_value && position.cost)
    out.unrealized_gain_base =
        vek::core::holding::shown_gain(*position.basis_value, *position.cost, figures.base);
}

AgentResult<dto::InPortfolioDto> in_portfolio(const ResearchScope& scope, const std::string& ticker) {
  if (!scope.read_portfolio) return Err(capability_disabled(Capability::ReadPortfolio));
  const auto& pool = scope.pool;
  VEK_TRY(const auto securities, readonly::list_securities(pool));
  const auto security = readonly::find_security_by_ticker(securities, ticker);
  if (!security)
    return Err(AgentError::not_found("'" + log_text(ticker) + "' is not a security Vek knows about"));

  VEK_TRY(const auto holdings, readonly::list_holdings(pool));
  // A stored quote states no currency: the price is in the security's.
  VEK_TRY(const auto quote, readonly::live_quote(pool, security->id.str()));
  VEK_TRY(const HeldFigures figures, held_figures(scope, *security, holdings, quote ? &*quote : nullptr));
  dto::InPortfolioDto out;
  out.currency = std::string(vek::core::code(security->currency));
  // Shares no cost is known for are valued but in no gain, as on the security's page.
  vek::core::Decimal without_basis;
  OneCurrencySum paid;
  // No share of known cost in any holding: no cost and no gain, as the page's "No cost basis".
  bool no_basis = !figures.held.empty();
  for (const auto& [h, f] : figures.held) {
    no_basis = no_basis && f.no_basis;
    const vek::core::Money& cost = vek::core::holding::cost(*h);
    auto quantity = out.quantity.checked_add(h->quantity);
    auto unbased = without_basis.checked_add(vek::core::holding::shares_without_basis(*h));
    if (!quantity || !unbased || !paid.add(cost.amount, cost.currency))
      return Err(out_of_range("the position"));
    out.quantity = *quantity;
    without_basis = *unbased;
    out.account_ids.push_back(alias::account_alias(h->account_id.str()));
  }
  if (!no_basis) out.cost_basis = paid.value();
  const vek::core::Currency cost_currency = paid.currency.value_or(security->currency);
  if (out.cost_basis) out.cost_currency = std::string(vek::core::code(cost_currency));
  out.held = out.quantity.signum() != 0;
  std::sort(out.account_ids.begin(), out.account_ids.end());
  out.account_ids.erase(std::unique(out.account_ids.begin(), out.account_ids.end()), out.account_ids.end());

  // The page's price: the newest bar's close when it is newer than the quote.
  VEK_TRY(const auto newest, readonly::price_bars(pool, security->id.str(), 1));
  const std::optional<vek::core::Decimal> ratio = vek::core::bar_over_quote(
      quote ? &*quote : nullptr, newest.empty() ? nullptr : &newest.front(), security->currency);
  if (vek::core::sweep::is_cash_like_security(*security)) {
    // A money-market fund is cash, valued at its stored cost whatever its price, in no gain:
    // each holding's value as list_holdings gives it, summed while in one currency.
    OneCurrencySum held;
    for (const auto& [h, f] : figures.held)
      if (!held.add(f.local_value, f.valued_in)) return Err(out_of_range("the position"));
    out.market_value = held.value();
    if (out.market_value && held.currency) {
      out.currency = std::string(vek::core::code(*held.currency));
      out.market_value = vek::core::round_to_minor(*out.market_value, *held.currency);
    }
  } else if (quote && quote->last.is_positive()) {
    // A price of zero or below is no price, as on the security's page: no value and no gain
    // rather than a value of 0 and the whole cost lost.
    const vek::core::Decimal price = ratio ? newest.front().close : quote->last;
    const auto value = price.checked_mul(out.quantity);
    const auto unbased = price.checked_mul(without_basis);
    const auto based = value && unbased ? value->checked_sub(*unbased) : std::nullopt;
    const auto gain = based && out.cost_basis ? based->checked_sub(*out.cost_basis) : based;
    if (!gain) return Err(out_of_range("the market value"));
    // Each rounded once from the exact figures, the gain from the exact value and cost.
    out.market_value = vek::core::round_to_minor(*value, security->currency);
    // A value less a cost in another currency is no gain in either, nor one without a cost.
    if (out.cost_basis && out.cost_currency == out.currency)
      out.unrealized_gain = vek::core::round_to_minor(*gain, security->currency);
  }
  if (out.cost_basis) out.cost_basis = vek::core::round_to_minor(*out.cost_basis, cost_currency);
  position_in_base(figures, ratio, out);

  VEK_TRY(const auto tags, readonly::list_tags(pool));
  std::map<std::string, vek::core::Tag> tags_by_id;
  for (const auto& t : tags) tags_by_id.emplace(t.id.str(), t);
  VEK_TRY(const auto memberships, readonly::list_tag_memberships(pool));
  out.tags = dto::TagDto::for_security(memberships, security->id.str(), tags_by_id);

  VEK_TRY(const auto notes, readonly::list_notes(pool));
  out.note_count =
      static_cast<uint32_t>(std::count_if(notes.begin(), notes.end(), [&](const vek::core::UserEvent& n) {
        return links_security(n, security->id);
      }));
  return out;
}

// The sections in registry order, from the served overview or the fetch's error (none
// when no section needed an overview).
AgentResult<dto::CompanyDto> assemble_company(const ResearchScope& scope, std::string ticker,
                                              const std::vector<std::string_view>& sections,
                                              std::optional<AgentResult<CompanyCopy>> fetched) {
  dto::CompanyDto out;
  out.ticker = std::move(ticker);
  const vek::core::CompanyOverview* overview = nullptr;
  const AgentError* overview_error = nullptr;
  if (fetched && *fetched) {
    overview = &(*fetched)->overview;
    out.currency = std::string(vek::core::code(overview->currency));
    out.fetched_at = overview->fetched_at;
    out.stale = (*fetched)->stale;
  } else if (fetched) {
    overview_error = &fetched->error();
  }

  for (std::string_view name : sections) {
    const std::string section(name);
    if (section == "in_portfolio") {
      auto position = in_portfolio(scope, out.ticker);
      if (!position) {
        out.sections.push_back(SectionStatusDto::failed(section, position.error()));
        continue;
      }
      out.in_portfolio = std::move(position).value();
    } else if (overview_error) {
      out.sections.push_back(SectionStatusDto::failed(section, *overview_error));
      continue;
    } else if (section == "profile") {
      VEK_TRY(auto weights, sector_weights(scope.pool, out.ticker));
      VEK_TRY(const auto current, with_current_multiples(scope.pool, out.ticker, *overview));
      // The key statistics' Mkt Cap and share count: the latest quarter's shares where the
      // provider states none, as the security page fills them.
      VEK_TRY(const auto periods, readonly::all_fundamental_periods(scope.pool, out.ticker));
      out.profile = dto::CompanyProfileDto::from_overview(
          vek::core::fundamentals::fill_latest_quarter(current, periods), std::move(weights));
    } else if (section == "estimates") {
      if (!overview->estimates) {
        out.sections.push_back(SectionStatusDto::failed(
            section,
            AgentError::not_found("no analyst estimates published for '" + log_text(out.ticker) + "'")));
        continue;
      }
      VEK_TRY(auto current_price, target_reference_price(scope.pool, out.ticker));
      out.estimates =
          dto::CompanyEstimatesDto::from_estimates(*overview->estimates, std::move(current_price));
    } else if (section == "ownership") {
      if (!has_ownership_data(*overview)) {
        out.sections.push_back(SectionStatusDto::failed(
            section,
            AgentError::not_found("no ownership data published for '" + log_text(out.ticker) + "'")));
        continue;
      }
      out.ownership = dto::CompanyOwnershipDto::from_overview(*overview);
    } else {
      std::vector<dto::RelatedSecurityDto> related;
      related.reserve(overview->related.size());
      for (const auto& r : overview->related) related.push_back(dto::RelatedSecurityDto::from_related(r));
      out.related = std::move(related);
    }
    out.sections.push_back(SectionStatusDto::ok(section));
  }
  return out;
}

// The tickers of every non-cash holding (of one account when given), upper case, each
// once, in the order the holdings are read.
AgentResult<std::vector<std::string>> portfolio_tickers(const readonly::ReadOnlyPool& pool,
                                                        const std::optional<vek::core::AccountId>& account) {
  VEK_TRY(const auto holdings, readonly::list_holdings(pool));
  VEK_TRY(const auto securities, readonly::list_securities(pool));
  std::map<std::string, const vek::core::Security*> by_id;
  for (const auto& s : securities) by_id.emplace(s.id.str(), &s);
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& h : holdings) {
    if (account && h.account_id != *account) continue;
    const auto found = by_id.find(h.security_id.str());
    if (found == by_id.end()) continue;
    const vek::core::Security& security = *found->second;
    if (vek::core::sweep::is_cash_like_security(security) || !security.ticker) continue;
    std::string ticker = vek::core::unicode::to_upper(*security.ticker);
    if (seen.insert(ticker).second) out.push_back(std::move(ticker));
  }
  return out;
}

vek::core::EarningsOutcome earnings_outcome(OverviewOutcome outcome) {
  if (!outcome.result)
    return {std::move(outcome.ticker),
            vek::core::EarningsFetchFailure{std::string(as_str(outcome.result.error().code)),
                                            outcome.result.error().message}};
  auto copy = std::move(outcome.result).value();
  return {std::move(outcome.ticker), vek::core::EarningsFetched{std::move(copy.overview), copy.stale}};
}

// The fetch of the earnings tickers, one chunk after another; the last chunk answers.
class EarningsRun : public std::enable_shared_from_this<EarningsRun> {
 public:
  EarningsRun(ResearchScope scope, std::vector<std::string> tickers, vek::core::EarningsScope kind,
              vek::core::Date today, uint32_t horizon, bool history, CancelToken cancel,
              AgentReply<dto::EarningsDto> reply)
      : scope_(std::move(scope)),
        tickers_(std::move(tickers)),
        kind_(kind),
        today_(today),
        horizon_(horizon),
        history_(history),
        cancel_(std::move(cancel)),
        reply_(std::move(reply)) {}

  void next() {
    if (done_ == tickers_.size()) return finish();
    const size_t end = std::min(tickers_.size(), done_ + kEarningsFetchChunk);
    std::vector<std::string> chunk(tickers_.begin() + static_cast<std::ptrdiff_t>(done_),
                                   tickers_.begin() + static_cast<std::ptrdiff_t>(end));
    done_ = end;
    research_fetch(scope_, std::move(chunk), false, cancel_,
                   [self = shared_from_this()](AgentResult<std::vector<OverviewOutcome>> r) {
                     if (!r) return self->reply_(Err(std::move(r).error()));
                     for (auto& o : *r) self->outcomes_.push_back(earnings_outcome(std::move(o)));
                     self->next();
                   });
  }

 private:
  void finish() {
    auto listing = vek::core::tools_company::assemble_earnings(kind_, outcomes_, today_, horizon_, history_);
    listing.as_of = record::instant_text(now_of(scope_));
    reply_(dto::EarningsDto::from_listing(std::move(listing)));
  }

  const ResearchScope scope_;
  const std::vector<std::string> tickers_;
  const vek::core::EarningsScope kind_;
  const vek::core::Date today_;
  const uint32_t horizon_;
  const bool history_;
  CancelToken cancel_;
  AgentReply<dto::EarningsDto> reply_;
  size_t done_ = 0;
  std::vector<vek::core::EarningsOutcome> outcomes_;
};

}  // namespace company_detail
}  // namespace

void get_company_body(const ResearchScope& scope, const GetCompanyParams& params, CancelToken cancel,
                      AgentReply<dto::CompanyDto> reply) {
  using namespace company_detail;
  std::string ticker = normalized_ticker(params.ticker);
  if (ticker.empty()) return reply(Err(AgentError::invalid_params("ticker must not be empty")));
  auto resolved = selectors::resolve(*find_vocabulary("get_company"), params.sections);
  if (!resolved) return reply(Err(std::move(resolved).error()));
  auto sections = std::move(resolved).value();

  const bool needs_overview =
      std::any_of(sections.begin(), sections.end(), [](std::string_view s) { return s != "in_portfolio"; });
  if (!needs_overview) return reply(assemble_company(scope, std::move(ticker), sections, std::nullopt));
  research_fetch(scope, {ticker}, params.refresh.value_or(false), std::move(cancel),
                 [scope, ticker, sections = std::move(sections),
                  reply = std::move(reply)](AgentResult<std::vector<OverviewOutcome>> r) {
                   if (!r) return reply(Err(std::move(r).error()));
                   reply(assemble_company(scope, ticker, sections, std::move(r->front().result)));
                 });
}

void get_earnings_body(const ResearchScope& scope, const GetEarningsParams& params, CancelToken cancel,
                       AgentReply<dto::EarningsDto> reply) {
  using namespace company_detail;
  const bool listed = params.tickers && !params.tickers->empty();
  const bool portfolio = params.portfolio.value_or(false);
  if (listed == portfolio)
    return reply(Err(AgentError::invalid_params("supply exactly one of 'tickers' or 'portfolio: true'")));

  std::vector<std::string> tickers;
  if (listed) {
    if (params.tickers->size() > kMaxOverviewTickers)
      return reply(Err(AgentError::invalid_params("at most " + std::to_string(kMaxOverviewTickers) +
                                                  " tickers per call, got " +
                                                  std::to_string(params.tickers->size()))));
    for (const auto& t : *params.tickers) tickers.push_back(normalized_ticker(t));
  } else {
    if (!scope.read_portfolio) return reply(Err(capability_disabled(Capability::ReadPortfolio)));
    std::optional<vek::core::AccountId> account;
    if (params.account_id) {
      auto resolved = alias::resolve_account(scope.pool, *params.account_id);
      if (!resolved) return reply(Err(std::move(resolved).error()));
      account = std::move(resolved).value();
    }
    auto held = portfolio_tickers(scope.pool, account);
    if (!held) return reply(Err(std::move(held).error()));
    tickers = std::move(held).value();
  }

  const auto kind = listed ? vek::core::EarningsScope::Tickers : vek::core::EarningsScope::Portfolio;
  const vek::core::Date today = vek::data::local_calendar_date(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(now_of(scope)));
  const uint32_t horizon = vek::core::tools_company::earnings_horizon_days(params.horizon_days);
  auto run = std::make_shared<EarningsRun>(scope, std::move(tickers), kind, today, horizon,
                                           params.include_history.value_or(false), std::move(cancel),
                                           std::move(reply));
  run->next();
}

}  // namespace vek::agent::tools
