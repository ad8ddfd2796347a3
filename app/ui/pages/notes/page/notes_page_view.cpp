#include "app/ui/pages/notes/page/notes_page_view.h"

#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/notes/company_brief.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/notes/outside_edit.h"
#include "app/logic/pages/notes/page/centre.h"
#include "app/logic/pages/notes/page/page_styles.h"
#include "app/logic/pages/notes/page/page_texts.h"
#include "app/logic/pages/notes/page/page_trackers.h"
#include "app/logic/pages/notes/reading.h"
#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/services/workers/window_threads.h"
#include "app/logic/support/config/preferences.h"
#include "app/logic/window/notes/deleted_here.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/animation/qt_scheduler.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/key_hold.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/notes/editor/note_editor_view.h"
#include "app/ui/pages/notes/list/note_list_view.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/pages/notes/reading_view.h"
#include "data/clock.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

namespace {
using Vault = std::optional<std::filesystem::path>;

// The page's own signals, made once per build.
struct Page {
  reactive::Signal<bool> readable_width;
  reactive::Signal<bool> properties_open;
  reactive::Signal<bool> link_picker_open;
  reactive::Signal<std::string> title;
  reactive::Signal<bool> has_note;
  reactive::Signal<app::status::SaveStatus> save_status;
  reactive::Signal<uint64_t> save_tick;
  reactive::Signal<bool> save_tick_running;
  reactive::Signal<double> page_width;
  reactive::Signal<bool> narrow;
  logic::LinkFilters link_filters;
  reactive::Signal<uint64_t> new_note_requests;
  reactive::Signal<std::optional<core::UserEvent>> note_snapshot;
  reactive::Signal<std::optional<core::UserEvent>> loaded;
  reactive::Signal<bool> dirty;
  reactive::Signal<std::optional<logic::OutsideEdit>> outside;
  reactive::Signal<uint64_t> reloads;
  logic::CommandSignal command;
  Vault vault;
  std::shared_ptr<animation::QtScheduler> scheduler;
  std::shared_ptr<platform::DesktopOpener> opener;
  std::function<core::Instant()> now;
  std::shared_ptr<logic::SaveWait> save_wait = std::make_shared<logic::SaveWait>();
  std::shared_ptr<logic::HandedSaves> handed = std::make_shared<logic::HandedSaves>();
  // The note a given start status speaks for: the one selected when the page was built.
  std::optional<core::UserEventId> start_note;
};

Page make_page(const state::AppState& s, const NotesPageStart& start) {
  const core::config::NotesConfig cfg = app::config::load_notes_config();
  s.notes.list_visible.set(!cfg.list_collapsed);
  Page p;
  p.readable_width = reactive::create_signal(cfg.readable_width);
  p.properties_open = reactive::create_signal(false);
  p.link_picker_open = reactive::create_signal(false);
  p.title = reactive::create_signal(std::string());
  p.has_note = reactive::create_signal(s.notes.selected_note.get_untracked().has_value() ||
                                       s.notes.new_note.get_untracked());
  p.save_status = reactive::create_signal(start.save_status.value_or(app::status::SaveStatus{}));
  if (start.save_status) p.start_note = s.notes.selected_note.get_untracked();
  p.save_tick = reactive::create_signal(uint64_t{0});
  p.save_tick_running = reactive::create_signal(false);
  p.page_width = reactive::create_signal(std::numeric_limits<double>::max());
  p.narrow = reactive::create_signal(false);
  p.link_filters = reactive::create_signal(std::vector<core::NoteLinkTarget>());
  p.new_note_requests = reactive::create_signal(uint64_t{0});
  p.note_snapshot = reactive::create_signal(std::optional<core::UserEvent>());
  p.loaded = reactive::create_signal(std::optional<core::UserEvent>());
  p.dirty = reactive::create_signal(false);
  p.outside = reactive::create_signal(std::optional<logic::OutsideEdit>());
  p.reloads = reactive::create_signal(uint64_t{0});
  p.command = reactive::create_signal(std::optional<logic::NoteEditorCommand>());
  p.vault = services::notes_vault_dir();
  p.scheduler = std::make_shared<animation::QtScheduler>();
  p.opener = std::make_shared<platform::DesktopOpener>();
  p.now = start.now ? start.now : [] { return core::now_utc(); };
  return p;
}

logic::OpenNoteSignals open_note_signals(const state::AppState& s, const Page& p) {
  return {s.subject.notes,
          s.notes.selected_note,
          p.loaded,
          p.note_snapshot,
          p.dirty,
          p.outside,
          p.reloads,
          [wait = p.save_wait](const core::UserEventId& id) { return wait->id == id && !wait->stored; },
          p.handed,
          s.notes.deleted_here,
          s.subject.notes_from_files,
          p.save_status};
}

void install_bindings(const state::AppState& s, const Page& p, const logic::SettingWriter& write) {
  logic::track_narrow(p.page_width, p.narrow);
  logic::track_has_note(s.notes.selected_note, s.notes.new_note, p.has_note);
  logic::collapse_list_when_narrow(p.has_note, p.narrow, s.notes.list_visible);
  logic::persist_switch([r = p.readable_width] { return r.get(); }, std::string(logic::kReadableWidthKey),
                        std::nullopt, write);
  logic::persist_switch([v = s.notes.list_visible] { return !v.get(); },
                        std::string(logic::kListCollapsedKey), p.narrow, write);
  logic::start_save_tick(p.save_tick, p.save_tick_running, s.nav.current_view, p.scheduler);
  logic::watch_pending_links(s.notes.new_note_links, p.new_note_requests);
  logic::watch_selection(s.notes.selected_note, s.notes.reading_view, p.narrow, s.notes.list_visible,
                         [notes = s.subject.notes](const core::UserEventId& id) {
                           return notes.with_untracked([&](const std::vector<core::UserEvent>& all) {
                             for (const core::UserEvent& n : all)
                               if (n.id == id) return app::notes::is_company_brief(n);
                             return false;
                           });
                         });
  logic::watch_open_note(open_note_signals(s, p));
  // The keymap's editor commands reach the open editor.
  reactive::create_effect([cmd = s.notes.editor_command, out = p.command] {
    const state::NotesEditorCommand c = cmd.get();
    if (c.sequence == 0) return;
    using Code = state::NotesEditorCommand::Code;
    const uint8_t kind = c.code == Code::SaveNow           ? logic::NoteEditorCommand::Save
                         : c.code == Code::FocusProperties ? logic::NoteEditorCommand::Properties
                                                           : logic::NoteEditorCommand::AddLink;
    reactive::untrack([&] { out.set(logic::NoteEditorCommand{c.sequence, kind}); });
  });
}

// "Name hint" in a pill whose colours follow `active`.
toolkit::View* pill(std::string_view name, std::function<std::string()> hint, std::function<bool()> active,
                    std::function<void()> on_click, const char* object_name) {
  auto* box = toolkit::box(toolkit::Axis::Row, [active] { return logic::pill_box_style(active()); });
  box->setObjectName(QString::fromLatin1(object_name));
  box->add(toolkit::label(name, [active] { return logic::pill_name_style(active()); }));
  auto* h = toolkit::label("", [active] { return logic::pill_hint_style(active()); });
  toolkit::bind_text(h, std::move(hint));
  box->add(h);
  box->set_on_click([on_click = std::move(on_click)] {
    on_click();
    return EventFlow::Stop;
  });
  return box;
}

toolkit::View* header(const state::AppState& s, const Page& p) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::page_header_style);
  row->setObjectName(QStringLiteral("notes-header"));
  auto* toggle =
      toolkit::label("\u2630", [narrow = p.narrow] { return logic::header_toggle_style(narrow.get()); });
  toggle->set_on_click([visible = s.notes.list_visible] {
    app::components::toggle_flag(visible);
    return EventFlow::Stop;
  });
  row->add(toggle);
  auto* section = toolkit::label("Notes", logic::header_section_style);
  section->setObjectName(QStringLiteral("notes-header-section"));
  // The list beside (or, narrow, over) the open note: nothing of it closes.
  section->set_on_click([visible = s.notes.list_visible] {
    visible.set(true);
    return EventFlow::Stop;
  });
  row->add(section);
  row->add(toolkit::label("\u203a", [has = p.has_note] { return logic::header_caption_style(has.get()); }));
  auto* title = toolkit::label("", [has = p.has_note] { return logic::header_title_style(has.get()); });
  title->setObjectName(QStringLiteral("notes-header-title"));
  toolkit::bind_text(title, [t = p.title] { return logic::header_title_text(t.get()); });
  row->add(title);
  auto* path = toolkit::label("", [narrow = p.narrow] { return logic::header_path_style(!narrow.get()); });
  toolkit::bind_text(path, [t = p.title] { return logic::header_path_text(t.get()); });
  row->add(path);
  row->add(toolkit::box(toolkit::Axis::Row, logic::header_spacer_style));
  const auto reading = s.notes.reading_view;
  row->add(pill(
      "Reading view", [] { return std::string(logic::kReadingViewHint); },
      [reading] { return reading.get(); }, [reading] { app::components::toggle_flag(reading); },
      "notes-reading-pill"));
  const auto readable = p.readable_width;
  row->add(pill(
      "Readable width", [readable] { return std::string(logic::readable_width_hint(readable.get())); },
      [readable] { return readable.get(); }, [readable] { app::components::toggle_flag(readable); },
      "notes-readable-pill"));
  row->add(pill(
      "Reveal folder", [] { return std::string(); }, [] { return false; },
      [vault = p.vault, opener = p.opener] {
        if (vault) services::reveal_notes_folder(opener, *vault);
      },
      "notes-reveal-pill"));
  return row;
}

