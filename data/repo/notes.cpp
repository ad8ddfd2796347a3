#include "data/repo/notes.h"

#include <exception>
#include <utility>

#include "data/repo/log_target.h"
#include "log/log.h"
#include "data/notes_vault/notes_vault.h"
#include "data/notes_vault/vault.h"
#include "data/repo/row_reader.h"
#include "data/repo/tags.h"

namespace vek::data::repo {

namespace notes_detail {


struct ScopeColumns {
  std::string scope;
  std::optional<std::string> security_id;
  std::optional<std::string> account_id;
};

ScopeColumns scope_columns(const core::UserEvent& note) {
  const core::NoteScope scope = note.links.empty() ? note.scope : core::note::scope_from_first_link(note.links);
  ScopeColumns c{std::string(scope.key()), std::nullopt, std::nullopt};
  if (auto s = scope.as<core::NoteScope::Security>()) c.security_id = s->id.str();
  if (auto a = scope.as<core::NoteScope::Account>()) c.account_id = a->id.str();
  return c;
}

RepoResult<vek::Unit> write_rows(sql::Connection& conn, const core::UserEvent& note, AuditActor actor) {
  const std::string id = note.id.str();
  auto existing = conn.query_row("SELECT id FROM user_events WHERE id = ?", {id});
  if (!existing) return Err(db_error(existing.error()));
  const bool update = existing->has_value();

  const ScopeColumns scope = scope_columns(note);
  std::optional<std::string> end_date;
  if (note.end_date) end_date = core::format_date(*note.end_date);
  auto upsert = conn.execute(
      "INSERT INTO user_events (id, kind, scope, security_id, account_id, event_date, end_date, title, body, color, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(id) DO UPDATE SET kind = excluded.kind, scope = excluded.scope, "
      "security_id = excluded.security_id, account_id = excluded.account_id, event_date = excluded.event_date, "
      "end_date = excluded.end_date, title = excluded.title, body = excluded.body, color = excluded.color, "
      "updated_at = excluded.updated_at",
      {id, core::key(note.kind), scope.scope, scope.security_id, scope.account_id, core::format_date(note.event_date),
       end_date, note.title, note.body, note.color, timestamp_text(note.created_at), timestamp_text(note.updated_at)});
  if (!upsert) return Err(db_error(upsert.error()));

  if (auto d = conn.execute("DELETE FROM note_links WHERE note_id = ?", {id}); !d) return Err(db_error(d.error()));
  const std::string linked_at = timestamp_text(note.updated_at);
  for (const core::NoteLink& link : note.links) {
    auto ins = conn.execute(
        "INSERT OR IGNORE INTO note_links (note_id, entity_type, entity_id, added_at) VALUES (?, ?, ?, ?)",
        {id, link.entity_type(), link.entity_id(), linked_at});
    if (!ins) return Err(db_error(ins.error()));
  }

  if (auto d = conn.execute("DELETE FROM note_attachments WHERE note_id = ?", {id}); !d)
    return Err(db_error(d.error()));
  for (const core::NoteAttachment& a : note.attachments) {
    auto ins = conn.execute(
        "INSERT OR REPLACE INTO note_attachments (id, note_id, kind, target, title, added_at) VALUES (?, ?, ?, ?, ?, ?)",
        {a.id.str(), id, core::key(a.kind), a.target, a.title, timestamp_text(a.added_at)});
    if (!ins) return Err(db_error(ins.error()));
  }

  const char* verb = update ? "updated" : "created";
  return insert_audit_on(conn, AuditAction::custom(std::string("user_event.") + verb),
                         std::string(verb) + " user event " + id + " ('" + note.title + "')", actor);
}

void write_note_file(const SqliteRepository& repo, NotesVault& vault, const core::UserEvent& note, AuditActor actor) {
  std::map<std::string, std::string> names;
  if (auto tags = list_tags(repo); tags) {
    for (const core::Tag& t : *tags) names[t.id.str()] = t.name;
  } else {
    log::warn(kLogTarget, "note written to the database but tag names could not be read for the vault",
              {{"error", tags.error().fmt()}});
  }
  const TagNameLookup lookup = [&names](const core::TagId& id) { return vault::name_by_id(names, id.str()); };
  try {
    if (auto w = vault.write_note(note, lookup, actor == AuditActor::Agent); !w)
      log::warn(kLogTarget, "note saved to the database but not to disk", {{"note", note.id.str()}, {"error", w.error().fmt()}});
  } catch (const std::exception& e) {
    log::warn(kLogTarget, "note saved to the database but the vault write task failed",
              {{"note", note.id.str()}, {"error", e.what()}});
  } catch (...) {
    log::warn(kLogTarget, "note saved to the database but the vault write task failed",
              {{"note", note.id.str()}, {"error", "unknown failure"}});
  }
}

void trash_note_file(NotesVault& vault, const core::UserEventId& id) {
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

RepoResult<ByNote<core::NoteLink>> links_by_note(sql::Connection& conn) {
  auto rows = conn.query("SELECT note_id, entity_type, entity_id FROM note_links ORDER BY note_id, rowid");
  if (!rows) return Err(db_error(rows.error()));
  ByNote<core::NoteLink> out;
  for (const sql::Row& row : *rows) {
    RowReader r(row);
    std::string note_id = r.text("note_id");
    std::string type = r.text("entity_type");
    std::string entity = r.text("entity_id");
    if (!r.ok()) return Err(std::move(r).error());
    if (auto link = note_link_from_row(type, entity)) out[note_id].push_back(std::move(*link));
  }
  return out;
}

RepoResult<ByNote<core::NoteAttachment>> attachments_by_note(sql::Connection& conn) {
  auto rows =
      conn.query("SELECT id, note_id, kind, target, title, added_at FROM note_attachments ORDER BY note_id, rowid");
  if (!rows) return Err(db_error(rows.error()));
  ByNote<core::NoteAttachment> out;
  for (const sql::Row& row : *rows) {
    RowReader r(row);
    std::string note_id = r.text("note_id");
    std::string kind_text = r.text("kind");
    if (!r.ok()) return Err(std::move(r).error());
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
    if (!r.ok()) return Err(std::move(r).error());
    out[note_id].push_back(std::move(a));
  }
  return out;
}

}  // namespace notes_detail

RepoResult<vek::Unit> save_note(const SqliteRepository& repo, const core::UserEvent& note, AuditActor actor,
                                bool write_file) {
  auto saved =
      repo.with_transaction([&](sql::Connection& conn) { return notes_detail::write_rows(conn, note, actor); });
  if (!saved) return saved;
  if (write_file)
    if (auto vault = repo.vault()) notes_detail::write_note_file(repo, *vault, note, actor);
  return vek::Unit{};
}

RepoResult<vek::Unit> save_note_task(const SqliteRepository& repo, const core::UserEvent& note) {
  return save_note(repo, note, AuditActor::User, true);
}

RepoResult<vek::Unit> delete_note(const SqliteRepository& repo, const core::UserEventId& id, AuditActor actor,
                                  bool move_file) {
  auto deleted = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
    auto row = conn.query_row("SELECT title FROM user_events WHERE id = ?", {id.str()});
    if (!row) return Err(db_error(row.error()));
    if (!*row) return Err(core::CoreError::invalid_input("unknown user event: " + id.str()));
    auto title = (*row)->get<std::string>("title");
    if (!title) return Err(decode_error(title.error()));
    for (const char* sql : {"DELETE FROM note_links WHERE note_id = ?", "DELETE FROM note_attachments WHERE note_id = ?",
                            "DELETE FROM user_events WHERE id = ?"})
      if (auto d = conn.execute(sql, {id.str()}); !d) return Err(db_error(d.error()));
    return insert_audit_on(conn, AuditAction::custom("user_event.deleted"),
                           "deleted user event " + id.str() + " ('" + *title + "')", actor);
  });
  if (!deleted) return deleted;
  if (move_file)
    if (auto vault = repo.vault()) notes_detail::trash_note_file(*vault, id);
  return vek::Unit{};
}

