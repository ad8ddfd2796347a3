/*
 * Declares what the notes tools accept and the functions that run them. Each parameter struct
 * lists its members once in `fields`, which hands a visitor the wire name, the member and the
 * description shown to the agent. Members are optional where a call may omit them, and the bodies
 * treat an omitted value differently from an empty one. NotesScope carries what the bodies need
 * from the host. Listing returns its result directly, while saving and deleting answer through
 * `reply`.
 */
#pragma once
// The notes tools: list_notes reads the stored notes, save_note creates or updates one and
// delete_note removes one; both writes go through the application's note writer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/cancel.h"
#include "agent/dto/note.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/tools/params.h"
#include "agent/writers.h"
#include "core/datetime.h"

namespace vek::agent::tools {

// Filters for one listing, all optional; with none given the call still returns just a page.
struct ListNotesParams {
  std::optional<std::string> scope;
  // Compared without regard to case with the ticker of the security the note is scoped to.
  std::optional<std::string> ticker;
  std::optional<std::string> account_id;
  // Kept as text, like the other dates here, so that the tool itself can answer a malformed one
  // with a message quoting it.
  std::optional<std::string> start;
  std::optional<std::string> end;
  std::optional<std::string> kind;  // accepted, never read
  std::optional<uint32_t> limit;
  std::optional<std::string> cursor;

  static constexpr RecordInfo kRecord{"ListNotesParams", "vek_agent::tools::notes::ListNotesParams", ""};
  // `Self` may be const or not, so the same list serves a visitor that reads the members and one
  // that fills them. A new member stays unknown to visitors until it is listed here.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("scope", s.scope, "Filter by scope: \"security\", \"account\", or \"portfolio\". Omit for all.");
    v.field("ticker", s.ticker, "Restrict to notes on one security by ticker symbol.");
    v.field(
        "account_id", s.account_id,
        "Restrict to notes on one account, by its `id` from `get_portfolio` with include=[\"accounts\"].");
    v.field("start", s.start, "Inclusive earliest note date, format YYYY-MM-DD.");
    v.field("end", s.end, "Inclusive latest note date, format YYYY-MM-DD.");
    v.field(
        "kind", s.kind,
        "Deprecated, every note is a note. Accepted for wire compatibility\nbut ignored: passing \"note\" "
        "or \"research\" no longer filters anything.");
    v.field(
        "limit", s.limit,
        "Notes per page. Default 50, max 200; a page also ends before it would\noutgrow the answer's size "
        "limit.");
    v.field("cursor", s.cursor,
            "Opaque cursor from the previous page's `page.next_cursor`. Omit for\nthe first page.");
  }
};

struct NoteLinkParam {
  std::string kind;
  // Optional only for the sake of "portfolio"; with the other kinds a missing or blank id is an
  // error.
  std::optional<std::string> id;

  static constexpr RecordInfo kRecord{"NoteLinkParam", "vek_agent::tools::notes::NoteLinkParam",
                                      "One entity a note attaches to."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("kind", s.kind, "What is linked: \"security\", \"account\", \"tag\", or \"portfolio\".");
    v.field(
        "id", s.id,
        "The link target: a ticker for \"security\", an account id from\n`get_portfolio` for \"account\", "
        "a tag name for \"tag\". Omit for\n\"portfolio\".");
  }
};

// With `note_id` set, an omitted field keeps what the stored note has, so omission cannot remove
// an end date or a colour. Without it a new note is made, which needs a title.
struct SaveNoteParams {
  std::optional<std::string> note_id;
  std::optional<std::string> kind;  // accepted, never read
  // Absent and empty differ on an update: absent keeps the stored links, an empty list replaces
  // them.
  std::optional<std::vector<NoteLinkParam>> links;
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<std::string> date;
  std::optional<std::string> range_end;
  std::optional<std::string> color;

  static constexpr RecordInfo kRecord{"SaveNoteParams", "vek_agent::tools::notes::SaveNoteParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("note_id", s.note_id,
            "Note id from `list_notes` to update an existing note. Omit to create\na new one.");
    v.field("kind", s.kind,
            "Deprecated, every note is a note. Accepted for wire compatibility\nbut ignored.");
    v.field(
        "links", s.links,
        "Everything the note attaches to. Every link must resolve or the call\nfails; a note is never saved "
        "with a dangling link. On an update, omit\nto keep the existing links. Defaults to the whole "
        "portfolio when\ncreating without links.");
    v.field("title", s.title, "Note title, max 120 characters. Required when creating.");
    v.field("body", s.body,
            "Note body, markdown, up to 65536 characters. Refused for a note\nlisted with "
            "`body_truncated`: its file is longer than a save can carry.");
    v.field("date", s.date, "Note date, format YYYY-MM-DD. Defaults to today when creating.");
    v.field("range_end", s.range_end,
            "Optional end date turning the note into a date range, format\nYYYY-MM-DD.");
    v.field("color", s.color, "Optional display color label, e.g. \"blue\".");
  }
};

// What the notes tools work with: the agent's read-only pool, the application's note
// writer (null: the host offers none) and the clock.
struct NotesScope {
  readonly::ReadOnlyPool pool;
  // May be null. Listing still works then, without paths or cut marks, while saving and deleting
  // answer with an error.
  std::shared_ptr<NoteWriter> writer;
  // Must be set for saving, which calls it once, so a new note's default date and its time stamps
  // come from the same instant. Listing and deleting do not use it.
  std::function<vek::core::Instant()> now;
};

// Blocks its thread on the read-only pool.
AgentResult<dto::NoteListDto> list_notes_body(const NotesScope& scope, const ListNotesParams& params);
// Reads on the calling thread, then answers when the writer does.
void save_note_body(const NotesScope& scope, const SaveNoteParams& params, CancelToken cancel,
                    AgentReply<dto::NoteDto> reply);
// Reads nothing from the pool: the id goes to the writer as given, and a note the writer does not
// know comes back as NotFound.
void delete_note_body(const NotesScope& scope, const DeleteNoteParams& params, CancelToken cancel,
                      AgentReply<dto::DeleteNoteDto> reply);

}  // namespace vek::agent::tools
