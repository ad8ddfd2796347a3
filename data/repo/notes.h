#pragma once
// Notes (user events) with their links and attachments: saving and deleting, each one
// transaction with its audit row, followed by the note's file step in the vault; the
// listing with the row decoders every reader shares; and which notes an agent wrote,
// as the audit log tells it.
//
// The repository validates nothing: callers pass notes built by core::UserEvent::create
// and the core::note rules.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/note.h"
#include "data/error.h"
#include "data/repo/audit.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// Creates the note or replaces it whole (its stored created_at survives), replacing its
// links and attachments, with the audit row "custom:user_event.created" or ".updated"
// in the same transaction. The scope columns come from the first link, or from the
// note's own scope when it has none. After the commit, with `write_file` and an open
// vault, the vault writes the note's file; a failure there is logged, not returned.
RepoResult<vek::Unit> save_note(const SqliteRepository& repo, const core::UserEvent& note,
                                stored::AuditActor actor, bool write_file);
// save_note over the copies the saver read (`known`; none: any row): when the row holds text
// none of them nor `note` has, nothing is written and the stored note is returned.
RepoResult<std::optional<core::UserEvent>> save_note_over(const SqliteRepository& repo,
                                                          const core::UserEvent& note,
                                                          std::span<const core::UserEvent> known,
                                                          stored::AuditActor actor, bool write_file);
// Why the user's save did not end with the note stored and its file written.
struct NoteSaveError {
  bool rows_stored = false;     // only the file step failed: the database holds the note
  std::string message;          // "database is locked", "Plan.md is read-only"
  bool held_elsewhere = false;  // another program's lock on the database ended it
  // Another program (or Vek elsewhere) wrote the note since the saver knew it: nothing was
  // written, and `stored` is what the database holds.
  std::optional<core::UserEvent> changed_elsewhere;
  // Another program deleted the note since the saver read it: nothing was written.
  bool deleted_elsewhere = false;
  // The disk refused the rows (full, or failing): nothing was written; the error as SQLite
  // gave it, for the words the window tells it with.
  std::optional<stored::Error> disk_refused{};
  std::string fmt() const { return message; }
  friend bool operator==(const NoteSaveError&, const NoteSaveError&) = default;
};
// Why a save over the note was refused: its row holds text the saver never knew.
inline constexpr std::string_view kNoteChangedElsewhere = "the note changed outside Vek";
// Why the user's save stored the rows but left the note's file: another program had written
// the file since Vek last wrote or read it.
inline constexpr std::string_view kNoteFileChangedOutside = "the file changed outside Vek";
// Why a save over the note was refused: the store held the note once and holds it no more.
inline constexpr std::string_view kNoteDeletedElsewhere = "the note was deleted outside Vek";
// The user's save: actor user, then the file; a file that could not be written fails it.
// With `known` (the copies the saver knows the note may be stored as), a note stored with
// what none of them nor `note` has (its row's text, its links or attachments), or deleted
// since it was stored, is left as it is, in the same transaction that would have written it.
vek::Result<vek::Unit, NoteSaveError> save_note_task(const SqliteRepository& repo,
                                                     const core::UserEvent& note,
                                                     std::span<const core::UserEvent> known = {});
// What the note's row holds when it is text neither `note` nor any of `known` (the copies the
// saver read) has: another program wrote it since. None without a row, or with `known` empty.
RepoResult<std::optional<core::UserEvent>> changed_since_read_on(sql::Connection& conn,
                                                                 const core::UserEvent& note,
                                                                 std::span<const core::UserEvent> known);
// What the user's save finds in the store that none of `known` nor `note` has: the note as
// stored now (its row, links and attachments), or none when the store held it once (its audit
// rows say so) and no longer does. Nothing with `known` empty, or for a note never stored.
struct ChangedSinceRead {
  std::optional<core::UserEvent> stored;
};
RepoResult<std::optional<ChangedSinceRead>> note_changed_since_read_on(
    sql::Connection& conn, const core::UserEvent& note, std::span<const core::UserEvent> known);
// The rows and the audit row of save_note on the caller's connection, without the file:
// the caller writes it with write_note_file once its transaction has committed.
RepoResult<vek::Unit> save_note_on(sql::Connection& conn, const core::UserEvent& note,
                                   stored::AuditActor actor);
// The note's file in the open vault (nothing without one); a failure is logged too.
vek::Result<vek::Unit, DataError> write_note_file(const SqliteRepository& repo, const core::UserEvent& note,
                                                  stored::AuditActor actor);
// "unknown user event: <id>" when there is no row. The note's attachment files stay.
RepoResult<vek::Unit> delete_note(const SqliteRepository& repo, const core::UserEventId& id,
                                  stored::AuditActor actor, bool move_file);

// Every note, by event date then id, with its links and attachments in the order of its
// last save. Link types and attachment kinds that are not known are skipped with a
// warning; any other undecodable value fails the listing.
RepoResult<std::vector<core::UserEvent>> list_user_events_on(sql::Connection& conn);
RepoResult<std::vector<core::UserEvent>> list_user_events(const SqliteRepository& repo);

// One user_events row, with empty lists. An end date that is not a date reads as none.
RepoResult<core::UserEvent> user_event_from_row(const sql::Row& row);
RepoResult<std::vector<core::UserEvent>> collect_user_events(const std::vector<sql::Row>& rows);
// None (with a warning) for an entity type that is not known; a portfolio link ignores
// the id.
std::optional<core::NoteLink> note_link_from_row(std::string_view entity_type, std::string_view entity_id);

struct AgentNoteOrigin {
  std::string agent;  // the label of the last agent that connected before, or "an agent"
  core::Instant created_at{};
  friend bool operator==(const AgentNoteOrigin&, const AgentNoteOrigin&) = default;
};
// Note id to who created it, for the notes an agent created (deleted ones included).
using AgentNoteProvenance = std::map<std::string, AgentNoteOrigin>;

RepoResult<AgentNoteProvenance> agent_note_provenance_on(sql::Connection& conn);
RepoResult<AgentNoteProvenance> agent_note_provenance(const SqliteRepository& repo);

}  // namespace vek::data::repo
