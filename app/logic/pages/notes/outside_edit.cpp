#include "app/logic/pages/notes/outside_edit.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/logic/window/notes/deleted_here.h"

namespace vek::app::notes {

namespace {
const core::UserEvent* find_note(std::span<const core::UserEvent> notes, const core::UserEventId& id) {
  for (const core::UserEvent& n : notes)
    if (n.id == id) return &n;
  return nullptr;
}

struct Seen {
  std::optional<core::UserEventId> id;
  bool listed = false;
  bool first = true;
  std::optional<core::UserEvent> last;  // the selected note as the last list held it
};
}  // namespace

void note_handed(HandedSaves& saves, const core::UserEvent& note) {
  constexpr size_t kKept = 8;
  std::vector<core::UserEvent>& notes = saves.notes;
  if (!notes.empty() && notes.back().id != note.id) notes.clear();
  notes.push_back(note);
  if (notes.size() > kKept) notes.erase(notes.begin());
}

bool handed_earlier(const HandedSaves& saves, const core::UserEvent& listed) {
  const std::vector<core::UserEvent>& notes = saves.notes;
  if (notes.size() < 2) return false;
  return std::any_of(notes.begin(), notes.end() - 1,
                     [&](const core::UserEvent& n) { return same_note_content(n, listed); });
}

bool same_note_content(const core::UserEvent& a, const core::UserEvent& b) {
  return core::note::same_content(a, b);
}

OpenNoteChange open_note_change(const std::optional<core::UserEvent>& loaded, bool was_listed,
                                const core::UserEvent* listed, bool unsaved) {
  if (!loaded) return OpenNoteChange::None;
  // Even a clean editor asks: closing it unasked loses a note the person is looking at, and
  // its next keystroke would write the file again.
  if (!listed) return was_listed ? OpenNoteChange::AskGone : OpenNoteChange::None;
  const bool newer = listed->updated_at > loaded->updated_at;
  if (!newer && same_note_content(*listed, *loaded)) return OpenNoteChange::None;
  return unsaved ? OpenNoteChange::Ask : OpenNoteChange::Reload;
}

void watch_open_note(const OpenNoteSignals& s) {
  auto seen = std::make_shared<Seen>();
  reactive::create_effect([s, seen] {
    // Tracked too: a note is known to be listed from its selection on, not only from the next
    // delivery (one that no longer holds it).
    (void)s.selected.get();
    s.notes.with([&](const std::vector<core::UserEvent>& list) {
      reactive::untrack([&] {
        const std::optional<core::UserEventId> selected = s.selected.get_untracked();
        if (seen->id != selected) *seen = Seen{selected, false, seen->first, std::nullopt};
        const bool first = seen->first;
        seen->first = false;
        if (!selected) return;
        const core::UserEvent* listed = find_note(list, *selected);
        const bool was_listed = seen->listed;
        if (listed) seen->listed = true;
        const bool as_before = listed && seen->last && listed->updated_at == seen->last->updated_at &&
                               same_note_content(*listed, *seen->last);
        seen->last = listed ? std::optional(*listed) : std::nullopt;
        if (first) return;

        const std::optional<OutsideEdit> open = s.outside.get_untracked();
        if (open && open->id == *selected) {
          std::optional<core::UserEvent> theirs;
          if (listed) theirs = *listed;
          if (open->theirs != theirs)
            s.outside.set(OutsideEdit{*selected, std::move(theirs), open->in_database});
          return;
        }
        // Another note stored, a tag renamed: the database's copy of this one is as it was,
        // and the editor's newer text may still be on its way there (or failing to get there).
        if (as_before) return;
        // The editor's own earlier save, read before its later one was stored: that one's list
        // follows. Asking here would hold every save, the keys typed meanwhile too.
        if (listed && s.handed && handed_earlier(*s.handed, *listed)) return;
        const std::optional<core::UserEvent> loaded = s.loaded.get_untracked();
        if (loaded && loaded->id != *selected) return;
        const bool unsaved = s.dirty.get_untracked() || (s.save_unsettled && s.save_unsettled(*selected));
        switch (open_note_change(loaded, was_listed, listed, unsaved)) {
          case OpenNoteChange::None: break;
          case OpenNoteChange::Reload:
            // The text changes under the person's eyes: the status line says why.
            if (s.save_status)
              s.save_status->set({status::SaveStatus::Phase::Reloaded,
                                  std::string(s.notes_from_files && !s.notes_from_files->get_untracked()
                                                  ? kReloadedFromDatabaseDetail
                                                  : kReloadedFromFileDetail),
                                  std::nullopt});
            s.snapshot.set(std::nullopt);
            s.reloads.set(s.reloads.get_untracked() + 1);
            break;
          case OpenNoteChange::Ask:
            s.outside.set(
                OutsideEdit{*selected, *listed, s.notes_from_files && !s.notes_from_files->get_untracked()});
            break;
          case OpenNoteChange::AskGone:
            if (s.deleted_here &&
                s.deleted_here->with_untracked([&](const std::vector<core::UserEventId>& ids) {
                  return deleted_here(ids, *selected);
                })) {
              s.selected.set(std::nullopt);
              break;
            }
            s.outside.set(OutsideEdit{*selected, std::nullopt,
                                      s.notes_from_files && !s.notes_from_files->get_untracked()});
            break;
        }
      });
    });
  });
}

void take_stored_note(const OpenNoteSignals& s, const OutsideEdit& edit) {
  if (!edit.theirs) {
    s.selected.set(std::nullopt);
    return;
  }
  s.snapshot.set(std::nullopt);
  s.reloads.set(s.reloads.get_untracked() + 1);
}

std::string outside_edit_text(const OutsideEdit& edit, const std::optional<std::string>& copy_name) {
  const bool row = edit.theirs && edit.in_database;
  std::string out = row ? "Another program changed this note in Vek's database while you were editing it."
                    : edit.theirs ? "This note's file changed outside Vek while you were editing it."
                    : edit.in_database
                        ? "Another program deleted this note from Vek's database while it was open."
                        : "This note's file was deleted outside Vek while it was open.";
  if (copy_name) out += " Your unsaved text is kept in \u201c" + *copy_name + "\u201d until you choose.";
  out += row           ? " Keep mine saves your text over theirs; Take theirs shows the text they stored."
         : edit.theirs ? " Keep mine saves your text over the file; Take theirs shows the file's text."
                       : " Keep as a new note saves your text as a note again; Close closes it.";
  return out;
}

void keep_mine(const OutsideAnswer& a) {
  a.outside.try_set(std::nullopt);
  if (a.remove_copy) a.remove_copy();
  if (a.save_mine) a.save_mine();
}

void take_theirs(const OutsideAnswer& a) {
  const std::optional<OutsideEdit> edit = a.outside.try_get().value_or(std::nullopt);
  a.outside.try_set(std::nullopt);
  if (a.remove_copy) a.remove_copy();
  a.dirty.try_set(false);
  if (edit && a.take) a.take(*edit);
}

}  // namespace vek::app::notes
