/*
 * Changes tags and their memberships and carries each change to the places that repeat a tag's
 * name: the audit log, the search documents and the vault's note files. The database comes first;
 * the search document and the files are touched after its statements have succeeded. Functions
 * ending in _on work on the caller's connection and can join its transaction, while deleting,
 * merging and reordering open one of their own. Labels and reindexing have no error to return:
 * they fall back or give up quietly, so that they cannot fail the change they accompany.
 */
#include "data/repo/tags.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include "core/name_rule.h"
#include "data/notes_vault/notes_vault.h"
#include "data/repo/log_target.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/search_refresh.h"
#include "data/repo/securities.h"
#include "data/search_index.h"
#include "log/log.h"

namespace vek::data::repo {

namespace {

// The list is ordered by name without regard to ASCII letter case. sort_order is delivered with
// each tag but plays no part in this order.
constexpr std::string_view kListSql =
    "SELECT id, name, color, description, pinned, sort_order, created_at FROM tags ORDER BY name COLLATE "
    "NOCASE";

// Callers have two things to test: an error means the query failed, an empty optional that no tag
// has this id.
RepoResult<std::optional<std::string>> name_on(sql::Connection& conn, const core::TagId& id) {
  VEK_TRY(auto row, conn.query_row("SELECT name FROM tags WHERE id = ?", {id.str()}));
  if (!row) return std::optional<std::string>();
  VEK_TRY(auto name, row->get<std::string>("name"));
  return std::optional<std::string>(std::move(name));
}

// Another tag (not `except`) whose name reads like `name` takes it: letter case, width and
// what does not show make no second tag.
RepoResult<vek::Unit> ensure_no_alike(sql::Connection& conn, const std::string& name,
                                      const std::optional<core::TagId>& except) {
  // All names are read and compared here, because the key that makes two names alike is computed
  // in code and not by SQL.
  VEK_TRY(auto rows, conn.query("SELECT id, name FROM tags"));
  const std::string wanted = core::name_rule::key(name);
  for (const sql::Row& row : rows) {
    VEK_TRY(auto other_id, row.get<std::string>("id"));
    VEK_TRY(auto other, row.get<std::string>("name"));
    // Skipping the tag's own row is what lets a rename change nothing but the letter case, "tech"
    // to "Tech", without colliding with itself.
    if (except && other_id == except->str()) continue;
    if (core::name_rule::key(other) == wanted)
      return Err(core::CoreError::invalid_input("a tag named '" + name + "' already exists"));
  }
  return vek::Unit{};
}

// Takes a connection for this one read and gives it back on return.
RepoResult<std::optional<std::string>> stored_name(const SqliteRepository& repo, const core::TagId& id) {
  VEK_TRY(auto conn, repo.connection());
  return name_on(*conn, id);
}

stored::AuditAction tag_action(const char* name) { return stored::AuditAction::custom(name); }

// Drops every note's link to the tag. A note whose first link it was takes its scope from
// the link that is first now (none left: the portfolio, which a tag link gave already).
RepoResult<vek::Unit> unlink_notes_from_tag(sql::Connection& conn, const core::TagId& id) {
  // Has to run before the delete, which removes the rows it goes by. It finds the notes whose
  // lowest rowid among their links belongs to this tag. If a note has the tag at rowid 5 and a
  // security at 9, it is listed here, and the security is its first link afterwards.
  VEK_TRY(auto led,
          conn.query("SELECT note_id FROM note_links AS l WHERE entity_type = 'tag' AND entity_id = ? "
                     "AND rowid = (SELECT MIN(rowid) FROM note_links WHERE note_id = l.note_id)",
                     {id.str()}));
  VEK_TRY(conn.execute("DELETE FROM note_links WHERE entity_type = 'tag' AND entity_id = ?", {id.str()}));
  for (const sql::Row& row : led) {
    VEK_TRY(auto note, row.get<std::string>("note_id"));
    // Read after the delete, so the lowest rowid now is the link that takes over.
    VEK_TRY(auto first, conn.query_row("SELECT entity_type, entity_id FROM note_links WHERE note_id = ? "
                                       "ORDER BY rowid LIMIT 1",
                                       {note}));
    if (!first) continue;
    // Only a security or an account changes the scope, and setting one id clears the other so that
    // the two never stand together. If another tag comes first now, the note's scope is left
    // alone.
    VEK_TRY(auto type, first->get<std::string>("entity_type"));
    VEK_TRY(auto entity, first->get<std::string>("entity_id"));
    // A scope names a stored row; a link to one that is gone leaves the scope as it is.
    if (type == "security")
      VEK_TRY(
          conn.execute("UPDATE user_events SET scope = 'security', security_id = ?1, account_id = NULL "
                       "WHERE id = ?2 AND EXISTS (SELECT 1 FROM securities WHERE id = ?1)",
                       {entity, note}));
    else if (type == "account")
      VEK_TRY(
          conn.execute("UPDATE user_events SET scope = 'account', account_id = ?1, security_id = NULL "
                       "WHERE id = ?2 AND EXISTS (SELECT 1 FROM accounts WHERE id = ?1)",
                       {entity, note}));
  }
  return vek::Unit{};
}

// Rewrites the tag lists of the vault's note files that name `old_name` (read alike: letter
// case aside); without a new name (a deleted tag) the name leaves the list. With
// `drop_repeats` (a merge into a tag the file may list already) the new name is listed
// once, where it first stands. Stops at the first failed write; the change in the
// database stands either way.
void rewrite_note_files(notes_vault::NotesVault& vault, std::string_view old_name,
                        std::optional<std::string_view> new_name, bool drop_repeats = false) {
  namespace fs = std::filesystem;
  // Taken once, so that all files of one pass are handled with the same date.
  const core::Date today = core::utc_date(core::now_utc());
  const std::string old_key = core::name_rule::key(old_name);
  std::vector<fs::path> files;
  // The list of files is complete before the first one is written, so the rewriting does not
  // affect which files are visited.
  notes_vault::collect_markdown_files(vault.root(), 0, files);
  size_t written = 0;
  for (const fs::path& file : files) {
    const fs::path rel_path = file.lexically_relative(vault.root());
    // Paths are needed relative to the vault root, as they name the file for the write and the
    // digest. One that leads out of the root or cannot be made relative is passed over.
    if (rel_path.empty() || *rel_path.begin() == ".." || rel_path.is_absolute()) continue;
    const std::string rel = rel_path.generic_string();
    // Binary mode keeps the line endings as they are, so the text written back differs in no byte
    // through reading alone.
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened is skipped and the rest still get the change, whereas a failed
    // write further down ends the pass.
    if (!in) continue;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) continue;
    const std::string key = notes_vault::note_key(rel);
    auto tags = vault.note_file_tags(text, key, today);
    if (!tags) continue;
    bool matched = false;
    for (std::string& tag : *tags) {
      // Names are compared by key, so differing spellings of the old name in the files are all
      // found. The new name takes the same place in the list; for a deleted tag an empty text
      // marks the place until the erase below.
      if (core::name_rule::key(tag) == old_key) {
        tag = std::string(new_name.value_or(std::string_view()));
        matched = true;
      }
    }
    // Files that do not name the tag are not written, which leaves their content and their
    // recorded digest alone.
    if (!matched) continue;
    if (!new_name) std::erase_if(*tags, [](const std::string& tag) { return tag.empty(); });
    if (drop_repeats && new_name) {
      const std::string new_key = core::name_rule::key(*new_name);
      bool seen = false;
      // Merging "ai" into "tech", a file listing ai, energy, Tech first becomes tech, energy,
      // Tech. The first match finds seen false and stays; exchange sets it to true, so the second
      // one is erased and tech, energy remain.
      std::erase_if(*tags, [&](const std::string& tag) {
        if (core::name_rule::key(tag) != new_key) return false;
        return std::exchange(seen, true);
      });
    }
    const std::string updated = vault.with_note_file_tags(text, key, today, *tags);
    // The file is written before its digest is recorded, so a failed write leaves the old digest
    // standing for the old content.
    if (auto w = vault.write_atomic(rel, updated); !w) {
      log::warn(kLogTarget, "tag changed in the database but not in every note file",
                {{"error", w.error().fmt()}});
      // Leaves before the save at the end. Digests of files already written stay in the metadata,
      // with its dirty flag set.
      return;
    }
    // Held for the metadata update alone and released before the next file is read, so other users
    // of the metadata do not wait for file access.
    std::lock_guard lock(vault.meta_mutex());
    // Records the digest of exactly the text just written, keyed by the relative path, so that the
    // metadata describes the file as it is now.
    vault.meta().digests[rel] = notes_vault::content_digest(updated);
    vault.meta().dirty = true;
    ++written;
  }
  // Without a written file the metadata has not changed here, and neither the lock nor a save is
  // needed.
  if (written == 0) return;
  std::lock_guard lock(vault.meta_mutex());
  notes_vault::VaultMeta& meta = vault.meta();
  const auto now = std::chrono::steady_clock::now();
  // Due when nothing was saved yet or at least five whole seconds have passed; the cast cuts
  // fractions off, so 4.9 seconds count as 4. When it is not due, the dirty flag stays set and the
  // save is left to a later call.
  const bool due = !meta.last_save || std::chrono::duration_cast<std::chrono::seconds>(
                                          now - *meta.last_save) >= std::chrono::seconds(5);
  // Called with the metadata mutex held, as the lock above lasts to the end of the function.
  if (meta.dirty && due) vault.save_meta();
}

}  // namespace

