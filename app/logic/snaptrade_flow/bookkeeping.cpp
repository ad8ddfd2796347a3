/*
 * Account rows are put together from separate reads, and only the accounts themselves are
 * essential: when one of the others fails, its column falls back and the rows still appear. The
 * sync label is worked out once and copied into each row. Posting does all the reading first and
 * then hands the finished list to the mailbox under its lock.
 */
#include "app/logic/snaptrade_flow/bookkeeping.h"

#include <map>
#include <optional>
#include <string>

#include "app/logic/main/display/account_labels.h"
#include "app/logic/main/display/display_text.h"
#include "data/repo/accounts.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"

namespace vek::app::snaptrade_flow {

namespace {
namespace bookkeeping_detail {

// A connection's sync time wins over the setting, even a later one.
std::optional<core::Instant> latest_sync(const data::SqliteRepository& repo) {
  std::optional<core::Instant> latest;
  if (auto connections = data::repo::list_snaptrade_connections(repo)) {
    for (const auto& c : *connections) {
      // Connections without a sync time are passed over: 09:00, none and 11:00 give 11:00.
      if (c.last_synced_at && (!latest || *c.last_synced_at > *latest)) latest = c.last_synced_at;
    }
  }
  if (latest) return latest;
  auto stored = data::repo::get_setting(repo, "sync.last_snaptrade_at");
  // A failed read and an absent setting both end here; with text that does not parse, the label
  // likewise becomes "Never".
  if (!stored || !*stored) return std::nullopt;
  auto parsed = core::parse_rfc3339(**stored);
  if (!parsed) return std::nullopt;
  return parsed.value();
}

std::string sync_label(const std::optional<core::Instant>& at) {
  if (!at) return "Never";
  return main::local_time_format(std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at),
                                 "%Y-%m-%d %H:%M");
}

}  // namespace bookkeeping_detail
}  // namespace

std::vector<state::AccountListRow> load_connections_state(const data::SqliteRepository& repo) {
  using namespace bookkeeping_detail;
  auto accounts = data::repo::list_accounts(repo);
  if (!accounts || accounts->empty()) return {};
  const std::string label = sync_label(latest_sync(repo));

  std::map<std::string, core::Date> newest_snapshot;
  if (auto snapshots = data::repo::list_holding_snapshots(repo)) {
    for (const auto& s : *snapshots) {
      // emplace leaves an existing date alone, so a later row replaces it only when newer: 3 March
      // followed by 1 March stays 3 March, and 5 March then takes its place.
      auto [it, fresh] = newest_snapshot.emplace(s.account_id.str(), s.as_of);
      if (!fresh && it->second < s.as_of) it->second = s.as_of;
    }
  }

  std::vector<state::AccountListRow> rows;
  rows.reserve(accounts->size());
  for (const core::Account& a : *accounts) {
    state::AccountListRow row;
    row.id = a.id.str();
    row.type_label = main::account_kind_label(a.account_type);
    row.institution = a.institution;
    row.last_synced = label;
    row.nickname = a.nickname;
    row.display_name = a.display_name;
    row.color = a.color;
    auto count = data::repo::count_account_transactions(repo, a.id);
    row.transaction_count = count ? *count : 0;
    // An account without holding snapshots keeps the row's default here.
    if (auto it = newest_snapshot.find(a.id.str()); it != newest_snapshot.end())
      row.latest_snapshot = it->second;
    row.tracking = a.tracking == core::Tracking::Snapshot;
    row.linked_via = a.linked_via;
    rows.push_back(std::move(row));
  }
  return rows;
}

void post_connections_state(const data::SqliteRepository& repo, const main::MailboxHandle& mailbox) {
  // Read before the lock is taken, so the database work never holds up another user of the
  // mailbox. An empty list is posted as well.
  auto rows = load_connections_state(repo);
  std::lock_guard lock(mailbox.sync->mu);
  mailbox.sync->value.account_list.put(std::move(rows));
}

}  // namespace vek::app::snaptrade_flow
