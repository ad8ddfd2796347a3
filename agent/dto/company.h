/*
 * Declares the records that make up a company answer, with CompanyDto at the root and one record
 * or list for each section below it. Each record pairs plain members with a static fields function
 * that hands every member to a visitor under its key, so the visitor decides what is done with the
 * values. The profile, the ownership section and the sector rows have builders that copy from core
 * types; the other records are plain aggregates. Units differ between sections: the profile gives
 * ratios as fractions, the ownership section gives shares in percent.
 */
#pragma once
// The get_company answer: up to five sections, each written only when it was asked for
// and served, and one outcome per asked section. Decimals travel as their own text at
// their stored scale; a missing value inside a served section is null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/dto/company_parts.h"
#include "agent/dto/tag.h"
#include "agent/selectors/section_status.h"
#include "agent/tools/record.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/overview.h"
#include "core/sector_profile.h"

namespace vek::agent::dto {

using CompanyDecimal = std::optional<vek::core::Decimal>;

// One slice of the sector breakdown. The weight is passed on exactly as the core entry holds it,
// without a conversion to percent.
struct SectorEntryDto {
  std::string sector;  // the sector's snake_case key
  std::optional<std::string> industry;
  vek::core::Decimal weight;

  static SectorEntryDto from_entry(const vek::core::SectorEntry& entry);

  // Being static, this is no part of the aggregate, so from_entry can still fill the struct with a
  // plain brace list in member order.
  static constexpr record::RecordInfo kRecord{
      "SectorEntryDto", "vek_agent::dto::SectorEntryDto",
      "One row of a security's sector breakdown, mirroring `vek_core::SectorEntry`."};
  // Self is deduced, so one function serves both const and mutable records. A member added to the
  // struct but not listed here stays unknown to every visitor, and the keys are what agents read,
  // so renaming one changes the answer's format.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("sector", s.sector);
    v.field("industry", s.industry);
    v.field("weight", s.weight);
  }
};

// The company's identity and key figures, copied one by one from the overview. Ratios keep the
// provider's form: a profit_margin of 0.25 means 25 percent, whereas a share of that size in
// CompanyOwnershipDto would read 25.
struct CompanyProfileDto {
  std::string symbol;
  std::string name;
  std::optional<std::string> exchange;
  // Required here although CompanyDto::currency is optional: a profile is built from an overview,
  // and its currency code is always copied.
  std::string currency;
  std::optional<std::string> sector;
  std::optional<std::string> industry;
  std::optional<std::string> description;
  std::optional<uint64_t> employees;
  std::optional<std::string> website;
  // Optional throughout, so that an unknown figure reads as null and cannot be taken for a real
  // zero.
  CompanyDecimal market_cap;
  CompanyDecimal pe_ratio;
  CompanyDecimal forward_pe;
  CompanyDecimal dividend_yield;
  CompanyDecimal week52_high;
  CompanyDecimal week52_low;
  CompanyDecimal week52_change;
  CompanyDecimal avg_volume;
  CompanyDecimal beta;
  CompanyDecimal open;
  CompanyDecimal prev_close;
  CompanyDecimal day_high;
  CompanyDecimal day_low;
  CompanyDecimal eps;
  CompanyDecimal profit_margin;
  CompanyDecimal return_on_equity;
  CompanyDecimal return_on_assets;
  CompanyDecimal ev_to_ebitda;
  CompanyDecimal price_to_sales;
  // Read from the overview's own short_ratio, while ShortInterestDto::short_ratio comes from its
  // short-interest block. One can be null while the other is set.
  CompanyDecimal short_ratio;
  std::optional<uint64_t> shares_outstanding;
  // A plain vector: no classification gives an empty list, not null.
  std::vector<SectorEntryDto> sector_weights;

  // The weights are a separate argument because they are not read from the overview. They are
  // taken by value and moved into the result, so a caller that is done with its list can move it
  // in.
  static CompanyProfileDto from_overview(const vek::core::CompanyOverview& o,
                                         std::vector<SectorEntryDto> sector_weights);