RepoResult<core::Tag> tag_from_row(const sql::Row& row) {
  RowReader r(row);
  core::Tag tag;
  tag.id = core::TagId(r.text("id"));
  tag.name = r.text("name");
  if (auto color = r.optional_text("color")) tag.color = core::TagColor::parse(*color);
  tag.description = r.optional_text("description");
  tag.pinned = r.integer("pinned") != 0;
  // Only values that fit 32 unsigned bits are taken: 4294967295 is kept, while -1 or 4294967296
  // leave the tag without an order instead of wrapping to a wrong one.
  if (auto order = r.optional_integer("sort_order"); order && *order >= 0 && *order <= 4294967295LL)
    tag.sort_order = static_cast<uint32_t>(*order);
  tag.created_at = r.instant("created_at");
  // Gives the tag if all columns were read, and otherwise the reader's error in its place.
  return std::move(r).finish(std::move(tag));
}

RepoResult<std::vector<core::Tag>> collect_tags(const std::vector<sql::Row>& rows) {
  return decode_rows(rows, tag_from_row);
}

// Reads past the cache on the given connection, so a caller inside a transaction sees its own
// uncommitted tags.
RepoResult<std::vector<core::Tag>> list_tags_on(sql::Connection& conn) {
  VEK_TRY(auto rows, conn.query(kListSql));
  return collect_tags(rows);
}

