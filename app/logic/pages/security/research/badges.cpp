/*
 * Builds the source and age texts of the research badges from the overview and period caches, or
 * from the page's own research. The two fetched_at functions find a time for the selected symbol,
 * and the Yahoo and age-only texts take such a time; edgar_badge_text does its own lookup in both
 * caches. A missing symbol, cache or entry ends in no badge.
 */
#include "app/logic/pages/security/research/badges.h"

#include <algorithm>

#include "app/logic/pages/security/research_texts.h"
#include "core/unicode.h"

namespace vek::app::security::badges {

namespace {
// The pointer refers into the map's own entry, so use it before the map changes. The key is
// upper-cased first: "abc" finds the entry stored under "ABC".
const core::CompanyOverview* in_map(const std::optional<std::string>& symbol,
                                    const state::OverviewCache& map) {
  if (!symbol || !map) return nullptr;
  auto it = map->find(core::unicode::ascii_upper(*symbol));
  return it == map->end() ? nullptr : &it->second;
}
}  // namespace

std::optional<std::string> edgar_badge_text(const std::optional<std::string>& symbol,
                                            const state::OverviewCache& overviews,
                                            const state::PeriodsCache& periods, const data::Clock& clock) {
  const core::CompanyOverview* o = in_map(symbol, overviews);
  if (!o) return std::nullopt;
  std::string age = as_of_age_text(clock, o->fetched_at);
  bool edgar = false;
  // Dereferencing symbol is safe from here on, since in_map returns null without one. Missing or
  // empty periods leave the flag false, and the badge falls back to the age alone.
  if (periods)
    if (auto it = periods->find(core::unicode::ascii_upper(*symbol)); it != periods->end())
      edgar = std::any_of(it->second.begin(), it->second.end(), [](const core::FundamentalPeriod& p) {
        return p.source == core::PeriodSource::Edgar;
      });
  return edgar ? "SEC EDGAR + Yahoo \u00b7 " + age : age;
}

std::optional<core::Instant> page_overview_fetched_at(const std::optional<std::string>& symbol,
                                                      const state::SecurityResearch* research) {
  if (!symbol || !research || !research->overview) return std::nullopt;
  // The page may still hold the overview of another symbol; its time must not be shown for this
  // selection. Both sides are upper-cased so that case alone does not reject a match.
  if (core::unicode::ascii_upper(research->overview->symbol) != core::unicode::ascii_upper(*symbol))
    return std::nullopt;
  return research->overview->fetched_at;
}

std::optional<core::Instant> overview_map_fetched_at(const std::optional<std::string>& symbol,
                                                     const state::OverviewCache& overviews) {
  const core::CompanyOverview* o = in_map(symbol, overviews);
  if (!o) return std::nullopt;
  return o->fetched_at;
}

std::optional<std::string> yahoo_badge_text(std::optional<core::Instant> fetched_at,
                                            const data::Clock& clock) {
  if (!fetched_at) return std::nullopt;
  return "Yahoo \u00b7 " + as_of_age_text(clock, *fetched_at);
}

std::optional<std::string> as_of_badge_text(std::optional<core::Instant> fetched_at,
                                            const data::Clock& clock) {
  if (!fetched_at) return std::nullopt;
  return as_of_age_text(clock, *fetched_at);
}

}  // namespace vek::app::security::badges