std::optional<core::NoteLink> note_link_from_row(std::string_view entity_type, std::string_view entity_id) {
  auto link = core::NoteLink::from_entity(entity_type, entity_id);
  if (!link)
    log::warn(kLogTarget, "skipping note link with an unrecognized entity type",
              {{"entity_type", std::string(entity_type)}});
  return link;
}

RepoResult<core::UserEvent> user_event_from_row(const sql::Row& row) {
  RowReader r(row);
  core::UserEvent note;
  const std::string scope = r.text("scope");
  auto security_id = r.optional_text("security_id");
  auto account_id = r.optional_text("account_id");
  if (!r.ok()) return Err(std::move(r).error());
  if (scope == "portfolio") {
    note.scope = core::NoteScope::portfolio();
  } else if (scope == "security") {
    if (!security_id) return Err(core::CoreError::invalid_input("security-scoped user event is missing security_id"));
    note.scope = core::NoteScope::security(core::SecurityId(*security_id));
  } else if (scope == "account") {
    if (!account_id) return Err(core::CoreError::invalid_input("account-scoped user event is missing account_id"));
    note.scope = core::NoteScope::account(core::AccountId(*account_id));
  } else {
    return Err(core::CoreError::invalid_input("unknown user event scope: " + scope));
  }

  if (auto end = r.optional_text("end_date"); end && r.ok())
    if (auto d = core::parse_date(*end)) note.end_date = *d;
  const std::string kind = r.text("kind");
  if (!r.ok()) return Err(std::move(r).error());
  auto k = core::user_event_kind_from_key(kind);
  if (!k) return Err(core::CoreError::invalid_input("unknown user event kind: " + kind));
  note.kind = *k;

  note.id = core::UserEventId(r.text("id"));
  note.event_date = r.date("event_date");
  note.title = r.text("title");
  note.body = r.optional_text("body");
  note.color = r.optional_text("color");
  note.created_at = r.instant("created_at");
  note.updated_at = r.instant("updated_at");
  if (!r.ok()) return Err(std::move(r).error());
  return note;
}

