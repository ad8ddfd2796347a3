#pragma once
// The security page's header block pieces: the page header with its held-position strip,
// the breadcrumb trail and the period return tiles. The header and the tiles are built once
// and follow their snapshot; the trail is built from one state.

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/security/breadcrumb.h"
#include "app/logic/pages/security/position_strip.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "core/datetime.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

// What the header needs beside its snapshot.
struct HeaderContext {
  reactive::Signal<state::SymbolTagMap> symbol_tags;
  reactive::Signal<state::TagColorMap> tag_colors;
  TagClick open_tag;
  reactive::Signal<std::optional<state::SecurityTarget>> tag_picker_target;
  std::shared_ptr<app::platform::Opener> opener;
  core::Date today{};  // the earnings caption counts days from it
};

// Each part follows the snapshot: its texts in place, a part built again only when what it
// shows changes.
ui::toolkit::View* page_header(reactive::Memo<app::security::HeaderSnapshot> snap, const HeaderContext& ctx);
// The header of a fixed snapshot.
ui::toolkit::View* page_header(const app::security::HeaderSnapshot& snap, const HeaderContext& ctx);

// The strip over the held rows, or null when no row carries the held key.
ui::toolkit::View* position_strip(std::span<const state::PositionRow> rows, std::string_view held_key,
                                  core::Currency base);
// The label and the value; a masked value follows the hide-amounts flag in place.
ui::toolkit::View* position_stat(const app::security::PositionStat& stat);

ui::toolkit::View* breadcrumb_trail(const app::security::BreadcrumbSignals& signals,
                                    const app::security::BreadcrumbState& state);

// Skeleton tiles while no research is loaded, nothing without returns, else four tiles; the
// same tiles follow the input.
ui::toolkit::View* period_returns_card(reactive::Memo<app::security::PeriodReturnsInput> input);
ui::toolkit::View* period_returns_card(const app::security::PeriodReturnsInput& input);

}  // namespace vek::app::ui::security
