#pragma once
// The company overview: everything one fetch of market data tells about a listed company
// or fund, with its stored JSON text. Values are the source's own; absent means not
// reported, never zero. Stored text round-trips byte for byte: reading a text the writer
// produced and writing it again gives the same text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/json.h"

namespace vek::core {

// Latest reported quarter (or the current quarter's consensus) and the next report date.
struct EarningsSummary {
  std::string period;
  std::optional<Decimal> eps_actual;
  std::optional<Decimal> eps_estimate;
  std::optional<Decimal> revenue;
  std::optional<Decimal> revenue_yoy_pct;  // in percent: 5 means 5 %
  std::optional<Date> next_earnings_date;

  friend bool operator==(const EarningsSummary&, const EarningsSummary&) = default;
};

struct EarningsQuarter {
  std::string period;
  std::optional<Decimal> eps_actual;
  std::optional<Decimal> eps_estimate;
  std::optional<Decimal> revenue;
  std::optional<Decimal> earnings;  // net earnings as an amount

  friend bool operator==(const EarningsQuarter&, const EarningsQuarter&) = default;
};

struct EstimateRow {
  std::string period;  // "0q", "+1q", "0y", "+1y"
  std::optional<Date> end_date;
  std::optional<Decimal> eps_avg;
  std::optional<Decimal> eps_low;
  std::optional<Decimal> eps_high;
  std::optional<Decimal> revenue_avg;
  std::optional<Decimal> growth;  // fraction

  friend bool operator==(const EstimateRow&, const EstimateRow&) = default;
};

struct AnalystEstimates {
  std::optional<Decimal> target_mean;
  std::optional<Decimal> target_high;
  std::optional<Decimal> target_low;
  std::optional<uint32_t> analyst_count;
  std::optional<Decimal> recommendation_mean;  // 1.0 strong buy … 5.0 sell
  std::optional<std::string> recommendation_key;
  std::vector<EstimateRow> trend;  // required in the JSON form, may be empty

  friend bool operator==(const AnalystEstimates&, const AnalystEstimates&) = default;
};

struct OwnershipSummary {
  std::optional<Decimal> insiders_pct;
  std::optional<Decimal> institutions_pct;
  std::optional<Decimal> institutions_float_pct;
  std::optional<uint64_t> institutions_count;

  friend bool operator==(const OwnershipSummary&, const OwnershipSummary&) = default;
};

struct NetInsiderActivity {
  std::string period;
  std::optional<uint64_t> buy_shares;
  std::optional<uint64_t> sell_shares;
  std::optional<int64_t> net_shares;  // negative for net selling
  std::optional<Decimal> net_pct;

  friend bool operator==(const NetInsiderActivity&, const NetInsiderActivity&) = default;
};

struct ShortInterest {
  std::optional<uint64_t> shares_short;
  std::optional<uint64_t> prior_month;
  std::optional<Decimal> pct_float;
  std::optional<Date> as_of;
  std::optional<Date> prior_as_of;
  std::optional<Decimal> short_ratio;

  friend bool operator==(const ShortInterest&, const ShortInterest&) = default;
};

// One institutional or fund holder position.
struct HolderRow {
  std::string holder;
  std::optional<uint64_t> shares;
  std::optional<Decimal> pct_held;  // fraction
  std::optional<Decimal> value;
  std::optional<Date> report_date;
  std::optional<Decimal> pct_change;  // fraction

  friend bool operator==(const HolderRow&, const HolderRow&) = default;
};

struct InsiderHolder {
  std::string name;
  std::optional<std::string> relation;
  std::optional<uint64_t> shares;
  std::optional<std::string> latest_transaction;
  std::optional<Date> transaction_date;

  friend bool operator==(const InsiderHolder&, const InsiderHolder&) = default;
};

struct InsiderTransaction {
  std::string insider;
  std::optional<std::string> relation;
  std::string text;
  std::optional<uint64_t> shares;
  std::optional<Decimal> value;
  std::optional<Date> date;

  friend bool operator==(const InsiderTransaction&, const InsiderTransaction&) = default;
};

struct RelatedSecurity {
  std::string symbol;
  std::string name;
  std::optional<Decimal> last;
  Currency currency = Currency::USD;
  std::optional<Decimal> change_pct;  // unscaled, as the provider gives it

