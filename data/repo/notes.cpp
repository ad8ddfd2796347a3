
/*
 * Stores notes as a row with its links and attachments, reads them back, and keeps a copy of each
 * in the notes vault when the repository has one. Every save passes through write_rows, which also
 * leaves the audit row that later tells whether a note once existed and which agent created it.
 * The database comes first: files are written or moved only after the transaction has committed.
 * The guarded saves compare the stored note with the versions their caller knows, in the same
 * transaction as the write, and refuse when it matches none.
 */
#include "data/repo/notes.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/notes_vault.h"
#include "data/notes_vault/vault.h"
#include "data/repo/log_target.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/tags.h"
#include "log/log.h"

namespace vek::data::repo {

namespace {
// A note's own columns, in the order user_event_from_row reads them.
constexpr std::string_view kUserEventColumns =
    "id, kind, scope, security_id, account_id, event_date, end_date, title, body, color, created_at, "
    "updated_at";

// At most one of the two ids is set; a portfolio note has neither.
struct ScopeColumns {
  std::string scope;
  std::optional<std::string> security_id;
  std::optional<std::string> account_id;
};

// Links take precedence: when a note has any, the scope is derived from them and note.scope is not
// looked at. Only a note without links is stored under its own scope.
ScopeColumns scope_columns(const core::UserEvent& note) {
  const core::NoteScope scope =
      note.links.empty() ? note.scope : core::note::scope_from_first_link(note.links);
  ScopeColumns c{std::string(scope.key()), std::nullopt, std::nullopt};
  if (auto s = scope.as<core::NoteScope::Security>()) c.security_id = s->id.str();
  if (auto a = scope.as<core::NoteScope::Account>()) c.account_id = a->id.str();
  return c;
}

// Replaces the stored note as a whole: the row, then its links, then its attachments, then the
// audit row. It must run inside a transaction, since a stop between a delete and the inserts after
// it would lose links or attachments.
RepoResult<vek::Unit> write_rows(sql::Connection& conn, const core::UserEvent& note,
                                 stored::AuditActor actor) {
  const std::string id = note.id.str();
  // Asked before the upsert, after which the row exists either way. The answer only chooses
  // between "created" and "updated" in the audit row.
  VEK_TRY(auto existing, conn.query_row("SELECT id FROM user_events WHERE id = ?", {id}));
  const bool update = existing.has_value();

  const ScopeColumns scope = scope_columns(note);
  std::optional<std::string> end_date;
  if (note.end_date) end_date = core::format_date(*note.end_date);
  // On a conflict every column but created_at is replaced, so a note keeps the creation time of
  // its first save whatever a later one carries.
  VEK_TRY(conn.execute(
      "INSERT INTO user_events (id, kind, scope, security_id, account_id, event_date, end_date, title, body, "
      "color, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(id) DO UPDATE SET kind = excluded.kind, scope = excluded.scope, "
      "security_id = excluded.security_id, account_id = excluded.account_id, event_date = "
      "excluded.event_date, "
      "end_date = excluded.end_date, title = excluded.title, body = excluded.body, color = excluded.color, "
      "updated_at = excluded.updated_at",
      {id, core::key(note.kind), scope.scope, scope.security_id, scope.account_id,
       core::format_date(note.event_date), end_date, note.title, note.body, note.color,
       stored::timestamp_text(note.created_at), stored::timestamp_text(note.updated_at)}));

  // Links are deleted and inserted again in the note's order. Readers sort by rowid, so the order
  // of insertion is the order they come back in, and the first link matters to scope_columns.
  VEK_TRY(conn.execute("DELETE FROM note_links WHERE note_id = ?", {id}));
  // Links carry no time of their own, so all of them get the time of this save, also those that
  // were there before.
  const std::string linked_at = stored::timestamp_text(note.updated_at);
  for (const core::NoteLink& link : note.links) {
    VEK_TRY(conn.execute(
        "INSERT OR IGNORE INTO note_links (note_id, entity_type, entity_id, added_at) VALUES (?, ?, ?, ?)",
        {id, link.entity_type(), link.entity_id(), linked_at}));
  }

  // Replaced in the same way as the links, but each attachment brings its own id and added_at,
  // which survive the rewrite.
  VEK_TRY(conn.execute("DELETE FROM note_attachments WHERE note_id = ?", {id}));
  for (const core::NoteAttachment& a : note.attachments) {
    VEK_TRY(conn.execute(
        "INSERT OR REPLACE INTO note_attachments (id, note_id, kind, target, title, added_at) VALUES (?, "
        "?, ?, ?, ?, ?)",
        {a.id.str(), id, core::key(a.kind), a.target, a.title, stored::timestamp_text(a.added_at)}));
  }

  // The wording of the audit detail is read back by code: ever_stored_on matches its start, and
  // agent_note_provenance_on takes the note's id from it. For a note n1 titled Plan it reads:
  // created user event n1 ('Plan'). Changing it here means changing those readers, and rows
  // already stored keep the old form.
  const char* verb = update ? "updated" : "created";
  return stored::insert_audit_on(conn, stored::AuditAction::custom(std::string("user_event.") + verb),
                                 std::string(verb) + " user event " + id + " ('" + note.title + "')", actor);
}

// Runs once the rows are stored, so a failure is logged and returned, and exceptions are turned
// into an error too. None of this undoes the save in the database.
vek::Result<vek::Unit, DataError> write_file_to(const SqliteRepository& repo, notes_vault::NotesVault& vault,
                                                const core::UserEvent& note, stored::AuditActor actor) {
  std::map<std::string, std::string> names;
  // Failing to read the tags does not stop the file: it is written with an empty name table, and
  // the warning says so.
  if (auto tags = list_tags(repo); tags) {
    for (const core::Tag& t : *tags) names[t.id.str()] = t.name;
  } else {
    log::warn(kLogTarget, "note written to the database but tag names could not be read for the vault",
              {{"error", tags.error().fmt()}});
  }
  // Holds `names` by reference, so it is only good for the length of this call.
  const notes_vault::TagNameLookup lookup = [&names](const core::TagId& id) {
    return notes_vault::name_by_id(names, id.str());
  };
  vek::Result<vek::Unit, DataError> written = vek::Unit{};
  try {
    written = vault.write_note(note, lookup, actor == stored::AuditActor::Agent);
    if (!written)
      log::warn(kLogTarget, "note saved to the database but not to disk",
                {{"note", note.id.str()}, {"error", written.error().fmt()}});
  } catch (const std::exception& e) {
    log::warn(kLogTarget, "note saved to the database but the vault write task failed",
              {{"note", note.id.str()}, {"error", e.what()}});
    written = Err(DataError::other(std::string("the vault write task failed: ") + e.what()));
  } catch (...) {
    log::warn(kLogTarget, "note saved to the database but the vault write task failed",
              {{"note", note.id.str()}, {"error", "unknown failure"}});
    written = Err(DataError::other("the vault write task failed"));
  }
  return written;
}

// Returns nothing because the note's rows are already deleted and the caller has nothing left to
// undo; a file that stays behind shows only in the log.
void trash_note_file(notes_vault::NotesVault& vault, const core::UserEventId& id) {
  try {
    if (auto t = vault.trash_note(id); !t)
      log::warn(kLogTarget, "note deleted from the database but its file could not be moved to .trash",
                {{"note", id.str()}, {"error", t.error().fmt()}});
  } catch (const std::exception& e) {
    log::warn(kLogTarget, "note deleted from the database but the vault trash task failed",
              {{"note", id.str()}, {"error", e.what()}});
  } catch (...) {
    log::warn(kLogTarget, "note deleted from the database but the vault trash task failed",
              {{"note", id.str()}, {"error", "unknown failure"}});
  }
}

// note id -> items, in row order
template <class T>
using ByNote = std::map<std::string, std::vector<T>>;

// Every note's, or one note's when `id` is given.
RepoResult<ByNote<core::NoteLink>> links_by_note(sql::Connection& conn,
                                                 const std::optional<std::string>& id = std::nullopt) {
  // Both forms end in rowid order, so a note's links come in the same order whether it is read
  // alone or with all the others.
  VEK_TRY(auto rows,
          id ? conn.query(
                   "SELECT note_id, entity_type, entity_id FROM note_links WHERE note_id = ? ORDER BY rowid",
                   {*id})
             : conn.query("SELECT note_id, entity_type, entity_id FROM note_links ORDER BY note_id, rowid"));
  ByNote<core::NoteLink> out;
  for (const sql::Row& row : rows) {
    RowReader r(row);
    std::string note_id = r.text("note_id");
    std::string type = r.text("entity_type");
    std::string entity = r.text("entity_id");
    VEK_TRY(r.status());
    // A link of an unrecognized type is dropped and the note keeps its other links; a failed
    // column read above ends the whole call.
    if (auto link = note_link_from_row(type, entity)) out[note_id].push_back(std::move(*link));
  }
  return out;
}

RepoResult<ByNote<core::NoteAttachment>> attachments_by_note(
    sql::Connection& conn, const std::optional<std::string>& id = std::nullopt) {
  constexpr std::string_view kColumns =
      "SELECT id, note_id, kind, target, title, added_at FROM note_attachments ";
  VEK_TRY(auto rows, id ? conn.query(std::string(kColumns) + "WHERE note_id = ? ORDER BY rowid", {*id})
                        : conn.query(std::string(kColumns) + "ORDER BY note_id, rowid"));
  ByNote<core::NoteAttachment> out;
  for (const sql::Row& row : rows) {
    RowReader r(row);
    std::string note_id = r.text("note_id");
    std::string kind_text = r.text("kind");
    // Checked before the kind is looked up, so that a failed read is reported as an error and not
    // skipped as an unrecognized kind.
    VEK_TRY(r.status());
    auto kind = core::note_attachment_kind_from_key(kind_text);
    if (!kind) {
      log::warn(kLogTarget, "skipping note attachment with an unrecognized kind", {{"kind", kind_text}});
      continue;
    }
    core::NoteAttachment a;
    a.kind = *kind;
    a.id = core::AttachmentId(r.text("id"));
    a.target = r.text("target");
    a.title = r.optional_text("title");
    a.added_at = r.instant("added_at");
    VEK_TRY(r.status());
    out[note_id].push_back(std::move(a));
  }
  return out;
}

// The note as stored, its links and attachments too; none without a row.
RepoResult<std::optional<core::UserEvent>> whole_note_on(sql::Connection& conn, const core::UserEventId& id) {
  // Uses three queries on one connection. Callers that compare the result with a note about to be
  // saved run it inside their transaction, so the three parts belong to the same state.
  VEK_TRY(auto row,
          conn.query_row("SELECT " + std::string(kUserEventColumns) + " FROM user_events WHERE id = ?",
                         {id.str()}));
  if (!row) return std::optional<core::UserEvent>();
  VEK_TRY(auto note, user_event_from_row(*row));
  VEK_TRY(auto links, links_by_note(conn, id.str()));
  VEK_TRY(auto attachments, attachments_by_note(conn, id.str()));
  // A note with no entry in the map has no links and keeps its empty list.
  if (auto it = links.find(id.str()); it != links.end()) note.links = std::move(it->second);
  if (auto it = attachments.find(id.str()); it != attachments.end()) note.attachments = std::move(it->second);
  return std::optional<core::UserEvent>(std::move(note));
}

// Whether the store ever held the note: every save writes its audit row, a delete by another
// program leaves it. A note not stored yet (its first save still to land) has none.
RepoResult<bool> ever_stored_on(sql::Connection& conn, const core::UserEventId& id) {
  // The space and bracket after the id close it off: without them a search for n1 would also match
  // the audit row of n12.
  const std::string created = "created user event " + id.str() + " (";
  const std::string updated = "updated user event " + id.str() + " (";
  // Compares the start of the detail by length and not by LIKE, so a percent sign or underscore in
  // an id counts as itself. The numbered parameters let two values fill all four places.
  VEK_TRY(auto row,
          conn.query_row("SELECT 1 AS found FROM audit_log WHERE (action = 'custom:user_event.created' "
                         "AND substr(detail, 1, length(?1)) = ?1) OR (action = "
                         "'custom:user_event.updated' AND substr(detail, 1, length(?2)) = ?2) LIMIT 1",
                         {created, updated}));
  return row.has_value();
}

}  // namespace

// Success means the rows are stored. The result of the file write is dropped on purpose:
// write_file_to has already logged a failure, and the vault copy does not decide whether the save
// worked. Use save_note_task where the caller has to hear of it.
RepoResult<vek::Unit> save_note(const SqliteRepository& repo, const core::UserEvent& note,
                                stored::AuditActor actor, bool write_file) {
  auto saved = repo.with_transaction([&](sql::Connection& conn) { return write_rows(conn, note, actor); });
  VEK_TRY(saved);
  if (write_file) (void)write_note_file(repo, note, actor);
  return vek::Unit{};
}

// Gives none when the note was saved, and the row as it now stands when the save was refused. The
// check and the write share one transaction, so no other save can land between them.
RepoResult<std::optional<core::UserEvent>> save_note_over(const SqliteRepository& repo,
                                                          const core::UserEvent& note,
                                                          std::span<const core::UserEvent> known,
                                                          stored::AuditActor actor, bool write_file) {
  // Kept outside the lambda to carry the refusal out. To the transaction a refusal is a success
  // that wrote nothing; it is told apart from a finished save only by this value.
  std::optional<core::UserEvent> theirs;
  auto saved = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
    VEK_TRY(theirs, changed_since_read_on(conn, note, known));
    if (theirs) return vek::Unit{};
    return write_rows(conn, note, actor);
  });
  VEK_TRY(saved);
  if (theirs) {
    log::warn(kLogTarget, "a note's save was refused: its row changed since it was read",
              {{"note", note.id.str()}, {"actor", std::string(stored::as_str(actor))}});
    return theirs;
  }
  if (write_file) (void)write_note_file(repo, note, actor);
  return std::optional<core::UserEvent>();
}

