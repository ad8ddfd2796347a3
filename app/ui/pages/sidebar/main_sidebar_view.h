#pragma once
// The main sidebar: Pinned, Research, Overview, Charts and Tags in a scroll area, the
// portfolio card and the footer. It keeps no state of its own: it reads the window state and
// calls the sidebar's navigation, pin and workspace actions.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/logic/pages/sidebar/navigation.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::sidebar {

using app::sidebar::Context;

struct SidebarInputs {
  // The Tags section's rows while it is expanded (start-up gives the tags page's list); an
  // empty body while none is given.
  std::function<QWidget*()> tags_body;
  std::shared_ptr<animation::Scheduler> scheduler;  // none: the UI context's
  std::shared_ptr<app::platform::Opener> opener;    // none: "Guides" opens nothing
  std::shared_ptr<const data::Clock> clock;         // none: the UI context's, else the system's
};

toolkit::View* main_sidebar(const state::AppState& s, SidebarInputs in = {});

// Pieces, for the gallery and the tests.
toolkit::View* page_entry(const Context& c, state::View page, std::string_view icon);
toolkit::View* page_group(const Context& c);
toolkit::View* workspace_row(const Context& c, const data::repo::WorkspaceSummary& row, bool renaming);
toolkit::View* footer(const Context& c);
toolkit::View* portfolio_card(const state::AppState& s);

}  // namespace vek::app::ui::sidebar
