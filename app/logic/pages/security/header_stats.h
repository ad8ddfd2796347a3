#pragma once
// The header statistics of the security page: the text of each of the 17 catalog
// statistics for the selected security, the visible ones in the person's order, the
// statistic chooser, and the looks of the strip, its minimised pill and its tiles.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/security/security_id.h"
#include "core/datetime.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"
#include "data/config/pref_lists.h"

namespace vek::app::customize {
struct ModuleGridContext;
}

namespace vek::app::security {

using StatTexts = std::map<std::string, std::string>;  // statistic id → text

// Every catalog id once. The overview counts only when it is the selection's (symbols
// upper-cased); it is completed from the latest quarter of `periods` first. The trailing
// revenue and EBITDA come from `periods` as of `today` even without an overview (then in
// USD). A missing value reads "—".
StatTexts header_stat_values(const std::optional<SecurityRef>& selected,
                             const core::CompanyOverview* overview,
                             std::span<const core::FundamentalPeriod> periods, core::Date today);

// What a header tile shows for a statistic: "—" when absent. A company's figures (market
// cap, revenue) are not the person's amounts: hiding amounts leaves them, on every page.
std::string header_stat_text(const StatTexts& texts, std::string_view id);

// Text forms shared with the key statistics card; "—" when absent.
std::string money_or_dash(const std::optional<core::Decimal>& v, core::Currency currency);
std::string compact_money_or_dash(const std::optional<core::Decimal>& v, core::Currency currency);
std::string multiple_or_dash(const std::optional<core::Decimal>& v);
std::string pct_or_dash(const std::optional<core::Decimal>& v);
std::string signed_pct_or_dash(const std::optional<core::Decimal>& v);
std::string plain_or_dash(const std::optional<core::Decimal>& v);
std::string count_or_dash(const std::optional<core::Decimal>& v);
// "{low} – {high}" in money texts; "—" unless both bounds are there.
std::string range_or_dash(const std::optional<core::Decimal>& low, const std::optional<core::Decimal>& high,
                          core::Currency currency);

struct HeaderStatItem {
  std::string id;
  std::string label;
  friend bool operator==(const HeaderStatItem&, const HeaderStatItem&) = default;
};
// The visible entries the catalog knows, in list order, with the catalog's labels.
std::vector<HeaderStatItem> visible_header_stats(const std::vector<data::config::MetricPref>& prefs);

// A right press on the bar: the chooser's entries, then the menu at the window point.
void open_header_stats_chooser(const customize::ModuleGridContext& ctx, double x, double y);

// The expanded strip (full width, centred, gap 8), its tiles row (grows, may shrink), the
// "Stats" pill, the tiles row (gaps 18, wrapping, centred; packed at the end when not full
// width) and one tile (gap 1).
theme::StyleRecord header_stats_strip_style();
theme::StyleRecord header_stats_tiles_slot_style();
theme::StyleRecord header_stats_pill_style();
theme::StyleRecord header_stats_pill_icon_style();
theme::StyleRecord header_stat_tiles_style(bool full_width);
// The bar's container: full width, or the band's remaining width.
theme::StyleRecord header_stats_bar_style(bool full_width);

inline constexpr std::string_view kChevronUpSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2.2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M18 15l-6-6-6 "
    "6\"/></svg>";
inline constexpr std::string_view kChevronDownSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2.2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M6 9l6 6 "
    "6-6\"/></svg>";

}  // namespace vek::app::security