// Writes no file, since the caller's transaction may still roll back. A caller that wants the
// vault copy calls write_note_file after its commit.
RepoResult<vek::Unit> save_note_on(sql::Connection& conn, const core::UserEvent& note,
                                   stored::AuditActor actor) {
  return write_rows(conn, note, actor);
}

// Without a vault there is nothing to write, and that counts as success.
vek::Result<vek::Unit, DataError> write_note_file(const SqliteRepository& repo, const core::UserEvent& note,
                                                  stored::AuditActor actor) {
  if (auto vault = repo.vault()) return write_file_to(repo, *vault, note, actor);
  return vek::Unit{};
}

// `known` holds the versions the caller accepts as already seen. Example: the caller read A and
// saves B. If the row still holds A, or already B, nothing is in the way; if it holds C, then C is
// returned. An empty `known` turns the check off, and a missing row gives none, so the save
// inserts the note. Only the row is compared, without links or attachments, which the returned
// note lacks too.
RepoResult<std::optional<core::UserEvent>> changed_since_read_on(sql::Connection& conn,
                                                                 const core::UserEvent& note,
                                                                 std::span<const core::UserEvent> known) {
  if (known.empty()) return std::optional<core::UserEvent>();
  VEK_TRY(auto row,
          conn.query_row("SELECT " + std::string(kUserEventColumns) + " FROM user_events WHERE id = ?",
                         {note.id.str()}));
  if (!row) return std::optional<core::UserEvent>();
  VEK_TRY(auto row_note, user_event_from_row(*row));
  const auto same = [&](const core::UserEvent& n) { return core::note::same_row_text(n, row_note); };
  if (same(note) || std::any_of(known.begin(), known.end(), same)) return std::optional<core::UserEvent>();
  return std::optional<core::UserEvent>(std::move(row_note));
}