RepoResult<std::vector<core::Tag>> list_tags(const SqliteRepository& repo) {
  // The query runs inside the callback, so a connection is taken only when the callback is run.
  return cached_copy(repo, "tags", [&]() -> RepoResult<std::vector<core::Tag>> {
    VEK_TRY(auto conn, repo.connection());
    return list_tags_on(*conn);
  });
}

RepoResult<std::vector<SecurityTagMembership>> list_security_tag_memberships(const SqliteRepository& repo) {
  return cached_copy(
      repo, "security_tag_memberships", [&]() -> RepoResult<std::vector<SecurityTagMembership>> {
        VEK_TRY(auto rows,
                pooled_query(repo, "SELECT tag_id, entity_type, entity_id, added_at FROM tag_memberships"));
        std::vector<SecurityTagMembership> out;
        for (const sql::Row& row : rows) {
          RowReader read(row);
          if (read.text("entity_type") != "security") {
            // A failed read of the type would also differ from "security". Checking the status
            // before skipping keeps such a row from passing as another kind of member.
            VEK_TRY(read.status());
            continue;
          }
          SecurityTagMembership m;
          m.tag_id = core::TagId(read.text("tag_id"));
          m.security_id = core::SecurityId(read.text("entity_id"));
          m.added_at = read.instant("added_at");
          // One membership that cannot be decoded fails the whole list; it is not skipped as an
          // unparsable sector profile is.
          VEK_TRY(auto decoded, std::move(read).finish(std::move(m)));
          out.push_back(std::move(decoded));
        }
        return out;
      });
}

