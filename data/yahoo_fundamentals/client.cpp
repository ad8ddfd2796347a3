/*
 * Requests one ticker's reported figures from Yahoo's time-series endpoint and folds the answer
 * into one record per frequency and period end. create_client prepares the HTTP client and the
 * checked base address; fetch_timeseries builds the URL from them, sends it and reports failures
 * by stage. A decoded body goes to periods_from_answer, which merges points of different series
 * that share a date, sorts the records and has coverage_of grade them. kSeriesNames drives both
 * the request and the way back to record fields, so a series added there needs its entry in
 * kFields at the same position.
 */
#include "data/yahoo_fundamentals/client.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "core/datetime.h"
#include "core/unicode.h"
#include "data/net/allowlist.h"
#include "data/net/url.h"

namespace vek::data::yahoo_fundamentals {

namespace {
namespace client_detail {

// Begins with a slash because it is appended straight to a base that ends without one.
constexpr std::string_view kPath = "/ws/fundamentals-timeseries/v1/finance/timeseries";
// 4,015 days. Leap days are not counted, so the window starts a few days short of eleven calendar
// years.
constexpr int64_t kHistoryDays = 11 * 365;

using Field = core::PeriodValue;

// Series name to the period field it fills, in the order of kSeriesNames.
constexpr Field kFields[] = {&core::FundamentalPeriod::revenue,
                             &core::FundamentalPeriod::gross_profit,
                             &core::FundamentalPeriod::operating_income,
                             &core::FundamentalPeriod::net_income,
                             &core::FundamentalPeriod::eps_diluted,
                             &core::FundamentalPeriod::shares_diluted,
                             &core::FundamentalPeriod::total_debt,
                             &core::FundamentalPeriod::cash_and_equivalents,
                             &core::FundamentalPeriod::total_equity,
                             &core::FundamentalPeriod::dep_amort,
                             &core::FundamentalPeriod::fcf,
                             &core::FundamentalPeriod::ebitda};
// Catches a missing or extra entry but not a wrong order: two swapped fields still compile and
// would file figures under each other's name.
static_assert(std::size(kFields) == std::size(kSeriesNames));

// Exact, case-sensitive match on the name without its frequency prefix, so "TotalRevenue" finds
// the revenue field and "annualTotalRevenue" finds none.
std::optional<Field> field_of(std::string_view metric) {
  for (size_t i = 0; i < std::size(kSeriesNames); ++i)
    if (kSeriesNames[i] == metric) return kFields[i];
  return std::nullopt;
}

// The quarter comes from the calendar month of the period end, not from the company's own fiscal
// year: month 9 gives (9 - 1) / 3 + 1 = 3, so September 2023 reads "Q3 2023". An annual period is
// named after the year it ends in.
std::string label_for(core::PeriodFreq freq, core::Date end) {
  const std::string year = std::to_string(static_cast<int>(end.year()));
  if (freq == core::PeriodFreq::Annual) return "FY" + year;
  const unsigned quarter = (static_cast<unsigned>(end.month()) - 1) / 3 + 1;
  return "Q" + std::to_string(quarter) + " " + year;
}

bool has_any_value(const core::FundamentalPeriod& p) {
  return std::any_of(std::begin(core::kPeriodValues), std::end(core::kPeriodValues),
                     [&](core::PeriodValue v) { return (p.*v).has_value(); });
}

std::string seconds_text(std::chrono::system_clock::time_point t) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
}

}  // namespace client_detail
}  // namespace

vek::Result<std::shared_ptr<const YahooFundamentalsClient>, DataError> create_client(
    const net::NetEnvironment& env) {
  net::ClientSettings settings;
  settings.name = "yahoo-fundamentals";
  settings.user_agent = std::string(net::kBrowserUserAgent);
  settings.request_timeout = env.timeouts.yahoo_request;
  settings.body_cap = net::kYahooBodyCap;
  auto http = net::build_client(env, std::move(settings));
  if (!http) return Err(DataError::http(std::move(http).error()));
  // Runs after the client is built, so a build failure is reported ahead of a refused host.
  VEK_TRY(std::string base, net::check_url(env.allowlist, env.bases.yahoo_query2));
  return std::make_shared<const YahooFundamentalsClient>(
      YahooFundamentalsClient{std::move(base), std::move(*http)});
}

std::string timeseries_types() {
  std::string out;
  for (std::string_view name : kSeriesNames) {
    // These two words are the prefixes periods_from_answer strips again; a change here has to be
    // made there too.
    for (std::string_view freq : {"annual", "quarterly"}) {
      if (!out.empty()) out += ',';
      out += freq;
      out += name;
    }
  }
  return out;
}

core::FundamentalsCoverage coverage_of(const std::vector<core::FundamentalPeriod>& periods) {
  using namespace client_detail;  // NOLINT: function scope
  // Quarterly revenue does not count towards Full: one annual period with revenue plus eight
  // quarters is Partial.
  const auto annual_with_revenue = std::count_if(periods.begin(), periods.end(), [](const auto& p) {
    return p.freq == core::PeriodFreq::Annual && p.revenue.has_value();
  });
  if (annual_with_revenue >= 2) return core::FundamentalsCoverage::Full;
  // Looks for a value, not just a period, since periods_from_answer can create a period in which
  // no field is set.
  if (std::any_of(periods.begin(), periods.end(), has_any_value)) return core::FundamentalsCoverage::Partial;
  return core::FundamentalsCoverage::None;
}