  friend bool operator==(const RelatedSecurity&, const RelatedSecurity&) = default;
};

struct CompanyOverview {
  std::string symbol;
  std::string name;
  std::optional<std::string> exchange;
  Currency currency = Currency::USD;
  std::optional<std::string> sector;
  std::optional<std::string> industry;
  std::optional<std::string> description;
  std::optional<uint64_t> employees;
  std::optional<std::string> website;
  std::optional<Decimal> market_cap;
  std::optional<Decimal> pe_ratio;
  std::optional<Decimal> forward_pe;
  std::optional<Decimal> dividend_yield;
  std::optional<Decimal> week52_high;
  std::optional<Decimal> week52_low;
  std::optional<Decimal> avg_volume;
  std::optional<Decimal> beta;
  std::optional<Decimal> open;
  std::optional<Decimal> prev_close;
  std::optional<Decimal> day_high;
  std::optional<Decimal> day_low;
  std::optional<Decimal> eps;
  std::optional<Decimal> profit_margin;
  std::optional<Decimal> return_on_equity;
  std::optional<Decimal> return_on_assets;
  std::optional<Decimal> ev_to_ebitda;
  std::optional<Decimal> price_to_sales;
  std::optional<Decimal> short_ratio;
  std::optional<uint64_t> shares_outstanding;
  std::optional<Decimal> week52_change;
  std::vector<RelatedSecurity> related;
  std::optional<EarningsSummary> earnings;
  std::vector<EarningsQuarter> earnings_history;
  std::optional<AnalystEstimates> estimates;
  std::optional<OwnershipSummary> ownership;
  std::vector<HolderRow> institutions;
  std::vector<HolderRow> funds;
  std::vector<InsiderHolder> insider_holders;
  std::vector<InsiderTransaction> insider_transactions;
  std::optional<NetInsiderActivity> net_insider;
  std::optional<ShortInterest> short_interest;
  Instant fetched_at{};

  friend bool operator==(const CompanyOverview&, const CompanyOverview&) = default;
};

// The agent's record of one holder row: decimals as their own text at full scale,
// the report date as year-month-day text.
struct HolderRowDto {
  std::string holder;
  std::optional<uint64_t> shares;
  std::optional<std::string> pct_held;
  std::optional<std::string> value;
  std::optional<std::string> report_date;
  std::optional<std::string> pct_change;

  friend bool operator==(const HolderRowDto&, const HolderRowDto&) = default;
};

namespace overview {

// Compact JSON, every field in declaration order, absent values as null, lists as [].
std::string to_json(const CompanyOverview& o);
// The whole record or the reader's error; never a partly filled record.
json::JResult<CompanyOverview> from_json(std::string_view text);

// The same forms for each contained record, for callers that embed them.
void write(json::Writer& w, const CompanyOverview& o);
void write(json::Writer& w, const EarningsSummary& r);
void write(json::Writer& w, const EarningsQuarter& r);
void write(json::Writer& w, const AnalystEstimates& r);
void write(json::Writer& w, const EstimateRow& r);
void write(json::Writer& w, const OwnershipSummary& r);
void write(json::Writer& w, const NetInsiderActivity& r);
void write(json::Writer& w, const ShortInterest& r);
void write(json::Writer& w, const HolderRow& r);
void write(json::Writer& w, const InsiderHolder& r);
void write(json::Writer& w, const InsiderTransaction& r);
void write(json::Writer& w, const RelatedSecurity& r);

json::JResult<CompanyOverview> read_overview(const json::Value& v);
json::JResult<EarningsSummary> read_earnings_summary(const json::Value& v);
json::JResult<EarningsQuarter> read_earnings_quarter(const json::Value& v);
json::JResult<AnalystEstimates> read_analyst_estimates(const json::Value& v);
json::JResult<EstimateRow> read_estimate_row(const json::Value& v);
json::JResult<OwnershipSummary> read_ownership_summary(const json::Value& v);
json::JResult<NetInsiderActivity> read_net_insider_activity(const json::Value& v);
json::JResult<ShortInterest> read_short_interest(const json::Value& v);
json::JResult<HolderRow> read_holder_row(const json::Value& v);
json::JResult<InsiderHolder> read_insider_holder(const json::Value& v);
json::JResult<InsiderTransaction> read_insider_transaction(const json::Value& v);
json::JResult<RelatedSecurity> read_related_security(const json::Value& v);

// Row by row, in order, for the agent's top institutions and funds.
std::vector<HolderRowDto> holder_rows_to_dto(const std::vector<HolderRow>& rows);

}  // namespace overview
}  // namespace vek::core
