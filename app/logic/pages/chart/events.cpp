/*
 * Builds markers for earnings and filings out of market events and decides which markers a pane
 * shows. One public function turns the events of the pane's ticker subjects into markers ordered
 * by date; the other filters stored markers by subject and switch, adds the computed ones that
 * pass the switches and orders the result by time. No state is kept between calls. Both sorts are
 * stable, so entries that compare equal stay in the order they were added.
 */
#include "app/logic/pages/chart/events.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "app/logic/pages/chart/resolver.h"
#include "core/money_fmt.h"
#include "core/unicode.h"

namespace vek::app::events {

namespace {
using events_store::EventMarker;
using events_store::EventMarkerKind;

// An EPS figure in the currency the company reports it in, as the money formatter writes it.
std::string eps_text(const core::Decimal& value, core::Currency currency) {
  return core::money_fmt::format_money(value, currency);
}

// The calendar quarter the date falls in: February gives (2 - 1) / 3 + 1 = 1 and December 11 / 3 +
// 1 = 4, with integer division.
unsigned quarter_of(core::Date date) { return (static_cast<unsigned>(date.month()) - 1) / 3 + 1; }

std::string year_text(core::Date date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(date.year()));
  return buf;
}

// "Feb 2, 2024"
std::string filed_text(core::Date date) { return core::calendar_date_text(date); }

// A missing figure stays missing and does not become 0.
std::optional<double> as_double(const std::optional<core::Decimal>& d) {
  if (!d) return std::nullopt;
  return d->to_double();
}

EventMarker earnings_marker(const std::string& symbol, const state::ChartEvent& e) {
  EventMarker m;
  m.kind = EventMarkerKind::Earnings;
  // Built from the symbol and date alone, so building the marker again from the same event gives
  // the same id.
  m.id = "earnings-" + symbol + "-" + core::format_date(e.date);
  m.security = symbol;
  m.date = e.date;
  m.ts = e.time;
  m.currency = e.currency;
  const std::string q = "Q" + std::to_string(quarter_of(e.date));
  events_store::MarkerEarnings figures;
  // Only these numeric fields go through double; the title below is formatted from the decimals
  // themselves.
  figures.eps_actual = as_double(e.eps_actual);
  figures.eps_estimate = as_double(e.eps_estimate);
  figures.period = q + " " + year_text(e.date);
  // The title names whichever figures exist, and falls back to the quarter with "earnings" when
  // there are neither.
  if (e.eps_actual && e.eps_estimate) {
    m.title = q + " EPS " + eps_text(*e.eps_actual, e.currency) + " vs " +
              eps_text(*e.eps_estimate, e.currency) + " est";
  } else if (e.eps_actual) {
    m.title = q + " EPS " + eps_text(*e.eps_actual, e.currency);
  } else if (e.eps_estimate) {
    m.title = q + " EPS est " + eps_text(*e.eps_estimate, e.currency);
  } else {
    m.title = q + " earnings";
  }
  m.earnings = std::move(figures);
  // Or-ed in, so other bits of flag are left alone.
  if (e.upcoming) m.flag |= events_store::kUpcomingFlag;
  return m;
}

EventMarker filing_marker(const std::string& symbol, const state::ChartEvent& e) {
  EventMarker m;
  m.kind = EventMarkerKind::Filing;
  m.id = "filing-" + symbol + "-" + e.accession;
  m.security = symbol;
  m.date = e.date;
  m.ts = e.time;
  m.title = e.form + " · filed " + filed_text(e.date);
  m.filing = events_store::MarkerFiling{e.form, e.accession, e.url};
  return m;
}

// Without text, a subject of the right kind is enough; with it, the subject's text must match
// exactly.
bool has_subject(const std::vector<core::PaneSubject>& subjects, core::PaneSubject::Kind kind,
                 const std::string* text = nullptr) {
  return std::any_of(subjects.begin(), subjects.end(), [&](const core::PaneSubject& s) {
    return s.kind == kind && (!text || s.text == *text);
  });
}

bool passes_subjects(const std::vector<core::PaneSubject>& subjects, const EventMarker& m) {
  using K = core::PaneSubject::Kind;
  // Notes about no security and no tag. The comparison takes in every kind numbered from Note
  // upwards, so the order of the enumerators matters here.
  const bool general_note = m.kind >= EventMarkerKind::Note && !m.security && !m.tag;
  if (m.kind != EventMarkerKind::Cash && !general_note) return true;
  if (has_subject(subjects, K::Portfolio)) return true;
  // Cash and general notes need a portfolio subject, but a general note tied to an account also
  // shows where that account is a subject. On a pane with only tickers both are dropped.
  return general_note && m.account && has_subject(subjects, K::Account, &*m.account);
}

bool passes_switches(const core::EventVisibility& v, const EventMarker& m) {
  if (!v.enabled) return false;
  switch (m.kind) {
    case EventMarkerKind::Dividend: return v.dividends;
    case EventMarkerKind::Split: return v.splits;
    case EventMarkerKind::Earnings: return v.earnings;
    case EventMarkerKind::Filing: return v.filings;
    case EventMarkerKind::Buy:
    case EventMarkerKind::Sell:
    // Cash movements have no switch of their own and follow the one for trades, as buys and sells
    // do.
    case EventMarkerKind::Cash: return v.trades;
    case EventMarkerKind::Note: break;
  }
  return v.notes;  // Note, and any later kind
}
}  // namespace

std::vector<events_store::EventMarker> earnings_and_filing_markers(
    const std::vector<core::PaneSubject>& subjects, const state::MarketEventMap& events,
    const std::vector<state::HoldingRow>& rows) {
  std::vector<events_store::EventMarker> out;
  // Without an event map there is nothing to look up, and the result is empty.
  if (!events) return out;
  for (const core::PaneSubject& subject : subjects) {
    if (subject.kind != core::PaneSubject::Kind::Ticker) continue;
    // Events are looked up under the upper-cased label the resolver gives for the subject, while
    // the markers built below carry the subject's own text.
    const std::string symbol =
        core::unicode::ascii_upper(resolver::security_labels(subject.text, rows).label);
    auto it = events->find(symbol);
    if (it == events->end()) continue;
    for (const state::ChartEvent& e : it->second.events) {
      if (e.kind == state::ChartEvent::Kind::Earnings) {
        // Any kind other than earnings is treated as a filing, and one without a form is skipped.
        out.push_back(earnings_marker(subject.text, e));
      } else if (!e.form.empty()) {
        out.push_back(filing_marker(subject.text, e));
      }
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
  return out;
}

std::vector<events_store::EventMarker> filter_visible(
    const std::vector<core::PaneSubject>& subjects, std::vector<events_store::EventMarker> stored,
    std::vector<std::optional<events_store::EventMarker>> computed, const core::EventVisibility& visibility) {
  if (!visibility.enabled) return {};
  std::erase_if(stored, [&](const events_store::EventMarker& m) {
    return !passes_subjects(subjects, m) || !passes_switches(visibility, m);
  });
  // Computed markers face the switches only; the subject test applies to stored ones. Empty
  // entries are passed over.
  for (auto& m : computed) {
    if (m && passes_switches(visibility, *m)) stored.push_back(std::move(*m));
  }
  // Ordered by ts, not by date as in earnings_and_filing_markers. At equal times stored markers
  // come before computed ones, which were appended after them.
  std::stable_sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
  return stored;
}

}  // namespace vek::app::events