  static constexpr record::RecordInfo kRecord{
      "CompanyProfileDto", "vek_agent::dto::company::CompanyProfileDto",
      "`profile`: identity, classification, key stats, and the sector/industry\nweight breakdown. The v1 "
      "`get_fundamentals` payload plus what\n`get_sector_profile` used to return on its own. Every amount "
      "and\nper-share figure is in `currency`; ratios are fractions; a figure not\nknown is null. Each key "
      "stat is the one the security page's key\nstatistics show under the name its description gives."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("symbol", s.symbol);
    v.field("name", s.name);
    v.field("exchange", s.exchange);
    v.field("currency", s.currency);
    v.field("sector", s.sector);
    v.field("industry", s.industry);
    v.field("description", s.description);
    v.field("employees", s.employees);
    v.field("website", s.website);
    v.field("market_cap", s.market_cap, "Mkt Cap.");
    // The fallbacks described here are not worked out by this record, and from_overview copies the
    // overview's figure unchanged; whoever supplies the figure has to apply them.
    v.field("pe_ratio", s.pe_ratio,
            "P/E, trailing twelve months, as the security page shows it: the provider's,\nelse price over "
            "trailing EPS when fetched, else market cap over the stored\nstatements' trailing net income at "
            "the newest stored bar.");
    v.field("forward_pe", s.forward_pe,
            "Fwd P/E: price over the estimated EPS of the coming year; not `pe_ratio`.");
    v.field("dividend_yield", s.dividend_yield, "Div Yield.");
    v.field("week52_high", s.week52_high);
    v.field("week52_low", s.week52_low);
    v.field("week52_change", s.week52_change, "52-wk Change.");
    v.field("avg_volume", s.avg_volume);
    v.field("beta", s.beta);
    v.field("open", s.open);
    v.field("prev_close", s.prev_close);
    v.field("day_high", s.day_high);
    v.field("day_low", s.day_low);
    v.field("eps", s.eps);
    v.field("profit_margin", s.profit_margin, "Profit Margin.");
    v.field("return_on_equity", s.return_on_equity, "ROE.");
    v.field("return_on_assets", s.return_on_assets, "ROA.");
    v.field("ev_to_ebitda", s.ev_to_ebitda, "EV/EBITDA.");
    v.field("price_to_sales", s.price_to_sales, "P/S.");
    v.field("short_ratio", s.short_ratio);
    v.field("shares_outstanding", s.shares_outstanding);
    v.field("sector_weights", s.sector_weights,
            "Sector/industry weights for this ticker, when a profile is cached or\nwas fetched. Empty when "
            "the security has no classification data.");
  }
};

// One row of either top_institutions or top_funds. The decimal figures are text here, not
// CompanyDecimal, because the core conversion that feeds these rows already yields strings. Rows
// are filled by position, so the member order must match the brace list in company.cpp.
struct HolderRowDto {
  std::string holder;
  std::optional<uint64_t> shares;
  // Percent as text: a provider's "0.0834" arrives as "8.34". Null when the source has no figure,
  // when it does not parse, or when the product leaves the decimal range.
  std::optional<std::string> pct_held;
  std::optional<std::string> value;
  std::optional<std::string> report_date;
  // Signed, and converted like pct_held: "-0.05" becomes "-5".
  std::optional<std::string> pct_change;

  static constexpr record::RecordInfo kRecord{
      "HolderRowDto", "vek_agent::dto::company::HolderRowDto",
      "One institutional or fund holder position; `value` in the company's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("holder", s.holder);
    v.field("shares", s.shares);
    v.field("pct_held", s.pct_held, "Percent of shares outstanding held (8.34 == 8.34%).");
    v.field("value", s.value);
    v.field("report_date", s.report_date);
    v.field("pct_change", s.pct_change, "Change in position since the prior report, in percent.");
  }
};

// Filled by position from the overview's insider holders. Everything but the name may be unknown,
// each independently of the others, so a known transaction does not promise a known date.
struct InsiderHolderDto {
  std::string name;
  std::optional<std::string> relation;
  std::optional<uint64_t> shares;
  std::optional<std::string> latest_transaction;
  std::optional<vek::core::Date> transaction_date;