// Stricter than changed_since_read_on: links and attachments count as changes too, and a missing
// row is not simply taken as free to insert. With an empty `known` it checks nothing.
RepoResult<std::optional<ChangedSinceRead>> note_changed_since_read_on(
    sql::Connection& conn, const core::UserEvent& note, std::span<const core::UserEvent> known) {
  if (known.empty()) return std::optional<ChangedSinceRead>();
  VEK_TRY(auto stored, whole_note_on(conn, note.id));
  if (!stored) {
    // No row can mean a first save or a note deleted since it was read, and the audit log tells
    // which. A result whose `stored` is empty stands for the deleted note; saving over it would
    // bring the note back.
    VEK_TRY(const bool was, ever_stored_on(conn, note.id));
    return was ? std::optional<ChangedSinceRead>(ChangedSinceRead{}) : std::optional<ChangedSinceRead>();
  }
  // What the save writes: the row, and the links and attachments it replaces.
  const auto same = [&](const core::UserEvent& n) { return core::note::same_content(n, *stored); };
  if (same(note) || std::any_of(known.begin(), known.end(), same)) return std::optional<ChangedSinceRead>();
  return std::optional<ChangedSinceRead>(ChangedSinceRead{std::move(stored)});
}

// Goes through four steps: compare the rows, write them, look at the file, write the file. The
// first field of the error tells on which side of the commit it stopped: false means the rows were
// not saved, true means they were and only the file was not. A caller that gets true should
// therefore not treat the note as unsaved.
vek::Result<vek::Unit, NoteSaveError> save_note_task(const SqliteRepository& repo,
                                                     const core::UserEvent& note,
                                                     std::span<const core::UserEvent> known) {
  std::optional<ChangedSinceRead> theirs;
  auto saved = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
    VEK_TRY(theirs, note_changed_since_read_on(conn, note, known));
    if (theirs) return vek::Unit{};
    return write_rows(conn, note, stored::AuditActor::User);
  });
  if (!saved) {
    NoteSaveError failed{false, saved.error().fmt(), saved.error().held_elsewhere(), std::nullopt};
    if (saved.error().disk_refused()) failed.disk_refused = saved.error();
    return Err(std::move(failed));
  }
  if (theirs) {
    // Worked out before `stored` is moved into the error below, and used for the log line, the
    // message and the error's last field alike.
    const bool gone = !theirs->stored;
    log::warn(kLogTarget,
              gone ? "a note's save was refused: the note was deleted since the editor read it"
                   : "a note's save was refused: the note changed since the editor read it",
              {{"note", note.id.str()}});
    return Err(NoteSaveError{false, std::string(gone ? kNoteDeletedElsewhere : kNoteChangedElsewhere), false,
                             std::move(theirs->stored), gone});
  }
  // Looked at again as the file is about to be written: an edit made outside since the caller
  // looked (the rows' transaction took a moment) is not replaced.
  if (const auto vault = repo.vault())
    if (const auto recorded = notes_vault::recorded_file_digest(*vault, note.id);
        recorded && notes_vault::file_changed_since(*vault, note.id, *recorded))
      return Err(NoteSaveError{true, std::string(kNoteFileChangedOutside), false, std::nullopt});
  // The rows are committed by now, so a failure here leaves the database ahead of the file. An Io
  // error hands on its bare message; any other is formatted in full.
  auto written = write_note_file(repo, note, stored::AuditActor::User);
  if (!written) {
    const auto* io = written.error().as<DataError::Io>();
    return Err(NoteSaveError{true, io ? io->message : written.error().fmt(), false, std::nullopt});
  }
  return vek::Unit{};
}

