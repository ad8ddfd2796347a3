#pragma once
// The agent's reads of the user's reference data: tags and their memberships, securities,
// accounts, holdings, notes and sector look-throughs. Each call reads its whole table on
// the read-only pool with the repository's own statement and row rules, so the agent sees
// what the window sees; a table nothing has committed to since it was last decoded is
// handed out from the repository's read cache. Every call blocks its thread: run it on a
// worker.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/readonly/access.h"
#include "core/datetime.h"
#include "core/note.h"
#include "core/records.h"
#include "core/sector_profile.h"

namespace vek::agent::readonly {

// A security's membership of a tag; memberships of other entities are not read.
struct TagMembership {
  std::string tag_id;
  std::string security_id;
  vek::core::Instant added_at{};
  friend bool operator==(const TagMembership&, const TagMembership&) = default;
};

// By name without regard to letter case.
ReadResult<std::vector<vek::core::Tag>> list_tags(const ReadOnlyPool& pool);
// In the order the database gives them.
ReadResult<std::vector<vek::core::Security>> list_securities(const ReadOnlyPool& pool);
ReadResult<std::vector<vek::core::Account>> list_accounts(const ReadOnlyPool& pool);
ReadResult<std::vector<vek::core::Holding>> list_holdings(const ReadOnlyPool& pool);
ReadResult<std::vector<TagMembership>> list_tag_memberships(const ReadOnlyPool& pool);
// Security id to its profile; a payload that does not parse is skipped with a warning.
ReadResult<std::map<std::string, vek::core::SectorProfile>> list_sector_profiles(const ReadOnlyPool& pool);
// By event date then id, each with its links and attachments.
ReadResult<std::vector<vek::core::UserEvent>> list_notes(const ReadOnlyPool& pool);

// The first security whose ticker equals the symbol under full lower-casing; the id is
// never compared.
std::optional<vek::core::Security> find_security_by_ticker(const std::vector<vek::core::Security>& securities,
                                                           std::string_view symbol);

}  // namespace vek::agent::readonly