  static constexpr record::RecordInfo kRecord{"InsiderHolderDto", "vek_agent::dto::company::InsiderHolderDto",
                                              "One insider's holding and most recent transaction."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("name", s.name);
    v.field("relation", s.relation);
    v.field("shares", s.shares);
    v.field("latest_transaction", s.latest_transaction);
    v.field("transaction_date", s.transaction_date);
  }
};

// One transaction as reported. Unlike HolderRowDto::value, the amount here is a decimal copied
// straight from the overview.
struct InsiderTransactionDto {
  std::string insider;
  std::optional<std::string> relation;
  // Not optional: a transaction without a description has an empty text, not null.
  std::string text;
  std::optional<uint64_t> shares;
  CompanyDecimal value;
  std::optional<vek::core::Date> date;

  static constexpr record::RecordInfo kRecord{
      "InsiderTransactionDto", "vek_agent::dto::company::InsiderTransactionDto",
      "One reported insider transaction; `value` in the company's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("insider", s.insider);
    v.field("relation", s.relation);
    v.field("text", s.text, "Yahoo's description of the transaction, e.g. `Sale at price 232.14`.");
    v.field("shares", s.shares);
    v.field("value", s.value);
    v.field("date", s.date);
  }
};

// Insider buying set against selling. The counts and the net figure are each copied from the
// overview and none is computed from the others, so net_shares can be known while the two sides
// are null.
struct NetInsiderDto {
  std::string period;
  std::optional<uint64_t> buy_shares;
  std::optional<uint64_t> sell_shares;
  // Signed, unlike the two counts above: 1,000 bought against 1,500 sold is -500.
  std::optional<int64_t> net_shares;  // negative for net selling
  // Already converted to percent by from_overview: a fraction of 0.012 is 1.2 here.
  CompanyDecimal net_pct;

  static constexpr record::RecordInfo kRecord{"NetInsiderDto", "vek_agent::dto::company::NetInsiderDto",
                                              "Net insider buying/selling over a stated period."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("period", s.period);
    v.field("buy_shares", s.buy_shares);
    v.field("sell_shares", s.sell_shares);
    v.field("net_shares", s.net_shares);
    v.field("net_pct", s.net_pct, "Net activity in percent of shares outstanding.");
  }
};

// Null as a whole when the overview has no short-interest block; inside a present block each
// figure can still be null by itself.
struct ShortInterestDto {
  std::optional<uint64_t> shares_short;
  // A number, not a date; the dates are in as_of and prior_as_of.
  std::optional<uint64_t> prior_month;
  CompanyDecimal pct_float;
  std::optional<vek::core::Date> as_of;
  std::optional<vek::core::Date> prior_as_of;
  // Days, not a share, so it is the one ratio in this record that is not multiplied by 100.
  CompanyDecimal short_ratio;

  static constexpr record::RecordInfo kRecord{"ShortInterestDto", "vek_agent::dto::company::ShortInterestDto",
                                              "Short interest and days to cover."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("shares_short", s.shares_short);
    v.field("prior_month", s.prior_month);
    v.field("pct_float", s.pct_float, "Short interest in percent of float.");
    v.field("as_of", s.as_of);
    v.field("prior_as_of", s.prior_as_of);
    v.field("short_ratio", s.short_ratio, "Days to cover at average volume.");
  }
};

// The holders and the short interest of a company. Its parts come from separate pieces of the
// overview, so the summary percentages can be null while the lists have rows, or the other way
// round.
struct CompanyOwnershipDto {
  CompanyDecimal insiders_pct;
  CompanyDecimal institutions_pct;
  // Measured against the float, a smaller base than all shares, so it can exceed institutions_pct:
  // 60 shares held out of 100 outstanding, of which 80 float, is 60 percent by one and 75 by the
  // other.
  CompanyDecimal institutions_float_pct;
  std::optional<uint64_t> institutions_count;
  // Holds every row of the overview in its order; no sorting or cut to a fixed number happens on
  // the way in.
  std::vector<HolderRowDto> top_institutions;
  std::vector<HolderRowDto> top_funds;
  std::vector<InsiderHolderDto> insider_holders;
  std::vector<InsiderTransactionDto> insider_transactions;
  std::optional<NetInsiderDto> net_insider;
  std::optional<ShortInterestDto> short_interest;

