/*
 * Turns the market events of held tickers into a list of rows under section headers, and supplies
 * the texts, styles and icons that show them. Widget options become an event window, which
 * event_list_items applies together with today's date to filter, sort and group the events.
 * events_fingerprint hashes the positions and events that feed that list, using the same event
 * text, so a changed wording or figure changes the hash.
 */
#include "app/logic/pages/overview_grid/events_list.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <set>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "core/money_fmt.h"
#include "core/siphash.h"
#include "core/unicode.h"

namespace vek::app::overview_grid {

namespace {
using Kind = state::ChartEvent::Kind;

// As the chart's earnings pins write it: in the currency the company reports in.
std::string eps_text(const core::Decimal& d, core::Currency currency) {
  return core::money_fmt::format_money(d, currency);
}

// Days since 1970-01-01, so that two dates subtract to a number of days. Callers check ok() first,
// as an invalid date has no meaningful day number.
int64_t day_number(core::Date d) { return std::chrono::sys_days(d).time_since_epoch().count(); }

// The length goes in before the text, so "AB" then "C" does not feed the same bytes as "A" then
// "BC".
void feed_event_text(core::SipHash13& h, std::string_view text) {
  h.feed_u64(text.size());
  h.feed(text);
}
}  // namespace

// Accepts an optional sign and ASCII digits, nothing else: "+30" is 30 and "-5" is -5, while "",
// "-", "60d", " 60" and numbers beyond 64 bits give the default. The plus sign is dropped because
// from_chars does not accept one. A negative horizon is kept and lets no upcoming event through.
int64_t parse_horizon(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return kDefaultHorizon;
  // Read with the sign so that the most negative value still fits.
  const std::string signed_text = (negative ? "-" : "") + std::string(digits);
  int64_t value = 0;
  const auto [end, error] =
      std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (error != std::errc() || end != signed_text.data() + signed_text.size()) return kDefaultHorizon;
  return value;
}

EventWindow income_event_window(const WidgetOptions& options) {
  EventWindow w;
  w.horizon = parse_horizon(widget_option_text(options, "horizon", "60"));
  const std::vector<std::string> types = widget_option_list(options, "types");
  // An absent or empty list leaves the window's defaults in place. A list with neither "E" nor "F"
  // switches both kinds off, and the match is case-sensitive.
  if (!types.empty()) {
    w.earnings = std::find(types.begin(), types.end(), "E") != types.end();
    w.filings = std::find(types.begin(), types.end(), "F") != types.end();
  }
  return w;
}

double income_list_height(data::config::WidgetSize size) { return body_height(size) - 46; }

std::string yield_on_cost_text(const core::Decimal& income, const std::optional<core::Decimal>& cost) {
  return ratio_percent_text(income, cost);
}

// The EPS figures appear only for reported earnings with an actual value, such as "Earnings · EPS
// $1.20 vs $1.10 est"; an estimate without an actual reads "Earnings reported". A filing with form
// "10-Q" reads "10-Q filing expected" or "10-Q filed".
std::string event_text(const state::ChartEvent& e) {
  if (e.kind == Kind::Filing) {
    const std::string form = e.form.empty() ? std::string("Filing") : e.form;
    return form + (e.upcoming ? " filing expected" : " filed");
  }
  if (e.upcoming) return "Earnings";
  if (!e.eps_actual) return "Earnings reported";
  std::string text = "Earnings · EPS " + eps_text(*e.eps_actual, e.currency);
  if (e.eps_estimate) text += " vs " + eps_text(*e.eps_estimate, e.currency) + " est";
  return text;
}

std::vector<EventListItem> event_list_items(std::span<const state::PositionRow> positions,
                                            const state::MarketEventMap& events, core::Date today,
                                            const EventWindow& window) {
  std::set<std::string, std::less<>> held;
  // Several positions in one symbol collapse to one entry, so their events are listed once. The
  // event map's tickers are looked up as they stand and match only in upper case.
  for (const state::PositionRow& p : positions) held.insert(core::unicode::ascii_upper(p.symbol));
  std::vector<EventRow> upcoming;
  std::vector<EventRow> recent;
  if (events && today.ok()) {
    const int64_t now = day_number(today);
    for (const auto& [ticker, entry] : *events) {
      if (!held.contains(ticker)) continue;
      for (const state::ChartEvent& e : entry.events) {
        if (!e.date.ok()) continue;
        const int64_t delta = day_number(e.date) - now;
        // Today counts on both sides, and the upcoming flag decides which. With a horizon of 60,
        // an upcoming event passes at 0 to 60 days ahead; one still flagged upcoming after its
        // date is dropped, as is a reported one dated in the future.
        const bool taken =
            e.upcoming ? delta >= 0 && delta <= window.horizon : delta >= -kReportedDays && delta <= 0;
        if (!taken) continue;
        const bool filing = e.kind == Kind::Filing;
        if (filing ? !window.filings : !window.earnings) continue;
        (e.upcoming ? upcoming : recent).push_back({ticker, event_text(e), e.date, filing});
      }
    }
  }
  // Upcoming events run soonest first and reported ones latest first. The stable sort keeps events
  // of one day in the order the map gave them.
  std::stable_sort(upcoming.begin(), upcoming.end(),
                   [](const EventRow& a, const EventRow& b) { return a.date < b.date; });
  std::stable_sort(recent.begin(), recent.end(),
                   [](const EventRow& a, const EventRow& b) { return a.date > b.date; });
  std::vector<EventListItem> items;
  // With no event at all the list is empty, without even a header. The "nothing upcoming" header
  // therefore appears only above recent events: none upcoming and two recent make four items, two
  // of them headers.
  if (upcoming.empty() && recent.empty()) return items;
  items.reserve(upcoming.size() + recent.size() + 2);
  if (upcoming.empty()) items.emplace_back(SectionHeader{kNothingUpcoming});
  for (EventRow& r : upcoming) items.emplace_back(UpcomingEvent{std::move(r)});
  if (!recent.empty()) {
    items.emplace_back(SectionHeader{kRecentlyReported});
    for (EventRow& r : recent) items.emplace_back(RecentEvent{std::move(r)});
  }
  return items;
}

// Counts are hashed before their elements to keep the groups apart, and a null map hashes like an
// empty one. Today's date and the event window are not included, so equal hashes stand for equal
// lists only while those two stay the same.
uint64_t events_fingerprint(std::span<const state::PositionRow> positions,
                            const state::MarketEventMap& events) {
  core::SipHash13 h;
  h.feed_u64(positions.size());
  for (const state::PositionRow& p : positions) feed_event_text(h, p.symbol);
  h.feed_u64(events ? events->size() : 0);
  if (events)
    for (const auto& [ticker, entry] : *events) {
      feed_event_text(h, ticker);
      h.feed_u64(entry.events.size());
      for (const state::ChartEvent& e : entry.events) {
        h.feed_byte(static_cast<uint8_t>(e.kind));
        h.feed_byte(e.upcoming ? 1 : 0);
        h.feed_u64(e.date.ok() ? static_cast<uint64_t>(day_number(e.date)) : 0);
        feed_event_text(h, event_text(e));
      }
    }
  return h.finish();
}

// Null for a section header. The pointer leads into the item itself and is valid only while that
// item lives and stays in place.
const EventRow* event_row_of(const EventListItem& item) {
  if (const auto* u = std::get_if<UpcomingEvent>(&item)) return &u->row;
  if (const auto* r = std::get_if<RecentEvent>(&item)) return &r->row;
  return nullptr;
}

// --- styles ---------------------------------------------------------------------------

StyleRecord income_body_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.flex_grow = 1;
  // Lets the flex item shrink below its content's height instead of pushing past the card.
  s.min_height = theme::Length::px(0);
  return s;
}