RepoResult<vek::Unit> create_tag_on(const SqliteRepository& repo, sql::Connection& conn, const core::Tag& tag,
                                    stored::AuditActor actor) {
  // From here on the normalized name is used, not tag.name: for the comparison, the row, the audit
  // text and the search document.
  VEK_TRY(auto name, core::tag::normalize_name(tag.name));
  // A new tag has no row of its own yet, so none is excepted. The check must stay ahead of the
  // insert, or the tag would find itself.
  VEK_TRY(ensure_no_alike(conn, name, std::nullopt));
  // Without a chosen colour NULL is stored, which marks the colour as automatic; rename_tag relies
  // on that to tell the two apart.
  std::optional<std::string> color;
  if (tag.color) color = std::string(tag.color->key());
  std::optional<int64_t> order;
  if (tag.sort_order) order = static_cast<int64_t>(*tag.sort_order);
  VEK_TRY(
      conn.execute("INSERT INTO tags (id, name, color, description, pinned, sort_order, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {tag.id.str(), name, color, tag.description, tag.pinned ? 1 : 0, order,
                    stored::timestamp_text(tag.created_at)}));
  VEK_TRY(stored::insert_audit_on(conn, tag_action("tag.create"), "created tag '#" + name + "'", actor));
  // A tag just created has no members, hence the empty ticker list.
  refresh_tag_document(repo, conn, tag.id, name, {});
  return vek::Unit{};
}

RepoResult<vek::Unit> create_tag(const SqliteRepository& repo, const core::Tag& tag,
                                 stored::AuditActor actor) {
  VEK_TRY(auto conn, repo.connection());
  return create_tag_on(repo, *conn, tag, actor);
}

RepoResult<vek::Unit> rename_tag(const SqliteRepository& repo, const core::TagId& id,
                                 std::string_view new_name, stored::AuditActor actor) {
  VEK_TRY(auto name, core::tag::normalize_name(new_name));
  {
    // The inner block gives the connection back before the next steps take their own, so this call
    // never holds two at once.
    VEK_TRY(auto conn, repo.connection());
    VEK_TRY(ensure_no_alike(*conn, name, id));
  }
  // The old name must be read before the update: the kept colour, the audit text and the search
  // through the note files all need it.
  VEK_TRY(auto old, stored_name(repo, id));
  if (!old) return Err(core::CoreError::invalid_input("unknown tag: " + id.str()));
  // A tag without a colour of its own shows the one its name gives: it keeps that colour.
  const std::string shown(core::automatic_tag_color(*old).key());
  // COALESCE writes the shown colour only where none is stored. A tag with a chosen colour keeps
  // it, and after its first rename an automatic colour has become a stored one.
  VEK_TRY(pooled_execute(repo, "UPDATE tags SET name = ?, color = COALESCE(color, ?) WHERE id = ?",
                         {name, shown, id.str()}));
  VEK_TRY(
      record_audit(repo, tag_action("tag.rename"), "renamed tag '#" + *old + "' to '#" + name + "'", actor));
  reindex_tag(repo, id);
  // When both names share a key, as "tech" and "Tech" do, the files still match the tag as they
  // are and are left untouched.
  if (!core::name_rule::same(*old, name))
    if (auto vault = repo.vault()) rewrite_note_files(*vault, *old, name);
  return vek::Unit{};
}

RepoResult<vek::Unit> delete_tag(const SqliteRepository& repo, const core::TagId& id,
                                 stored::AuditActor actor) {
  // Carries the name out of the transaction: once the row is gone it can no longer be read, yet
  // the note files are searched for it.
  std::string deleted_name;
  auto done = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
    VEK_TRY(auto name, name_on(conn, id));
    if (!name) return Err(core::CoreError::invalid_input("unknown tag: " + id.str()));
    // The number of deleted rows is kept for the audit text below.
    VEK_TRY(auto members, conn.execute("DELETE FROM tag_memberships WHERE tag_id = ?", {id.str()}));
    // Comes before the tag row is deleted and inside the same transaction, so links, scopes and
    // tag change together.
    VEK_TRY(unlink_notes_from_tag(conn, id));
    VEK_TRY(conn.execute("DELETE FROM tags WHERE id = ?", {id.str()}));
    deleted_name = *name;
    return stored::insert_audit_on(
        conn, tag_action("tag.delete"),
        "deleted tag '#" + *name + "' (" + std::to_string(members) + " memberships)", actor);
  });
  // The index and the files are not part of the transaction, so they wait until it has succeeded;
  // otherwise they could lose a tag that is still stored.
  VEK_TRY(done);
  if (auto index = repo.search_index()) index->delete_tag(id);
  if (auto vault = repo.vault()) rewrite_note_files(*vault, deleted_name, std::nullopt);
  return vek::Unit{};
}

