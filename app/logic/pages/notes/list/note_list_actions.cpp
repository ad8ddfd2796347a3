#include "app/logic/pages/notes/list/note_list_actions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/pages/notes/list/note_list_query.h"

namespace vek::app::notes {

namespace {
void collapse_when_narrow(const NoteListSignals& s) {
  if (s.narrow.get_untracked()) s.list_visible.set(false);
}

}  // namespace

void select_visible_note(std::span<const core::UserEvent> visible, const NoteListSignals& s,
                         std::optional<size_t> position) {
  if (!position || *position >= visible.size()) return;
  s.new_note.set(false);
  s.selected_note.set(visible[*position].id);
}

void move_selection(std::span<const core::UserEvent> visible, const NoteListSignals& s, ptrdiff_t step) {
  const auto n = static_cast<ptrdiff_t>(visible.size());
  if (n == 0) return;
  const auto current = index_of(visible, s.selected_note.get_untracked());
  if (!current) {
    select_visible_note(visible, s, step < 0 ? n - 1 : 0);
    return;
  }
  const ptrdiff_t next = ((static_cast<ptrdiff_t>(*current) + step) % n + n) % n;
  select_visible_note(visible, s, static_cast<size_t>(next));
}

void page_selection(std::span<const core::UserEvent> visible, const NoteListSignals& s, double fraction) {
  const auto n = static_cast<ptrdiff_t>(visible.size());
  if (n == 0) return;
  const auto rows = static_cast<ptrdiff_t>(std::round(fraction * static_cast<double>(kNoteListPageRows)));
  const auto current = index_of(visible, s.selected_note.get_untracked());
  if (!current) {
    select_visible_note(visible, s, rows < 0 ? n - 1 : 0);
    return;
  }
  const ptrdiff_t next = std::clamp<ptrdiff_t>(static_cast<ptrdiff_t>(*current) + rows, 0, n - 1);
  select_visible_note(visible, s, static_cast<size_t>(next));
}

void select_first(std::span<const core::UserEvent> visible, const NoteListSignals& s) {
  if (!visible.empty()) select_visible_note(visible, s, 0);
}

void select_last(std::span<const core::UserEvent> visible, const NoteListSignals& s) {
  if (!visible.empty()) select_visible_note(visible, s, visible.size() - 1);
}

void open_focused_note(std::span<const core::UserEvent> visible, const NoteListSignals& s) {
  const std::optional<size_t> at = index_of(visible, s.selected_note.get_untracked());
  if (at) open_from_list(s, visible[*at].id, false);
}

void clear_selection(const NoteListSignals& s) { s.selected_note.set(std::nullopt); }

components::table::NavHandle note_list_nav(std::function<std::vector<core::UserEvent>()> visible,
                                           NoteListSignals s,
                                           components::table::Handler<void()> focus_search) {
  using components::table::share_handler;
  components::table::NavHandle h;
  h.move_by =
      share_handler<void(ptrdiff_t)>([visible, s](ptrdiff_t step) { move_selection(visible(), s, step); });
  h.first = share_handler<void()>([visible, s] { select_first(visible(), s); });
  h.last = share_handler<void()>([visible, s] { select_last(visible(), s); });
  h.open = share_handler<void()>([visible, s] { open_focused_note(visible(), s); });
  h.page = share_handler<void(double)>([visible, s](double f) { page_selection(visible(), s, f); });
  h.clear = share_handler<void()>([s] { clear_selection(s); });
  h.owner = components::table::next_owner_token();
  h.focus_filter = std::move(focus_search);
  return h;
}

void start_new_note(const NoteListSignals& s) {
  s.selected_note.set(std::nullopt);
  s.new_note.set(true);
  s.reading_view.set(false);
  s.new_note_requests.set(s.new_note_requests.get_untracked() + 1);
  collapse_when_narrow(s);
}

void open_from_list(const NoteListSignals& s, const core::UserEventId& id, bool reading) {
  s.new_note.set(false);
  s.selected_note.set(id);
  s.reading_view.set(reading);
  collapse_when_narrow(s);
}

void request_note_delete(const NoteListSignals& s, const core::UserEventId& id, const NoteDeleter& deleter) {
  const auto selected = s.selected_note.get_untracked();
  if (selected && selected->str() == id.str()) {
    s.selected_note.set(std::nullopt);
    s.new_note.set(false);
  }
  if (deleter && *deleter) (*deleter)(id);
}

std::vector<state::ContextMenuItem> note_row_menu(
    const NoteListSignals& s, const core::UserEventId& id, const std::string& title,
    const NoteDeleter& deleter, reactive::Signal<std::vector<state::ContextMenuItem>> menu) {
  std::vector<state::ContextMenuItem> items;
  items.push_back(state::menu_entry("Open", [s, id] { open_from_list(s, id, false); }));
  items.push_back(state::menu_entry("Open in reading view", [s, id] { open_from_list(s, id, true); }));
  if (deleter) {
    items.push_back(state::menu_divider());
    items.push_back(state::menu_entry(
        "Delete note",
        [s, id, title, deleter, menu] { menu.try_set(note_delete_question(s, id, title, deleter)); }, true));
  }
  return items;
}

std::vector<state::ContextMenuItem> note_delete_question(const NoteListSignals& s,
                                                         const core::UserEventId& id,
                                                         const std::string& title,
                                                         const NoteDeleter& deleter) {
  return {state::menu_entry("Cancel", [] {}),
          state::menu_entry("Delete \u201c" + title + "\u201d",
                            [s, id, deleter] { request_note_delete(s, id, deleter); })};
}

}  // namespace vek::app::notes