// An unknown id is an error, so deleting the same note twice fails the second time. The title is
// read first because the audit row names it and the note's row is gone by then. Links and
// attachments go before the row they refer to.
RepoResult<vek::Unit> delete_note(const SqliteRepository& repo, const core::UserEventId& id,
                                  stored::AuditActor actor, bool move_file) {
  auto deleted = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
    VEK_TRY(auto row, conn.query_row("SELECT title FROM user_events WHERE id = ?", {id.str()}));
    if (!row) return Err(core::CoreError::invalid_input("unknown user event: " + id.str()));
    VEK_TRY(auto title, row->get<std::string>("title"));
    for (const char* sql :
         {"DELETE FROM note_links WHERE note_id = ?", "DELETE FROM note_attachments WHERE note_id = ?",
          "DELETE FROM user_events WHERE id = ?"})
      VEK_TRY(conn.execute(sql, {id.str()}));
    return stored::insert_audit_on(conn, stored::AuditAction::custom("user_event.deleted"),
                                   "deleted user event " + id.str() + " ('" + title + "')", actor);
  });
  VEK_TRY(deleted);
  // Moved only after the commit: a delete that fails in the database leaves the file where it is.
  if (move_file)
    if (auto vault = repo.vault()) trash_note_file(*vault, id);
  return vek::Unit{};
}

