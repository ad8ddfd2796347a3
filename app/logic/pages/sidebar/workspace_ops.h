#pragma once
// The sidebar's chart workspace operations: new, duplicate, rename, delete and save to a
// file, and the menus of a workspace row and of the Charts header. They change the
// window's workspace state in memory and hand every stored change to the window's
// handlers.

#include <string>
#include <vector>

#include "app/logic/pages/sidebar/navigation.h"

namespace vek::app::sidebar {

// "Unnamed workspace": one blank Area pane, Single, Daily, the whole range, named from its
// symbols; listed last, loaded, made current on the Chart page, then saved.
core::ChartWorkspace create_blank_workspace(const Context& c);
// The "+" button and the header menu: a blank workspace, the Charts section expanded.
void new_blank_workspace(const Context& c);
// A copy of a loaded workspace under a new id, "{name} (copy)" with a fixed name and
// fresh drawing ids, listed right after its source and made current; then saved.
void duplicate_workspace(const Context& c, const core::WorkspaceId& source);
// The rename field's text through the shared rename; rename mode ends unless the name was
// refused, which keeps the field with it.
void commit_rename(const Context& c, const core::WorkspaceId& id);
// Escape: rename mode ends with the name as it was, and a refusal told for it goes.
void cancel_rename(const Context& c, const core::WorkspaceId& id);
// Nothing while fewer than two are listed; else the shared removal from its position.
void delete_workspace(const Context& c, const core::WorkspaceId& id);
// The export handler with the suggested file name and the default folder when set.
void save_to_file(const Context& c, const core::WorkspaceId& id);

// Pin or unpin, "Rename", "Duplicate", "Save to file…", "Delete".
std::vector<state::ContextMenuItem> workspace_menu_items(const Context& c,
                                                         const data::repo::WorkspaceSummary& row);
// "New blank workspace", and "Open saved workspace" when the window can import one.
std::vector<state::ContextMenuItem> charts_header_menu_items(const Context& c);
void start_row_rename(const Context& c, const data::repo::WorkspaceSummary& row);

}  // namespace vek::app::sidebar
