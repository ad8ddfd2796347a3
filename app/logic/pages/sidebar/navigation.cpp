/*
 * Moves the window between pages, workspaces and securities, and tells the sidebar's rows whether
 * to draw as active. A switch runs in two steps: the sidebar selection is set at once so the
 * clicked row lights up, then a step passed to run_next_turn changes the view and clears the
 * selection in one batch. The row tests trust a pending selection over the actual view, so a step
 * that failed to clear it would leave the highlight stuck.
 */
#include "app/logic/pages/sidebar/navigation.h"

#include <chrono>
#include <utility>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/state/view_switch.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::sidebar {

namespace {
using state::SidebarSelection;
using state::View;

// Untracked reads, so a caller inside a reactive computation does not subscribe to the view or the
// dirty flag.
bool settings_guarded(const state::AppState& s) {
  return s.nav.current_view.get_untracked() == View::Settings && s.nav.settings_dirty.get_untracked();
}

void select(const state::AppState& s, SidebarSelection selection) { s.nav.sidebar_selection.set(selection); }

// Reads the selection so a highlight follows it.
std::optional<SidebarSelection> selection_of(const state::AppState& s) {
  return s.nav.sidebar_selection.get();
}

void page_switch(const Navigation& n, View target) {
  select(n.s, {SidebarSelection::Kind::View, target, {}});
  // Captures copies, as the step may run after the caller's Navigation is gone.
  run_next_turn(n, [s = n.s, target] {
    reactive::batch([&] {
      s.nav.current_view.set(target);
      s.nav.sidebar_selection.set(std::nullopt);
    });
  });
}
}  // namespace

Context context_of(const state::AppState& s, std::shared_ptr<animation::Scheduler> scheduler,
                   std::shared_ptr<platform::Opener> opener) {
  Context c;
  c.s = s;
  c.scheduler = std::move(scheduler);
  const state::JobSlots& jobs = s.shared->callbacks.jobs;
  c.save = jobs.workspaces.save_workspace;
  c.remove = jobs.workspaces.delete_workspace;
  c.export_file = jobs.workspace_files.export_workspace;
  c.open_saved = jobs.workspace_files.import_workspace;
  c.opener = std::move(opener);
  return c;
}

core::Instant now_of(const Context& c) {
  // The cast drops whatever is finer than Instant's own unit.
  const auto wall = data::wall_of(c.clock);
  return std::chrono::time_point_cast<core::Instant::duration>(wall);
}

// Uses the Navigation's scheduler, else the current UI context's. With neither, the step runs
// before this returns, so callers must not count on a delay.
void run_next_turn(const Navigation& n, std::function<void()> step) {
  std::shared_ptr<animation::Scheduler> scheduler = n.scheduler;
  if (!scheduler) {
    if (const auto* ctx = ui_context::current()) scheduler = ctx->scheduler;
  }
  if (!scheduler) {
    step();
    return;
  }
  scheduler->schedule_once(std::chrono::milliseconds(0), std::move(step));
}

void request_page(const Navigation& n, state::View target) {
  if (settings_guarded(n.s)) {
    // Only the wish is recorded; the view and the selection stay as they are while Settings holds
    // unsaved changes.
    n.s.nav.view_request.set(target);
    return;
  }
  if (n.s.nav.current_view.get_untracked() == target) {
    // Notes again, a note open: its list comes back (a narrow page hides it under the note).
    if (target == View::Notes) n.s.notes.list_visible.set(true);
    return;
  }
  page_switch(n, target);
}

void open_section_page(const Context& c, state::View page, state::Signal<bool> expanded) {
  // The section expands below even when this call only recorded a request or found the page
  // already open.
  request_page(c, page);
  if (!expanded.get_untracked()) expanded.set(true);
}

void open_tags_page(const Navigation& n) {
  if (n.s.nav.current_view.get_untracked() == state::View::Tags) return;
  page_switch(n, state::View::Tags);
}

