#pragma once
// What a reconcile pass knows about the database: every note with its links and
// attachments, the tags both ways, the known security and account ids, and which notes
// an agent created. Taken once per pass or batch and only read after.

#include <map>
#include <set>
#include <string>

#include "core/datetime.h"
#include "core/note.h"
#include "core/result.h"
#include "data/error.h"
#include "data/notes_vault/vault.h"
#include "data/repo/notes.h"
#include "data/repo/repository.h"

namespace vek::data::notes_vault {

struct VaultSnapshot {
  std::map<std::string, core::UserEvent> notes;  // by note id
  std::map<std::string, std::string> tag_names;  // tag id to name
  TagMap tag_ids;                                // lower-cased name to tag id
  std::set<std::string> security_ids;
  std::set<std::string> account_ids;
  repo::AgentNoteProvenance agent_notes;
  core::Date today{};
};

// All of it on one connection, one query after the other.
repo::RepoResult<VaultSnapshot> load_db_snapshot(const SqliteRepository& repo);

// The tag of that name in any letter case, or none.
std::optional<core::TagId> resolve_tag_id(const VaultSnapshot& snapshot, std::string_view name);

}  // namespace vek::data::notes_vault