StyleRecord income_figures_row_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  // Keeps the figures at full height when the list below needs more room than there is.
  s.flex_shrink = 0;
  s.row_gap = 16;
  s.column_gap = 16;
  s.padding.bottom = 8;
  s.border_bottom = {1, theme::color(Token::BorderSubtle)};
  return s;
}

StyleRecord income_figure_style() {
  StyleRecord s;
  s.row_gap = 2;
  return s;
}

StyleRecord income_caption_style() {
  StyleRecord s;
  s.font_size = 10;
  s.color = theme::color(Token::TextSecondary);
  return s;
}

StyleRecord income_value_style() {
  StyleRecord s = mono_text_style(15, Token::TextPrimary);
  s.font_weight = theme::current().fonts.weight_strong;
  return s;
}

StyleRecord events_section_style() {
  // Takes the card's spare height, so the key figures keep theirs.
  StyleRecord s = income_body_style();
  s.height = theme::Length::percent(100);
  return s;
}

StyleRecord event_header_style() {
  StyleRecord s = widget_list_row_style();
  s.font_size = 10;
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = theme::color(Token::TextSecondary);
  s.padding.left = 4;
  return s;
}

StyleRecord event_badge_style() {
  StyleRecord s = square_style(20);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.set_border(1, theme::color(Token::BorderSubtle));
  s.radius = 6;
  s.background = theme::color(Token::BgElevated);
  return s;
}

// Only the colour depends on the kind; the shape comes from event_icon_svg, so both need the same
// flag.
StyleRecord event_icon_style(bool filing) {
  return small_icon_style(theme::color(filing ? Token::EventFiling : Token::EventEarnings));
}

StyleRecord event_date_style() {
  StyleRecord s = mono_text_style(10.5F, Token::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

// The strokes use currentColor, so the drawing carries no colour of its own. The views point at
// string literals and stay valid for the whole run.
std::string_view event_icon_svg(bool filing) {
  if (filing)
    // An open book: two pages meeting on the spine.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
           R"(stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)"
           R"(<path d="M12 6.5 C10 5 7 4.5 3 5 V18 C7 17.5 10 18 12 19.5 Z"/>)"
           R"(<path d="M12 6.5 C14 5 17 4.5 21 5 V18 C17 17.5 14 18 12 19.5"/></svg>)";
  // A calendar: the page, two rings and the line under its header.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
         R"(<rect x="3" y="4.5" width="18" height="16" rx="2"/>)"
         R"(<path d="M8 2.5 V6.5 M16 2.5 V6.5 M3 9.5 H21"/></svg>)";
}

}  // namespace vek::app::overview_grid
