/*
 * Turns company overviews, filings, quotes and bars into chart events, snapshot entries and chart
 * bars, and hands them to the window through the mailbox. The events job goes through the
 * overviews first, then merges each symbol's filings into the entries made from them. Each job
 * gathers its results locally and writes to the mailbox once at its end, so a stop noticed in a
 * symbol loop publishes nothing of that run. A symbol whose fetch fails is logged and the loop
 * goes on with what else it has.
 */
#include "app/logic/services/jobs/market_loaders.h"

#include <algorithm>
#include <map>

#include "app/logic/services/background/background_filters.h"
#include "app/logic/services/jobs/job_env.h"
#include "core/unicode.h"
#include "data/clock.h"
#include "data/repo/overviews.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

int64_t day_seconds(core::Date d) {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::sys_days(d).time_since_epoch())
      .count();
}

// "%Y-%m-%d", or a quarter "1Q2025" (Q in either case) standing for its last day.
std::optional<core::Date> period_date(std::string_view label) {
  label = core::unicode::trim(label);
  if (auto d = core::parse_date(label)) return *d;
  // At least one year digit must follow the quarter, so shorter labels are refused before the
  // first two characters are read.
  if (label.size() < 3 || label[0] < '1' || label[0] > '4' || (label[1] != 'Q' && label[1] != 'q'))
    return std::nullopt;
  std::string_view year = label.substr(2);
  // Digits only and at most four of them, so std::stoi below can neither throw nor overflow.
  if (year.empty() || year.size() > 4 ||
      !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int y = std::stoi(std::string(year));
  const unsigned quarter = static_cast<unsigned>(label[0] - '0');
  // The quarter times three is its closing month: "2Q2025" gives month 6, and the last day of it
  // is 2025-06-30.
  const std::chrono::month m{quarter * 3};
  return core::Date{std::chrono::year{y} / m / std::chrono::last};
}

// Stable, so events with the same time keep the order they were added in.
void by_time(std::vector<state::ChartEvent>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
}

// Periodic families are kept in full, Current ones only up to kCurrentReportLimit, and forms of
// the family Other give no event.
std::vector<state::ChartEvent> filing_events(std::vector<data::repo::Filing> filings) {
  std::vector<data::repo::Filing> current;
  std::vector<data::repo::Filing> periodic;
  for (auto& f : filings) {
    const auto family = core::FilingFamily::from_form(f.form);
    if (family == core::FilingFamily::Current)
      current.push_back(std::move(f));
    else if (family != core::FilingFamily::Other)
      periodic.push_back(std::move(f));
  }
  // Newest first, so the resize cuts the oldest: of 100 current reports, the 20 filed earliest go.
  // The events are put back in time order at the end.
  std::stable_sort(current.begin(), current.end(),
                   [](const auto& a, const auto& b) { return a.filing_date > b.filing_date; });
  if (current.size() > kCurrentReportLimit) current.resize(kCurrentReportLimit);
  std::vector<state::ChartEvent> events;
  for (const auto& f : periodic) events.push_back(filing_event(f));
  for (const auto& f : current) events.push_back(filing_event(f));
  by_time(events);
  return events;
}

}  // namespace

std::vector<state::ChartEvent> overview_events(const core::CompanyOverview& overview, core::Date today) {
  std::vector<state::ChartEvent> out;
  for (const core::EarningsQuarter& q : overview.earnings_history) {
    auto date = period_date(q.period);
    // A label that does not read costs only its own quarter; the rest of the history still becomes
    // events.
    if (!date) {
      log::warn(kLogTarget, "earnings quarter period label unrecognized, skipping",
                {{"symbol", overview.symbol}, {"period", q.period}});
      continue;
    }
    state::ChartEvent e;
    e.kind = state::ChartEvent::Kind::Earnings;
    e.date = *date;
    e.time = day_seconds(*date);
    e.period = q.period;
    e.eps_actual = q.eps_actual;
    e.eps_estimate = q.eps_estimate;
    e.currency = overview.currency;
    out.push_back(std::move(e));
  }
  if (overview.earnings && overview.earnings->next_earnings_date) {
    const core::Date next = *overview.earnings->next_earnings_date;
    // A history event on the same day wins, since it can carry the actual figure; without this
    // test the day would show two earnings events.
    if (std::none_of(out.begin(), out.end(), [&](const auto& e) { return e.date == next; })) {
      state::ChartEvent e;
      e.kind = state::ChartEvent::Kind::Earnings;
      e.date = next;
      e.time = day_seconds(next);
      e.period = overview.earnings->period;
      e.eps_estimate = overview.earnings->eps_estimate;
      e.currency = overview.currency;
      // Strictly after today: a report dated today is not upcoming.
      e.upcoming = next > today;
      out.push_back(std::move(e));
    }
  }
  by_time(out);
  return out;
}