// Gives none for an entity type it does not recognize and logs only the type, leaving it to the
// caller to pass over the link.
std::optional<core::NoteLink> note_link_from_row(std::string_view entity_type, std::string_view entity_id) {
  auto link = core::NoteLink::from_entity(entity_type, entity_id);
  if (!link)
    log::warn(kLogTarget, "skipping note link with an unrecognized entity type",
              {{"entity_type", std::string(entity_type)}});
  return link;
}

// Decodes the row alone; links and attachments stay empty and are filled in by whole_note_on or
// list_user_events_on. A scope without its id, an unknown scope and an unknown kind are errors,
// since the note could not be placed or shown without them.
RepoResult<core::UserEvent> user_event_from_row(const sql::Row& row) {
  RowReader r(row);
  core::UserEvent note;
  const std::string scope = r.text("scope");
  auto security_id = r.optional_text("security_id");
  auto account_id = r.optional_text("account_id");
  // Looked at before the scope is compared, or a column that could not be read would be reported
  // as an unknown scope.
  VEK_TRY(r.status());
  if (scope == "portfolio") {
    note.scope = core::NoteScope::portfolio();
  } else if (scope == "security") {
    if (!security_id) return Err(stored::Error::decode("security-scoped user event is missing security_id"));
    note.scope = core::NoteScope::security(core::SecurityId(*security_id));
  } else if (scope == "account") {
    if (!account_id) return Err(stored::Error::decode("account-scoped user event is missing account_id"));
    note.scope = core::NoteScope::account(core::AccountId(*account_id));
  } else {
    return Err(stored::Error::decode("unknown user event scope: " + scope));
  }

  // An end date that does not parse leaves the note without one and the rest is still read. The
  // event date below is read through the reader's own check, so a bad one fails the row.
  if (auto end = r.optional_text("end_date"); end && r.ok())
    if (auto d = core::parse_date(*end)) note.end_date = *d;
  const std::string kind = r.text("kind");
  VEK_TRY(r.status());
  auto k = core::user_event_kind_from_key(kind);
  if (!k) return Err(stored::Error::decode("unknown user event kind: " + kind));
  note.kind = *k;

  note.id = core::UserEventId(r.text("id"));
  note.event_date = r.date("event_date");
  note.title = r.text("title");
  note.body = r.optional_text("body");
  note.color = r.optional_text("color");
  note.created_at = r.instant("created_at");
  note.updated_at = r.instant("updated_at");
  VEK_TRY(r.status());
  return note;
}

