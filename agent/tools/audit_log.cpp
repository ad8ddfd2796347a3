/*
 * Reads the newest audit rows, decodes them, keeps those of the wanted actor up to the page size
 * and then redacts their details. Account ids are collected from three tables and sorted longest
 * first, the order the redaction relies on. A failed read or a row that does not decode ends the
 * whole call with an error, so no partial page is returned.
 */
#include "agent/tools/audit_log.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "agent/alias/alias.h"
#include "agent/cursor/cursor.h"
#include "agent/log_text.h"
#include "agent/mask/mask.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "core/datetime.h"
#include "core/unicode.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/row_reader.h"

namespace vek::agent::tools {

namespace {
namespace audit_log_detail {

// A filtered page of 50 fetches 500 rows; a page of 200 reaches the ceiling of 2000.
constexpr cursor::PageSizes kPageSizes{50, 200};
constexpr size_t kMostRowsFetched = 2000;

// Stored texts other than the three words, NULL included, are the user's.
std::string_view actor_word(std::string_view stored) {
  // The match is exact, so a stored "Agent" also reads as the user's. What is returned is the
  // literal, not a view into the row.
  for (std::string_view w : {"agent", "sync", "import"})
    if (stored == w) return w;
  return "user";
}

// Drops one leading prefix only: "custom:rebalance" becomes "rebalance".
std::string action_text(std::string_view stored) {
  constexpr std::string_view kCustom = "custom:";
  if (stored.starts_with(kCustom)) stored.remove_prefix(kCustom.size());
  return std::string(stored);
}

// The closing byte keeps index 1 from matching the start of index 10, and a short index is no
// digit run long enough to be masked.
std::string placeholder(size_t index) { return "\x01" + std::to_string(index) + "\x01"; }

// The search resumes behind the inserted text, so a replacement containing `from` is not replaced
// again. `from` must not be empty, as an empty text is found at every position and the loop would
// not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

AgentResult<dto::AuditEntryDto> decode_row(const vek::data::sql::Row& row) {
  namespace repo = vek::data::repo;
  repo::RowReader read(row, "audit_log");
  dto::AuditEntryDto entry;
  entry.id = read.integer("id");
  const auto action = read.optional_text("action");
  auto detail = read.optional_text("detail");
  const auto created_at = read.optional_text("created_at");
  const auto actor = read.optional_text("actor");
  // The reads above return no error themselves; it is asked for once here, before any value is
  // used.
  if (auto status = read.status(); !status) return Err(readonly::storage_error(status.error()));
  entry.action = action_text(action.value_or(""));
  entry.detail = std::move(detail).value_or("");
  entry.actor.text = std::string(actor_word(actor.value_or("")));
  // NULL action and detail turn into empty texts, but the time has to parse or the row fails.
  const std::string stamp = created_at.value_or("");
  auto instant = vek::core::parse_rfc3339(stamp);
  if (!instant)
    return Err(AgentError::from_core(vek::core::CoreError::invalid_input("malformed datetime value " + stamp +
                                                                         ": " + instant.error().message)));
  entry.created_at = record::instant_text(*instant);
  return entry;
}

}  // namespace audit_log_detail
}  // namespace

std::string redact_detail(std::string_view detail, std::span<const std::string> account_ids_longest_first) {
  using namespace audit_log_detail;
  std::string text(detail);
  std::vector<std::string> aliases;
  for (const std::string& id : account_ids_longest_first) {
    if (id.empty() || text.find(id) == std::string::npos) continue;
    // The index is the place the alias takes on the next line, so the placeholder must be made
    // before the push. With id AB12345 in "AB12345 to 99887766", the id becomes placeholder 0, the
    // mask then sees only 99887766, and the alias goes in last.
    replace_all(text, id, placeholder(aliases.size()));
    aliases.push_back(alias::account_alias(id));
  }
  text = mask::mask_digit_runs(text);
  for (size_t k = 0; k < aliases.size(); ++k) replace_all(text, placeholder(k), aliases[k]);
  return text;
}

readonly::ReadResult<std::vector<std::string>> known_account_ids(const readonly::ReadOnlyPool& pool) {
  VEK_TRY(const auto accounts, readonly::list_accounts(pool));
  // Only the ids, each table's account index stepped through one id at a time: a few
  // look-ups per account instead of decoding every holding or visiting every transaction.
  auto repo = readonly::repository_over(pool);
  auto ids_in = [&](std::string_view table) {
    const std::string t(table);
    // Each step looks up the smallest id above the previous one. Accounts A, A, B give A, B and
    // then NULL, which stops the recursion and is filtered out; an empty table gives no rows. The
    // table name is joined into the text because SQL cannot bind one; only the two literals below
    // are passed.
    return vek::data::repo::pooled_query(repo,
                                         "WITH RECURSIVE ids(id) AS (SELECT MIN(account_id) FROM " + t +
                                             " UNION ALL SELECT (SELECT MIN(account_id) FROM " + t +
                                             " WHERE account_id > ids.id) FROM ids WHERE ids.id IS NOT NULL) "
                                             "SELECT id FROM ids WHERE id IS NOT NULL");
  };
  auto in_holdings = ids_in("holdings");
  if (!in_holdings) return Err(readonly::storage_error(in_holdings.error()));
  auto in_ledger = ids_in("transactions");
  if (!in_ledger) return Err(readonly::storage_error(in_ledger.error()));
  std::unordered_set<std::string> seen;
  std::vector<std::string> ids;
  auto add = [&](const std::string& id) {
    if (seen.insert(id).second) ids.push_back(id);
  };
  for (const auto& a : accounts) add(a.id.str());
  for (const auto* rows : {&*in_holdings, &*in_ledger})
    for (const auto& row : *rows)
      if (const std::string* id = row.at(0).text()) add(*id);
  // An id may be part of a longer one: replacing AB123 before AB12345 would leave "45" in the
  // text.
  std::stable_sort(ids.begin(), ids.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return ids;
}

AgentResult<dto::AuditLogDto> get_audit_log_body(const readonly::ReadOnlyPool& pool,
                                                 const GetAuditLogParams& params) {
  using namespace audit_log_detail;
  const size_t size = cursor::page_size(params.limit, kPageSizes);
  std::optional<std::string> actor;
  if (params.actor) {
    // Lower-cased so that "Sync" is accepted and can be compared with the decoded words.
    std::string lower = vek::core::unicode::ascii_lower(*params.actor);
    if (lower != "user" && lower != "sync" && lower != "import" && lower != "agent")
      return Err(AgentError::invalid_params("unknown actor '" + log_text(lower) +
                                            "', expected user, agent, sync, or import"));
    actor = std::move(lower);
  }
  // The actor filter runs after the cut, so a filtered call looks at ten pages of rows.
  const size_t fetch = actor ? std::min(size * 10, kMostRowsFetched) : size;

  auto repo = readonly::repository_over(pool);
  auto rows = vek::data::repo::pooled_query(
      repo, "SELECT id, action, detail, created_at, actor FROM audit_log ORDER BY id DESC LIMIT ?",
      {static_cast<int64_t>(fetch)});
  if (!rows) return Err(readonly::storage_error(rows.error()));
  std::vector<dto::AuditEntryDto> decoded;
  decoded.reserve(rows->size());
  // Every fetched row is decoded before the filter, which compares the decoded actor: asking for
  // "user" therefore also finds rows whose stored actor is NULL or unknown.
  for (const auto& row : *rows) {
    VEK_TRY(auto entry, decode_row(row));
    decoded.push_back(std::move(entry));
  }

  dto::AuditLogDto out;
  for (auto& entry : decoded) {
    if (out.entries.size() == size) break;
    if (actor && entry.actor.text != *actor) continue;
    out.entries.push_back(std::move(entry));
  }
  // Read after the cut, so only returned entries are redacted; if the ids cannot be read, the call
  // fails rather than return unredacted details.
  VEK_TRY(const auto ids, known_account_ids(pool));
  for (auto& entry : out.entries) entry.detail = redact_detail(entry.detail, ids);
  return out;
}

}  // namespace vek::agent::tools
