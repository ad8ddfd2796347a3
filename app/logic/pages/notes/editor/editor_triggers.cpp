/*
 * Connects the note editor's signals to save_from_editor through reactive effects. An edit marks
 * the note dirty and starts a timed save, a new command from the host saves or opens panels, and
 * moving from the notes view to another saves at once. An effect's tracked reads decide when it
 * runs again, so the writes and saves are wrapped in untrack. The effects keep their memory
 * between runs in shared pointers that they capture.
 */
#include "app/logic/pages/notes/editor/editor_triggers.h"

#include <memory>
#include <utility>

#include "app/logic/pages/notes/note_commit.h"
#include "core/unicode.h"

namespace vek::app::notes {

namespace {
// The values are dropped on purpose: reading them inside the effect is what subscribes it. A field
// missing here would not start an autosave when it changes.
void read_fields(const NoteSaveContext& c) {
  c.title.try_get();
  c.body.try_get();
  c.date_text.try_get();
  c.end_date_text.try_get();
  c.has_end_date.try_get();
  c.color.try_get();
  c.links.try_get();
  c.attachments.try_get();
}
}  // namespace

void editor_autosave(const NoteEditorState& state,
                     const std::optional<reactive::Signal<std::string>>& live_title) {
  auto first = std::make_shared<bool>(true);
  reactive::create_effect([ctx = state.save, generation = state.generation, live_title, first] {
    read_fields(*ctx);
    if (live_title) {
      if (auto title = ctx->title.try_get()) {
        // A blank title stores the body's first written line: the header names the note so.
        if (core::unicode::trim(*title).empty())
          if (const auto body = ctx->body.try_get())
            if (std::string from_body = title_to_store("", *body); from_body != title_to_store("", ""))
              title = std::move(from_body);
        reactive::untrack([&] { live_title->try_set(*title); });
      }
    }
    // The first run just subscribes and sets the live title. Without this return, opening a note
    // would already mark it dirty and schedule a save.
    if (*first) {
      *first = false;
      return;
    }
    reactive::untrack([&] {
      ctx->dirty.try_set(true);
      if (!generation.is_alive()) return;
      // Two quick edits may take generations 5 and 6: the timer of 5 then finds 6 and does
      // nothing, and the timer of 6 saves both edits.
      const uint64_t g = generation.get_untracked() + 1;
      generation.set(g);
      if (!ctx->scheduler) return;
      // Never cancelled: a timer overtaken by a newer edit finds another generation.
      ctx->scheduler->schedule_once(save_waits().autosave, [ctx, generation, g] {
        if (generation.try_get() != g) return;
        save_from_editor(*ctx, false);
      });
    });
  });
}

void editor_command_watch(const NoteEditorState& state, const CommandSignal& command) {
  struct Seen {
    bool first = true;
    std::optional<uint64_t> sequence;
  };
  auto seen = std::make_shared<Seen>();
  reactive::create_effect([state, command, seen] {
    const std::optional<NoteEditorCommand> now = command.try_get().value_or(std::nullopt);
    if (seen->first) {
      seen->first = false;
      // Remembers a command that was already in the signal when the editor opened, so that it is
      // not carried out again.
      if (now) seen->sequence = now->sequence;
      return;
    }
    if (!now) return;
    if (seen->sequence == now->sequence) return;
    seen->sequence = now->sequence;
    reactive::untrack([&] {
      switch (now->kind) {
        case NoteEditorCommand::Save: save_from_editor(*state.save, true); break;
        case NoteEditorCommand::Properties:
        case NoteEditorCommand::AddLink:
          state.properties_open.try_set(true);
          state.link_picker_open.try_set(true);
          break;
        default: break;
      }
    });
  });
}

void save_on_leaving_notes(const NoteEditorState& state, const reactive::Signal<state::View>& view) {
  auto previous = std::make_shared<std::optional<state::View>>();
  reactive::create_effect([ctx = state.save, view, previous] {
    const auto now = view.try_get();
    if (!now) return;
    // The previous view is empty on the first run, so opening the editor never counts as leaving.
    const bool left = *previous == state::View::Notes && *now != state::View::Notes;
    *previous = *now;
    if (left) reactive::untrack([&] { save_from_editor(*ctx, false, SaveCause::Leaving); });
  });
}

void install_save_triggers(const NoteEditorState& state, const NoteEditorHost& host) {
  // With autosave off none of these effects exist, the command and view watchers included;
  // save_now still works.
  if (!state.autosave) return;
  editor_autosave(state, host.live_title);
  if (host.command) editor_command_watch(state, *host.command);
  if (host.current_view) save_on_leaving_notes(state, *host.current_view);
}

void save_now(const NoteEditorState& state) { save_from_editor(*state.save, true); }

components::EventFlow body_focus_lost(const NoteEditorState& state) {
  return components::call_when([ctx = state.save](bool force) { save_from_editor(*ctx, force); },
                               state.autosave);
}

}  // namespace vek::app::notes
