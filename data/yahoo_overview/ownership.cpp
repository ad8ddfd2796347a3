/*
 * Turns the ownership modules of a quote-summary answer into records. The list functions share
 * rows_of, which runs a row reader over each element and keeps the rows that have a name; the
 * single-record functions look up their own module and return nothing when it holds nothing
 * usable. All lean on the lenient readers, which accept null, so a missing module passes through
 * as absent fields without checks on the way.
 */
#include "data/yahoo_overview/ownership.h"

#include "data/yahoo_overview/readers.h"

namespace vek::data::yahoo_overview {

using core::json::Value;

namespace {
namespace ownership_detail {

// Read takes an element and returns an optional Row; an empty one drops that element and the loop
// goes on, so one bad row does not cost the others. A null or non-array list gives no rows.
template <class Row, class Read>
std::vector<Row> rows_of(const Value* list, Read read) {
  std::vector<Row> out;
  if (!is_array(list)) return out;
  for (const Value& el : list->items) {
    if (auto row = read(el)) out.push_back(std::move(*row));
  }
  return out;
}

}  // namespace ownership_detail
}  // namespace

std::optional<core::OwnershipSummary> ownership_summary(const Value* r) {
  const Value* m = member(r, "majorHoldersBreakdown");
  core::OwnershipSummary s;
  s.insiders_pct = decimal_member(m, "insidersPercentHeld");
  s.institutions_pct = decimal_member(m, "institutionsPercentHeld");
  s.institutions_float_pct = decimal_member(m, "institutionsFloatPercentHeld");
  s.institutions_count = count_member(m, "institutionsCount");
  // Tests presence, not value: an insidersPercentHeld of 0 keeps the summary, while a missing
  // module leaves all four absent and gives none.
  if (!s.insiders_pct && !s.institutions_pct && !s.institutions_float_pct && !s.institutions_count)
    return std::nullopt;
  return s;
}

std::optional<core::HolderRow> holder_row(const Value& el) {
  auto holder = text_member(&el, "organization");
  // The holder's name is the one required field; the others stay absent when the answer lacks
  // them.
  if (!holder) return std::nullopt;
  core::HolderRow row;
  row.holder = std::move(*holder);
  row.shares = count_member(&el, "position");
  row.pct_held = decimal_member(&el, "pctHeld");
  row.value = decimal_member(&el, "value");
  row.report_date = date_member(&el, "reportDate");
  row.pct_change = decimal_member(&el, "pctChange");
  return row;
}

std::vector<core::HolderRow> holder_rows(const Value* r, std::string_view module) {
  using namespace ownership_detail;  // NOLINT: function scope
  // A missing result, module or list makes the chain null, which rows_of reads as an empty list.
  return rows_of<core::HolderRow>(member(member(r, module), "ownershipList"), holder_row);
}

// Takes the list itself, unlike holder_rows, which finds it in the result.
std::vector<core::InsiderHolder> insider_holder_rows(const Value* holders) {
  using namespace ownership_detail;  // NOLINT: function scope
  return rows_of<core::InsiderHolder>(holders, [](const Value& el) -> std::optional<core::InsiderHolder> {
    auto name = text_member(&el, "name");
    if (!name) return std::nullopt;
    core::InsiderHolder h;
    h.name = std::move(*name);
    h.relation = text_member(&el, "relation");
    h.shares = count_member(&el, "positionDirect");
    // The transaction is kept as the answer words it, and its date is read apart from it, so
    // either may be absent alone.
    h.latest_transaction = text_member(&el, "transactionDescription");
    h.transaction_date = date_member(&el, "latestTransDate");
    return h;
  });
}

std::vector<core::InsiderTransaction> insider_transaction_rows(const Value* transactions) {
  using namespace ownership_detail;  // NOLINT: function scope
  return rows_of<core::InsiderTransaction>(
      transactions, [](const Value& el) -> std::optional<core::InsiderTransaction> {
        auto insider = text_member(&el, "filerName");
        if (!insider) return std::nullopt;
        core::InsiderTransaction t;
        t.insider = std::move(*insider);
        t.relation = text_member(&el, "filerRelation");
        // The text is a plain string in the record, so a missing one becomes empty where the
        // relation stays absent.
        t.text = text_member(&el, "transactionText").value_or(std::string());
        t.shares = count_member(&el, "shares");
        t.value = decimal_member(&el, "value");
        t.date = date_member(&el, "startDate");
        return t;
      });
}

std::optional<core::NetInsiderActivity> net_insider_activity(const Value* r) {
  const Value* n = member(r, "netSharePurchaseActivity");
  auto period = text_member(n, "period");
  // The figures mean little without the span they cover, so a missing period drops the whole
  // record.
  if (!period) return std::nullopt;
  core::NetInsiderActivity a;
  a.period = std::move(*period);
  a.buy_shares = count_member(n, "buyShares");
  a.sell_shares = count_member(n, "sellShares");
  // The net figure is signed: after more selling than buying it may be -500, which count_member
  // would read as absent.
  a.net_shares = integer_value(raw_member(n, "netShares"));
  a.net_pct = decimal_member(n, "netPercentInsiderShares");
  return a;
}

std::optional<core::ShortInterest> short_interest(const Value* r) {
  const Value* k = member(r, "defaultKeyStatistics");
  if (!k) return std::nullopt;
  core::ShortInterest s;
  s.shares_short = count_member(k, "sharesShort");
  s.prior_month = count_member(k, "sharesShortPriorMonth");
  s.pct_float = decimal_member(k, "shortPercentOfFloat");
  s.as_of = date_member(k, "dateShortInterest");
  s.prior_as_of = date_member(k, "sharesShortPreviousMonthDate");
  s.short_ratio = decimal_member(k, "shortRatio");
  // A module that is present but holds none of these six fields gives no record; a single one,
  // even a lone date, is enough to keep it.
  if (!s.shares_short && !s.prior_month && !s.pct_float && !s.as_of && !s.prior_as_of && !s.short_ratio)
    return std::nullopt;
  return s;
}

}  // namespace vek::data::yahoo_overview
