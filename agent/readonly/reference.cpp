#include "agent/readonly/reference.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/ledger_cash.h"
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
#include "data/repo/transactions.h"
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

ReadResult<std::vector<vek::core::Account>> accounts_with_cash(
    const ReadOnlyPool& pool, std::span<const vek::core::Holding> holdings,
    const vek::core::valuation::SecurityMap& securities) {
  namespace ledger_cash = vek::core::ledger_cash;
  auto r = repository_over(pool);
  using Kept = std::vector<vek::core::Account>;
  // Kept at the file's version: the walk over a whole ledger costs more than a call may, and
  // the portfolio's and the allocation's parts of one call ask for it at once.
  VEK_TRY(const auto kept, r.read_cache().get<Kept>("agent_accounts_with_cash", [&]() -> ReadResult<Kept> {
    VEK_TRY(auto accounts, to_agent(repo::list_accounts(r)));
    const std::vector<vek::core::AccountId> candidates =
        ledger_cash::row_cash_candidates(accounts, holdings, securities);
    if (candidates.empty()) return accounts;
    // The whole ledger at hand (the warm-up keeps it) walks without a read; else only the
    // candidates' rows are read.
    if (const auto ledger = r.read_cache().current_ledger())
      return ledger_cash::with_ledger_cash(accounts, holdings, *ledger, securities);
    std::vector<vek::core::Transaction> rows;
    for (const vek::core::AccountId& id : candidates) {
      VEK_TRY(auto own, to_agent(repo::list_transactions_for_account(r, id)));
      rows.insert(rows.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    return ledger_cash::with_ledger_cash(accounts, holdings, rows, securities);
  }));
  return *kept;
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