toolkit::View* key_hint(std::string_view key, std::string_view what) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::key_hint_style);
  row->add(toolkit::label(key, logic::key_chip_style));
  row->add(toolkit::label(what, app::theme::small_secondary_text_style));
  return row;
}

std::optional<std::string> home_folder() {
  const char* home = std::getenv("HOME");
  if (!home) return std::nullopt;
  return std::string(home);
}

toolkit::View* status_bar(const state::AppState& s, const Page& p) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::status_bar_style);
  row->setObjectName(QStringLiteral("notes-status-bar"));
  row->add(toolkit::box(toolkit::Axis::Row,
                        [st = p.save_status] { return logic::save_dot_style(st.get().phase); }));
  auto* saved = toolkit::label("", logic::save_text_style);
  saved->setObjectName(QStringLiteral("notes-save-text"));
  toolkit::bind_text(saved, [st = p.save_status, tick = p.save_tick, now = p.now] {
    tick.get();
    return logic::save_status_text(st.get(), now());
  });
  row->add(saved);
  auto* path = toolkit::label("", logic::status_path_style);
  path->setObjectName(QStringLiteral("notes-file-path"));
  // Read again at each tick: a data folder moved while the note shows is named where it is now.
  toolkit::bind_text(path, [t = p.title, tick = p.save_tick, vault = p.vault, home = home_folder()] {
    tick.get();
    return logic::status_path_text(t.get(), vault, home);
  });
  row->add(path);
  row->add(toolkit::box(toolkit::Axis::Row, logic::header_spacer_style));
  auto* hints = toolkit::box(toolkit::Axis::Row, logic::status_hints_style);
  auto* mode = toolkit::label("", app::theme::small_secondary_text_style);
  toolkit::bind_text(mode,
                     [r = s.notes.reading_view] { return std::string(logic::editing_mode_text(r.get())); });
  hints->add(mode);
  for (const logic::KeyHintText& h : logic::kPageKeyHints) hints->add(key_hint(h.key, h.what));
  row->add(hints);
  return row;
}

