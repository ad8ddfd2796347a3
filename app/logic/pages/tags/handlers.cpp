/*
 * Answers the tags page's clicks by writing signals for the dialog, the overlays, the notes and
 * the navigation. Except for the menu opener, each handler returns Stop, and the card menu reuses
 * the same handlers for its entries. Signals that belong together are set in one batch, so an
 * effect sees the finished state instead of a half-set one. Pinning goes through a launcher that
 * may be absent.
 */
#include "app/logic/pages/tags/handlers.h"

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/window/frame/key_handler.h"

namespace vek::app::tags {

EventFlow open_new_tag_dialog(const TagsPageState& page) {
  reactive::batch([&] {
    // Having no tag under edit is what sets this opening apart from open_edit_tag_dialog. The
    // other fields are cleared too, or a new tag would start with the last one's name, colour or
    // refusal.
    page.dialog_editing.set(std::nullopt);
    page.dialog_name.set(std::string());
    page.dialog_color.set(std::nullopt);
    page.dialog_refusal.set(std::nullopt);
    page.dialog_open.set(true);
  });
  return EventFlow::Stop;
}

EventFlow open_edit_tag_dialog(const TagsPageState& page, const core::Tag& tag) {
  reactive::batch([&] {
    page.dialog_name.set(tag.name);
    page.dialog_color.set(tag.color);
    page.dialog_editing.set(tag);
    page.dialog_refusal.set(std::nullopt);
    page.dialog_open.set(true);
  });
  return EventFlow::Stop;
}

EventFlow open_tag_page(const state::AppState& s, const core::TagId& tag) {
  window::open_tag_page(s, tag, state::View::Tags);
  return EventFlow::Stop;
}

EventFlow toggle_card_members(const TagsPageState& page, const core::TagId& tag) {
  page.tag_card_set.update([&](std::set<std::string>& open) {
    // erase returns how many entries it removed: 1 means the card was open and is now closed, 0
    // means it was closed and is opened by the insert.
    if (!open.erase(tag.str())) open.insert(tag.str());
  });
  return EventFlow::Stop;
}

EventFlow open_member(const state::AppState& s, const MemberRow& row) {
  s.overlays.security_drawer_target.set(state::SecurityTarget{row.key, row.ticker, row.name});
  return EventFlow::Stop;
}

EventFlow open_member_picker(const state::AppState& s, const core::TagId& tag, const std::string& name) {
  s.nav.security_picker_target.set(
      state::SecurityPickerTarget{state::SecurityPickerTarget::ForTag{tag.str(), name}});
  return EventFlow::Stop;
}

EventFlow add_tag_note(const state::AppState& s, const core::TagId& tag) {
  reactive::batch([&] {
    s.notes.new_note_links.set({core::NoteLinkTarget::tag(tag)});
    s.notes.new_note.set(true);
    // Clears the selection, so that a note chosen earlier does not stay selected while the new one
    // is started.
    s.notes.selected_note.set(std::nullopt);
    s.nav.current_view.set(state::View::Notes);
  });
  return EventFlow::Stop;
}

EventFlow open_note(const state::AppState& s, const core::UserEventId& note) {
  reactive::batch([&] {
    // Drops the links add_tag_note may have left, so they do not carry over to another note.
    s.notes.new_note_links.set({});
    window::open_note_in_notes(s, note);
  });
  return EventFlow::Stop;
}

EventFlow toggle_tag_pinned(const TagEditLauncher& edit, const core::Tag& tag) {
  // Sends the wanted value, not a request to flip, so repeating the call with the same tag asks
  // for the same state. Without a launcher the click does nothing.
  if (edit) (*edit)(state::tag_edit::SetPinned{tag.id, !tag.pinned});
  return EventFlow::Stop;
}

// Deletes nothing itself: it hands the tag's id, name and member count to the confirmation. The
// count is read untracked, so calling this inside an effect does not subscribe it to the
// membership map.
EventFlow request_tag_delete(const state::AppState& s, const core::Tag& tag) {
  // The two membership maps change together, so the tag's own list counts its members.
  const uint64_t members =
      s.subject.tag_members.with_untracked([&](const state::TagMemberMap& map) -> uint64_t {
        // A map not yet there, a tag without an entry and an entry without a list each count as 0
        // members.
        if (!map) return 0;
        auto found = map->find(tag.id);
        return found == map->end() || !found->second ? 0 : found->second->size();
      });
  s.nav.delete_tag_confirmation.set(state::DeleteTagConfirmation{tag.id, tag.name, members});
  return EventFlow::Stop;
}

void open_tag_card_menu(const state::AppState& s, const TagsPageState& page, const core::Tag& tag,
                        state::WindowPoint at, const TagEditLauncher& edit) {
  std::vector<state::ContextMenuItem> items;
  // The entries run after this function has returned, so they capture copies of the page, state
  // and tag, not references.
  items.push_back(state::menu_entry("Edit tag\u2026", [page, tag] { open_edit_tag_dialog(page, tag); }));
  items.push_back(
      state::menu_entry("Add security\u2026", [s, tag] { open_member_picker(s, tag.id, tag.name); }));
  items.push_back(state::menu_entry("Add note", [s, id = tag.id] { add_tag_note(s, id); }));
  // Without a launcher the entry is left out, as choosing it would do nothing. Its label and its
  // action read the same copy of the tag, so they agree.
  if (edit)
    items.push_back(
        state::menu_entry(tag.pinned ? "Unpin" : "Pin", [edit, tag] { toggle_tag_pinned(edit, tag); }));
  items.push_back(state::menu_entry("Delete", [s, tag] { request_tag_delete(s, tag); }));
  // Batched so that the menu does not show the new entries at the previous position.
  reactive::batch([&] {
    s.overlays.context_menu_items.set(std::move(items));
    s.overlays.context_menu_position.set(at);
  });
}

}  // namespace vek::app::tags
