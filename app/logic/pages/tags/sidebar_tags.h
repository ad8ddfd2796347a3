#pragma once
// The sidebar's Tags group: its title opens the tags page, each pinned tag its own page. A
// click marks its target as pending at once (so the entry looks active) and switches the
// page on the next turn of the event loop. A pinned tag's menu renames it inline, adds a
// note, unpins, moves it up or down, or asks to delete it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/tags/tag_picker.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::tags {

inline constexpr std::string_view kNoPinnedTags = "Pin a tag to track securities here.";

struct SidebarTagsContext {
  state::AppState app;
  // The sidebar's one pending navigation (the window's), shared with its other entries.
  reactive::Signal<std::optional<state::SidebarSelection>> pending_nav;
  reactive::Signal<std::optional<core::TagId>> renaming;  // the entry drawn as an editor
  reactive::Signal<std::string> rename_text;
  // Why the name last committed was refused, on the line below the editor until it is edited.
  reactive::Signal<std::optional<std::string>> rename_refusal;
  std::shared_ptr<animation::Scheduler> scheduler;  // none: navigation stays pending
  MutationSlot mutate;                              // none: edits do nothing
};
// The window's pending navigation and the group's own rename signals, made in the current
// scope; edits go to the window's handler.
SidebarTagsContext make_sidebar_tags_context(const state::AppState& s,
                                             std::shared_ptr<animation::Scheduler> scheduler);

// The pinned tags in the window's tag order.
std::vector<core::Tag> pinned_tags(const std::vector<core::Tag>& tags);
// The colour map's entry, else the tag's own colour, else the automatic one.
core::TagColor pinned_tag_color(const state::TagColorMap& colors, const core::Tag& tag);

void click_pinned_tag(const SidebarTagsContext& c, const core::TagId& tag);
bool pinned_tag_active(const SidebarTagsContext& c, const core::TagId& tag);

// Rename, Add note, Unpin, Move up (not first), Move down (not last), Delete; each entry
// keeps its own copies. `shown` is the pinned order as listed.
std::vector<state::ContextMenuItem> pinned_tag_menu(const SidebarTagsContext& c, const core::Tag& tag,
                                                    const std::vector<core::TagId>& shown);
// The shown order with the tag swapped one step (−1 up, +1 down); none past either end or
// for an id not shown.
std::optional<std::vector<core::TagId>> moved_order(const std::vector<core::TagId>& shown,
                                                    const core::TagId& tag, int step);

// The inline editor: opened on a tag, committed (a valid name sends Rename) or cancelled.
// Both close it, and act only while it is still open on that tag, so the focus loss that
// follows Enter or Escape does nothing. A name the rule refuses or another tag has keeps
// the editor open with what was typed and says why (`rename_refusal`); a blank one ends the
// rename.
void begin_rename(const SidebarTagsContext& c, const core::Tag& tag);
void commit_rename(const SidebarTagsContext& c, const core::TagId& tag);
void cancel_rename(const SidebarTagsContext& c, const core::TagId& tag);

theme::StyleRecord no_pinned_tags_style();
theme::StyleRecord rename_row_style();
// The refusal's line below the editor, indented as the editor is.
theme::StyleRecord rename_refusal_style();

}  // namespace vek::app::tags
