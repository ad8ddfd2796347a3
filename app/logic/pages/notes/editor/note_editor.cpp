/*
 * Builds the signals an open note is edited in and carries out the answers to outside changes and
 * kept copies. make_editor_state seeds the signals from initial_fields and keeps the same values
 * in `initial`, which edited_since_open later compares against. The NoteSaveContext is shared by
 * pointer, so the effect and the callbacks that capture it work on the same record as the editor.
 * Forced saves from here go through save_from_editor with that record. The remaining functions
 * only compute the summary text and the layout numbers.
 */
#include "app/logic/pages/notes/editor/note_editor.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/notes/link_labels.h"
#include "app/logic/pages/notes/body_editor.h"
#include "app/logic/window/notes/name_table.h"
#include "core/unicode.h"

namespace vek::app::notes {

namespace {
constexpr double kSideMargin = 28;
constexpr std::string_view kPartGap = "  \u00b7  ";

std::optional<uint8_t> color_index(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto parsed = core::TagColor::parse(*text);
  if (!parsed) return std::nullopt;
  return static_cast<uint8_t>(parsed->value);
}

// `initial` applies only to a signal made here. A lent signal keeps its current value, so
// properties the host already holds open stay open in this editor.
template <class T>
reactive::Signal<T> host_or_own(const std::optional<reactive::Signal<T>>& host, T initial) {
  if (host) return *host;
  return reactive::create_signal(std::move(initial));
}
}  // namespace

InitialFields initial_fields(const std::optional<core::UserEvent>& note, const NewNoteDefaults& defaults) {
  InitialFields f;
  std::optional<core::Date> end;
  if (note) {
    f.title = note->title;
    // Only a missing body takes the default; a stored body that is empty stays empty.
    f.body = note->body.value_or(defaults.body.value_or(std::string()));
    f.date_text = core::format_date(note->event_date);
    end = note->end_date;
    f.color = color_index(note->color);
    f.links = note->effective_links();
    f.attachments = note->attachments;
  } else {
    f.title = defaults.title.value_or(std::string());
    f.body = defaults.body.value_or(std::string());
    f.date_text = core::format_date(defaults.date);
    end = defaults.end_date;
    f.links = defaults.links.value_or(std::vector<core::NoteLinkTarget>());
  }
  // Both branches leave the end date in `end`, so the text and the flag cannot disagree: without
  // one the text stays empty and the flag false.
  if (end) f.end_date_text = core::format_date(*end);
  f.has_end_date = end.has_value();
  // A note always starts with a link.
  if (f.links.empty()) f.links.push_back(core::NoteLinkTarget::portfolio());
  return f;
}

NoteEditorState make_editor_state(const EditorSetup& setup, const NoteEditorHost& host) {
  using reactive::create_signal;
  const InitialFields f = initial_fields(setup.note, setup.defaults);
  auto ctx = std::make_shared<NoteSaveContext>();
  ctx->existing = setup.note.has_value();
  // A new note gets its id as the editor opens, not at its first save, because watch_outside_edit
  // matches questions to this editor by that id.
  ctx->note_id = setup.note ? setup.note->id : core::UserEventId::mint();
  ctx->stored = setup.note;
  if (host.dirty) {
    ctx->dirty = *host.dirty;
    // A lent flag can still hold a value from before this editor, while the fields just loaded
    // count as unedited.
    ctx->dirty.set(false);
  } else {
    ctx->dirty = create_signal(false);
  }
  ctx->title = create_signal(f.title);
  ctx->body = create_signal(f.body);
  ctx->date_text = create_signal(f.date_text);
  ctx->end_date_text = create_signal(f.end_date_text);
  ctx->has_end_date = create_signal(f.has_end_date);
  ctx->color = create_signal(f.color);
  ctx->links = create_signal(f.links);
  ctx->attachments = create_signal(f.attachments);
  ctx->error = create_signal(std::optional<std::string>());
  ctx->save_status = host.save_status;
  ctx->outside = host.outside;
  ctx->save_outcomes = host.save_outcomes;
  // Without a host's record the context keeps the `wait` it was constructed with instead of being
  // set to null.
  if (host.save_wait) ctx->wait = host.save_wait;
  ctx->on_save = setup.on_save;
  ctx->scheduler = setup.scheduler;
  ctx->clock = setup.clock;

  NoteEditorState st;
  // The context is moved here, so code below has to reach it through `st.save`; `ctx` is null from
  // this point on.
  st.save = std::move(ctx);
  st.url_text = create_signal(std::string());
  st.url_entry_open = create_signal(false);
  st.properties_open = host_or_own(host.properties_open, false);
  st.link_picker_open = host_or_own(host.link_picker_open, false);
  st.confirming_delete = create_signal(false);
  st.generation = create_signal(uint64_t{0});
  st.width = create_signal(0.0);
  st.wrap_width = create_signal(std::optional<double>());
  st.compact = setup.compact;
  st.autosave = host.autosave && !setup.compact;
  st.unsaved_copy = create_signal(std::optional<std::filesystem::path>());
  st.initial = f;
  st.asking_discard = create_signal(false);
  st.kept_copies = create_signal(std::vector<KeptCopy>());
  return st;
}

// Compares values instead of reading the dirty flag: a word typed and deleted again counts as
// unedited, while a change that has since been saved still counts as edited, because the
// comparison is with the opening values. The reads are untracked, so asking subscribes no effect.
bool edited_since_open(const NoteEditorState& state) {
  const NoteSaveContext& c = *state.save;
  const InitialFields& f = state.initial;
  // A field already gone holds nothing to lose.
  const auto same = [](const auto& signal, const auto& opened) {
    return !signal.is_alive() || signal.with_untracked([&](const auto& now) { return now == opened; });
  };
  return !(same(c.title, f.title) && same(c.body, f.body) && same(c.date_text, f.date_text) &&
           same(c.end_date_text, f.end_date_text) && same(c.has_end_date, f.has_end_date) &&
           same(c.color, f.color) && same(c.links, f.links) && same(c.attachments, f.attachments));
}

// Runs again when the question or, while one is open for this note, the body changes. A question
// without `theirs` is reported as a deletion, one with it as a change.
void watch_outside_edit(const NoteEditorState& state, const NoteEditorHost& host) {
  if (!host.outside) return;
  // Captures the shared context and the signals by value, since `state` and `host` are references
  // that may be gone when the effect runs again.
  reactive::create_effect([ctx = state.save, outside = *host.outside, copy = state.unsaved_copy,
                           keep = host.keep_unsaved] {
    // The outer optional is empty when the signal is gone, the inner one when no question is open;
    // both end up as "no question".
    const std::optional<OutsideEdit> open = outside.try_get().value_or(std::nullopt);
    if (!open || open->id != ctx->note_id) return;
    // Tracked: what is typed while the question is open goes into the copy too.
    const std::string text = ctx->body.try_get().value_or(std::string());
    // `copy` is read and written in here. Tracked, that write would make the effect run itself
    // again.
    reactive::untrack([&] {
      // Nothing saves until the person answers.
      if (ctx->save_status)
        ctx->save_status->try_set(
            {status::SaveStatus::Phase::NotSaved,
             !open->theirs ? std::string(open->in_database ? kDeletedInDatabaseDetail : kDeletedOutsideDetail)
             : open->in_database ? std::string(kChangedInDatabaseDetail)
                                 : std::string(kChangedOutsideDetail),
             std::nullopt});
      // A note without a stored version still gets the status above, but no copy is written for
      // it.
      if (!keep || !ctx->stored) return;
      const auto kept = keep(*ctx->stored, text, copy.try_get().value_or(std::nullopt));
      // If writing fails after an earlier success, the earlier path stays in `copy`, so that
      // remove_copy can still find that file.
      if (kept || !copy.try_get().value_or(std::nullopt)) copy.try_set(kept);
    });
  });
}

void load_kept_copies(const NoteEditorState& state, const NoteEditorHost& host) {
  if (!host.read_kept || !state.save->stored) return;
  state.kept_copies.try_set(host.read_kept(*state.save->stored));
}

void add_kept_copy(const NoteEditorState& state, const NoteEditorHost& host) {
  std::vector<KeptCopy> copies = state.kept_copies.get_untracked();
  if (copies.empty()) return;
  const KeptCopy first = copies.front();
  const NoteSaveContext& ctx = *state.save;
  const std::string body = ctx.body.get_untracked();
  const std::string merged = with_kept_text(body, first.text);
  // The merge can leave the body as it was. Then there is nothing to save and no reason to reopen,
  // but the kept copy is still discarded below.
  if (merged != body) {
    ctx.body.set(merged);
    ctx.dirty.set(true);
    save_from_editor(ctx, true);
  }
  // The editor holds the text now, and its save keeps it should the database refuse it.
  if (host.discard_kept) host.discard_kept(first);
  // Removing the entry here matters where the host has no reader; with one, load_kept_copies
  // replaces the whole list.
  copies.erase(copies.begin());
  state.kept_copies.set(std::move(copies));
  load_kept_copies(state, host);
  // Comes after the save because the editor opens again on what was saved last.
  if (merged != body && host.reopen) host.reopen();
}

void discard_kept_copy(const NoteEditorState& state, const NoteEditorHost& host) {
  std::vector<KeptCopy> copies = state.kept_copies.get_untracked();
  if (copies.empty()) return;
  if (host.discard_kept) host.discard_kept(copies.front());
  copies.erase(copies.begin());
  state.kept_copies.set(std::move(copies));
  // Read again: another copy may have been kept since the editor opened.
  load_kept_copies(state, host);
}

// Gathers what either answer may need into one OutsideAnswer, then hands it to keep_mine or
// take_theirs, which use its callbacks.
void answer_outside_edit(const NoteEditorState& state, const NoteEditorHost& host, bool keep) {
  if (!host.outside) return;
  OutsideAnswer a;
  a.outside = *host.outside;
  a.dirty = state.save->dirty;
  // Captures the signal, not the path, so the copy removed is the one known when the answer runs.
  // The error code keeps a failed removal from throwing, and the path is forgotten either way.
  a.remove_copy = [copy = state.unsaved_copy] {
    if (auto path = copy.try_get().value_or(std::nullopt)) {
      std::error_code ignored;
      std::filesystem::remove(*path, ignored);
    }
    copy.try_set(std::nullopt);
  };
  a.save_mine = [ctx = state.save] { save_from_editor(*ctx, true); };
  a.take = host.take_theirs;
  // Their text is what is stored: nothing of the editor's is left unsaved.
  if (!keep && state.save->save_status) state.save->save_status->try_set(status::SaveStatus{});
  if (keep)
    keep_mine(a);
  else
    take_theirs(a);
}

std::string properties_summary(const std::string& date_text, const std::string& end_date_text,
                               bool has_end_date, const std::vector<core::NoteLinkTarget>& links,
                               std::span<const core::Tag> tags,
                               const std::vector<std::pair<std::string, std::string>>& account_names,
                               size_t attachments) {
  std::string out = date_text;
  // Trimming only decides whether the end date is shown; the text itself goes in as typed. A range
  // that is on with "  " as its end gives just the first date, without a dangling arrow.
  if (has_end_date && !core::unicode::trim(end_date_text).empty()) out += " \u2192 " + end_date_text;
  if (!links.empty()) {
    out += kPartGap;
    for (size_t i = 0; i < links.size(); ++i) {
      if (i) out += ", ";
      out += link_label(links[i], tags, account_names);
    }
  }
  if (attachments > 0) {
    out += kPartGap;
    out += std::to_string(attachments) + " attachment" + (attachments == 1 ? "" : "s");
  }
  return out;
}

std::string properties_summary(const NoteEditorState& state,
                               const reactive::Signal<std::vector<core::Tag>>& tags,
                               const reactive::Signal<std::vector<core::Account>>& accounts) {
  const NoteSaveContext& c = *state.save;
  const auto tag_list = tags.try_get().value_or(std::vector<core::Tag>());
  const auto links = c.links.try_get().value_or(std::vector<core::NoteLinkTarget>());
  // Counting inside `with` spares a copy of the list and still tracks it, so the summary follows
  // added and removed attachments.
  const size_t attachments =
      c.attachments.is_alive()
          ? c.attachments.with([](const std::vector<core::NoteAttachment>& a) { return a.size(); })
          : 0;
  return properties_summary(
      c.date_text.try_get().value_or(std::string()), c.end_date_text.try_get().value_or(std::string()),
      c.has_end_date.try_get().value_or(false), links, tag_list, name_table(accounts), attachments);
}

std::string_view disclosure_arrow(bool open) { return open ? "\u25be" : "\u25b8"; }

// For a readable panel 1200 wide the left margin is (1200 − 860) / 2 + 28 = 198. At 600 the half
// difference is −130, which the clamp turns into 0, leaving 28.
BodyPadding body_padding(double width, bool readable) {
  if (!readable) return {kSideMargin, kSideMargin};
  return {std::max((width - kReadableWidth) * 0.5, 0.0) + kSideMargin, 0};
}

std::optional<double> header_max_width(bool readable) {
  if (!readable) return std::nullopt;
  return kReadableWidth;
}

}  // namespace vek::app::notes
