#include "core/earnings_listing.h"

#include <algorithm>
#include <chrono>

namespace vek::core::earnings_listing_detail {
namespace {

std::optional<std::string> decimal_text(const std::optional<Decimal>& d) {
  if (!d) return std::nullopt;
  return d->to_string();
}

void opt_string(json::Writer& w, std::string_view key, const std::optional<std::string>& v) {
  w.key(key);
  if (v)
    w.string(*v);
  else
    w.null();
}

void write_entry(json::Writer& w, const EarningsEntryDto& e) {
  w.begin_object();
  w.key("ticker").string(e.ticker);
  w.key("name").string(e.name);
  w.key("currency").string(e.currency);
  w.key("earnings");
  if (e.earnings) {
    const EarningsSummaryDto& s = *e.earnings;
    w.begin_object();
    w.key("period").string(s.period);
    opt_string(w, "eps_actual", s.eps_actual);
    opt_string(w, "eps_estimate", s.eps_estimate);
    opt_string(w, "revenue", s.revenue);
    opt_string(w, "revenue_yoy_pct", s.revenue_yoy_pct);
    opt_string(w, "next_earnings_date", s.next_earnings_date);
    w.end_object();
  } else {
    w.null();
  }
  opt_string(w, "next_earnings_date", e.next_earnings_date);
  w.key("earnings_history").begin_array();
  for (const EarningsQuarterDto& q : e.earnings_history) {
    w.begin_object();
    w.key("period").string(q.period);
    opt_string(w, "eps_actual", q.eps_actual);
    opt_string(w, "eps_estimate", q.eps_estimate);
    opt_string(w, "revenue", q.revenue);
    opt_string(w, "earnings", q.earnings);
    w.end_object();
  }
  w.end_array();
  w.key("fetched_at").string(e.fetched_at);
  w.key("stale").boolean(e.stale);
  w.end_object();
}

}  // namespace
}  // namespace vek::core::earnings_listing_detail

namespace vek::core {

EarningsEntryDto EarningsEntryDto::from_overview(std::string ticker, const CompanyOverview& o, bool stale,
                                                 bool include_history) {
  namespace d = earnings_listing_detail;
  EarningsEntryDto e;
  e.ticker = std::move(ticker);
  e.name = o.name;
  e.currency = std::string(code(o.currency));
  if (o.earnings) {
    const EarningsSummary& s = *o.earnings;
    EarningsSummaryDto dto{s.period,
                           d::decimal_text(s.eps_actual),
                           d::decimal_text(s.eps_estimate),
                           d::decimal_text(s.revenue),
                           d::decimal_text(s.revenue_yoy_pct),
                           std::nullopt};
    if (s.next_earnings_date) dto.next_earnings_date = format_date(*s.next_earnings_date);
    e.next_earnings_date = dto.next_earnings_date;
    e.earnings = std::move(dto);
  }
  if (include_history) {
    for (const EarningsQuarter& q : o.earnings_history)
      e.earnings_history.push_back({q.period, d::decimal_text(q.eps_actual), d::decimal_text(q.eps_estimate),
                                    d::decimal_text(q.revenue), d::decimal_text(q.earnings)});
  }
  e.fetched_at = format_rfc3339_offset(o.fetched_at);
  e.stale = stale;
  return e;
}

void EarningsDto::write_entry_list(json::Writer& w, std::string_view key,
                                   const std::vector<EarningsEntryDto>& entries) {
  w.key(key).begin_array();
  for (const EarningsEntryDto& e : entries) earnings_listing_detail::write_entry(w, e);
  w.end_array();
}

void EarningsDto::write_error_list(json::Writer& w, const std::vector<TickerErrorDto>& errors) {
  w.key("errors").begin_array();
  for (const TickerErrorDto& e : errors)
    w.begin_object()
        .key("ticker")
        .string(e.ticker)
        .key("code")
        .string(e.code)
        .key("message")
        .string(e.message)
        .end_object();
  w.end_array();
}

std::string EarningsDto::to_json() const {
  json::Writer w;
  w.begin_object();
  write_entry_list(w, "entries", entries);
  write_entry_list(w, "upcoming", upcoming);
  write_entry_list(w, "recently_reported", recently_reported);
  w.key("no_data").begin_array();
  for (const std::string& t : no_data) w.string(t);
  w.end_array();
  write_error_list(w, errors);
  w.key("as_of").string(as_of);
  w.end_object();
  return w.take();
}

namespace tools_company {

void order_upcoming(std::vector<EarningsEntryDto>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const EarningsEntryDto& a, const EarningsEntryDto& b) {
    return a.next_earnings_date.value_or("") < b.next_earnings_date.value_or("");
  });
}

void order_recently_reported(std::vector<EarningsEntryDto>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const EarningsEntryDto& a, const EarningsEntryDto& b) {
    return a.next_earnings_date.value_or("") > b.next_earnings_date.value_or("");
  });
}

uint32_t earnings_horizon_days(std::optional<uint32_t> requested) {
  if (!requested) return 90;
  return std::clamp<uint32_t>(*requested, 1, 365);
}

EarningsDto assemble_earnings(EarningsScope scope, std::span<const EarningsOutcome> outcomes, Date today,
                              uint32_t horizon_days, bool include_history) {
  EarningsDto dto;
  for (const EarningsOutcome& out : outcomes) {
    if (const auto* failure = std::get_if<EarningsFetchFailure>(&out.result)) {
      dto.errors.push_back({out.ticker, failure->code, failure->message});
      continue;
    }
    const auto& fetched = std::get<EarningsFetched>(out.result);
    if (scope == EarningsScope::Portfolio &&
        !(fetched.overview.earnings && fetched.overview.earnings->next_earnings_date)) {
      dto.no_data.push_back(out.ticker);
      continue;
    }
    dto.entries.push_back(
        EarningsEntryDto::from_overview(out.ticker, fetched.overview, fetched.stale, include_history));
  }
  if (scope == EarningsScope::Portfolio) {
    const std::string today_text = format_date(today);
    const std::string last_text =
        format_date(Date(std::chrono::sys_days(today) + std::chrono::days(horizon_days)));
    for (EarningsEntryDto& e : dto.entries) {
      const std::string& date = *e.next_earnings_date;
      if (date < today_text)
        dto.recently_reported.push_back(std::move(e));
      else if (date <= last_text)
        dto.upcoming.push_back(std::move(e));
    }
    dto.entries.clear();
  }
  order_upcoming(dto.upcoming);
  order_recently_reported(dto.recently_reported);
  std::sort(dto.no_data.begin(), dto.no_data.end());
  return dto;
}

}  // namespace tools_company
}  // namespace vek::core