  static CompanyOwnershipDto from_overview(const vek::core::CompanyOverview& o);

  static constexpr record::RecordInfo kRecord{
      "CompanyOwnershipDto", "vek_agent::dto::company::CompanyOwnershipDto",
      "`ownership`: who holds the company and how heavily it is shorted."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("insiders_pct", s.insiders_pct, "Percent of shares held by insiders (1.65 == 1.65%).");
    v.field("institutions_pct", s.institutions_pct, "Percent of shares held by institutions.");
    v.field("institutions_float_pct", s.institutions_float_pct, "Percent of *float* held by institutions.");
    v.field("institutions_count", s.institutions_count);
    v.field("top_institutions", s.top_institutions);
    v.field("top_funds", s.top_funds);
    v.field("insider_holders", s.insider_holders);
    v.field("insider_transactions", s.insider_transactions);
    v.field("net_insider", s.net_insider);
    v.field("short_interest", s.short_interest);
  }
};

// The user's position in three money views: value in the price's currency, cost in the currency
// paid, and both again in the base currency. If shares priced in USD were paid for in EUR,
// cost_currency is EUR and unrealized_gain is null, since the two cannot be subtracted;
// unrealized_gain_base still can give the result.
struct InPortfolioDto {
  // Tells of any nonzero position, while quantity is a sum over accounts. Positions of 10 and -10
  // add up to 0 with held still true, so one must not be derived from the other.
  bool held = false;
  std::string currency;
  vek::core::Decimal quantity;
  CompanyDecimal market_value;
  CompanyDecimal cost_basis;
  std::optional<std::string> cost_currency;
  CompanyDecimal unrealized_gain;
  std::string base_currency;
  CompanyDecimal market_value_base;
  CompanyDecimal cost_basis_base;
  CompanyDecimal unrealized_gain_base;
  std::vector<std::string> account_ids;  // aliases, never stored ids
  std::vector<TagDto> tags;
  uint32_t note_count = 0;

  static constexpr record::RecordInfo kRecord{
      "InPortfolioDto", "vek_agent::dto::company::InPortfolioDto",
      "`in_portfolio`: this ticker's place in the user's own portfolio. Present\nonly when the "
      "`read_portfolio` capability is also enabled.\n\nNote counts rather than note bodies: `list_notes` is "
      "one call away, and\ninlining research notes here would make a routine profile lookup\nunboundedly "
      "large."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("held", s.held, "True when at least one account holds a nonzero position.");
    v.field("currency", s.currency,
            "ISO 4217 code `market_value` and `unrealized_gain` are in: the price's (the quote's\n"
            "when it states one, else the security's own), without conversion into the base\n"
            "currency; a money-market fund's, the one its cost was paid in.");
    v.field("quantity", s.quantity, "Total shares across every account.");
    v.field(
        "market_value", s.market_value,
        "Market value at the security page's price (the latest cached quote, or the\nnewest stored daily "
        "close when that bar is newer than the quote), when a\nquote exists with a price above zero (Vek "
        "takes a price of zero for no price). A money-market fund is cash, at its stored cost\n"
        "whatever its price, as `list_holdings` gives it; null when it was paid in more than\none currency.");
    v.field("cost_basis", s.cost_basis,
            "The holdings' costs added up, in `cost_currency`: each the broker's reported basis when it\n"
            "reports one, else the ledger's; null when they were paid in more than one currency\n"
            "(`cost_basis_base` adds them up), and when no share has a known cost.");
    v.field("cost_currency", s.cost_currency,
            "ISO 4217 code `cost_basis` is in: what the holdings were paid in, which need not be\n"
            "`currency`; null with `cost_basis`.");
    // Not simply market_value less cost_basis. With 10 shares at 50, of which 6 have a known cost
    // of 40 each, market_value is 500 and cost_basis 240, but the gain is 300 less 240, which is
    // 60.
    v.field("unrealized_gain", s.unrealized_gain,
            "Market value less cost basis, shares of no known cost left out of both, when a quote\n"
            "is available and the cost is in `currency`; else null (`unrealized_gain_base` has it).\n"
            "Null for a money-market fund, which is cash, and when no share has a known cost.");
    v.field("base_currency", s.base_currency,
            "ISO 4217 code of the portfolio's base currency, which the `_base` figures\nare in.");
    v.field("market_value_base", s.market_value_base,
            "The security page's Value: every holding's market value in the base currency\nat the page's "
            "price (as `market_value`) and the latest stored rate (a money-market\nfund at its cost, as "
            "cash); null without a price above zero or without a rate.");
    v.field(
        "cost_basis_base", s.cost_basis_base,
        "The security page's Cost: what was paid in the base currency, each lot at\nits trade date's "
        "rate (the broker's reported basis where one is reported);\nnull when no share has a known cost, "
        "when no rate converts some holding's\ncost (unknown, never counted as 0), and for a money-market "
        "fund, which is\ncounted as cash, in no cost or gain.");
    // Cost uses the rate of each trade date and value the latest one. Shares bought for 100 at a
    // rate of 0.90 and still worth 100 at 0.95 cost 90 and are worth 95 in base currency: a gain
    // of 5 where unrealized_gain shows 0.
    v.field("unrealized_gain_base", s.unrealized_gain_base,
            "The security page's Gain: the value of the shares of known cost less\n`cost_basis_base`, so it "
            "takes in the currency's move since each purchase;\nnull when either is not known.");
    v.field("account_ids", s.account_ids, "Opaque account aliases holding this security.");
    v.field("tags", s.tags);
    v.field("note_count", s.note_count, "How many notes link to this security.");
  }
};

