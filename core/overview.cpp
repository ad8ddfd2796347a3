/*
 * Converts a company overview and its nested records to JSON text and back, and turns holder rows
 * into a form that carries figures as text. Writing starts at to_json, which hands one writer down
 * through the write overloads, each of which emits one complete object. Reading starts at
 * from_json, which parses the text and gives the value to read_overview; that one passes the
 * nested read functions on as callbacks. The two directions meet only in the key names, which are
 * literals in the writers and tables addressed by position in the readers, so a change of fields
 * has to touch both sides.
 */
#include "core/overview.h"

#include "core/money_json.h"

namespace vek::core::overview_detail {
namespace {

using json::Value;
using json::Writer;

using json::RecordReader;

// The key is written even when the value is absent, with null in its place, so a record shows the
// same keys whatever is known. The other opt_ helpers keep to this as well.
void opt_decimal(Writer& w, std::string_view key, const std::optional<Decimal>& v) {
  w.key(key);
  if (v)
    w.decimal(*v);
  else
    w.null();
}
// Absent and empty stay distinct: no value gives null, while an empty string is still written as a
// string.
void opt_text(Writer& w, std::string_view key, const std::optional<std::string>& v) {
  w.key(key);
  if (v)
    w.string(*v);
  else
    w.null();
}
void opt_u64(Writer& w, std::string_view key, const std::optional<uint64_t>& v) {
  w.key(key);
  if (v)
    w.u64(*v);
  else
    w.null();
}
// The 32-bit value goes through the writer's u64 call; widening an unsigned number cannot change
// it.
void opt_u32(Writer& w, std::string_view key, const std::optional<uint32_t>& v) {
  w.key(key);
  if (v)
    w.u64(*v);
  else
    w.null();
}
// Signed, for a figure that may fall below zero; net_shares is the one field written through it.
void opt_i64(Writer& w, std::string_view key, const std::optional<int64_t>& v) {
  w.key(key);
  if (v)
    w.i64(*v);
  else
    w.null();
}
void opt_date(Writer& w, std::string_view key, const std::optional<Date>& v) {
  w.key(key);
  if (v)
    w.date(*v);
  else
    w.null();
}
// The call names its namespace, so argument-dependent lookup adds no overloads when the template
// is instantiated. The write overload for a new nested type must be declared above this point, as
// a header declaration is; a definition further down comes too late.
template <class T>
void opt_record(Writer& w, std::string_view key, const std::optional<T>& v) {
  w.key(key);
  if (v)
    overview::write(w, *v);
  else
    w.null();
}
// An empty vector gives an empty array and not null, and rows keep the order they have in the
// vector.
template <class T>
void record_list(Writer& w, std::string_view key, const std::vector<T>& rows) {
  w.key(key).begin_array();
  for (const T& r : rows) overview::write(w, r);
  w.end_array();
}

// Absent stays absent, so a reader of the result can still tell an unknown figure from a zero,
// which becomes text.
std::optional<std::string> decimal_text(const std::optional<Decimal>& d) {
  if (!d) return std::nullopt;
  return d->to_string();
}

// The position of a name in these tables is the number its read function passes to the record
// reader: here period is 0 and next_earnings_date is 5. Inserting or moving a name means
// renumbering the calls below, while adding one at the end leaves the earlier numbers valid.
constexpr std::string_view kEarningsSummaryFields[] = {"period",  "eps_actual",      "eps_estimate",
                                                       "revenue", "revenue_yoy_pct", "next_earnings_date"};
constexpr std::string_view kEarningsQuarterFields[] = {"period", "eps_actual", "eps_estimate", "revenue",
                                                       "earnings"};
constexpr std::string_view kAnalystEstimatesFields[] = {
    "target_mean",         "target_high",        "target_low", "analyst_count",
    "recommendation_mean", "recommendation_key", "trend"};
constexpr std::string_view kEstimateRowFields[] = {"period",   "end_date",    "eps_avg", "eps_low",
                                                   "eps_high", "revenue_avg", "growth"};
constexpr std::string_view kOwnershipSummaryFields[] = {"insiders_pct", "institutions_pct",
                                                        "institutions_float_pct", "institutions_count"};
constexpr std::string_view kNetInsiderFields[] = {"period", "buy_shares", "sell_shares", "net_shares",
                                                  "net_pct"};
constexpr std::string_view kShortInterestFields[] = {"shares_short", "prior_month", "pct_float",
                                                     "as_of",        "prior_as_of", "short_ratio"};
// Serves two lists of the overview, since institutions and funds are both read as holder rows.
constexpr std::string_view kHolderRowFields[] = {"holder", "shares",      "pct_held",
                                                 "value",  "report_date", "pct_change"};
constexpr std::string_view kInsiderHolderFields[] = {"name", "relation", "shares", "latest_transaction",
                                                     "transaction_date"};
constexpr std::string_view kInsiderTransactionFields[] = {"insider", "relation", "text",
                                                          "shares",  "value",    "date"};
constexpr std::string_view kRelatedSecurityFields[] = {"symbol", "name", "last", "currency", "change_pct"};
// The top-level keys stand in the order in which write emits them. Plain values fill 0 to 29,
// nested records and lists 30 to 40, and fetched_at closes the table at 41.
constexpr std::string_view kOverviewFields[] = {"symbol",
                                                "name",
                                                "exchange",
                                                "currency",
                                                "sector",
                                                "industry",
                                                "description",
                                                "employees",
                                                "website",
                                                "market_cap",
                                                "pe_ratio",
                                                "forward_pe",
                                                "dividend_yield",
                                                "week52_high",
                                                "week52_low",
                                                "avg_volume",
                                                "beta",
                                                "open",
                                                "prev_close",
                                                "day_high",
                                                "day_low",
                                                "eps",
                                                "profit_margin",
                                                "return_on_equity",
                                                "return_on_assets",
                                                "ev_to_ebitda",
                                                "price_to_sales",
                                                "short_ratio",
                                                "shares_outstanding",
                                                "week52_change",
                                                "related",
                                                "earnings",
                                                "earnings_history",
                                                "estimates",
                                                "ownership",
                                                "institutions",
                                                "funds",
                                                "insider_holders",
                                                "insider_transactions",
                                                "net_insider",
                                                "short_interest",
                                                "fetched_at"};
// Stops the build when a name is added or dropped without the count being updated, a reminder to
// look at the indexes in read_overview too. Swapping two names keeps the count, so their order
// still has to be compared by hand.
static_assert(std::size(kOverviewFields) == 42);

}  // namespace
}  // namespace vek::core::overview_detail