toolkit::View* empty_centre() {
  auto* column = toolkit::box(toolkit::Axis::Column, logic::empty_centre_style);
  column->setObjectName(QStringLiteral("notes-empty"));
  column->add(toolkit::label(logic::kNoNoteTitle, logic::empty_title_style));
  column->add(toolkit::label(logic::kNoNoteDetail, logic::empty_detail_style));
  return column;
}

// Where the writer was in the editor the centre is about to replace.
struct Place {
  std::optional<core::UserEventId> id;
  QPointer<QWidget> child;
  // Focus the child is still to take (it is given at the next turn): a rebuild before then
  // hands it on instead of reading it from widgets that do not have it yet.
  bool body_focus_pending = false;
  std::optional<int> title_cursor_pending;
  // The shown editor's save of its unsaved change; none for another view.
  std::shared_ptr<std::function<void()>> flush;
  // Set while that save runs: the centre is already being rebuilt for what the person chose.
  bool flushing = false;
  // The "+ New" request the last new note was built for: a fresh one takes the typing.
  std::optional<uint64_t> new_note_request;
};

QWidget* centre_child(const state::AppState& s, const Page& p, const logic::CentreKey& key,
                      const std::shared_ptr<Place>& place) {
  // The outgoing editor stores its last keys first: its successor clears the page's unsaved
  // flag and starts from the stored note, so a key typed since the last save would be lost.
  if (const auto flush = std::exchange(place->flush, nullptr); flush && *flush && place->child) {
    place->flushing = true;
    (*flush)();
    place->flushing = false;
  }
  const std::vector<core::UserEvent> listed = s.subject.notes.get_untracked();
  const logic::CentreNote found = logic::resolve_centre_note(key, listed, p.note_snapshot.get_untracked());
  if (found.drop_snapshot) p.note_snapshot.set(std::nullopt);
  const std::optional<core::UserEvent>& note = found.note;
  // The status line speaks for the note shown: the note left behind (or the last visit's
  // note, when none is open now) keeps its "Saving…" or "Saved 3 min ago" to itself.
  const auto shown = note ? std::optional(note->id) : std::nullopt;
  const bool first_of_start = !place->child && shown && shown == p.start_note;
  if ((shown != place->id || !shown) && !first_of_start &&
      p.save_status.get_untracked() != app::status::SaveStatus{})
    p.save_status.set(app::status::SaveStatus{});
  p.loaded.set(note);
  p.dirty.set(false);
  if (const auto open = p.outside.get_untracked(); open && (!note || open->id != note->id))
    p.outside.set(std::nullopt);
  std::optional<std::vector<core::NoteLinkTarget>> pending;
  if (!note && key.new_note) {
    std::vector<core::NoteLinkTarget> links = s.notes.new_note_links.get_untracked();
    s.notes.new_note_links.set({});
    if (!links.empty()) pending = std::move(links);
  }
  p.title.set(note ? note->title : std::string());

  // The same note again (its first save, a reload): the new editor keeps the writer's place,
  // the body's caret and whichever of the title and the body had the focus.
  std::optional<size_t> caret;
  bool focused = false;
  std::optional<int> title_cursor;
  if (note && place->child && place->id == note->id) {
    if (auto* body = place->child->findChild<MarkdownEditorView*>(QStringLiteral("note-body"))) {
      caret = body->document().selection().end();
      focused = body->hasFocus() || place->body_focus_pending;
    }
    if (auto* t = place->child->findChild<components::TextInput*>(QStringLiteral("note-title-input"))) {
      if (t->editor()->hasFocus())
        title_cursor = t->editor()->cursorPosition();
      else if (!focused)
        title_cursor = place->title_cursor_pending;
    }
  }
  place->body_focus_pending = false;
  place->title_cursor_pending.reset();
  // A new note just asked for: its title takes the keys typed next, which would otherwise
  // go to the window's own single-key bindings.
  if (!note && key.new_note && !focused && !title_cursor && place->new_note_request != key.pending_links)
    title_cursor = 0;
  place->new_note_request = key.new_note ? std::optional(key.pending_links) : std::nullopt;

  const auto on_deleted = std::make_shared<const std::function<void(const std::string&)>>(
      [shared = s.shared, reading = s.notes.reading_view, new_note = s.notes.new_note,
       selected = s.notes.selected_note, dirty = p.dirty](const std::string& id) {
        // Nothing of a deleted note is saved again as its editor goes.
        dirty.set(false);
        if (const auto& remove = shared->callbacks.jobs.notes.delete_note) (*remove)(core::UserEventId(id));
        reading.set(false);
        new_note.set(false);
        selected.set(std::nullopt);
      });
  const OpenAttachment open_attachment = [opener = p.opener](bool is_file, const std::string& target) {
    logic::open_attachment(
        opener, [] { return services::notes_vault_dir(); }, is_file, target);
  };

  // A note whose file is longer than the stored body is only read: a save would cut the file.
  const bool cut = note && startup::note_cut_in_database(*note);
  QWidget* child = nullptr;
  switch (logic::choose_centre_view(note.has_value(), key.new_note && !cut, key.reading_view || cut)) {
    case logic::CentreView::Empty: child = empty_centre(); break;
    case logic::CentreView::Reading: {
      ReadingViewProps r;
      r.readable_width = p.readable_width;
      r.note = *note;
      s.subject.note_provenance.with_untracked([&](const data::repo::AgentNoteProvenance& by_id) {
        if (auto it = by_id.find(note->id.str()); it != by_id.end()) r.provenance = it->second;
      });
      if (cut)
        r.notice = std::string(logic::kLongNoteNotice);
      else
        r.on_edit = std::make_shared<const std::function<void()>>(
            [reading = s.notes.reading_view] { reading.set(false); });
      r.tags = s.subject.tags;
      r.accounts = s.portfolio.accounts;
      r.on_delete = on_deleted;
      r.open_attachment = open_attachment;
      r.opener = p.opener;
      r.run_off_thread = s.shared->callbacks.reads.run_off_thread;
      child = reading_view(std::move(r));
      break;
    }
    case logic::CentreView::NewNote:
    case logic::CentreView::Editor: {
      NoteEditorProps e;
      e.link_picker_context = link_picker_sources(s.portfolio, s.subject, *s.shared);
      e.note = note;
      e.initial_links = pending;
      e.suggestions = {{core::NoteLinkTarget::portfolio(), "Portfolio"}};
      e.date = ui_context::today();
      e.on_save = [shared = s.shared, snapshot = p.note_snapshot, loaded = p.loaded, listed = s.subject.notes,
                   new_note = s.notes.new_note, selected = s.notes.selected_note, handed = p.handed,
                   deleted = s.notes.deleted_here, place](core::UserEvent saved) {
        // The editor of a note just deleted, saving as it goes: nothing brings the note back.
        if (deleted.with_untracked([&](const std::vector<core::UserEventId>& ids) {
              return logic::deleted_here(ids, saved.id);
            }))
          return;
        // What the editor knows the stored note to be: the save is not written over a row
        // another program changed since.
        std::vector<core::UserEvent> read;
        if (auto was = loaded.get_untracked(); was && was->id == saved.id) read.push_back(std::move(*was));
        listed.with_untracked([&](const std::vector<core::UserEvent>& notes) {
          for (const core::UserEvent& n : notes)
            if (n.id == saved.id) read.push_back(n);
        });
        logic::note_handed(*handed, saved);
        snapshot.set(saved);
        loaded.set(saved);
        if (const auto& store = shared->callbacks.jobs.notes.save_edited_note; store && *store)
          (*store)(saved, read);
        else if (const auto& plain = shared->callbacks.jobs.notes.save_note)
          (*plain)(saved);
        // The editor now holds this note; the rebuild for its id finds the writer's place.
        place->id = saved.id;
        if (place->flushing) return;
        // Not from inside the editor's own save: the selection rebuilds the centre.
        // Both at once: one after the other, the centre was built empty in between, and
        // the editor's focus went with it.
        // Only a new note's first save selects it: a save as the person leaves a shown note
        // (its focus going to the row they clicked) leaves their choice alone.
        if (!new_note.get_untracked()) return;
        QTimer::singleShot(0, [new_note, selected, id = saved.id] {
          if (!new_note.is_alive() || !new_note.get_untracked()) return;
          reactive::batch([&] {
            new_note.set(false);
            if (selected.is_alive()) selected.set(id);
          });
        });
      };
      e.on_close = [reading = s.notes.reading_view, new_note = s.notes.new_note,
                    selected = s.notes.selected_note, links = s.notes.new_note_links] {
        reading.set(false);
        new_note.set(false);
        links.set({});
        selected.set(std::nullopt);
      };
      e.on_delete = on_deleted;
      e.accounts = s.portfolio.accounts;
      e.tags = s.subject.tags;
      e.initial_caret = caret;
      e.focus_body = focused;
      e.file_chooser = s.shared->file_chooser;
      e.vault = [] { return services::notes_vault_dir(); };
      e.open_attachment = open_attachment;
      e.scheduler = p.scheduler;
      e.clock = data::SystemClock::shared();
      logic::NoteEditorHost host;
      host.readable_width = p.readable_width;
      host.properties_open = p.properties_open;
      host.link_picker_open = p.link_picker_open;
      host.live_title = p.title;
      host.save_status = p.save_status;
      host.command = p.command;
      host.current_view = s.nav.current_view;
      host.autosave = true;
      host.dirty = p.dirty;
      host.save_outcomes = s.notes.save_outcomes;
      host.save_wait = p.save_wait;
      host.outside = p.outside;
      host.take_theirs = [signals = open_note_signals(s, p),
                          shared = s.shared](const logic::OutsideEdit& edit) {
        if (const auto& discard = shared->callbacks.jobs.notes.discard_note_save) (*discard)(edit.id);
        // Not from inside the editor's own click: the reload rebuilds the centre.
        QTimer::singleShot(0, [signals, edit] { logic::take_stored_note(signals, edit); });
      };
      host.keep_unsaved = [](const core::UserEvent& n, const std::string& text,
                             const std::optional<std::filesystem::path>& own) {
        return startup::keep_unsaved_copy(n, text, own);
      };
      host.read_kept = logic::kept_copies_in_use;
      host.discard_kept = logic::trash_kept_copy;
      // Not from inside the editor's own click: the reload rebuilds the centre.
      host.reopen = [reloads = p.reloads] {
        QTimer::singleShot(0, [reloads] {
          if (reloads.is_alive()) reloads.set(reloads.get_untracked() + 1);
        });
      };
      host.flush = std::make_shared<std::function<void()>>();
      place->flush = host.flush;
      child = note_editor(std::move(e), std::move(host));
      // The outgoing editor had the keys: those typed before the new one takes the focus
      // are its.
      if ((focused || title_cursor) && place->child && place->child->window()->isVisible())
        toolkit::hold_keys_for(child, place->child->window());
      if (focused) {
        // After the editor's own deferred focus, which was asked for first.
        place->body_focus_pending = true;
        QTimer::singleShot(0, child, [place] { place->body_focus_pending = false; });
      }
      if (title_cursor) {
        QPointer<components::TextInput> title =
            child->findChild<components::TextInput*>(QStringLiteral("note-title-input"));
        place->title_cursor_pending = title_cursor;
        QTimer::singleShot(0, child, [title, place, at = *title_cursor] {
          place->title_cursor_pending.reset();
          if (!title) return;
          toolkit::request_focus(title->editor());
          title->editor()->setCursorPosition(at);
        });
      }
      break;
    }
  }
  place->id = note ? std::optional<core::UserEventId>(note->id) : std::nullopt;
  place->child = child;
  return child;
}

