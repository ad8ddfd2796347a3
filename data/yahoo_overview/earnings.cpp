/*
 * Builds the earnings summary, the quarterly history and the analyst estimates from one
 * quote-summary result. The summary works through its sources in a fixed order, later ones filling
 * just what is still missing, so moving a block changes which figure wins. The history joins two
 * chart lists by their date label and falls back to "earningsHistory" when both are empty. Summary
 * and estimates come back as none when nothing useful was found, the history as an empty list.
 */
#include "data/yahoo_overview/earnings.h"

#include <algorithm>

#include "data/yahoo_overview/readers.h"

namespace vek::data::yahoo_overview {

using core::json::Value;

namespace {
namespace earnings_detail {

using core::Decimal;

// One above the largest uint32_t, so an accepted count fits the field it is cast to.
constexpr uint64_t kMaxAnalystCount = uint64_t{1} << 32;
// Trend rows with any other period code are left out by estimate_rows.
constexpr std::string_view kEstimatePeriods[] = {"0q", "+1q", "0y", "+1y"};

// The items of an array; anything else reads as no items.
const std::vector<Value>& items(const Value* v) {
  // Static, because the function returns a reference that must outlive the call even when there is
  // no array.
  static const std::vector<Value> kNone;
  return is_array(v) ? v->items : kNone;
}

// The "date" text of an object element.
const std::string* date_text(const Value& element) {
  // The returned pointer refers to the text inside the element, so it is valid as long as the
  // parsed document is.
  const Value* date = member(&element, "date");
  return date && date->kind == Value::Kind::String ? &date->text : nullptr;
}

// With a repeated label the first element wins; null when none carries it.
const Value* first_dated(const std::vector<Value>& list, const std::string& label) {
  for (const Value& el : list) {
    const std::string* date = date_text(el);
    if (date && *date == label) return &el;
  }
  return nullptr;
}

// The trend row of the current quarter, else the first row.
const Value* current_quarter_trend(const std::vector<Value>& trend) {
  for (const Value& el : trend) {
    const Value* period = member(&el, "period");
    if (period && period->kind == Value::Kind::String && period->text == "0q") return &el;
  }
  // The list must not be empty, which the caller checks first.
  return &trend.front();
}

// Divides by the absolute prior value so that a rise stays positive when the prior figure is
// negative: from -2 to 1 is 3 / 2 * 100 = 150. A missing or zero prior gives none, as does a
// failed step.
std::optional<Decimal> percent_change(const std::optional<Decimal>& cur,
                                      const std::optional<Decimal>& prior) {
  if (!cur || !prior || prior->is_zero()) return std::nullopt;
  auto diff = cur->checked_sub(*prior);
  if (!diff) return std::nullopt;
  auto ratio = diff->checked_div(prior->abs());
  if (!ratio) return std::nullopt;
  return ratio->checked_mul(Decimal(100));
}

}  // namespace earnings_detail
}  // namespace

// Prefers the formatted text of "quarter" and takes the plain "period" text when that is missing.
std::optional<std::string> period_label(const Value* row) {
  if (auto fmt = text_value(member(member(row, "quarter"), "fmt"))) return fmt;
  return text_value(member(row, "period"));
}

// Keeps the order of first appearance, which decides the row order in earnings_history.
void push_unique_label(std::vector<std::string>& labels, std::string_view label) {
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.emplace_back(label);
}

std::vector<core::EarningsQuarter> history_quarters(const Value* history) {
  using namespace earnings_detail;  // NOLINT: function scope
  std::vector<core::EarningsQuarter> out;
  for (const Value& el : items(history)) {
    if (el.kind != Value::Kind::Object) continue;
    core::EarningsQuarter q;
    q.eps_actual = decimal_member(&el, "epsActual");
    q.eps_estimate = decimal_member(&el, "epsEstimate");
    // A row needs at least one EPS figure and a label; revenue and earnings stay unset on this
    // path.
    if (!q.eps_actual && !q.eps_estimate) continue;
    auto label = period_label(&el);
    if (!label) continue;
    q.period = std::move(*label);
    out.push_back(std::move(q));
  }
  return out;
}

std::vector<core::EstimateRow> estimate_rows(const Value* trend) {
  using namespace earnings_detail;  // NOLINT: function scope
  std::vector<core::EstimateRow> out;
  for (const Value& el : items(trend)) {
    const Value* period = member(&el, "period");
    if (!period || period->kind != Value::Kind::String) continue;
    if (std::find(std::begin(kEstimatePeriods), std::end(kEstimatePeriods), period->text) ==
        std::end(kEstimatePeriods))
      continue;
    const Value* eps = member(&el, "earningsEstimate");
    core::EstimateRow row;
    row.period = period->text;
    row.end_date = date_member(&el, "endDate");
    row.eps_avg = decimal_member(eps, "avg");
    row.eps_low = decimal_member(eps, "low");
    row.eps_high = decimal_member(eps, "high");
    row.revenue_avg = decimal_member(member(&el, "revenueEstimate"), "avg");
    row.growth = decimal_member(&el, "growth");
    // A row with a known period is kept even when its figures are all missing, and it is then
    // enough for analyst_estimates to return a record.
    out.push_back(std::move(row));
  }
  return out;
}

std::optional<core::EarningsSummary> earnings_summary(const Value* r) {
  using namespace earnings_detail;  // NOLINT: function scope
  const Value* earnings = member(r, "earnings");
  const Value* chart = member(earnings, "earningsChart");
  const std::vector<Value>& quarterly = items(member(chart, "quarterly"));
  const std::vector<Value>& financials = items(member(member(earnings, "financialsChart"), "quarterly"));

  std::optional<std::string> period;
  core::EarningsSummary s;
  if (!quarterly.empty()) {
    // The last element is taken as the latest quarter; the lists are not sorted here.
    const Value& last = quarterly.back();
    if (const Value* date = member(&last, "date"); date && date->kind == Value::Kind::String)
      period = date->text;
    s.eps_actual = decimal_member(&last, "actual");
    s.eps_estimate = decimal_member(&last, "estimate");
  }
  // Fills the estimate alone, so the actual EPS can stay empty beside it. It also keeps the
  // history block below from running, as that one needs both to be missing.
  if (!s.eps_estimate && is_object(earnings))
    s.eps_estimate = decimal_member(chart, "currentQuarterEstimate");

  if (!financials.empty()) {
    s.revenue = decimal_member(&financials.back(), "revenue");
    // Index size - 5 lies four quarters before the last row: with five rows, row 4 is compared
    // with row 0, the same quarter a year earlier. Fewer rows leave the change to the trend block.
    if (financials.size() >= 5) {
      s.revenue_yoy_pct =
          percent_change(s.revenue, decimal_member(&financials[financials.size() - 5], "revenue"));
    }
  }

  const std::vector<Value>& dates =
      items(member(member(member(r, "calendarEvents"), "earnings"), "earningsDate"));
  if (!dates.empty()) {
    const Value* first = &dates.front();
    // The date may be an object with a "raw" member or the bare value itself; both end up in
    // epoch_date.
    if (const Value* raw = member(first, "raw")) first = raw;
    s.next_earnings_date = epoch_date(first);
  }

  const std::vector<Value>& history = items(member(member(r, "earningsHistory"), "history"));
  // Used when both EPS figures are missing, so that actual and estimate are taken from the same
  // history row. A period found earlier is kept.
  if (!s.eps_actual && !s.eps_estimate && !history.empty()) {
    const Value& last = history.back();
    s.eps_actual = decimal_member(&last, "epsActual");
    s.eps_estimate = decimal_member(&last, "epsEstimate");
    if (!period) period = period_label(&last);
  }

  const std::vector<Value>& trend = items(member(member(r, "earningsTrend"), "trend"));
  if ((!s.eps_estimate || !s.revenue || !s.revenue_yoy_pct) && !trend.empty()) {
    const Value* t = current_quarter_trend(trend);
    if (!s.eps_estimate) s.eps_estimate = decimal_member(member(t, "earningsEstimate"), "avg");
    if (!s.revenue) s.revenue = decimal_member(member(t, "revenueEstimate"), "avg");
    if (!s.revenue_yoy_pct) {
      // Growth arrives as a fraction and is stored in percent, like the result of percent_change:
      // 0.12 becomes 12.
      if (auto growth = decimal_member(member(t, "revenueEstimate"), "growth"))
        s.revenue_yoy_pct = growth->checked_mul(Decimal(100));
    }
    if (!period) period = text_member(t, "endDate");
  }

  // A growth percentage on its own does not make a summary. Without a period but with another
  // figure, the period becomes an empty text.
  if (!period && !s.eps_actual && !s.eps_estimate && !s.revenue && !s.next_earnings_date) return std::nullopt;
  s.period = period.value_or(std::string());
  return s;
}

std::vector<core::EarningsQuarter> earnings_history(const Value* r) {
  using namespace earnings_detail;  // NOLINT: function scope
  const Value* earnings = member(r, "earnings");
  const std::vector<Value>& quarterly = items(member(member(earnings, "earningsChart"), "quarterly"));
  const std::vector<Value>& financials = items(member(member(earnings, "financialsChart"), "quarterly"));
  // Either chart list is enough to stay on the chart path; "earningsHistory" is read when both are
  // empty.
  if (quarterly.empty() && financials.empty())
    return history_quarters(member(member(r, "earningsHistory"), "history"));

  std::vector<std::string> labels;
  // Financials come first, so labels found just in the EPS list go to the end: financials A, B and
  // EPS quarters B, C give A, B, C. Elements without a date text have no label and drop out.
  for (const auto* list : {&financials, &quarterly}) {
    for (const Value& el : *list) {
      if (const std::string* date = date_text(el)) push_unique_label(labels, *date);
    }
  }
  std::vector<core::EarningsQuarter> out;
  out.reserve(labels.size());
  for (std::string& label : labels) {
    // One of the two lookups may find nothing, and the row then lacks the figures of that list.
    const Value* c = first_dated(quarterly, label);
    const Value* f = first_dated(financials, label);
    core::EarningsQuarter q;
    q.eps_actual = decimal_member(c, "actual");
    q.eps_estimate = decimal_member(c, "estimate");
    q.revenue = decimal_member(f, "revenue");
    q.earnings = decimal_member(f, "earnings");
    // Moved last, because both lookups above still need the label.
    q.period = std::move(label);
    out.push_back(std::move(q));
  }
  return out;
}

std::optional<core::AnalystEstimates> analyst_estimates(const Value* r) {
  using namespace earnings_detail;  // NOLINT: function scope
  const Value* d = member(r, "financialData");
  core::AnalystEstimates e;
  e.target_mean = decimal_member(d, "targetMeanPrice");
  e.target_high = decimal_member(d, "targetHighPrice");
  e.target_low = decimal_member(d, "targetLowPrice");
  // The bound is tested before the cast, which would otherwise cut a larger count down to a wrong
  // small one. A count beyond it is left missing.
  if (auto count = count_member(d, "numberOfAnalystOpinions"); count && *count < kMaxAnalystCount)
    e.analyst_count = static_cast<uint32_t>(*count);
  e.recommendation_mean = decimal_member(d, "recommendationMean");
  e.recommendation_key = text_member(d, "recommendationKey");
  e.trend = estimate_rows(member(member(r, "earningsTrend"), "trend"));
  // One figure, a recommendation key or a trend row is enough for a record.
  if (!e.target_mean && !e.target_high && !e.target_low && !e.analyst_count && !e.recommendation_mean &&
      !e.recommendation_key && e.trend.empty())
    return std::nullopt;
  return e;
}

}  // namespace vek::data::yahoo_overview
