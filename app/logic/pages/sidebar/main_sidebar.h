#pragma once
// The main sidebar's fixed parts: the pages of the Overview group with their icons, and
// the looks the sidebar itself sets (the 220 px column, its scroll area and section column,
// the row actions and the Research caption).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/kit/state/view.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::sidebar {

struct PageEntry {
  state::View view;
  std::string_view icon;  // SVG markup
};
// Holdings, Allocation, Performance, Accounts and Notes, in that order.
std::span<const PageEntry> page_group_entries();

// Pictures of the sidebar's rows and buttons (SVG markup, drawn in the current colour).
namespace icons {
extern const std::string_view kZigZag;
extern const std::string_view kBuilding;
extern const std::string_view kPin;
extern const std::string_view kPinOutline;
extern const std::string_view kDownload;
extern const std::string_view kPlus;
extern const std::string_view kArrows;
extern const std::string_view kBook;
extern const std::string_view kGear;
extern const std::string_view kList;
extern const std::string_view kPie;
extern const std::string_view kTrend;
extern const std::string_view kBriefcase;
extern const std::string_view kPencil;
}  // namespace icons

inline constexpr double kSidebarWidth = 220;

// The portfolio card's headline: the total once the portfolio has one (it is empty until
// the first snapshot), else "Not loaded" after a failed load, else "Loading…" — never a
// zero total while nothing is loaded. Short, as they take the total's large type.
inline constexpr std::string_view kCardLoading = "Loading\u2026";
inline constexpr std::string_view kCardNotLoaded = "Not loaded";
std::string portfolio_card_headline(std::string_view total, const std::optional<std::string>& load_error);

theme::StyleRecord sidebar_column_style();
theme::StyleRecord sidebar_scroll_style();
theme::StyleRecord sidebar_sections_style();
// A section: its header and rows stacked; display none while it has no rows.
theme::StyleRecord sidebar_group_style(bool shown);
// The row actions: 2 px apart, centred.
theme::StyleRecord sidebar_row_actions_style();
// "Recent" beside the Research header: the caption size less one, tertiary, never shrunk.
theme::StyleRecord caption_secondary_small_style();
// The inline rename row: 2/16 px padding, at least 28 px, full width.
theme::StyleRecord rename_row_style();

}  // namespace vek::app::sidebar