state::ChartEvent filing_event(const data::repo::Filing& filing) {
  std::vector<services::MarketEvent> made;
  services::append_filing_event(filing, made);
  // Relies on the call above having appended an event for the filing; front() on an empty vector
  // is undefined.
  const services::MarketEvent& m = made.front();
  state::ChartEvent e;
  e.kind = state::ChartEvent::Kind::Filing;
  e.time = m.time;
  e.date = filing.filing_date;
  e.form = m.form;
  e.family = m.family;
  e.accession = m.accession;
  e.report_date = m.report_date;
  e.url = m.url;
  return e;
}

void market_events_job(const LoaderEnv& env, const std::vector<std::string>& symbols) {
  const core::Instant now = env.now_utc();
  // Upcoming from the person's day, as the events list counts the days to it.
  const core::Date today =
      data::local_calendar_date(std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
  std::vector<state::MarketEventsEntry> out;
  for (const std::string& symbol : symbols) {
    if (env.stopped()) return;
    std::optional<core::CompanyOverview> stored;
    if (auto read = data::repo::get_overview(*env.repo, symbol); !read)
      log::warn(kLogTarget, "market events overview lookup failed: " + read.error().fmt(),
                {{"symbol", symbol}});
    else
      stored = std::move(*read);
    // The stored overview's events are kept even when it is stale, so a failed refresh still
    // leaves the symbol with an entry.
    if (stored) out.push_back({symbol, overview_events(*stored, today)});
    // Exactly seven days old still counts as fresh; a failed read leaves `stored` empty and so
    // leads to a fetch too.
    const bool stale = !stored || now - stored->fetched_at > kEventsOverviewRefresh;
    if (!stale || !env.overview) continue;
    auto fetched = data::yahoo_overview::fetch_overview(*env.overview, symbol);
    if (!fetched) {
      log::debug(kLogTarget, "market events overview fetch failed: " + fetched.error().fmt(),
                 {{"symbol", symbol}});
      continue;
    }
    (void)data::repo::store_overview(*env.repo, *fetched, {});
    // A refreshed symbol now has two entries, the stored one before the fetched one; both get the
    // filings below.
    out.push_back({symbol, overview_events(*fetched, today)});
  }

  std::map<std::string, std::vector<data::repo::Filing>> filings;
  bool filings_ok = true;
  for (const std::string& symbol : symbols) {
    auto read = data::repo::list_filings(*env.repo, symbol);
    if (!read) {
      log::warn(kLogTarget, "market events filings lookup failed: " + read.error().fmt());
      filings_ok = false;
      break;
    }
    // Keyed in upper case, so "abc" and "ABC" share one list and match entries spelled either way.
    if (!read->empty()) filings[core::unicode::ascii_upper(symbol)] = std::move(*read);
  }
  // One failed read drops the filings of all symbols, including those already read; the overview
  // events are still published.
  if (!filings_ok) filings.clear();
  for (auto& [key, list] : filings) {
    auto events = filing_events(std::move(list));
    if (events.empty()) continue;
    bool matched = false;
    for (auto& entry : out) {
      if (core::unicode::ascii_upper(entry.symbol) != key) continue;
      matched = true;
      // Copied, not moved, because a later entry of the same symbol needs the same events.
      entry.events.insert(entry.events.end(), events.begin(), events.end());
      by_time(entry.events);
    }
    // A symbol with filings but no overview gets an entry of its own, under the upper-case key.
    if (!matched) out.push_back({key, std::move(events)});
  }

  if (out.empty()) return;
  env.mailbox.write(
      [&](window::UiMailbox& m) { std::move(out.begin(), out.end(), std::back_inserter(m.market_events)); });
}

std::string two_decimals(const core::Decimal& value) {
  // Rescaling can yield no value; rounding to two places then stands in for it.
  auto fixed = value.rescale(2);
  return (fixed ? *fixed : value.round_dp(2)).to_string();
}

void market_snapshot_job(const LoaderEnv& env, const std::vector<std::string>& symbols) {
  std::vector<std::string> wanted;
  for (const std::string& s : symbols) {
    auto trimmed = core::unicode::trim(s);
    if (!trimmed.empty()) wanted.emplace_back(trimmed);
  }
  if (wanted.empty() || !env.market) return;
  const auto batch = env.market->fetch_quotes(wanted, false);
  // Taken after the quotes arrive, so as_of is the time of the fetch and not a time the quote
  // itself carries. The same instant ends the bar window, giving every symbol the same 35 days.
  const core::Instant at = env.now_utc();
  const std::string as_of = core::format_rfc3339_offset(at);
  const int64_t end = unix_seconds(at);
  const int64_t start = unix_seconds(at - kSparklineWindow);
  std::vector<state::MarketSnapshotEntry> out;
  for (const std::string& symbol : wanted) {
    if (env.stopped()) return;
    state::MarketSnapshotEntry entry;
    entry.symbol = symbol;
    entry.label = symbol;
    const std::string upper = core::unicode::ascii_upper(symbol);
    auto quote = std::find_if(batch.quotes.begin(), batch.quotes.end(), [&](const core::Quote& q) {
      return core::unicode::ascii_upper(q.security_id.str()) == upper;
    });
    if (quote != batch.quotes.end()) {
      entry.last = two_decimals(quote->last);
      // The change stays unset without a previous close or with a zero one, which could not be
      // divided by. A day change of 5 on a previous close of 200 gives 2.5.
      if (quote->previous_close && !quote->previous_close->is_zero()) {
        auto ratio = quote->day_change.checked_div(*quote->previous_close);
        auto pct = ratio ? ratio->checked_mul(core::Decimal(100)) : std::nullopt;
        if (pct) entry.change_pct = pct->to_double();
      }
      entry.as_of = as_of;
    }
    auto bars = env.market->fetch_bars(symbol, "1d", start, end);
    if (!bars) {
      log::debug(kLogTarget, "market snapshot bars failed: " + bars.error().fmt(), {{"symbol", symbol}});
    } else if (!bars->empty()) {
      auto points = std::make_shared<std::vector<state::SeriesPoint>>();
      for (const core::PriceBar& b : *bars) points->emplace_back(unix_seconds(b.ts), b.price().to_double());
      std::stable_sort(points->begin(), points->end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      entry.series = std::move(points);
    }
    // Either half is enough: a symbol with a price but no bars is shown, and so is one with bars
    // but no price. With neither it is left out.
    if (!entry.last.empty() || entry.series) out.push_back(std::move(entry));
  }
  if (out.empty()) return;
  env.mailbox.write([&](window::UiMailbox& m) {
    std::move(out.begin(), out.end(), std::back_inserter(m.market_snapshots));
  });
}

void price_bars_job(const LoaderEnv& env, const state::PriceBarsRequest& request) {
  // A request without a `latest` counter is never superseded.
  auto superseded = [&] { return request.latest && request.latest->load() != request.sequence; };
  if (!env.market || superseded()) return;
  auto bars = env.market->fetch_bars(request.symbol, request.interval, request.start, request.end);
  if (!bars) {
    log::debug(kLogTarget, "price bars fetch failed: " + bars.error().fmt(), {{"symbol", request.symbol}});
    return;
  }
  // Asked again because a newer request may have come in during the fetch; the old bars are then
  // dropped, not published.
  if (superseded()) return;
  state::PriceBars out{request.sequence, request.symbol, request.interval, std::move(*bars)};
  env.mailbox.write([&](window::UiMailbox& m) { m.price_bars.put(std::move(out)); });
}

}  // namespace vek::app::jobs