RepoResult<std::vector<core::UserEvent>> collect_user_events(const std::vector<sql::Row>& rows) {
  return decode_rows(rows, user_event_from_row);
}

// Reads links and attachments for all notes at once and hands them out by note id: for 200 notes
// that is 3 queries, where a read per note would take 401. Sorting by id after the date keeps
// notes of the same day in a fixed order.
RepoResult<std::vector<core::UserEvent>> list_user_events_on(sql::Connection& conn) {
  VEK_TRY(auto rows, conn.query("SELECT " + std::string(kUserEventColumns) +
                                " FROM user_events ORDER BY event_date, id"));
  VEK_TRY(auto notes, collect_user_events(rows));
  VEK_TRY(auto links, links_by_note(conn));
  VEK_TRY(auto attachments, attachments_by_note(conn));
  for (core::UserEvent& note : notes) {
    if (auto it = links.find(note.id.str()); it != links.end()) note.links = std::move(it->second);
    if (auto it = attachments.find(note.id.str()); it != attachments.end())
      note.attachments = std::move(it->second);
  }
  return notes;
}

RepoResult<std::vector<core::UserEvent>> list_user_events(const SqliteRepository& repo) {
  return cached_copy(repo, "user_events", [&]() -> RepoResult<std::vector<core::UserEvent>> {
    // The connection is taken inside the callback, so none is taken unless the callback runs.
    VEK_TRY(auto conn, repo.connection());
    return list_user_events_on(*conn);
  });
}

// Replays the audit log in the order it was written. The agent named by the latest connection row
// is credited with the notes created by an agent after it. Example: connected X, created n1,
// connected Y, created n2 gives n1 to X and n2 to Y. Without the order by id the names would go to
// the wrong notes.
RepoResult<AgentNoteProvenance> agent_note_provenance_on(sql::Connection& conn) {
  VEK_TRY(auto rows,
          conn.query("SELECT action, detail, created_at, actor FROM audit_log "
                     "WHERE action IN ('custom:agent.connected', 'custom:user_event.created') ORDER BY id"));
  AgentNoteProvenance out;
  // Empty until the first connection row; a note created by an agent before that is credited to
  // "an agent".
  std::optional<std::string> agent;
  for (const sql::Row& row : rows) {
    RowReader r(row);
    const std::string action = r.text("action");
    std::string detail = r.text("detail");
    VEK_TRY(r.status());
    if (action == "custom:agent.connected") {
      agent = std::move(detail);
      continue;
    }
    const std::string actor = r.text("actor");
    VEK_TRY(r.status());
    // A note the user created while an agent was connected has its own audit row in the same
    // stretch of the log, and only the actor tells the two apart.
    if (actor != "agent") continue;
    auto note_id = stored::note_id_from_audit_detail(detail);
    if (!note_id) continue;
    const core::Instant created = r.instant("created_at");
    VEK_TRY(r.status());
    // try_emplace keeps the first entry: a note with a second creation row, say after a delete,
    // stays with the agent and time of the first.
    out.try_emplace(*note_id, AgentNoteOrigin{agent.value_or("an agent"), created});
  }
  return out;
}

RepoResult<AgentNoteProvenance> agent_note_provenance(const SqliteRepository& repo) {
  return cached_copy(repo, "agent_note_provenance", [&]() -> RepoResult<AgentNoteProvenance> {
    VEK_TRY(auto conn, repo.connection());
    return agent_note_provenance_on(*conn);
  });
}

}  // namespace vek::data::repo
