#pragma once
// The security page's frame without its widgets: the signals the page owns while it is
// shown (kept current by effects that store a value only when it changes), the trackers of
// the header's height and the scroll offset, the threshold of the compact header, the
// filings limit's reset, the list of the page's modules, and the way back off the page.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/pages/security/header_stats.h"
#include "core/datetime.h"
#include "core/filing.h"
#include "core/fundamentals/comps.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::security {

namespace research {
enum class HolderKind : uint8_t;
}

enum class MarginsMode : uint8_t { Trend, Overlay };

inline constexpr uint32_t kFilingsShown = 25;
// The content column's top padding plus the gap below the header block.
inline constexpr double kCompactHeaderSlack = 28 + 20;
// Layout trackers ignore movements of this much or less.
inline constexpr double kTrackStep = 0.5;
// Not laid out yet: the compact header cannot show.
inline constexpr double kUnmeasured = std::numeric_limits<double>::max();

// What the page owns while it is shown; made again on every visit.
struct PageState {
  reactive::Signal<std::optional<std::string>> security_id;  // none: nothing selected
  reactive::Signal<bool> has_trades;
  reactive::Signal<StatTexts> stat_texts;
  reactive::Signal<bool> trade_markers;
  reactive::Signal<double> header_height;
  reactive::Signal<double> scroll_offset;
  reactive::Signal<bool> compact_shown;
  reactive::Signal<std::optional<core::FilingFamily>> filings_filter;  // none: every family
  reactive::Signal<uint32_t> filings_limit;
  reactive::Signal<bool> financials_table;  // the table, else the chart
  reactive::Signal<bool> valuation_table;
  reactive::Signal<bool> bridge_expanded;
  reactive::Signal<MarginsMode> margins_mode;
  reactive::Signal<core::CompTemplate> comp_template;
  reactive::Signal<research::HolderKind> ownership_tab;  // institutions first
};

// In the current scope, with the effects that keep the id, the held flag, the statistic
// texts, the filings limit and the compact-header flag current. Every derived value is
// computed once before the first frame. `today` dates the trailing statistics.
PageState make_page_state(const state::AppState& s, core::Date today);

// A tracker takes a measurement only when it moved by more than half a pixel.
bool tracker_moved(double stored, double measured);
void track_height(const reactive::Signal<double>& height, double measured);
void track_scroll_offset(const reactive::Signal<double>& offset, double top);

// Above the header block's height plus the padding and gap below it.
bool compact_header_shown(double scroll_offset, double header_height);

// What the filings limit follows: the upper-cased symbol (empty without a selection) and
// the family filter.
struct FilingsKey {
  std::string symbol;
  std::optional<core::FilingFamily> filter;
  friend bool operator==(const FilingsKey&, const FilingsKey&) = default;
};
// Remembers `now`; true when something was remembered before and it differs.
bool filings_key_changed(std::optional<FilingsKey>& remembered, FilingsKey now);

// One module the page offers: its id, title, width in twelfths, whether its body takes
// the card's free height, and the least width of its open card (0: its content's), known
// before the body is built so the card's band stands side by side or stacks from the start.
struct PageModule {
  std::string_view id;
  std::string_view title;
  uint8_t span = 12;
  bool stretch_body = false;
  double least_width = 0;
  // The body's likely height, held by its placeholder until it is built; 0: none known.
  double body_height = 0;
};
// The twelve, in the page's order.
std::span<const PageModule> page_modules();

}  // namespace vek::app::security
