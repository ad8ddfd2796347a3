#pragma once
// What the tag views' clicks do: each writes a few window or page signals, or sends one
// tag edit. Clicks stop at the control that handled them.

#include <string>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/member_rows.h"
#include "app/logic/window/tags/tag_state.h"

namespace vek::app::tags {

using components::EventFlow;
using TagEditLauncher = state::Launcher<void(const state::TagMutation&)>;

// "+ New tag" and "Create your first tag": an empty dialog for a new tag, whatever was
// edited before.
EventFlow open_new_tag_dialog(const TagsPageState& page);
// "Edit tag…": the dialog over a copy of the tag, its colour as stored (automatic stays so).
EventFlow open_edit_tag_dialog(const TagsPageState& page, const core::Tag& tag);

// A card: the tag's page, whose back step leads to the tags page.
EventFlow open_tag_page(const state::AppState& s, const core::TagId& tag);
// The card's members header: shows or hides that card's members.
EventFlow toggle_card_members(const TagsPageState& page, const core::TagId& tag);
// A member row: the security drawer for that security.
EventFlow open_member(const state::AppState& s, const MemberRow& row);

// "Add security…" (and a tag of the security picker's list): the security picker for the tag.
EventFlow open_member_picker(const state::AppState& s, const core::TagId& tag, const std::string& name);

// "Add note": a new note linked to the tag, on the notes page.
EventFlow add_tag_note(const state::AppState& s, const core::TagId& tag);
// A note of the tag page's notes: that note, on the notes page.
EventFlow open_note(const state::AppState& s, const core::UserEventId& note);

// "Pin" / "Unpin": the opposite of the tag's pinned flag; nothing without a launcher.
EventFlow toggle_tag_pinned(const TagEditLauncher& edit, const core::Tag& tag);
// "Delete": asks to delete the tag, with its member count now.
EventFlow request_tag_delete(const state::AppState& s, const core::Tag& tag);

// A secondary press on a tag card: the window's context menu at `at` (the card's window
// origin plus the press point) with "Edit tag…", "Add security…", "Add note", "Pin" or
// "Unpin" (only with a launcher) and "Delete". Each entry keeps its own copy of the tag.
void open_tag_card_menu(const state::AppState& s, const TagsPageState& page, const core::Tag& tag,
                        state::WindowPoint at, const TagEditLauncher& edit);

}  // namespace vek::app::tags