toolkit::View* centre(const state::AppState& s, const Page& p) {
  auto* pane = toolkit::box(toolkit::Axis::Column, logic::centre_style);
  pane->setObjectName(QStringLiteral("notes-centre"));
  reactive::Signal<logic::CentreKey> key;
  pane->scope().run([&] { key = reactive::create_signal(logic::CentreKey{}); });
  toolkit::derive<logic::CentreKey>(pane, key, [s, p] {
    logic::CentreKey k;
    k.selected = s.notes.selected_note.get();
    k.new_note = s.notes.new_note.get();
    k.reloads = p.reloads.get();
    k.reading_view = s.notes.reading_view.get();
    k.pending_links = p.new_note_requests.get();
    return k;
  });
  auto place = std::make_shared<Place>();
  // Keys typed within the autosave delay before a quit are stored by it.
  toolkit::before_quit(pane, [place] {
    if (const auto flush = place->flush; flush && *flush && place->child) (*flush)();
  });
  toolkit::dyn_child(pane, [s, p, key, place]() -> QWidget* {
    const logic::CentreKey k = key.get();
    return reactive::untrack([&] { return centre_child(s, p, k, place); });
  });
  return pane;
}

toolkit::View* note_list_pane(const state::AppState& s, const Page& p) {
  NoteListContext ctx;
  ctx.notes = s.subject.notes;
  ctx.query = s.notes.query;
  ctx.link_filters = p.link_filters;
  ctx.signals = {s.notes.selected_note, s.notes.new_note, s.notes.reading_view,
                 s.notes.list_visible,  p.narrow,         p.new_note_requests};
  ctx.tags = s.subject.tags;
  ctx.accounts = s.portfolio.accounts;
  ctx.provenance = s.subject.note_provenance;
  ctx.menu_items = s.overlays.context_menu_items;
  ctx.menu_position = s.overlays.context_menu_position;
  // The window's one delete of a note, which the editor's Delete and the palette reach too.
  ctx.deleter = s.shared->callbacks.jobs.notes.delete_note;
  ctx.today = [] { return ui_context::today(); };
  ctx.nav_slot = s.nav.list_navigator;
  ctx.current_view = s.nav.current_view;
  return note_list(std::move(ctx));
}
}  // namespace