TimeseriesPeriods periods_from_answer(const TimeseriesBody& body, std::string_view ticker) {
  using namespace client_detail;  // NOLINT: function scope
  const std::string symbol = core::unicode::ascii_upper(ticker);
  std::vector<core::FundamentalPeriod> periods;
  // Finds the record for this frequency and date or appends a new one, which keeps the pair
  // unique. The reference points into the vector and a later append may move the elements, so use
  // it before the next call.
  auto period_for = [&](core::PeriodFreq freq, core::Date end) -> core::FundamentalPeriod& {
    for (auto& p : periods)
      if (p.freq == freq && p.period_end == end) return p;
    core::FundamentalPeriod p;
    p.symbol = symbol;
    p.freq = freq;
    p.period_end = end;
    p.fiscal_label = label_for(freq, end);
    p.source = core::PeriodSource::Yahoo;
    return periods.emplace_back(std::move(p));
  };
  for (const SeriesMap& result : body.result.value_or(std::vector<SeriesMap>{})) {
    for (const auto& [name, points] : result) {
      core::PeriodFreq freq;
      std::string_view metric = name;
      if (metric.starts_with("annual")) {
        freq = core::PeriodFreq::Annual;
        metric.remove_prefix(6);
      } else if (metric.starts_with("quarterly")) {
        freq = core::PeriodFreq::Quarterly;
        metric.remove_prefix(9);
      } else {
        // freq has no value on this path, so the series has to be skipped here.
        continue;
      }
      const auto field = field_of(metric);
      for (const auto& point : points) {
        // The finite check comes before the conversion to Decimal, so NaN and infinities do not
        // reach it.
        if (!point || !point->reported_value || !std::isfinite(*point->reported_value)) continue;
        auto end = core::parse_date(point->as_of_date);
        if (!end) continue;
        auto value = core::Decimal::from_double_shortest(*point->reported_value);
        if (!value) continue;
        // The period is created even when the metric has no field, which can leave a record
        // without values. If two points hit the same field and date, the later one overwrites the
        // earlier.
        core::FundamentalPeriod& p = period_for(freq, *end);
        if (field) p.*(*field) = *value;
      }
    }
  }
  // Annual before quarterly relies on the order of the PeriodFreq enumerators.
  std::stable_sort(periods.begin(), periods.end(), [](const auto& a, const auto& b) {
    return std::tie(a.freq, a.period_end) < std::tie(b.freq, b.period_end);
  });
  TimeseriesPeriods out;
  // Has to be computed before the vector is moved out on the next line.
  out.coverage = coverage_of(periods);
  out.periods = std::move(periods);
  return out;
}

vek::Result<TimeseriesPeriods, DataError> fetch_timeseries(const YahooFundamentalsClient& client,
                                                           std::string_view ticker,
                                                           std::chrono::system_clock::time_point now) {
  using namespace client_detail;  // NOLINT: function scope
  const std::string symbol = core::unicode::ascii_upper(ticker);
  // Whole seconds, because the query carries both bounds as epoch seconds.
  const auto end = std::chrono::floor<std::chrono::seconds>(now);
  const auto start = end - std::chrono::days(kHistoryDays);
  const std::string types = timeseries_types();
  const std::string period1 = seconds_text(start);
  const std::string period2 = seconds_text(end);
  net::Request request;
  // The symbol appears twice, as a path segment and as a query value, and is encoded separately
  // for each place.
  request.url = client.base + std::string(kPath) + "/" + net::encode_path_segment(symbol) + "?" +
                net::encode_query({{"symbol", symbol},
                                   {"type", types},
                                   {"period1", period1},
                                   {"period2", period2},
                                   {"merge", "false"}});
  auto answer = net::send(client.http, request);
  if (!answer) {
    // An oversized body also arrives as a send error; its kind is checked so that the message
    // names the right stage.
    const bool body = answer.error().kind == net::HttpError::Kind::BodyTooLarge;
    return Err(DataError::other((body ? "yahoo fundamentals body: " : "yahoo fundamentals send: ") +
                                answer.error().fmt()));
  }
  // Has to stand before the range check, which would turn an unknown ticker into an error. The
  // result is a success with no periods and coverage None.
  if (answer->status == 404) return TimeseriesPeriods{};
  if (answer->status < 200 || answer->status > 299)
    return Err(
        DataError::other("yahoo fundamentals http " + std::to_string(answer->status) + " for " + symbol));
  auto decoded = read_timeseries_answer(answer->body);
  if (!decoded) return Err(DataError::other("yahoo fundamentals parse: " + decoded.error().message));
  return periods_from_answer(*decoded, symbol);
}

}  // namespace vek::data::yahoo_fundamentals
