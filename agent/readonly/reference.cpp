/*
 * Answers each listing from a repository built for that one call over the read-only pool, with the
 * result or failure passed through to_agent. Most listings forward to the repository's own loader.
 * Tag memberships are queried and decoded here, then handed to the read cache under their own key.
 * The ticker lookup touches no database: it searches a list the caller has already read.
 */
#include "agent/readonly/reference.h"

#include <utility>

#include "core/unicode.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/notes.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/repo/sector_profiles.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"

namespace vek::agent::readonly {

namespace {

namespace repo = vek::data::repo;
namespace sql = vek::data::sql;

repo::RepoResult<std::vector<TagMembership>> read_tag_memberships(const vek::data::SqliteRepository& r) {
  VEK_TRY(auto rows,
          repo::pooled_query(r, "SELECT tag_id, entity_type, entity_id, added_at FROM tag_memberships"));
  std::vector<TagMembership> out;
  // An upper bound, since rows of other entity types are counted here and dropped below.
  out.reserve(rows.size());
  for (const sql::Row& row : rows) {
    repo::RowReader read(row);
    const std::string type = read.text("entity_type");
    std::string entity = read.text("entity_id");
    // Skipped before tag_id and added_at are read, so a bad value there in another entity's row
    // cannot fail the listing. A row whose first two columns did not read goes on to finish
    // instead of being dropped.
    if (read.ok() && type != "security") continue;
    TagMembership m;
    m.security_id = std::move(entity);
    m.tag_id = read.text("tag_id");
    m.added_at = read.instant("added_at");
    // The first row that does not decode ends the whole read with its error; no partial list is
    // returned.
    VEK_TRY(auto decoded, std::move(read).finish(std::move(m)));
    out.push_back(std::move(decoded));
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
  // The window's own read: the same profiles, and the same sectors of stored overviews.
  return to_agent(repo::load_sector_profiles(r));
}

ReadResult<std::vector<vek::core::UserEvent>> list_notes(const ReadOnlyPool& pool) {
  auto r = repository_over(pool);
  return to_agent(repo::list_user_events(r));
}

std::optional<vek::core::Security> find_security_by_ticker(const std::vector<vek::core::Security>& securities,
                                                           std::string_view symbol) {
  // Folded once, then compared with each ticker's folded form, so "aapl" finds "AAPL". Securities
  // without a ticker are passed over, and of several matches the earliest in the list is returned
  // as a copy.
  const std::string wanted = vek::core::unicode::to_lower(symbol);
  for (const auto& s : securities)
    if (s.ticker && vek::core::unicode::to_lower(*s.ticker) == wanted) return s;
  return std::nullopt;
}

}  // namespace vek::agent::readonly