namespace vek::core::overview {

namespace d = overview_detail;

// The period has no null branch, in step with read_earnings_summary, which requires it.
void write(json::Writer& w, const EarningsSummary& r) {
  w.begin_object();
  w.key("period").string(r.period);
  d::opt_decimal(w, "eps_actual", r.eps_actual);
  d::opt_decimal(w, "eps_estimate", r.eps_estimate);
  d::opt_decimal(w, "revenue", r.revenue);
  d::opt_decimal(w, "revenue_yoy_pct", r.revenue_yoy_pct);
  d::opt_date(w, "next_earnings_date", r.next_earnings_date);
  w.end_object();
}

// The first four keys agree with those of EarningsSummary, but the fifth is earnings here and
// revenue_yoy_pct there, so the two layouts are not interchangeable.
void write(json::Writer& w, const EarningsQuarter& r) {
  w.begin_object();
  w.key("period").string(r.period);
  d::opt_decimal(w, "eps_actual", r.eps_actual);
  d::opt_decimal(w, "eps_estimate", r.eps_estimate);
  d::opt_decimal(w, "revenue", r.revenue);
  d::opt_decimal(w, "earnings", r.earnings);
  w.end_object();
}

// One row of the trend list; the AnalystEstimates overload reaches it through record_list.
void write(json::Writer& w, const EstimateRow& r) {
  w.begin_object();
  w.key("period").string(r.period);
  d::opt_date(w, "end_date", r.end_date);
  d::opt_decimal(w, "eps_avg", r.eps_avg);
  d::opt_decimal(w, "eps_low", r.eps_low);
  d::opt_decimal(w, "eps_high", r.eps_high);
  d::opt_decimal(w, "revenue_avg", r.revenue_avg);
  d::opt_decimal(w, "growth", r.growth);
  w.end_object();
}

// With nothing known the result is still an object, holding six nulls and an empty trend array.
// That differs from an overview without estimates, where opt_record writes null for the whole
// object.
void write(json::Writer& w, const AnalystEstimates& r) {
  w.begin_object();
  d::opt_decimal(w, "target_mean", r.target_mean);
  d::opt_decimal(w, "target_high", r.target_high);
  d::opt_decimal(w, "target_low", r.target_low);
  d::opt_u32(w, "analyst_count", r.analyst_count);
  d::opt_decimal(w, "recommendation_mean", r.recommendation_mean);
  d::opt_text(w, "recommendation_key", r.recommendation_key);
  d::record_list(w, "trend", r.trend);
  w.end_object();
}

// The percentages go out as stored; neither this function nor its reader scales them by 100.
void write(json::Writer& w, const OwnershipSummary& r) {
  w.begin_object();
  d::opt_decimal(w, "insiders_pct", r.insiders_pct);
  d::opt_decimal(w, "institutions_pct", r.institutions_pct);
  d::opt_decimal(w, "institutions_float_pct", r.institutions_float_pct);
  d::opt_u64(w, "institutions_count", r.institutions_count);
  w.end_object();
}

// The net figure is written as stored and not worked out from the other two. With 100 shares
// bought, 250 sold and no net_shares, the output holds null for it and not -150.
void write(json::Writer& w, const NetInsiderActivity& r) {
  w.begin_object();
  w.key("period").string(r.period);
  d::opt_u64(w, "buy_shares", r.buy_shares);
  d::opt_u64(w, "sell_shares", r.sell_shares);
  d::opt_i64(w, "net_shares", r.net_shares);
  d::opt_decimal(w, "net_pct", r.net_pct);
  w.end_object();
}

// The overview has a short_ratio key of its own. The two are separate fields, and nothing here
// keeps them equal.
void write(json::Writer& w, const ShortInterest& r) {
  w.begin_object();
  d::opt_u64(w, "shares_short", r.shares_short);
  d::opt_u64(w, "prior_month", r.prior_month);
  d::opt_decimal(w, "pct_float", r.pct_float);
  d::opt_date(w, "as_of", r.as_of);
  d::opt_date(w, "prior_as_of", r.prior_as_of);
  d::opt_decimal(w, "short_ratio", r.short_ratio);
  w.end_object();
}

// Writes the elements of both institutions and funds, so a change of keys here alters both arrays.
void write(json::Writer& w, const HolderRow& r) {
  w.begin_object();
  w.key("holder").string(r.holder);
  d::opt_u64(w, "shares", r.shares);
  d::opt_decimal(w, "pct_held", r.pct_held);
  d::opt_decimal(w, "value", r.value);
  d::opt_date(w, "report_date", r.report_date);
  d::opt_decimal(w, "pct_change", r.pct_change);
  w.end_object();
}

// latest_transaction is a text and not a nested InsiderTransaction; its day travels separately in
// transaction_date.
void write(json::Writer& w, const InsiderHolder& r) {
  w.begin_object();
  w.key("name").string(r.name);
  d::opt_text(w, "relation", r.relation);
  d::opt_u64(w, "shares", r.shares);
  d::opt_text(w, "latest_transaction", r.latest_transaction);
  d::opt_date(w, "transaction_date", r.transaction_date);
  w.end_object();
}

// Besides insider, text is written without a null branch, so a row with an empty description still
// carries the key that the reader requires.
void write(json::Writer& w, const InsiderTransaction& r) {
  w.begin_object();
  w.key("insider").string(r.insider);
  d::opt_text(w, "relation", r.relation);
  w.key("text").string(r.text);
  d::opt_u64(w, "shares", r.shares);
  d::opt_decimal(w, "value", r.value);
  d::opt_date(w, "date", r.date);
  w.end_object();
}

void write(json::Writer& w, const RelatedSecurity& r) {
  w.begin_object();
  w.key("symbol").string(r.symbol);
  w.key("name").string(r.name);
  d::opt_decimal(w, "last", r.last);
  // code gives the text form of the currency, which read_currency has to accept when the object is
  // read back.
  w.key("currency").string(code(r.currency));
  d::opt_decimal(w, "change_pct", r.change_pct);
  w.end_object();
}

// Besides the struct itself, a new field needs a call here, a name in kOverviewFields, a new count
// in the assertion and a call in read_overview.
void write(json::Writer& w, const CompanyOverview& o) {
  w.begin_object();
  w.key("symbol").string(o.symbol);
  w.key("name").string(o.name);
  d::opt_text(w, "exchange", o.exchange);
  w.key("currency").string(code(o.currency));
  d::opt_text(w, "sector", o.sector);
  d::opt_text(w, "industry", o.industry);
  d::opt_text(w, "description", o.description);
  d::opt_u64(w, "employees", o.employees);
  d::opt_text(w, "website", o.website);
  d::opt_decimal(w, "market_cap", o.market_cap);
  d::opt_decimal(w, "pe_ratio", o.pe_ratio);
  d::opt_decimal(w, "forward_pe", o.forward_pe);
  d::opt_decimal(w, "dividend_yield", o.dividend_yield);
  d::opt_decimal(w, "week52_high", o.week52_high);
  d::opt_decimal(w, "week52_low", o.week52_low);
  d::opt_decimal(w, "avg_volume", o.avg_volume);
  d::opt_decimal(w, "beta", o.beta);
  d::opt_decimal(w, "open", o.open);
  d::opt_decimal(w, "prev_close", o.prev_close);
  d::opt_decimal(w, "day_high", o.day_high);
  d::opt_decimal(w, "day_low", o.day_low);
  d::opt_decimal(w, "eps", o.eps);
  d::opt_decimal(w, "profit_margin", o.profit_margin);
  d::opt_decimal(w, "return_on_equity", o.return_on_equity);
  d::opt_decimal(w, "return_on_assets", o.return_on_assets);
  d::opt_decimal(w, "ev_to_ebitda", o.ev_to_ebitda);
  d::opt_decimal(w, "price_to_sales", o.price_to_sales);
  d::opt_decimal(w, "short_ratio", o.short_ratio);
  d::opt_u64(w, "shares_outstanding", o.shares_outstanding);
  d::opt_decimal(w, "week52_change", o.week52_change);
  // Nothing known takes two forms from here on: a company without earnings data gives null for
  // earnings but an empty array for earnings_history.
  d::record_list(w, "related", o.related);
  d::opt_record(w, "earnings", o.earnings);
  d::record_list(w, "earnings_history", o.earnings_history);
  d::opt_record(w, "estimates", o.estimates);
  d::opt_record(w, "ownership", o.ownership);
  d::record_list(w, "institutions", o.institutions);
  d::record_list(w, "funds", o.funds);
  d::record_list(w, "insider_holders", o.insider_holders);
  d::record_list(w, "insider_transactions", o.insider_transactions);
  d::opt_record(w, "net_insider", o.net_insider);
  d::opt_record(w, "short_interest", o.short_interest);
  // Written without a null branch, unlike the optional dates of the nested records; read_overview
  // requires it.
  w.key("fetched_at").timestamp_z(o.fetched_at);
  w.end_object();
}

// The text is taken only after write has closed the outermost object. The writer is local, so
// nothing carries over from one call to the next.
std::string to_json(const CompanyOverview& o) {
  json::Writer w;
  write(w, o);
  return w.take();
}

// The read functions share this shape: a record reader is set up with the value, a type name and a
// key table, then gets an index, a target and a conversion function for each field. The result of
// the single calls is not looked at here, so finish is where success or failure is decided;
// returning the record directly would lose an error.
json::JResult<EarningsSummary> read_earnings_summary(const json::Value& v) {
  d::RecordReader r(v, "EarningsSummary", d::kEarningsSummaryFields);
  EarningsSummary s;
  r.required(0, s.period, json::read_string);
  // The index alone ties a field to its key. Passing 2 here would fill eps_actual from
  // eps_estimate, and the compiler would not object, as both are decimals.
  r.optional(1, s.eps_actual, json::read_decimal);
  r.optional(2, s.eps_estimate, json::read_decimal);
  r.optional(3, s.revenue, json::read_decimal);
  r.optional(4, s.revenue_yoy_pct, json::read_decimal);
  r.optional(5, s.next_earnings_date, json::read_date);
  return r.finish(std::move(s));
}

// Index 4 means earnings here but revenue_yoy_pct in the summary, so calls copied between the two
// need checking against the table.
json::JResult<EarningsQuarter> read_earnings_quarter(const json::Value& v) {
  d::RecordReader r(v, "EarningsQuarter", d::kEarningsQuarterFields);
  EarningsQuarter q;
  r.required(0, q.period, json::read_string);
  r.optional(1, q.eps_actual, json::read_decimal);
  r.optional(2, q.eps_estimate, json::read_decimal);
  r.optional(3, q.revenue, json::read_decimal);
  r.optional(4, q.earnings, json::read_decimal);
  return r.finish(std::move(q));
}

// Has the same form as the json:: conversion functions, which lets read_analyst_estimates pass it
// on for the rows of its trend list.
json::JResult<EstimateRow> read_estimate_row(const json::Value& v) {
  d::RecordReader r(v, "EstimateRow", d::kEstimateRowFields);
  EstimateRow e;
  r.required(0, e.period, json::read_string);
  r.optional(1, e.end_date, json::read_date);
  r.optional(2, e.eps_avg, json::read_decimal);
  r.optional(3, e.eps_low, json::read_decimal);
  r.optional(4, e.eps_high, json::read_decimal);
  r.optional(5, e.revenue_avg, json::read_decimal);
  r.optional(6, e.growth, json::read_decimal);
  return r.finish(std::move(e));
}

json::JResult<AnalystEstimates> read_analyst_estimates(const json::Value& v) {
  d::RecordReader r(v, "AnalystEstimates", d::kAnalystEstimatesFields);
  AnalystEstimates a;
  r.optional(0, a.target_mean, json::read_decimal);
  r.optional(1, a.target_high, json::read_decimal);
  r.optional(2, a.target_low, json::read_decimal);
  r.optional(3, a.analyst_count, json::read_u32);
  r.optional(4, a.recommendation_mean, json::read_decimal);
  r.optional(5, a.recommendation_key, json::read_string);
  // The one list read through required_list; those of the overview go through list. The writer
  // emits the key even without rows, so its own output has an array here.
  r.required_list(6, a.trend, read_estimate_row);
  return r.finish(std::move(a));
}

// No field identifies this record: all four are read as optional, so it may come out with none of
// them set.
json::JResult<OwnershipSummary> read_ownership_summary(const json::Value& v) {
  d::RecordReader r(v, "OwnershipSummary", d::kOwnershipSummaryFields);
  OwnershipSummary o;
  r.optional(0, o.insiders_pct, json::read_decimal);
  r.optional(1, o.institutions_pct, json::read_decimal);
  r.optional(2, o.institutions_float_pct, json::read_decimal);
  r.optional(3, o.institutions_count, json::read_u64);
  return r.finish(std::move(o));
}

json::JResult<NetInsiderActivity> read_net_insider_activity(const json::Value& v) {
  d::RecordReader r(v, "NetInsiderActivity", d::kNetInsiderFields);
  NetInsiderActivity n;
  r.required(0, n.period, json::read_string);
  r.optional(1, n.buy_shares, json::read_u64);
  r.optional(2, n.sell_shares, json::read_u64);
  // The one signed conversion among the readers, because an unsigned type could not hold a net
  // sale such as -150.
  r.optional(3, n.net_shares, json::read_i64);
  r.optional(4, n.net_pct, json::read_decimal);
  return r.finish(std::move(n));
}

// Each conversion has to match the helper used in write: read_u64 goes with opt_u64, read_decimal
// with opt_decimal and read_date with opt_date.
json::JResult<ShortInterest> read_short_interest(const json::Value& v) {
  d::RecordReader r(v, "ShortInterest", d::kShortInterestFields);
  ShortInterest s;
  r.optional(0, s.shares_short, json::read_u64);
  r.optional(1, s.prior_month, json::read_u64);
  r.optional(2, s.pct_float, json::read_decimal);
  r.optional(3, s.as_of, json::read_date);
  r.optional(4, s.prior_as_of, json::read_date);
  r.optional(5, s.short_ratio, json::read_decimal);
  return r.finish(std::move(s));
}

// Only the holder's name is required, so a row may be a name with null for everything else, which
// is what write gives for such a row.
json::JResult<HolderRow> read_holder_row(const json::Value& v) {
  d::RecordReader r(v, "HolderRow", d::kHolderRowFields);
  HolderRow h;
  r.required(0, h.holder, json::read_string);
  r.optional(1, h.shares, json::read_u64);
  r.optional(2, h.pct_held, json::read_decimal);
  r.optional(3, h.value, json::read_decimal);
  r.optional(4, h.report_date, json::read_date);
  r.optional(5, h.pct_change, json::read_decimal);
  return r.finish(std::move(h));
}

// relation and latest_transaction are taken as plain text; no list of known words is applied here.
json::JResult<InsiderHolder> read_insider_holder(const json::Value& v) {
  d::RecordReader r(v, "InsiderHolder", d::kInsiderHolderFields);
  InsiderHolder h;
  r.required(0, h.name, json::read_string);
  r.optional(1, h.relation, json::read_string);
  r.optional(2, h.shares, json::read_u64);
  r.optional(3, h.latest_transaction, json::read_string);
  r.optional(4, h.transaction_date, json::read_date);
  return r.finish(std::move(h));
}

json::JResult<InsiderTransaction> read_insider_transaction(const json::Value& v) {
  d::RecordReader r(v, "InsiderTransaction", d::kInsiderTransactionFields);
  InsiderTransaction t;
  r.required(0, t.insider, json::read_string);
  r.optional(1, t.relation, json::read_string);
  // Required although relation before it is optional, matching the writer, which has no null for
  // it.
  r.required(2, t.text, json::read_string);
  r.optional(3, t.shares, json::read_u64);
  r.optional(4, t.value, json::read_decimal);
  r.optional(5, t.date, json::read_date);
  return r.finish(std::move(t));
}

json::JResult<RelatedSecurity> read_related_security(const json::Value& v) {
  d::RecordReader r(v, "RelatedSecurity", d::kRelatedSecurityFields);
  RelatedSecurity s;
  r.required(0, s.symbol, json::read_string);
  r.required(1, s.name, json::read_string);
  r.optional(2, s.last, json::read_decimal);
  // The counterpart of code in the writer. The currency is required even when last, the price it
  // would belong to, is absent.
  r.required(3, s.currency, read_currency);
  r.optional(4, s.change_pct, json::read_decimal);
  return r.finish(std::move(s));
}

// The indexes run from 0 to 41 without a gap, one for each name in kOverviewFields, and the calls
// keep the order of those in write.
json::JResult<CompanyOverview> read_overview(const json::Value& v) {
  d::RecordReader r(v, "CompanyOverview", d::kOverviewFields);
  CompanyOverview o;
  r.required(0, o.symbol, json::read_string);
  r.required(1, o.name, json::read_string);
  r.optional(2, o.exchange, json::read_string);
  r.required(3, o.currency, read_currency);
  r.optional(4, o.sector, json::read_string);
  r.optional(5, o.industry, json::read_string);
  r.optional(6, o.description, json::read_string);
  r.optional(7, o.employees, json::read_u64);
  r.optional(8, o.website, json::read_string);
  r.optional(9, o.market_cap, json::read_decimal);
  r.optional(10, o.pe_ratio, json::read_decimal);
  r.optional(11, o.forward_pe, json::read_decimal);
  r.optional(12, o.dividend_yield, json::read_decimal);
  r.optional(13, o.week52_high, json::read_decimal);
  r.optional(14, o.week52_low, json::read_decimal);
  // A decimal on both sides, unlike employees and shares_outstanding, which are whole numbers;
  // changing the type means changing the writer and this line together.
  r.optional(15, o.avg_volume, json::read_decimal);
  r.optional(16, o.beta, json::read_decimal);
  r.optional(17, o.open, json::read_decimal);
  r.optional(18, o.prev_close, json::read_decimal);
  r.optional(19, o.day_high, json::read_decimal);
  r.optional(20, o.day_low, json::read_decimal);
  r.optional(21, o.eps, json::read_decimal);
  r.optional(22, o.profit_margin, json::read_decimal);
  r.optional(23, o.return_on_equity, json::read_decimal);
  r.optional(24, o.return_on_assets, json::read_decimal);
  r.optional(25, o.ev_to_ebitda, json::read_decimal);
  r.optional(26, o.price_to_sales, json::read_decimal);
  // short_ratio is 27 here and 5 in the ShortInterest table. Indexes have meaning only within the
  // table their reader was set up with.
  r.optional(27, o.short_ratio, json::read_decimal);
  r.optional(28, o.shares_outstanding, json::read_u64);
  r.optional(29, o.week52_change, json::read_decimal);
  // From here to index 40 the conversion is another read function of this namespace, so each
  // nested object is read against its own key table, with its own indexes starting at 0.
  r.list(30, o.related, read_related_security);
  r.optional(31, o.earnings, read_earnings_summary);
  r.list(32, o.earnings_history, read_earnings_quarter);
  r.optional(33, o.estimates, read_analyst_estimates);
  r.optional(34, o.ownership, read_ownership_summary);
  r.list(35, o.institutions, read_holder_row);
  r.list(36, o.funds, read_holder_row);
  r.list(37, o.insider_holders, read_insider_holder);
  r.list(38, o.insider_transactions, read_insider_transaction);
  r.optional(39, o.net_insider, read_net_insider_activity);
  r.optional(40, o.short_interest, read_short_interest);
  r.required(41, o.fetched_at, json::read_timestamp);
  return r.finish(std::move(o));
}

// A parse failure goes back to the caller at once, so read_overview only gets a parsed value.
// Syntax errors and record errors reach the caller through the same result type.
json::JResult<CompanyOverview> from_json(std::string_view text) {
  VEK_TRY(const json::Value v, json::parse(text));
  return read_overview(v);
}

// Gives one output row for each input row, in the same order, and an empty vector for no rows.
// Decimals and dates become text, while share counts stay numbers.
std::vector<HolderRowDto> holder_rows_to_dto(const std::vector<HolderRow>& rows) {
  std::vector<HolderRowDto> out;
  out.reserve(rows.size());
  for (const HolderRow& r : rows) {
    HolderRowDto dto;
    dto.holder = r.holder;
    dto.shares = r.shares;
    dto.pct_held = d::decimal_text(r.pct_held);
    dto.value = d::decimal_text(r.value);
    // An unknown date leaves the field at its default. The check must come first, since reading an
    // empty optional with * is undefined behaviour.
    if (r.report_date) dto.report_date = format_date(*r.report_date);
    dto.pct_change = d::decimal_text(r.pct_change);
    // dto is built afresh in each pass, so its strings can be moved out instead of copied.
    out.push_back(std::move(dto));
  }
  return out;
}

}  // namespace vek::core::overview
