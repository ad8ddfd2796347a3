/*
 * Builds the window's compact note editor in two settings, a dialog and a panel inside another
 * page. Both start from one props factory that holds the window's services, then fill in the note,
 * its dates and what saving, closing and deleting do. The background store takes the note in the
 * dialog and at quit, while an inline panel hands a normal save to its page. Saves and deletes
 * remove the panel only on a later turn of the event loop, so the click that caused them ends
 * first.
 */
#include "app/ui/pages/notes/editor/note_editor_dialog.h"

#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

#include "app/logic/kit/notes/link_labels.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/notes/note_editor_save.h"
#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/window/notes/name_table.h"
#include "app/ui/kit/animation/qt_scheduler.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/pages/notes/editor/note_editor_view.h"

namespace vek::app::ui::notes {

std::function<NoteEditorProps()> window_editor_props(const state::PortfolioState& portfolio,
                                                     const state::SubjectState& subject,
                                                     std::shared_ptr<state::SharedHandles> shared) {
  // One scheduler and one opener serve every editor the returned factory makes; its captures keep
  // them alive.
  auto scheduler = std::make_shared<animation::QtScheduler>();
  auto opener = std::make_shared<platform::DesktopOpener>();
  return [shared, sources = link_picker_sources(portfolio, subject, *shared), tags = subject.tags,
          accounts = portfolio.accounts, scheduler, opener] {
    // The folder is looked up at each use and not when the editor is built, so opening a file goes
    // by the folder of that moment.
    const app::notes::VaultDir vault = [] { return services::notes_vault_dir(); };
    NoteEditorProps p;
    p.link_picker_context = sources;
    p.accounts = accounts;
    p.tags = tags;
    p.compact = true;
    p.file_chooser = shared->file_chooser;
    p.vault = vault;
    p.open_attachment = [opener, vault](bool is_file, const std::string& target) {
      app::notes::open_attachment(opener, vault, is_file, target);
    };
    p.scheduler = scheduler;
    p.clock = data::SystemClock::shared();
    return p;
  };
}

NoteEditorDialog note_editor_dialog(const state::PortfolioState& portfolio,
                                    const state::SubjectState& subject,
                                    std::shared_ptr<state::SharedHandles> shared, DraftSlot draft) {
  // The services are captured once, when the dialog function is made; each request then gets props
  // of its own.
  return [shared, base = window_editor_props(portfolio, subject, shared), draft](
             const state::NoteEditorRequest& request, const std::optional<core::UserEvent>& note,
             std::function<void()> close) -> QWidget* {
    // Closing takes the panel away: never from inside its own click.
    auto close_later = [close] { QTimer::singleShot(0, [close] { close(); }); };

    NoteEditorProps p = base();
    p.note = note;
    // The request's links seed a new note only.
    if (!note) p.initial_links = request.links;
    p.date = ui_context::today();
    // The draft's links and date replace those just set. The slot is emptied once read, so the
    // next new note does not open on the same draft; a request for a saved note leaves it in
    // place.
    if (!note && draft && *draft) {
      p.initial_links = (*draft)->links;
      p.initial_title = (*draft)->title;
      p.initial_body = (*draft)->body;
      p.date = (*draft)->date;
      draft->reset();
    }
    const auto store = app::notes::note_editor_save(shared, note);
    // Stored at once, closed a turn later: the note is on its way before the panel that held it
    // goes.
    p.on_save = [store, close_later](core::UserEvent saved) {
      store(std::move(saved));
      close_later();
    };
    // The same store without the close, since at quit there is no dialog left to take away.
    p.on_quit_save = store;
    p.on_close = close;
    p.on_delete = std::make_shared<const std::function<void(const std::string&)>>(
        [shared, close_later](const std::string& id) {
          // Looked up at the click, so it is the callback in place then and not the one at build
          // time.
          if (const auto& remove = shared->callbacks.jobs.notes.delete_note) (*remove)(core::UserEventId(id));
          close_later();
        });
    return note_editor(std::move(p), app::notes::NoteEditorHost{});
  };
}

InlineNoteEditing inline_note_editing(const state::PortfolioState& portfolio,
                                      const state::SubjectState& subject,
                                      std::shared_ptr<state::SharedHandles> shared) {
  InlineNoteEditing out;
  out.editor = [base = window_editor_props(portfolio, subject, shared), tags = subject.tags,
                accounts = portfolio.accounts, shared](const InlineNoteEditorSpec& spec) -> QWidget* {
    NoteEditorProps p = base();
    p.note = spec.note;
    if (!spec.note) p.initial_links = spec.links;
    p.date = spec.date;
    p.end_date = spec.end_date;
    // An untracked read: the labels are made from the tags of this moment, and building the panel
    // does not subscribe the caller to them.
    const std::vector<core::Tag> tag_list = tags.get_untracked();
    const app::notes::NameTable names = app::notes::name_table(accounts);
    for (const core::NoteLinkTarget& target : spec.options)
      p.suggestions.push_back({target, app::notes::link_label(target, tag_list, names)});
    // The panel goes with the slot's next rebuild: never from inside its own click.
    p.on_save = [save = spec.save](core::UserEvent note) {
      // The timer fires once, so the note can be moved out of the lambda, which has to be mutable
      // for that.
      QTimer::singleShot(0, [save, note = std::move(note)]() mutable { save(std::move(note)); });
    };
    p.on_close = [cancel = spec.cancel] { QTimer::singleShot(0, cancel); };
    // At quit no further turn of the event loop can be counted on, so this stores directly and
    // does not go through the page's posted save.
    p.on_quit_save = app::notes::note_editor_save(shared, spec.note);
    // Without a remove callback on_delete stays empty, and delete_note_control then shows no
    // button.
    if (spec.remove)
      p.on_delete = std::make_shared<const std::function<void(const std::string&)>>(
          [remove = spec.remove](const std::string& id) {
            QTimer::singleShot(0, [remove, id] { (*remove)(id); });
          });
    // The page keeps the keyboard where it has it.
    p.focus_body = false;
    return note_editor(std::move(p), app::notes::NoteEditorHost{});
  };
  // Makes the store at each call from the note as it was opened, so a page can save without an
  // editor standing.
  out.save = [shared = std::move(shared)](const core::UserEvent& note,
                                          const std::optional<core::UserEvent>& opened) {
    app::notes::note_editor_save(shared, opened)(note);
  };
  return out;
}

}  // namespace vek::app::ui::notes
