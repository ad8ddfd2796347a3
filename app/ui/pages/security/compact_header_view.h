#pragma once
// The band laid over the security page while its header is scrolled away: the security's
// name, symbol, unmasked last price and change, its tags, and the header statistics bar
// with its tiles packed at the end.

#include <functional>

#include "app/logic/pages/security/snapshots.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/security/header_stats_view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

struct CompactHeaderState {
  std::function<app::security::CompactHeaderSnapshot()> snapshot;  // reads the signals it follows
  reactive::Signal<state::SymbolTagMap> symbol_tags;
  reactive::Signal<state::TagColorMap> tag_colors;
  TagClick open_tag;
  HeaderStatsState stats;
};

// An empty view while not shown.
ui::toolkit::View* compact_header(const CompactHeaderState& band, bool shown);
// Empty without a selection.
ui::toolkit::View* compact_header_row(const app::security::CompactHeaderSnapshot& snap,
                                      reactive::Signal<state::SymbolTagMap> symbol_tags,
                                      reactive::Signal<state::TagColorMap> tag_colors,
                                      const TagClick& open_tag);

}  // namespace vek::app::ui::security
