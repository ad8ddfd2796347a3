#pragma once
// Sidebar navigation: a click highlights its entry at once and the page follows on the next
// turn of the UI loop; the same state decides which entries look active. Symbols compare
// byte for byte here (the highlight of a pending click upper-cases them first).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::platform {
class Opener;
}

namespace vek::app::sidebar {

// What the sidebar's actions work over: the window state, where deferred steps run (the
// scheduler at zero delay, else the installed UI context's, else at once), the clock of
// "now" (null: the system clock), the window's store handlers (each may be absent: that
// step is skipped) and the link opener (null: links are not opened).
struct Context {
  state::AppState s;
  std::shared_ptr<animation::Scheduler> scheduler;
  std::shared_ptr<const data::Clock> clock;
  state::Launcher<void(const core::ChartWorkspace&)> save;
  state::Launcher<void(const core::WorkspaceId&)> remove;
  state::Launcher<void(const core::WorkspaceId&, const std::string&, const std::string&)> export_file;
  state::Launcher<void(const std::string& start_folder)> open_saved;
  std::shared_ptr<platform::Opener> opener;
};
using Navigation = Context;

// The window's handlers from its job slots.
Context context_of(const state::AppState& s, std::shared_ptr<animation::Scheduler> scheduler = nullptr,
                   std::shared_ptr<platform::Opener> opener = nullptr);

void run_next_turn(const Context& n, std::function<void()> step);
core::Instant now_of(const Context& c);

// A page entry's click. While Settings shows unsaved edits the page waits in the view
// request; the page already shown changes nothing; otherwise the entry highlights and the
// page switches on the next turn.
void request_page(const Navigation& n, state::View target);
// The Overview and Charts headers: their page, then their section expanded (never collapsed).
void open_section_page(const Context& c, state::View page, state::Signal<bool> expanded);
// The Tags header: the page without the unsaved-settings guard; its section stays as it is.
void open_tags_page(const Navigation& n);
// A workspace row or pin. Behind unsaved settings the workspace is made current and Chart
// waits in the view request.
void open_workspace(const Navigation& n, const core::WorkspaceId& id);
// A recent or pinned security: the security page on the tab it shows (0 from any other
// page), with an empty trail.
void open_security(const Navigation& n, const state::RecentSecurity& target);

// A page entry's title: the page's navigation name ("Charts" for Chart); none for Overview,
// Tags and Import review, which have no entry of their own.
std::optional<std::string_view> page_entry_title(state::View page);
// Active while a pending click targets the page; no page while it targets anything else;
// otherwise while the page is shown.
bool page_entry_is_active(const state::AppState& s, state::View page);
bool workspace_row_is_active(const state::AppState& s, const core::WorkspaceId& id);
bool security_row_is_active(const state::AppState& s, std::string_view symbol);
bool security_is_open(const state::AppState& s, std::string_view symbol);

}  // namespace vek::app::sidebar