toolkit::View* notes_page(const state::AppState& s, logic::SettingWriter write, NotesPageStart start) {
  if (!write) write = logic::user_setting_writer(app::window::window_config_target(s.shared.get()));
  auto* root = toolkit::box(toolkit::Axis::Row, logic::page_root_style);
  root->setObjectName(QStringLiteral("notes-page"));
  root->scope().run([&] {
    const Page p = make_page(s, start);
    install_bindings(s, p, write);
    const auto visible = s.notes.list_visible;
    const auto narrow = p.narrow;

    auto* rail = toolkit::box(toolkit::Axis::Column, [visible, narrow] {
      return logic::page_rail_style(!visible.get() && !narrow.get());
    });
    rail->setObjectName(QStringLiteral("notes-rail"));
    auto* open = toolkit::label("\u2630", logic::rail_button_style);
    open->set_on_click([visible] {
      visible.set(true);
      return EventFlow::Stop;
    });
    rail->add(open);
    auto* badge =
        toolkit::label("", [f = p.link_filters] { return logic::rail_badge_style(!f.get().empty()); });
    badge->setObjectName(QStringLiteral("notes-rail-badge"));
    toolkit::bind_text(badge, [f = p.link_filters] { return std::to_string(f.get().size()); });
    rail->add(badge);
    root->add(rail);

    auto* list = toolkit::box(toolkit::Axis::Column, [visible, narrow] {
      return logic::list_slot_style(visible.get(), narrow.get());
    });
    list->add(note_list_pane(s, p));
    root->add(list);

    auto* column = toolkit::box(toolkit::Axis::Column, [visible, narrow] {
      const bool n = narrow.get();
      const bool v = visible.get();
      return logic::note_column_style(!n || !v, n && !v);
    });
    column->add(header(s, p));
    column->add(centre(s, p));
    column->add(status_bar(s, p));
    root->add(column);

    toolkit::watch_width(root, [width = p.page_width](double w) {
      if (width.is_alive()) app::components::follow_length(width, 0, w, 0.5);
    });
  });
  return root;
}

}  // namespace vek::app::ui::notes