// Each tag's place in the list becomes its sort_order: for the ids b, a the tag b gets 0 and a
// gets 1. Tags that are not listed keep their old number, so a caller should pass the full set it
// wants ordered. An id without a row updates nothing.
RepoResult<vek::Unit> reorder_tags(const SqliteRepository& repo, const std::vector<core::TagId>& ids) {
  return repo.with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
    for (size_t position = 0; position < ids.size(); ++position)
      VEK_TRY(conn.execute("UPDATE tags SET sort_order = ? WHERE id = ?",
                           {static_cast<int64_t>(position), ids[position].str()}));
    return stored::insert_audit_on(conn, tag_action("tag.reorder"),
                                   "reordered " + std::to_string(ids.size()) + " pinned tags",
                                   stored::AuditActor::User);
  });
}

RepoResult<vek::Unit> merge_tags(const SqliteRepository& repo, const core::TagId& target,
                                 const core::TagId& source) {
  // Without this check the steps below would copy the tag's members onto itself and then delete
  // them along with the tag.
  if (target == source) return Err(core::CoreError::invalid_input("cannot merge a tag into itself"));
  std::pair<std::string, std::string> names;  // source, target
  auto done = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
    // Both names are read inside the transaction, before the source row goes, and serve the audit
    // text and the note files.
    VEK_TRY(auto target_name, name_on(conn, target));
    VEK_TRY(auto source_name, name_on(conn, source));
    if (!target_name || !source_name)
      return Err(core::CoreError::invalid_input("merge requires two existing tags"));
    // A member of both tags is ignored by the insert and keeps the target's added_at; the others
    // bring the source's. If one of the source's three members is in the target too, moved is 2.
    VEK_TRY(const int64_t moved,
            conn.execute("INSERT OR IGNORE INTO tag_memberships (tag_id, entity_type, entity_id, added_at) "
                         "SELECT ?, entity_type, entity_id, added_at FROM tag_memberships WHERE tag_id = ?",
                         {target.str(), source.str()}));
    // The rows were copied and not moved, so the source's own are still there and have to go.
    VEK_TRY(conn.execute("DELETE FROM tag_memberships WHERE tag_id = ?", {source.str()}));
    // The notes' links follow in place (a note's first link gives its scope, so its row
    // keeps its position); a note linked to both keeps the target's link alone.
    VEK_TRY(
        conn.execute("UPDATE note_links SET entity_id = ? WHERE entity_type = 'tag' AND entity_id = ? AND "
                     "note_id NOT IN (SELECT note_id FROM note_links WHERE entity_type = 'tag' AND "
                     "entity_id = ?)",
                     {target.str(), source.str(), target.str()}));
    // What is left after the update are the links of notes that had both tags.
    VEK_TRY(
        conn.execute("DELETE FROM note_links WHERE entity_type = 'tag' AND entity_id = ?", {source.str()}));
    // The tag row goes last, when neither memberships nor note links refer to it any more.
    VEK_TRY(conn.execute("DELETE FROM tags WHERE id = ?", {source.str()}));
    names = {*source_name, *target_name};
    return stored::insert_audit_on(conn, tag_action("tag.merge"),
                                   "merged tag '#" + *source_name + "' into '#" + *target_name + "' (" +
                                       std::to_string(moved) + " memberships moved)",
                                   stored::AuditActor::User);
  });
  VEK_TRY(done);
  // The source's document is removed and the target's rebuilt, since its list of tickers may have
  // grown.
  if (auto index = repo.search_index()) index->delete_tag(source);
  reindex_tag(repo, target);
  // The last argument turns on the removal of repeats, as a file may have listed both tags before
  // the merge.
  if (auto vault = repo.vault()) rewrite_note_files(*vault, names.first, names.second, true);
  return vek::Unit{};
}

