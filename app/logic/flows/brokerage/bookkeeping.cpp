/*
 * Reads the stored state of brokerage syncing and shapes it for display: the account list, the
 * last sync attempt, and a summary per synced account with its position mismatches. Database reads
 * that fail turn into empty or unset values instead of errors, so callers cannot tell a failure
 * from missing data. Most functions only read the repository; `post_connections_state` also hands
 * its result to the window through the mailbox, under the mailbox lock.
 */
#include "app/logic/flows/brokerage/bookkeeping.h"

#include <malloc.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/logic/support/config/config.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/display_text.h"
#include "core/unicode.h"
#include "data/repo/accounts.h"
#include "data/repo/fx_rates.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/holdings.h"
#include "data/repo/securities.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/repo/transactions.h"
#include "data/snaptrade_flow/latest_trade_dates.h"

namespace vek::app::snaptrade_flow {

namespace {
// A connection's sync time wins over the setting, even a later one.
std::optional<core::Instant> latest_sync(const data::SqliteRepository& repo) {
  std::optional<core::Instant> latest;
  if (auto connections = data::repo::list_snaptrade_connections(repo)) {
    for (const auto& c : *connections) {
      if (c.last_synced_at && (!latest || *c.last_synced_at > *latest)) latest = c.last_synced_at;
    }
  }
  // The stored setting is consulted only when no connection has a sync time, which includes the
  // case where the connections could not be listed.
  if (latest) return latest;
  auto stored = data::repo::get_setting(repo, "sync.last_snaptrade_at");
  if (!stored || !*stored) return std::nullopt;
  auto parsed = core::parse_rfc3339(**stored);
  // Text that does not parse counts as no sync at all, so the label becomes "Never".
  if (!parsed) return std::nullopt;
  return parsed.value();
}

std::string sync_label(const std::optional<core::Instant>& at) {
  if (!at) return "Never";
  return window::local_timestamp_text(std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at));
}

// Folds a failed read and an absent key into the same empty result.
std::optional<std::string> setting(const data::SqliteRepository& repo, std::string_view key) {
  auto value = data::repo::get_setting(repo, key);
  if (!value) return std::nullopt;
  return *value;
}

std::unordered_map<std::string, std::string> latest_trade_dates(const data::SqliteRepository& repo) {
  std::unordered_map<std::string, std::string> out;
  auto conn = repo.connection();
  if (!conn) return out;
  auto rows = (*conn)->query(data::snaptrade_flow::kLatestTradeDateSql);
  if (!rows) return out;
  auto dates = data::snaptrade_flow::latest_trade_date_rows(*rows);
  if (!dates) return out;
  // `emplace` keeps the first row for an account and ignores any later one with the same id.
  for (auto& d : *dates) out.emplace(std::move(d.account_id), std::move(d.latest));
  return out;
}

// The ticker as stored when it holds more than white space, else the id.
std::unordered_map<std::string, std::string> security_labels(const data::SqliteRepository& repo) {
  std::unordered_map<std::string, std::string> out;
  auto securities = data::repo::list_securities(repo);
  if (!securities) return out;
  for (const core::Security& s : *securities) {
    const bool named = s.ticker && !core::unicode::trim(*s.ticker).empty();
    out.emplace(s.id.str(), named ? *s.ticker : s.id.str());
  }
  return out;
}
}  // namespace

std::vector<state::AccountListRow> load_connections_state(const data::SqliteRepository& repo) {
  auto accounts = data::repo::list_accounts(repo);
  // An empty result stands both for no accounts and for a failed read, and
  // `post_connections_state` posts it like any other list.
  if (!accounts || accounts->empty()) return {};
  // Worked out once for the whole list: each row shows the same sync time, not one of its own
  // account.
  const std::string label = sync_label(latest_sync(repo));

  std::map<std::string, core::Date> newest_snapshot;
  if (auto snapshots = data::repo::list_holding_snapshots(repo)) {
    for (const auto& s : *snapshots) {
      // The first snapshot of an account is inserted as it is; later ones replace it only when
      // their date is newer, so the rows may come in any order.
      auto [it, fresh] = newest_snapshot.emplace(s.account_id.str(), s.as_of);
      if (!fresh && it->second < s.as_of) it->second = s.as_of;
    }
  }

  const std::map<std::string, std::string> listed = window::distinct_account_names(*accounts);
  std::vector<state::AccountListRow> rows;
  rows.reserve(accounts->size());
  for (const core::Account& a : *accounts) {
    state::AccountListRow row = accounts::named_row(a, listed);
    row.last_synced = label;
    row.color = a.color;
    auto count = data::repo::count_account_transactions(repo, a.id);
    // A failed count shows as 0 and the account keeps its row.
    row.transaction_count = count ? *count : 0;
    if (auto it = newest_snapshot.find(a.id.str()); it != newest_snapshot.end())
      row.latest_snapshot = it->second;
    row.tracking = a.tracking == core::Tracking::Snapshot;
    row.linked_via = a.linked_via;
    rows.push_back(std::move(row));
  }
  return rows;
}

void post_connections_state(const data::SqliteRepository& repo, const window::MailboxHandle& mailbox) {
  // The rows are loaded before the mailbox lock is taken, so the lock is held only for the
  // hand-over and not during the database reads.
  auto rows = load_connections_state(repo);
  // Counting each account's transactions reads the ledger's pages, which the idle
  // connections would keep cached for as long as they stay open: they go back.
  repo.pool().release_idle_memory();
  ::malloc_trim(0);
  std::lock_guard lock(mailbox.sync->mu);
  mailbox.sync->value.account_list.put(std::move(rows));
}

