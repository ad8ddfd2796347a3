/*
 * Fills the profile and ownership records from a company overview. Most values are copied as they
 * stand; the work lies in the ownership shares, which go from fractions to percent through
 * in_percent. Decimals take that helper directly, while holder rows hold their figures as text and
 * go through the overload that parses first.
 */
#include "agent/dto/company.h"

#include <cctype>
#include <utility>

#include "core/currency.h"

namespace vek::agent::dto {

namespace {
namespace company_detail {

// "FinancialServices" -> "financial_services".
std::string snake_key(std::string_view name) {
  std::string out;
  for (char c : name) {
    // The cast matters: isupper and tolower are undefined for a negative char, which a non-ASCII
    // byte can be.
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (!out.empty()) out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

// A share the provider states as a fraction, in percent as every `_pct` an agent reads (0.0834
// is 8.34): the same digits two places on, none beyond the decimal range.
CompanyDecimal in_percent(const CompanyDecimal& fraction) {
  if (!fraction) return std::nullopt;
  const std::optional<vek::core::Decimal> percent = fraction->checked_mul(vek::core::Decimal(100));
  if (!percent) return std::nullopt;
  // The product's last two digits are the zeros that multiplying by 100 made, so dropping them
  // loses nothing: 0.0834 has scale 4, becomes 8.3400 and is cut to 8.34. A fraction of scale 1,
  // such as 0.5, ends at scale 0 as 50.
  return percent->rescale(fraction->scale() > 2 ? fraction->scale() - 2 : 0);
}

std::optional<std::string> in_percent(const std::optional<std::string>& fraction) {
  if (!fraction) return std::nullopt;
  auto parsed = vek::core::Decimal::parse(*fraction);
  // Text that is not a decimal becomes null, so one bad figure does not fail the whole answer.
  if (!parsed) return std::nullopt;
  const CompanyDecimal percent = in_percent(CompanyDecimal(*parsed));
  return percent ? std::optional(percent->to_string()) : std::nullopt;
}

}  // namespace company_detail
}  // namespace

SectorEntryDto SectorEntryDto::from_entry(const vek::core::SectorEntry& entry) {
  return {company_detail::snake_key(entry.sector.json_name()), entry.industry, entry.weight};
}

CompanyProfileDto CompanyProfileDto::from_overview(const vek::core::CompanyOverview& o,
                                                   std::vector<SectorEntryDto> sector_weights) {
  CompanyProfileDto p;
  p.symbol = o.symbol;
  p.name = o.name;
  p.exchange = o.exchange;
  p.currency = std::string(vek::core::code(o.currency));
  p.sector = o.sector;
  p.industry = o.industry;
  p.description = o.description;
  p.employees = o.employees;
  p.website = o.website;
  p.market_cap = o.market_cap;
  p.pe_ratio = o.pe_ratio;
  p.forward_pe = o.forward_pe;
  // Yields, margins and returns stay fractions here, unlike the shares in CompanyOwnershipDto,
  // which are converted to percent.
  p.dividend_yield = o.dividend_yield;
  p.week52_high = o.week52_high;
  p.week52_low = o.week52_low;
  p.week52_change = o.week52_change;
  p.avg_volume = o.avg_volume;
  p.beta = o.beta;
  p.open = o.open;
  p.prev_close = o.prev_close;
  p.day_high = o.day_high;
  p.day_low = o.day_low;
  p.eps = o.eps;
  p.profit_margin = o.profit_margin;
  p.return_on_equity = o.return_on_equity;
  p.return_on_assets = o.return_on_assets;
  p.ev_to_ebitda = o.ev_to_ebitda;
  p.price_to_sales = o.price_to_sales;
  p.short_ratio = o.short_ratio;
  p.shares_outstanding = o.shares_outstanding;
  p.sector_weights = std::move(sector_weights);
  return p;
}

CompanyOwnershipDto CompanyOwnershipDto::from_overview(const vek::core::CompanyOverview& o) {
  CompanyOwnershipDto d;
  // Without this block the four summary figures stay null, while the lists below are still filled
  // from their own parts of the overview.
  if (o.ownership) {
    d.insiders_pct = company_detail::in_percent(o.ownership->insiders_pct);
    d.institutions_pct = company_detail::in_percent(o.ownership->institutions_pct);
    d.institutions_float_pct = company_detail::in_percent(o.ownership->institutions_float_pct);
    d.institutions_count = o.ownership->institutions_count;
  }
  auto holders = [](const std::vector<vek::core::HolderRow>& rows) {
    std::vector<HolderRowDto> out;
    // The converted rows belong to this loop, so their strings can be moved out. Their percentages
    // are text, which selects the string overload of in_percent.
    for (auto& r : vek::core::overview::holder_rows_to_dto(rows))
      out.push_back({std::move(r.holder), r.shares, company_detail::in_percent(r.pct_held),
                     std::move(r.value), std::move(r.report_date), company_detail::in_percent(r.pct_change)});
    return out;
  };
  d.top_institutions = holders(o.institutions);
  d.top_funds = holders(o.funds);
  for (const auto& h : o.insider_holders)
    d.insider_holders.push_back({h.name, h.relation, h.shares, h.latest_transaction, h.transaction_date});
  for (const auto& t : o.insider_transactions)
    d.insider_transactions.push_back({t.insider, t.relation, t.text, t.shares, t.value, t.date});
  if (o.net_insider) {
    const auto& n = *o.net_insider;
    d.net_insider = NetInsiderDto{n.period, n.buy_shares, n.sell_shares, n.net_shares,
                                  company_detail::in_percent(n.net_pct)};
  }
  if (o.short_interest) {
    const auto& s = *o.short_interest;
    // Only pct_float is a share and needs converting; short_ratio counts days. The two dates are
    // also matched by position, as_of before prior_as_of.
    d.short_interest =
        ShortInterestDto{s.shares_short, s.prior_month, company_detail::in_percent(s.pct_float),
                         s.as_of,        s.prior_as_of, s.short_ratio};
  }
  return d;
}

}  // namespace vek::agent::dto
