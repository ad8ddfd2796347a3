#pragma once
// Tags and their security members (tables tags and tag_memberships). Every change
// appends one audit row naming the tag and keeps the tag's search document in step; a
// rename or a merge also rewrites the tag's name in the note files of the vault. Only the delete
// and the merge run in a transaction: the other operations run their statements one by one on pooled
// connections, and their audit row follows the change as a statement of its own. The
// `_on` forms run the same statements, audit row included, on the caller's connection
// (a transaction's, so they commit with the rest of it).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "data/repo/audit.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// Columns by name: id, name, color, description, pinned, sort_order, created_at. An
// unknown colour key reads as none, a sort order outside 0..4294967295 as none.
RepoResult<core::Tag> tag_from_row(const sql::Row& row);
// Every row or the first error: a listing fails as a whole.
RepoResult<std::vector<core::Tag>> collect_tags(const std::vector<sql::Row>& rows);

// A security's membership of a tag.
struct SecurityTagMembership {
  core::TagId tag_id;
  core::SecurityId security_id;
  core::Instant added_at{};
  friend bool operator==(const SecurityTagMembership&, const SecurityTagMembership&) = default;
};

// The memberships whose entity type is exactly "security", in table order; an added_at
// that does not read fails the listing.
RepoResult<std::vector<SecurityTagMembership>> list_security_tag_memberships(const SqliteRepository& repo);

// Every tag, by name without regard to letter case; the first row that does not decode
// fails the listing.
RepoResult<std::vector<core::Tag>> list_tags(const SqliteRepository& repo);
RepoResult<std::vector<core::Tag>> list_tags_on(sql::Connection& conn);

// Stores the tag with its name normalised and its own created_at. A name another tag has
// in any letter case, or a taken id, fails at the table's constraint.
RepoResult<vek::Unit> create_tag(const SqliteRepository& repo, const core::Tag& tag,
                                 stored::AuditActor actor);
RepoResult<vek::Unit> create_tag_on(const SqliteRepository& repo, sql::Connection& conn, const core::Tag& tag,
                                    stored::AuditActor actor);
// "a tag named '<name>' already exists" when another tag has the name in any letter
// case; "unknown tag: <id>" when the id has no row. A change beyond letter case rewrites
// the tag lists of the vault's note files; a failed file write is logged, not returned.
RepoResult<vek::Unit> rename_tag(const SqliteRepository& repo, const core::TagId& id,
                                 std::string_view new_name, stored::AuditActor actor);
// The tag, its memberships and the audit row in one transaction; "unknown tag: <id>".
RepoResult<vek::Unit> delete_tag(const SqliteRepository& repo, const core::TagId& id,
                                 stored::AuditActor actor);

// True when the membership was added, false when it existed (then nothing is recorded).
// The security needs no securities row; the tag must exist (foreign key).
RepoResult<bool> add_tag_member(const SqliteRepository& repo, const core::TagId& id,
                                const core::SecurityId& security_id, stored::AuditActor actor);
RepoResult<bool> add_tag_member_on(const SqliteRepository& repo, sql::Connection& conn, const core::TagId& id,
                                   const core::SecurityId& security_id, stored::AuditActor actor);
// True when a membership was removed, false when there was none.
RepoResult<bool> remove_tag_member(const SqliteRepository& repo, const core::TagId& id,
                                   const core::SecurityId& security_id, stored::AuditActor actor);

// One statement and the audit row each; an id without a row changes nothing and still
// records its audit row.
RepoResult<vek::Unit> set_tag_color(const SqliteRepository& repo, const core::TagId& id,
                                    std::optional<core::TagColor> color, stored::AuditActor actor);
RepoResult<vek::Unit> set_tag_pinned(const SqliteRepository& repo, const core::TagId& id, bool pinned,
                                     stored::AuditActor actor);
RepoResult<vek::Unit> set_tag_color_on(sql::Connection& conn, const core::TagId& id,
                                       std::optional<core::TagColor> color, stored::AuditActor actor);
RepoResult<vek::Unit> set_tag_pinned_on(sql::Connection& conn, const core::TagId& id, bool pinned,
                                        stored::AuditActor actor);
RepoResult<vek::Unit> set_tag_description(const SqliteRepository& repo, const core::TagId& id,
                                          const std::optional<std::string>& description,
                                          stored::AuditActor actor);

// Gives each listed tag its position in the list as its sort order (an id without a row
// changes nothing) and appends "custom:tag.reorder" ("reordered <n> pinned tags"), actor
// user, in one transaction.
RepoResult<vek::Unit> reorder_tags(const SqliteRepository& repo, const std::vector<core::TagId>& ids);

// Moves the source's memberships and note links to the target (one the target has keeps
// its own row), deletes the source and appends "custom:tag.merge" ("merged tag '#<source>'
// into '#<target>' (<n> memberships moved)"), actor user, in one transaction; then the
// search index drops the source and refreshes the target, and the vault's note files that
// list the source list the target instead (once). "cannot merge a tag into itself" and
// "merge requires two existing tags" touch nothing.
RepoResult<vek::Unit> merge_tags(const SqliteRepository& repo, const core::TagId& target,
                                 const core::TagId& source);

// Replaces the tag's search document with its stored name and member tickers; nothing
// without a search index or a tag row. Never fails.
void reindex_tag(const SqliteRepository& repo, const core::TagId& id);
void reindex_tag_on(const SqliteRepository& repo, sql::Connection& conn, const core::TagId& id);

// The tickers of the tag's security members (the id for a member without a securities
// row), in text order.
RepoResult<std::vector<std::string>> tag_member_tickers(const SqliteRepository& repo, const core::TagId& id);
RepoResult<std::vector<std::string>> tag_member_tickers_on(sql::Connection& conn, const core::TagId& id);

// "#" and the stored name, else the id itself.
std::string tag_label(const SqliteRepository& repo, const core::TagId& id);
std::string tag_label_on(sql::Connection& conn, const core::TagId& id);
// The security's ticker, else the id itself.
std::string security_label(const SqliteRepository& repo, const core::SecurityId& id);
std::string security_label_on(sql::Connection& conn, const core::SecurityId& id);

}  // namespace vek::data::repo