// Accepts one optional leading plus and then digits only. Anything else gives 0: "+7" is 7 and
// "007" is 7, while "-1", "12a", "++7" and an empty text are 0.
uint32_t parse_failure_streak(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return 0;
  uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so `n` never exceeds the 32-bit maximum when the next digit is
    // added and the 64-bit sum cannot wrap, however long the text. 4294967295 is accepted and
    // 4294967296 gives 0.
    if (n > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(n);
}

std::optional<state::BrokerageSyncAttempt> load_sync_attempt(const data::SqliteRepository& repo) {
  auto at = setting(repo, "sync.snaptrade_last_attempt_at");
  // The attempt time decides whether there is an attempt to report: without it the other settings
  // are not even read.
  if (!at) return std::nullopt;
  state::BrokerageSyncAttempt attempt;
  attempt.at = std::move(*at);
  attempt.error = setting(repo, "sync.snaptrade_last_error");
  // An absent setting compares unequal to "1", so the attempt then counts as not automatic.
  attempt.automatic = setting(repo, "sync.snaptrade_last_attempt_scheduled") == "1";
  const auto streak = setting(repo, "sync.snaptrade_failure_streak");
  attempt.consecutive_failures = streak ? parse_failure_streak(*streak) : 0;
  return attempt;
}

std::vector<core::QuantityMismatch> find_position_mismatches(const data::SqliteRepository& repo) {
  // Reads the base currency from the configuration. Callers that already have it use the other
  // overload, as the account summaries do, and avoid a second load.
  return find_position_mismatches(repo, config::load_base_currency());
}

std::vector<core::QuantityMismatch> find_position_mismatches(const data::SqliteRepository& repo,
                                                             core::Currency base) {
  auto holdings = data::repo::list_holdings(repo);
  if (!holdings) return {};
  std::vector<core::Holding> kept;
  for (core::Holding& h : *holdings) {
    // Only holdings that came from the brokerage are compared, and those with the cash id prefix
    // are left out. The kept ones are moved, so `holdings` must not be used after this loop.
    if (h.source == "snaptrade" && !h.security_id.str().starts_with("snaptrade-cash"))
      kept.push_back(std::move(h));
  }
  if (kept.empty()) return {};

  std::vector<core::Transaction> transactions;
  std::vector<std::string> read;
  for (const core::Holding& h : kept) {
    // Several holdings can share an account, and reading its ledger for each would put the same
    // transactions in the list more than once. Three holdings in two accounts lead to two reads.
    // The id is recorded before the query, so a failed read is not tried again.
    if (std::find(read.begin(), read.end(), h.account_id.str()) != read.end()) continue;
    read.push_back(h.account_id.str());
    if (auto t = data::repo::list_transactions_for_account(repo, h.account_id))
      transactions.insert(transactions.end(), std::make_move_iterator(t->begin()),
                          std::make_move_iterator(t->end()));
  }
  // Stays at its default when the rates cannot be read; the comparison runs all the same.
  core::FxRates fx;
  if (auto rows = data::repo::load_fx_rates_since(repo, std::nullopt)) fx = core::FxRates::from_rows(*rows);
  return core::cost_basis::quantity_mismatches(kept, transactions, fx, base);
}

std::vector<state::TransactionSyncRow> load_account_sync_summaries(const data::SqliteRepository& repo) {
  return load_account_sync_summaries(repo, config::load_base_currency());
}

std::vector<state::TransactionSyncRow> load_account_sync_summaries(const data::SqliteRepository& repo,
                                                                   core::Currency base) {
  auto accounts = data::repo::list_accounts(repo);
  if (!accounts) return {};
  // The value is optional in its own right: an account with a sync row but no successful sync
  // still gets a summary, with `synced_through` unset.
  std::unordered_map<std::string, std::optional<std::string>> synced;
  if (auto rows = data::repo::list_snaptrade_account_sync(repo)) {
    for (auto& r : *rows) synced.emplace(r.account_id.str(), std::move(r.transactions_last_successful_sync));
  }
  // Leaves before the costlier reads of trade dates, labels and ledgers when there is no account
  // to summarise.
  if (synced.empty()) return {};
  const auto latest = latest_trade_dates(repo);
  const auto labels = security_labels(repo);
  std::unordered_map<std::string, std::vector<std::string>> mismatched;
  for (const core::QuantityMismatch& m : find_position_mismatches(repo, base)) {
    const auto label = labels.find(m.security_id.str());
    // Falls back to the security id when the label is not in the map, which is also what happens
    // to all of them if the securities could not be listed.
    mismatched[m.account_id.str()].push_back(label != labels.end() ? label->second : m.security_id.str());
  }

  std::vector<state::TransactionSyncRow> out;
  // Built from the same account list as the loop below walks. The lookup there uses `at`, which
  // throws for an id without a name, so the two must stay in step.
  const std::map<std::string, std::string> names = window::distinct_account_names(*accounts);
  for (const core::Account& a : *accounts) {
    const auto row = synced.find(a.id.str());
    if (row == synced.end()) continue;
    state::TransactionSyncRow summary;
    // Told apart as the pickers tell alike accounts apart.
    summary.label = names.at(a.id.str());
    if (auto it = mismatched.find(a.id.str()); it != mismatched.end()) {
      summary.missing_trades = std::move(it->second);
      // Sorted so that the text does not depend on the order in which the mismatches were found.
      std::sort(summary.missing_trades.begin(), summary.missing_trades.end());
    }
    summary.synced_through = row->second;
    if (auto it = latest.find(a.id.str()); it != latest.end()) summary.latest_activity = it->second;
    out.push_back(std::move(summary));
  }
  // Labels compare byte by byte, so "Zeta" comes before "alpha". Equal labels keep the order of
  // the account list.
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.label < y.label; });
  return out;
}

}  // namespace vek::app::snaptrade_flow
