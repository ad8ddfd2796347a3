/*
 * Turns a quote-summary answer into one company overview by reading figures from several modules
 * and filling gaps from others. parse_overview finds the first result, takes pointers to its
 * modules and copies figures across, while the helpers choose between sources or derive a missing
 * figure. Order matters in places: the filtered price feeds the valuation, and the market cap
 * found there feeds the price-to-sales ratio. Earnings and ownership are left to their own
 * readers, which receive the whole result.
 */
#include "data/yahoo_overview/builder.h"

#include "core/overview_stats.h"
#include "data/yahoo_overview/earnings.h"
#include "data/yahoo_overview/ownership.h"
#include "data/yahoo_overview/readers.h"

namespace vek::data::yahoo_overview {

using core::json::Value;

namespace {
namespace builder_detail {

using core::Decimal;

// The second source is read when the first gives no number. A zero from the first counts as a
// number and is kept.
std::optional<Decimal> first_decimal(const Value* a, std::string_view ka, const Value* b,
                                     std::string_view kb) {
  if (auto v = decimal_member(a, ka)) return v;
  return decimal_member(b, kb);
}

// Both arguments are evaluated before the call, so this suits cheap lookups; the first one present
// wins.
template <class T>
std::optional<T> either(std::optional<T> a, std::optional<T> b) {
  return a ? a : b;
}

struct Valuation {
  std::optional<Decimal> market_cap;
  std::optional<uint64_t> shares_outstanding;
};

// Market cap and share count, each derived from the other when the answer lacks it, but
// never one derived value from the other derived value.
Valuation market_cap_and_shares(const Value* price, const Value* summary, const Value* stats,
                                const std::optional<Decimal>& positive_price) {
  // The next key is tried when a figure is absent, not when it is zero or negative. Such a
  // candidate stops the search and is then rejected by cap_given.
  std::optional<Decimal> candidate = decimal_member(price, "marketCap");
  if (!candidate) candidate = decimal_member(summary, "marketCap");
  if (!candidate) candidate = decimal_member(summary, "nonDilutedMarketCap");

  std::optional<uint64_t> explicit_shares = count_member(stats, "sharesOutstanding");
  if (!explicit_shares) explicit_shares = count_member(stats, "impliedSharesOutstanding");
  // A count of zero is treated as missing, so that it neither yields a market cap of zero nor
  // blocks the derivation from the cap.
  if (explicit_shares == uint64_t{0}) explicit_shares.reset();

  Valuation out;
  // Remembers that the cap came from the answer. The share count below tests this flag and not
  // out.market_cap, which may by then hold a derived value.
  const bool cap_given = candidate && candidate->is_positive();
  if (cap_given) {
    out.market_cap = candidate;
  } else if (positive_price && explicit_shares) {
    // For example, a price of 50 and 2,000,000 shares give a cap of 100,000,000.
    out.market_cap = positive_price->checked_mul(Decimal::from_u64(*explicit_shares));
  }

  if (explicit_shares) {
    out.shares_outstanding = explicit_shares;
  } else if (cap_given && positive_price) {
    // Rounded to whole shares: a cap of 1,000,000 at a price of 30 gives 33,333.33…, stored as
    // 33,333. The price is known to be above zero here, so the division has a valid divisor.
    if (auto q = out.market_cap->checked_div(*positive_price))
      out.shares_outstanding = q->round_dp(0).to_u64();
  }
  return out;
}

// The answer's own ratio wins; otherwise enterprise value over EBITDA, so 1,200 over 100 gives 12.
// Only a zero EBITDA is refused, and a negative one gives a negative ratio.
std::optional<Decimal> ev_to_ebitda(const Value* stats, const Value* financial) {
  if (auto v = decimal_member(stats, "enterpriseToEbitda")) return v;
  auto ebitda = decimal_member(financial, "ebitda");
  auto ev = decimal_member(stats, "enterpriseValue");
  if (ebitda && !ebitda->is_zero() && ev) return ev->checked_div(*ebitda);
  return std::nullopt;
}

// The answer's own ratio wins; otherwise market cap over revenue, so 500 over 250 gives 2. Revenue
// must be above zero, and the cap may be one that market_cap_and_shares derived.
std::optional<Decimal> price_to_sales(const Value* summary, const Value* financial,
                                      const std::optional<Decimal>& market_cap) {
  if (auto v = decimal_member(summary, "priceToSalesTrailing12Months")) return v;
  auto revenue = decimal_member(financial, "totalRevenue");
  if (revenue && revenue->is_positive() && market_cap) return market_cap->checked_div(*revenue);
  return std::nullopt;
}

}  // namespace builder_detail
}  // namespace

std::optional<core::CompanyOverview> parse_overview(std::string_view body, std::string_view symbol,
                                                    core::Instant fetched_at) {
  using namespace builder_detail;  // NOLINT: function scope
  auto doc = core::json::parse(body);
  if (!doc) return std::nullopt;
  const Value* summary_root = member(&*doc, "quoteSummary");
  if (!is_object(summary_root)) return std::nullopt;
  const Value* results = member(summary_root, "result");
  if (!is_array(results) || results->items.empty()) return std::nullopt;
  // This and the module pointers below point into doc, which has to stay alive and unchanged until
  // the record is complete.
  const Value* r = &results->items.front();

  // A module may be absent. The pointers are handed on without a check here, so the readers have
  // to cope with that.
  const Value* price = member(r, "price");
  const Value* summary = member(r, "summaryDetail");
  const Value* stats = member(r, "defaultKeyStatistics");
  const Value* profile = member(r, "assetProfile");
  const Value* financial = member(r, "financialData");

  core::CompanyOverview o;
  o.symbol = std::string(symbol);
  // Long name, then short name, then the symbol itself, so a record without a name in the answer
  // still has something to show.
  o.name = either(text_member(price, "longName"), text_member(price, "shortName")).value_or(o.symbol);
  o.exchange = either(text_member(price, "exchangeName"), text_member(price, "exchange"));
  if (auto code = text_member(price, "currency")) o.currency = yahoo_currency(*code);
  o.sector = text_member(profile, "sector");
  o.industry = text_member(profile, "industry");
  o.description = text_member(profile, "longBusinessSummary");
  o.employees = count_member(profile, "fullTimeEmployees");
  o.website = text_member(profile, "website");

  std::optional<Decimal> positive_price =
      first_decimal(price, "regularMarketPrice", financial, "currentPrice");
  // The sign is tested after the source is chosen: a zero "regularMarketPrice" is dropped and not
  // replaced by "currentPrice". The valuation code divides by this price and relies on it being
  // positive when present.
  if (positive_price && !positive_price->is_positive()) positive_price.reset();

  const Valuation valuation = market_cap_and_shares(price, summary, stats, positive_price);
  o.market_cap = valuation.market_cap;
  o.shares_outstanding = valuation.shares_outstanding;

  o.eps = decimal_member(stats, "trailingEps");
  // Needs o.eps and the filtered price, so both are set before this call.
  o.pe_ratio = core::overview::trailing_pe(decimal_member(summary, "trailingPE"), positive_price, o.eps);
  o.forward_pe = first_decimal(summary, "forwardPE", stats, "forwardPE");
  // The last argument tells whether "summaryDetail" came with at least one member, which separates
  // an empty module from one that merely lacks the dividend keys.
  o.dividend_yield = core::overview::dividend_yield(
      decimal_member(summary, "dividendRate"), decimal_member(summary, "trailingAnnualDividendRate"),
      decimal_member(summary, "trailingAnnualDividendYield"), decimal_member(summary, "dividendYield"),
      positive_price, is_object(summary) && !summary->members.empty());
  o.week52_high = decimal_member(summary, "fiftyTwoWeekHigh");
  o.week52_low = decimal_member(summary, "fiftyTwoWeekLow");
  o.avg_volume = decimal_member(summary, "averageVolume");
  o.beta = first_decimal(summary, "beta", stats, "beta");
  o.open = first_decimal(price, "regularMarketOpen", summary, "open");
  o.prev_close = first_decimal(price, "regularMarketPreviousClose", summary, "previousClose");
  o.day_high = first_decimal(price, "regularMarketDayHigh", summary, "dayHigh");
  o.day_low = first_decimal(price, "regularMarketDayLow", summary, "dayLow");
  o.profit_margin = decimal_member(financial, "profitMargins");
  o.return_on_equity = decimal_member(financial, "returnOnEquity");
  o.return_on_assets = decimal_member(financial, "returnOnAssets");
  o.ev_to_ebitda = ev_to_ebitda(stats, financial);
  // Has to follow the assignment of o.market_cap, which it uses when the answer gives no ratio.
  o.price_to_sales = price_to_sales(summary, financial, o.market_cap);
  o.short_ratio = decimal_member(stats, "shortRatio");
  o.week52_change = decimal_member(stats, "52WeekChange");

  // The readers from here on take the result or a nested list instead of the module pointers
  // above, since several of them combine more than one module.
  o.earnings = earnings_summary(r);
  o.earnings_history = earnings_history(r);
  o.estimates = analyst_estimates(r);

  o.ownership = ownership_summary(r);
  o.institutions = holder_rows(r, "institutionOwnership");
  o.funds = holder_rows(r, "fundOwnership");
  o.insider_holders = insider_holder_rows(member(member(r, "insiderHolders"), "holders"));
  o.insider_transactions = insider_transaction_rows(member(member(r, "insiderTransactions"), "transactions"));
  o.net_insider = net_insider_activity(r);
  o.short_interest = short_interest(r);
  o.fetched_at = fetched_at;
  return o;
}

}  // namespace vek::data::yahoo_overview
