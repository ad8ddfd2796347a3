#include "agent/readonly/reference.h"

#include <utility>

#include "core/unicode.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/log_target.h"
#include "data/repo/notes.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "log/log.h"

namespace vek::agent::readonly {

namespace {

namespace repo = vek::data::repo;
namespace sql = vek::data::sql;

repo::RepoResult<std::vector<TagMembership>> read_tag_memberships(const vek::data::SqliteRepository& r) {
  VEK_TRY(auto rows,
          repo::pooled_query(r, "SELECT tag_id, entity_type, entity_id, added_at FROM tag_memberships"));
  std::vector<TagMembership> out;
  out.reserve(rows.size());
  for (const sql::Row& row : rows) {
    repo::RowReader read(row);
    const std::string type = read.text("entity_type");
    std::string entity = read.text("entity_id");
    if (read.ok() && type != "security") continue;
    TagMembership m;
    m.security_id = std::move(entity);
    m.tag_id = read.text("tag_id");
    m.added_at = read.instant("added_at");
    VEK_TRY(auto decoded, std::move(read).finish(std::move(m)));
    out.push_back(std::move(decoded));
  }
  return out;
}

repo::RepoResult<std::map<std::string, vek::core::SectorProfile>> read_sector_profiles(
    const vek::data::SqliteRepository& r) {
  VEK_TRY(auto rows, repo::pooled_query(r, "SELECT security_id, payload_json FROM sector_profiles"));
  std::map<std::string, vek::core::SectorProfile> out;
  for (const sql::Row& row : rows) {
    repo::RowReader read(row);
    std::string security = read.text("security_id");
    const std::string payload = read.text("payload_json");
    VEK_TRY(read.status());
    auto profile = vek::core::sector_profile::from_json(payload);
    if (!profile) {
      // Logged under the repository's target: the row is the repository's.
      log::warn(repo::kLogTarget, "sector profile parse: " + profile.error().message,
                {{"security", security}});
      continue;
    }
    out.insert_or_assign(std::move(security), std::move(profile).value());
  }
  return out;
}

}  // namespace

ReadResult<std::vector<vek::core::Tag>> list_tags(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::list_tags(r));
}

ReadResult<std::vector<vek::core::Security>> list_securities(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::list_securities(r));
}

ReadResult<std::vector<vek::core::Account>> list_accounts(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::list_accounts(r));
}

ReadResult<std::vector<vek::core::Holding>> list_holdings(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::list_holdings(r));
}

ReadResult<std::vector<TagMembership>> list_tag_memberships(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::cached_copy(r, "agent_tag_memberships", [&] { return read_tag_memberships(r); }));
}

ReadResult<std::map<std::string, vek::core::SectorProfile>> list_sector_profiles(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::cached_copy(r, "agent_sector_profiles", [&] { return read_sector_profiles(r); }));
}

ReadResult<std::vector<vek::core::UserEvent>> list_notes(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::list_user_events(r));
}

std::optional<vek::core::Security> find_security_by_ticker(const std::vector<vek::core::Security>& securities,
                                                           std::string_view symbol) {
  const std::string wanted = vek::core::unicode::to_lower(symbol);
  for (const auto& s : securities)
    if (s.ticker && vek::core::unicode::to_lower(*s.ticker) == wanted) return s;
  return std::nullopt;
}

}  // namespace vek::agent::readonly