void open_workspace(const Navigation& n, const core::WorkspaceId& id) {
  const state::AppState& s = n.s;
  if (settings_guarded(s)) {
    // The workspace changes right away though Settings stays in view; the batch lets observers see
    // it together with the request.
    reactive::batch([&] {
      s.nav.view_request.set(state::View::Chart);
      s.chart.current_workspace.set(id);
    });
    return;
  }
  // Both must match: another workspace on the open chart still goes through the switch.
  if (s.nav.current_view.get_untracked() == state::View::Chart &&
      s.chart.current_workspace.get_untracked() == id)
    return;
  // The view here is a filler, since workspace rows compare only the kind and the key.
  select(s, {state::SidebarSelection::Kind::Workspace, state::View::Overview, id.str()});
  run_next_turn(n, [s, id] {
    reactive::batch([&] {
      s.chart.current_workspace.set(id);
      if (s.nav.current_view.get_untracked() != state::View::Chart)
        s.nav.current_view.set(state::View::Chart);
      s.nav.sidebar_selection.set(std::nullopt);
    });
  });
}

void open_security(const Navigation& n, const state::RecentSecurity& target) {
  const state::AppState& s = n.s;
  const bool on_security = s.nav.current_view.get_untracked() == state::View::Security;
  if (on_security) {
    const auto open = s.subject.open_security.get_untracked();
    if (open && open->symbol == target.symbol) return;
  }
  // From one security to another the tab is kept; from elsewhere it starts at 0. With tab 2 open,
  // the next security opens on tab 2, but coming from Chart it opens on 0.
  const uint8_t tab = on_security ? s.subject.security_tab.get_untracked() : uint8_t{0};
  // Stored in upper case because security_row_is_active raises its symbol the same way before
  // comparing.
  select(s, {state::SidebarSelection::Kind::Security, state::View::Overview,
             core::unicode::to_upper(target.symbol)});
  run_next_turn(n, [s, target, tab] {
    reactive::batch([&] {
      // A security opened this way starts with an empty history, cleared before the view switches.
      s.nav.security_history.set({});
      s.subject.security_tab.set(tab);
      s.subject.open_security.set(target);
      window::switch_view(s.nav, state::View::Security);
      s.nav.sidebar_selection.set(std::nullopt);
    });
  });
}

std::optional<std::string_view> page_entry_title(state::View page) {
  switch (page) {
    case state::View::Overview:
    case state::View::Tags:
    case state::View::ImportReview: return std::nullopt;
    default: return state::view_label(page);
  }
}

bool page_entry_is_active(const state::AppState& s, state::View page) {
  // A pending selection decides alone. After a click on Notes from Holdings, Notes is active and
  // Holdings is not, although the current view is still Holdings until the step runs.
  if (const auto sel = selection_of(s))
    return sel->kind == state::SidebarSelection::Kind::View && sel->view == page;
  return s.nav.current_view.get() == page;
}

bool workspace_row_is_active(const state::AppState& s, const core::WorkspaceId& id) {
  if (const auto sel = selection_of(s))
    return sel->kind == state::SidebarSelection::Kind::Workspace && sel->key == id.str();
  // The workspace is read, and so tracked, only while Chart is the view; a change of view runs the
  // test again.
  return s.nav.current_view.get() == state::View::Chart && s.chart.current_workspace.get() == id;
}

bool security_row_is_active(const state::AppState& s, std::string_view symbol) {
  if (const auto sel = selection_of(s))
    return sel->kind == state::SidebarSelection::Kind::Security &&
           sel->key == core::unicode::to_upper(symbol);
  return security_is_open(s, symbol);
}

bool security_is_open(const state::AppState& s, std::string_view symbol) {
  if (s.nav.current_view.get() != state::View::Security) return false;
  return s.subject.open_security.with(
      [&](const std::optional<state::RecentSecurity>& open) { return open && open->symbol == symbol; });
}

}  // namespace vek::app::sidebar