RepoResult<std::vector<core::UserEvent>> collect_user_events(const std::vector<sql::Row>& rows) {
  return decode_rows(rows, user_event_from_row);
}

RepoResult<std::vector<core::UserEvent>> list_user_events_on(sql::Connection& conn) {
  auto rows = conn.query(
      "SELECT id, kind, scope, security_id, account_id, event_date, end_date, title, body, color, created_at, "
      "updated_at FROM user_events ORDER BY event_date, id");
  if (!rows) return Err(db_error(rows.error()));
  auto notes = collect_user_events(*rows);
  if (!notes) return notes;
  auto links = notes_detail::links_by_note(conn);
  if (!links) return Err(std::move(links).error());
  auto attachments = notes_detail::attachments_by_note(conn);
  if (!attachments) return Err(std::move(attachments).error());
  for (core::UserEvent& note : *notes) {
    if (auto it = links->find(note.id.str()); it != links->end()) note.links = std::move(it->second);
    if (auto it = attachments->find(note.id.str()); it != attachments->end()) note.attachments = std::move(it->second);
  }
  return notes;
}

RepoResult<std::vector<core::UserEvent>> list_user_events(const SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  return list_user_events_on(**conn);
}

RepoResult<AgentNoteProvenance> agent_note_provenance_on(sql::Connection& conn) {
  auto rows = conn.query(
      "SELECT action, detail, created_at, actor FROM audit_log "
      "WHERE action IN ('custom:agent.connected', 'custom:user_event.created') ORDER BY id");
  if (!rows) return Err(db_error(rows.error()));
  AgentNoteProvenance out;
  std::optional<std::string> agent;
  for (const sql::Row& row : *rows) {
    RowReader r(row);
    const std::string action = r.text("action");
    std::string detail = r.text("detail");
    if (!r.ok()) return Err(std::move(r).error());
    if (action == "custom:agent.connected") {
      agent = std::move(detail);
      continue;
    }
    const std::string actor = r.text("actor");
    if (!r.ok()) return Err(std::move(r).error());
    if (actor != "agent") continue;
    auto note_id = note_id_from_audit_detail(detail);
    if (!note_id) continue;
    const core::Instant created = r.instant("created_at");
    if (!r.ok()) return Err(std::move(r).error());
    out.try_emplace(*note_id, AgentNoteOrigin{agent.value_or("an agent"), created});
  }
  return out;
}

RepoResult<AgentNoteProvenance> agent_note_provenance(const SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  return agent_note_provenance_on(**conn);
}

}  // namespace vek::data::repo
