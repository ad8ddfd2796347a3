#pragma once
// The key statistics card's body (three sections of tiles, or its loading and empty
// lines) and the company profile (the description beside the sector, facts and website).

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/security/key_stats.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::security {

// Rebuilt whole whenever the snapshot `input` reads changes.
ui::toolkit::View* key_stats_module(std::function<app::security::KeyStatsSnapshot()> input);
ui::toolkit::View* key_stats_body(const app::security::KeyStatsSnapshot& snap);
// Null when every value is "—".
ui::toolkit::View* stat_section(const std::string& title,
                                const std::vector<std::pair<std::string, std::string>>& rows);

ui::toolkit::View* company_profile(const core::CompanyOverview& overview,
                                   std::shared_ptr<app::platform::Opener> opener);

}  // namespace vek::app::ui::security
