#pragma once
// The key statistics card and the company profile of the security page: twenty statistics
// in three titled sections, and the profile's fact list and looks.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/security/snapshots.h"
#include "core/overview.h"

namespace vek::app::security {

struct StatSection {
  std::string title;
  std::vector<std::pair<std::string, std::string>> rows;  // (label, value); "—" is no value
  friend bool operator==(const StatSection&, const StatSection&) = default;
};

// Valuation, Profitability and Trading, over the overview completed from the latest
// quarter of the snapshot's periods; a section whose every value is "—" is left out ("n/m"
// counts as a value).
std::vector<StatSection> key_stat_sections(const core::CompanyOverview& overview,
                                           const std::vector<core::FundamentalPeriod>* periods);

enum class KeyStatsContent : uint8_t { Loading, Empty, Sections };

inline constexpr std::string_view kLoadingCompanyProfile = "Loading company profile\u2026";
inline constexpr std::string_view kNoStatistics = "No statistics available.";
inline constexpr std::string_view kNoDescription = "No description available.";

// The positions drawer's metrics (Mkt Cap, P/E, Div Yield, EPS, Profit Margin), each in the
// key statistics' text, so a figure reads alike in both ("+6.00%", not "+6%").
std::vector<std::pair<std::string, std::string>> drawer_metrics(const core::CompanyOverview& overview);

// "Industry" when not empty, "Employees" grouped (0 included).
std::vector<std::pair<std::string, std::string>> profile_facts(const core::CompanyOverview& overview);
// The description, empty as it stands, or "No description available." when absent.
std::string profile_description(const core::CompanyOverview& overview);

// The paragraph and the fact column side by side: both minimum widths and the gap fit.
bool profile_side_by_side(double width);

// Full width, gaps 16 between sections; a section: full width, gap 6.
theme::StyleRecord key_stats_column_style();
theme::StyleRecord stat_section_style();
// The profile: full width, wrapping, gaps 24, at the top; the paragraph (small, secondary,
// line height 1.55, grows 2 from a zero basis, at least 280); the fact column (gaps 10,
// grows 1, at least 180, at the start) and the sector block (gaps 4, padding 2 above and below).
theme::StyleRecord profile_root_style(bool side_by_side);
theme::StyleRecord profile_description_style(bool side_by_side);
theme::StyleRecord profile_facts_style(bool side_by_side);
theme::StyleRecord profile_sector_block_style();

}  // namespace vek::app::security