RepoResult<bool> add_tag_member_on(const SqliteRepository& repo, sql::Connection& conn, const core::TagId& id,
                                   const core::SecurityId& security_id, stored::AuditActor actor) {
  // An empty id is refused before the insert, which would otherwise store a membership that names
  // no security.
  VEK_TRY(require_security_id(security_id));
  VEK_TRY(auto n, conn.execute("INSERT OR IGNORE INTO tag_memberships (tag_id, entity_type, entity_id, "
                               "added_at) VALUES (?, ?, ?, ?)",
                               {id.str(), "security", security_id.str(), stored::now_rfc3339()}));
  // Zero rows means the insert was ignored, as for a security that has the tag already. Nothing
  // changed, so there is no audit row and no reindexing, and false tells the caller so.
  if (n == 0) return false;
  // Both labels are read on the same connection, so a security or tag added earlier in the
  // caller's transaction is named properly.
  const std::string security = security_label_on(conn, security_id);
  const std::string tag = tag_label_on(conn, id);
  VEK_TRY(stored::insert_audit_on(conn, tag_action("tag.member.add"), "tagged " + security + " with " + tag,
                                  actor));
  // The tickers are part of the tag's search document, so a new member calls for a rebuild.
  reindex_tag_on(repo, conn, id);
  return true;
}

RepoResult<bool> add_tag_member(const SqliteRepository& repo, const core::TagId& id,
                                const core::SecurityId& security_id, stored::AuditActor actor) {
  VEK_TRY(auto conn, repo.connection());
  return add_tag_member_on(repo, *conn, id, security_id, actor);
}

RepoResult<bool> remove_tag_member(const SqliteRepository& repo, const core::TagId& id,
                                   const core::SecurityId& security_id, stored::AuditActor actor) {
  VEK_TRY(auto n,
          pooled_execute(repo,
                         "DELETE FROM tag_memberships WHERE tag_id = ? AND entity_type = ? AND entity_id = ?",
                         {id.str(), "security", security_id.str()}));
  // The security did not carry the tag: as when adding, false is returned and neither the audit
  // log nor the index is touched.
  if (n == 0) return false;
  const std::string security = security_label(repo, security_id);
  const std::string tag = tag_label(repo, id);
  VEK_TRY(
      record_audit(repo, tag_action("tag.member.remove"), "untagged " + security + " from " + tag, actor));
  // Runs after the delete, so the ticker list it reads no longer has the removed member.
  reindex_tag(repo, id);
  return true;
}

RepoResult<vek::Unit> set_tag_color_on(sql::Connection& conn, const core::TagId& id,
                                       std::optional<core::TagColor> color, stored::AuditActor actor) {
  // No colour is bound as NULL and returns the tag to its automatic one; the audit text says
  // "auto" for it.
  std::optional<std::string> key;
  if (color) key = std::string(color->key());
  // The colour is not among the values handed to the search document, so unlike a rename this
  // needs no reindexing.
  VEK_TRY(conn.execute("UPDATE tags SET color = ? WHERE id = ?", {key, id.str()}));
  return stored::insert_audit_on(conn, tag_action("tag.recolor"),
                                 "set tag " + id.str() + " color to " + key.value_or("auto"), actor);
}

RepoResult<vek::Unit> set_tag_color(const SqliteRepository& repo, const core::TagId& id,
                                    std::optional<core::TagColor> color, stored::AuditActor actor) {
  VEK_TRY(auto conn, repo.connection());
  return set_tag_color_on(*conn, id, color, actor);
}

RepoResult<vek::Unit> set_tag_pinned_on(sql::Connection& conn, const core::TagId& id, bool pinned,
                                        stored::AuditActor actor) {
  // Touches the flag alone: sort_order stays, so a tag that is pinned again still has its former
  // place.
  VEK_TRY(conn.execute("UPDATE tags SET pinned = ? WHERE id = ?", {pinned ? 1 : 0, id.str()}));
  return stored::insert_audit_on(conn, tag_action("tag.pin"),
                                 std::string(pinned ? "pinned" : "unpinned") + " tag " + id.str(), actor);
}

