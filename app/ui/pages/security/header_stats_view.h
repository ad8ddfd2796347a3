#pragma once
// The header statistics on real widgets: one tile per visible statistic (kept by id, so a
// tile survives text changes and moves on a reorder), the strip with its "Minimize stats"
// button or the minimised "Stats" pill, and the bar that opens the statistic chooser on a
// right press. The page's bar and the compact band's bar share one state.

#include <optional>

#include "app/logic/pages/security/header_stats.h"
#include "app/logic/window/customize/helpers.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

struct HeaderStatsState {
  reactive::Signal<app::security::StatTexts> texts;
  app::customize::ModuleGridContext grid;  // the preference list, its saver and the window's menu
};

// The statistic's label over its text; a right press opens its item menu and stops there.
ui::toolkit::View* header_stat_tile(const app::security::HeaderStatItem& item, const HeaderStatsState& state);
ui::toolkit::View* header_stat_tiles(const HeaderStatsState& state, bool full_width);
// The expanded strip or the pill, for the flag's value.
ui::toolkit::View* header_stats_strip(const HeaderStatsState& state, bool minimized,
                                      reactive::Signal<bool> minimized_flag);
// `minimized` is read only when `minimizable`.
ui::toolkit::View* header_stats_bar(const HeaderStatsState& state, bool full_width, bool minimizable,
                                    std::optional<reactive::Signal<bool>> minimized);

}  // namespace vek::app::ui::security
