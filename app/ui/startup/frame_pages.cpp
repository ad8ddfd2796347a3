/*
 * Fills a record of functions that forward to the pages' builders. Nothing is built here: each
 * part runs when the frame calls it, with the state given then.
 */
#include "app/ui/startup/frame_pages.h"

#include <string>
#include <utility>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/accounts/holding_history_view.h"
#include "app/ui/pages/accounts/positions_drawer_view.h"
#include "app/ui/pages/chart/calendar_overlay_view.h"
#include "app/ui/pages/settings/about_view.h"
#include "app/ui/pages/sidebar/main_sidebar_view.h"
#include "app/ui/pages/tags/sidebar_tags_view.h"

namespace vek::app::ui::startup {

frame::FramePages frame_pages() {
  frame::FramePages parts;
  parts.sidebar = [](const state::AppState& s, std::function<QWidget*()> tags_body) -> QWidget* {
    sidebar::SidebarInputs in;
    // The caller's tag list wins; without one, the default is used. It copies the state because
    // the sidebar may call it later, and looks up the UI context when it runs, passing a null
    // scheduler if there is none.
    in.tags_body = tags_body ? std::move(tags_body) : [s]() -> QWidget* {
      const auto* ui = app::ui_context::current();
      return tags::sidebar_tag_list(app::tags::make_sidebar_tags_context(s, ui ? ui->scheduler : nullptr));
    };
    return sidebar::main_sidebar(s, std::move(in));
  };
  parts.positions_drawer = [](QWidget* window, const state::AppState& s) {
    // The frame receives just the drawer's outer widget, not the rest of the result.
    return accounts::positions_drawer(window, s).frame;
  };
  parts.calendar_layer = [](QWidget* window, const state::AppState& s) {
    (void)chart::install_calendar_layer(window, s.portfolio, s.chart);
  };
  parts.relaunch_into_update = [](const std::string& folder) { settings::relaunch_into_update(folder); };
  parts.holding_history = [](const state::AppState& s, bool snapshot_mode, bool show_lots,
                             const std::function<QWidget*()>& lots) -> QWidget* {
    return accounts::holding_history_section(s, snapshot_mode, show_lots, lots);
  };
  return parts;
}

}  // namespace vek::app::ui::startup