RepoResult<vek::Unit> set_tag_pinned(const SqliteRepository& repo, const core::TagId& id, bool pinned,
                                     stored::AuditActor actor) {
  VEK_TRY(auto conn, repo.connection());
  return set_tag_pinned_on(*conn, id, pinned, actor);
}

RepoResult<vek::Unit> set_tag_description(const SqliteRepository& repo, const core::TagId& id,
                                          const std::optional<std::string>& description,
                                          stored::AuditActor actor) {
  // An absent description is bound as NULL and clears the stored one.
  VEK_TRY(pooled_execute(repo, "UPDATE tags SET description = ? WHERE id = ?", {description, id.str()}));
  return record_audit(repo, tag_action("tag.describe"), "updated description of tag " + id.str(), actor);
}

RepoResult<std::vector<std::string>> tag_member_tickers_on(sql::Connection& conn, const core::TagId& id) {
  // The left join keeps members whose security row is gone or has no ticker, and COALESCE lists
  // those by their id. The order is that of the resulting text, so such ids are sorted in among
  // the tickers.
  VEK_TRY(auto rows,
          conn.query("SELECT COALESCE(s.ticker, m.entity_id) AS ticker FROM tag_memberships m LEFT JOIN "
                     "securities s ON s.id = "
                     "m.entity_id WHERE m.tag_id = ? AND m.entity_type = 'security' ORDER BY ticker",
                     {id.str()}));
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const sql::Row& row : rows) {
    VEK_TRY(auto t, row.get<std::string>("ticker"));
    out.push_back(std::move(t));
  }
  return out;
}

RepoResult<std::vector<std::string>> tag_member_tickers(const SqliteRepository& repo, const core::TagId& id) {
  VEK_TRY(auto conn, repo.connection());
  return tag_member_tickers_on(*conn, id);
}

void reindex_tag_on(const SqliteRepository& repo, sql::Connection& conn, const core::TagId& id) {
  // Without an index there is nothing to refresh, and the two queries below are spared.
  if (!repo.search_index()) return;
  auto name = name_on(conn, id);
  // Both a failed read and a missing tag end here, leaving the document as it was.
  if (!name || !*name) return;
  auto tickers = tag_member_tickers_on(conn, id);
  // If the tickers cannot be read, the document is still refreshed with the name and an empty
  // list, so the tag can be found by its name.
  refresh_tag_document(repo, conn, id, **name, tickers ? *tickers : std::vector<std::string>{});
}

void reindex_tag(const SqliteRepository& repo, const core::TagId& id) {
  if (!repo.search_index()) return;
  auto conn = repo.connection();
  // The function has no result to report through, so without a connection it simply returns.
  if (!conn) return;
  reindex_tag_on(repo, **conn, id);
}

std::string tag_label_on(sql::Connection& conn, const core::TagId& id) {
  auto name = name_on(conn, id);
  // The leading # marks a name; the fallback is the bare id, so the audit text shows which of the
  // two it holds.
  if (name && *name) return "#" + **name;
  return id.str();
}

// A label is always returned: without a connection it is the id, as it is when the name cannot be
// read.
std::string tag_label(const SqliteRepository& repo, const core::TagId& id) {
  auto conn = repo.connection();
  if (!conn) return id.str();
  return tag_label_on(**conn, id);
}

std::string security_label_on(sql::Connection& conn, const core::SecurityId& id) {
  auto row = conn.query_row("SELECT ticker FROM securities WHERE id = ?", {id.str()});
  // Covers a failed query as well as a security without a row.
  if (!row || !*row) return id.str();
  // Read as an optional because the column may be NULL: a security without a ticker is then
  // labelled by its id and not treated as a read error.
  auto ticker = (*row)->get<std::optional<std::string>>("ticker");
  if (!ticker || !*ticker) return id.str();
  return **ticker;
}

std::string security_label(const SqliteRepository& repo, const core::SecurityId& id) {
  auto conn = repo.connection();
  if (!conn) return id.str();
  // The first star opens the result, the second the handle to the pooled connection, which is held
  // until the label has been built.
  return security_label_on(**conn, id);
}

}  // namespace vek::data::repo
