#pragma once
// The income card's list of company events: the held securities' upcoming earnings and
// filings within the card's horizon and those reported in the last 92 days, upcoming ones
// soonest first, then under a heading the reported ones newest first. Also the card's
// options (the horizon and the kinds shown), its key figures and the fingerprint its list
// is rebuilt on.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "data/config/pref_lists.h"

namespace vek::app::overview_grid {

inline constexpr std::string_view kNoEventsInWindow = "No events in this window.";
inline constexpr std::string_view kNothingUpcoming = "Nothing upcoming in this window";
inline constexpr std::string_view kRecentlyReported = "Recently reported";
inline constexpr std::string_view kAnnualIncomeCaption = "ANNUAL INCOME";
inline constexpr std::string_view kYieldOnCostCaption = "YIELD ON COST";
// Reported events are listed from this many days back up to today.
inline constexpr int64_t kReportedDays = 92;
inline constexpr int64_t kDefaultHorizon = 60;

// Which events the card lists: days ahead, and the two kinds.
struct EventWindow {
  int64_t horizon = kDefaultHorizon;
  bool earnings = true;
  bool filings = true;
  friend bool operator==(const EventWindow&, const EventWindow&) = default;
};

// A whole number with one optional sign; anything else (blank, a lone sign, other
// characters, beyond 64 bits) gives 60.
int64_t parse_horizon(std::string_view text);
// "horizon" (a JSON string, else 60) and "types": "E" earnings and "F" filings, compared
// whole; an empty or missing list shows both, a list of neither shows none.
EventWindow income_event_window(const WidgetOptions& options);
// The list's room: the body's less the key-figure row (297 or 97).
double income_list_height(data::config::WidgetSize size);
// Annual income over cost basis in percent with two decimals; "—" unless the cost is known
// and above 0.
std::string yield_on_cost_text(const core::Decimal& income, const std::optional<core::Decimal>& cost);

struct EventRow {
  std::string ticker;
  std::string text;
  core::Date date{};
  bool filing = false;
  friend bool operator==(const EventRow&, const EventRow&) = default;
};
struct UpcomingEvent {
  EventRow row;
  friend bool operator==(const UpcomingEvent&, const UpcomingEvent&) = default;
};
struct SectionHeader {
  std::string_view text;
  friend bool operator==(const SectionHeader&, const SectionHeader&) = default;
};
struct RecentEvent {
  EventRow row;
  friend bool operator==(const RecentEvent&, const RecentEvent&) = default;
};
using EventListItem = std::variant<UpcomingEvent, SectionHeader, RecentEvent>;

// "Earnings", "Earnings · EPS 1.52 vs 1.48 est", "Earnings reported", "10-Q filed",
// "8-K filing expected" ("Filing" standing in for a missing form name).
std::string event_text(const state::ChartEvent& event);

// The items the list pages through; empty when no event qualifies. Only keys equal to a
// held symbol upper-cased count.
std::vector<EventListItem> event_list_items(std::span<const state::PositionRow> positions,
                                            const state::MarketEventMap& events, core::Date today,
                                            const EventWindow& window);
// Moves when the held symbols or any listed event changes.
uint64_t events_fingerprint(std::span<const state::PositionRow> positions,
                            const state::MarketEventMap& events);

// The row an item shows: none for a heading.
const EventRow* event_row_of(const EventListItem& item);

// --- styles ---------------------------------------------------------------------------

StyleRecord income_body_style();
StyleRecord income_figures_row_style();
StyleRecord income_figure_style();
StyleRecord income_caption_style();
StyleRecord income_value_style();
StyleRecord events_section_style();
// A heading row: the list row, 10 strong secondary, 4 more on the left.
StyleRecord event_header_style();
// The 20 px badge round the 11 px icon.
StyleRecord event_badge_style();
StyleRecord event_icon_style(bool filing);
StyleRecord event_date_style();
// The 24-unit line icons in currentColor: a calendar for earnings, an open book for filings.
std::string_view event_icon_svg(bool filing);

}  // namespace vek::app::overview_grid