// The root of the answer. An empty optional section says only that nothing was served; the reason
// is in sections, so both have to be filled together.
struct CompanyDto {
  std::string ticker;
  std::optional<std::string> currency;
  std::optional<CompanyProfileDto> profile;
  std::optional<CompanyEstimatesDto> estimates;
  std::optional<CompanyOwnershipDto> ownership;
  // The optional around the vector keeps two cases apart: no value means the section was not
  // served, an empty list means it was served and nothing was found.
  std::optional<std::vector<RelatedSecurityDto>> related;
  std::optional<InPortfolioDto> in_portfolio;
  std::vector<selectors::SectionStatusDto> sections;
  std::optional<vek::core::Instant> fetched_at;
  bool stale = false;

  static constexpr record::RecordInfo kRecord{
      "CompanyDto", "vek_agent::dto::company::CompanyDto",
      "`get_company` output. Sections the caller did not request are absent;\n`sections` reports what was "
      "served and why anything is missing."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker);
    // With Omit an empty optional drops its key from the answer. Fields without it, such as
    // fetched_at, keep their key and show null.
    v.field("currency", s.currency,
            "ISO 4217 code every amount of `profile`, `estimates` and `ownership` is in: the\n"
            "company's own, as its overview gives it (each related security names its own, and\n"
            "`in_portfolio` its own). Absent without an overview.",
            record::Absent::Omit);
    v.field("profile", s.profile, "", record::Absent::Omit);
    v.field("estimates", s.estimates, "", record::Absent::Omit);
    v.field("ownership", s.ownership, "", record::Absent::Omit);
    v.field("related", s.related, "", record::Absent::Omit);
    v.field("in_portfolio", s.in_portfolio, "", record::Absent::Omit);
    // Written without Omit, since it accounts for the section keys that may be absent above.
    v.field("sections", s.sections, "Per-section outcome, in the registry's declaration order.");
    v.field("fetched_at", s.fetched_at, "When the underlying overview snapshot was fetched.");
    // The limit itself counts as stale: a snapshot aged exactly 24 hours is reported true.
    v.field("stale", s.stale,
            "True when the served snapshot's own age is at or past the 24h\nfreshness TTL: a refresh was "
            "attempted and did not succeed.");
  }
};

}  // namespace vek::agent::dto
