/*
 * Runs a whole sync for one user: connections first, then for each account its snapshot followed
 * by its activities, and a cost basis recompute at the end. The snapshot must come first because
 * it stores the account that the activities belong to, and the recompute last because it reads the
 * ledgers they fill. Failing to list the accounts or to write the closing audit row ends the run
 * with an error; a failure within one account only marks the report partial. Stored activities
 * replace matching rows that came from elsewhere, so a trade imported earlier is not counted
 * twice.
 */
#include "data/snaptrade/sync/sync.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/cost_basis.h"
#include "core/currency.h"
#include "core/unicode.h"
#include "data/repo/audit.h"
#include "data/repo/holdings.h"
#include "data/repo/securities.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/repo/transactions.h"
#include "data/snaptrade/calls.h"
#include "data/snaptrade/sync/mapping.h"
#include "data/snaptrade/sync/snapshot.h"
#include "data/stored/audit.h"
#include "log/log.h"

namespace vek::data::snaptrade::sync {
namespace {
namespace sync_detail {

constexpr std::string_view kLogTarget = "vek_data::snaptrade::sync";

using Pair = std::pair<core::Security, core::Transaction>;

// Holds the sink by reference, so the sink must outlive it. An unset sink makes each call a no-op.
struct Emitter {
  const ProgressSink& sink;
  void operator()(SyncProgress::Event e) const {
    if (sink) sink(SyncProgress{std::move(e)});
  }
};

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

std::optional<std::string> brokerage_name(const BrokerageAuthorization& a) {
  if (!a.brokerage) return std::nullopt;
  if (a.brokerage->name) return a.brokerage->name;
  return a.brokerage->slug;
}

// An authorization id leads to its brokerage's name. `active_brokerages` holds the names with at
// least one enabled authorization, which is what cancels a disabled one of the same name.
struct Connections {
  std::unordered_map<std::string, std::string> brokerage_of;
  std::unordered_set<std::string> disabled_authorizations;
  std::unordered_set<std::string> active_brokerages;
};

// Stores each authorization as a connection row and collects what disabled_brokerages needs.
// Problems are logged rather than returned, because accounts can still be synced without this
// information.
Connections store_connections(const SnapTradeClient& client, const SqliteRepository& repo,
                              const SyncInputs& in, const Emitter& emit, SyncReport& report) {
  Connections out;
  auto listed = list_authorizations(client, in.user_id, in.user_secret);
  // Returning here also skips the pruning, so a failed request does not remove stored connections.
  if (!listed) {
    log::warn(kLogTarget, "snaptrade: list_authorizations failed", {{"error", listed.error().fmt()}});
    report.partial = true;
    return out;
  }
  std::unordered_set<std::string> announced;
  std::vector<std::string> ids;
  for (const BrokerageAuthorization& a : *listed) {
    const std::optional<std::string> name = brokerage_name(a);
    if (name) {
      out.brokerage_of[a.id] = *name;
      // Two authorizations at one brokerage announce it once.
      if (announced.insert(*name).second) emit(SyncProgress::Connecting{*name});
    }
    // An authorization that does not say whether it is disabled counts as enabled.
    const bool disabled = a.disabled.value_or(false);
    if (disabled) {
      out.disabled_authorizations.insert(a.id);
    } else if (name) {
      out.active_brokerages.insert(*name);
    }
    const repo::SnapTradeConnection row{a.id, std::string(in.user_id), name, disabled, core::now_utc()};
    if (auto put = repo::upsert_snaptrade_connection(repo, row); !put)
      log::warn(kLogTarget, "failed to persist snaptrade connection: " + put.error().fmt());
    // Added even when the row could not be stored or the authorization is disabled: the list says
    // what the service still reports, and pruning goes by that.
    ids.push_back(a.id);
  }
  if (auto pruned = repo::prune_snaptrade_connections(repo, ids); !pruned)
    log::warn(kLogTarget, "failed to prune stale snaptrade connections: " + pruned.error().fmt());
  return out;
}

// Names the brokerages the user has to reconnect, in the order of their accounts and without
// repeats. Only authorizations that an account refers to are considered.
std::vector<std::string> disabled_brokerages(const Connections& c, const std::vector<Account>& accounts) {
  std::vector<std::string> out;
  if (c.disabled_authorizations.empty()) return out;
  for (const Account& a : accounts) {
    if (!a.brokerage_authorization || !c.disabled_authorizations.contains(*a.brokerage_authorization))
      continue;
    std::string name;
    if (auto it = c.brokerage_of.find(*a.brokerage_authorization); it != c.brokerage_of.end()) {
      name = it->second;
    } else {
      name = a.institution_name.value_or("your brokerage");
    }
    // A brokerage linked again, with an old disabled authorization and a new enabled one under the
    // same name, still works and is not listed.
    if (!c.active_brokerages.contains(name) && !contains(out, name)) out.push_back(std::move(name));
  }
  return out;
}

// `fresh` counts rows that neither replaced another nor were stored before. What remains of
// `written` after taking off `fresh` and `replaced` are updates of rows already stored.
struct BatchCounts {
  uint64_t written = 0;
  uint64_t fresh = 0;
  uint64_t replaced = 0;
};

bool is_provider(const std::string& source) { return source == "snaptrade" || source == "plaid"; }

// The signatures a provider transaction may repeat: its own, and for a cash movement the
// forms statements give cash ("CASH", "CASH-USD").
std::vector<std::string> candidate_signatures(const core::Transaction& t) {
  // The extra signatures change only the security id; account, date, kind, quantity and amount
  // must still match. A USD cash movement yields three candidates, its own first.
  std::vector<std::string> out{core::transaction::signature(t)};
  if (t.security_id.str().starts_with("snaptrade-cash-")) {
    for (std::string security : {std::string("CASH"), "CASH-" + std::string(core::code(t.amount.currency))}) {
      out.push_back(core::transaction::signature(t.account_id, t.trade_date, t.kind,
                                                 core::SecurityId(security), t.quantity, t.amount.amount));
    }
  }
  return out;
}

// Writes one account's activities and lets each new one take the place of at most one stored row
// with the same signature. Suppose a file brought two identical buys and the service reports
// three: two are replaced, the third is fresh, and `written` is 3.
repo::RepoResult<BatchCounts> store_batch(const SqliteRepository& repo, sql::Connection& conn,
                                          const core::AccountId& account, const std::vector<Pair>& batch) {
  VEK_TRY(const auto stored, repo::list_transactions_for_account(conn, account));
  std::unordered_set<std::string> batch_ids;
  for (const auto& [security, t] : batch) batch_ids.insert(t.id.str());
  std::unordered_set<std::string> stored_ids;
  std::unordered_map<std::string, std::vector<std::string>> replaceable;
  for (const core::Transaction& t : stored) {
    stored_ids.insert(t.id.str());
    // This row is about to be updated in place under its own id, so it must not be offered to
    // another activity with the same content. A provider row whose id is not in the batch stays
    // replaceable.
    if (is_provider(t.source) && batch_ids.contains(t.id.str())) continue;
    // A list per signature, because identical trades are separate rows and each may be used up
    // only once.
    replaceable[core::transaction::signature(t)].push_back(t.id.str());
  }

  BatchCounts counts;
  for (const auto& [security, t] : batch) {
    bool replaced = false;
    // A provider transaction stored by an earlier run has had its one replacement; letting
    // it replace again would delete a second, distinct trade of the same content.
    const bool stored_before = stored_ids.contains(t.id.str());
    if (!replaceable.empty() && !stored_before) {
      for (const std::string& signature : candidate_signatures(t)) {
        auto it = replaceable.find(signature);
        if (it == replaceable.end() || it->second.empty()) continue;
        // Taken off the list before the delete, so the next activity with this signature cannot
        // claim the same row.
        const std::string old = std::move(it->second.back());
        it->second.pop_back();
        VEK_TRY(conn.execute("DELETE FROM transactions WHERE id = ?", {old}));
        VEK_TRY(stored::insert_audit_on(conn, stored::AuditAction::Kind::Sync,
                                        "merged transaction " + old + " into provider activity " + t.id.str(),
                                        stored::AuditActor::Sync));
        replaced = true;
        ++counts.replaced;
        break;
      }
    }
    // The security goes in before the transaction that refers to it.
    VEK_TRY(repo::upsert_security_on(repo, conn, security));
    VEK_TRY(repo::sign_and_upsert_transaction_on(conn, t));
    ++counts.written;
    if (!replaced && !stored_before) ++counts.fresh;
  }
  return counts;
}

// The time of day is dropped, so the service is asked for whole UTC days.
std::string utc_day_text(core::Instant t) { return core::format_date(core::utc_date(t)); }

// The activities of one account as transactions; a failure is the account's alone.
vek::Result<BatchCounts, DataError> sync_activities(const SnapTradeClient& client,
                                                    const SqliteRepository& repo, const SyncInputs& in,
                                                    const Account& account) {
  VEK_TRY(const auto activities, list_activities(client, in.user_id, in.user_secret, account.id,
                                                 utc_day_text(in.since), utc_day_text(in.until)));
  // Taken from the end of the requested window rather than the clock, so an activity without a
  // readable trade date is dated within the period asked for.
  const core::Date today = core::utc_date(in.until);
  std::vector<Pair> batch;
  batch.reserve(activities.size());
  for (const Activity& a : activities) {
    if (auto mapped = map_activity(a, account.id, today)) batch.push_back(std::move(*mapped));
  }
  // Without anything to store, no transaction is opened.
  if (batch.empty()) return BatchCounts{};
  const core::AccountId id(account.id);
  auto counts =
      repo.with_transaction([&](sql::Connection& conn) { return store_batch(repo, conn, id, batch); });
  if (!counts) return vek::Err(DataError(counts.error()));
  return *counts;
}

std::optional<std::string> display_name(const core::Security& s) {
  // Foreign cash has no ticker from cash_security, so it is shown by its id, such as
  // snaptrade-cash-USD.
  if (s.ticker && !core::unicode::trim(*s.ticker).empty()) return *s.ticker;
  return s.id.str();
}

// Compares the holdings now stored with the ids collected before the accounts were synced. This
// only feeds the report, so a failed read gives fewer names or none instead of an error.
std::vector<std::string> new_holding_names(const SqliteRepository& repo,
                                           const std::unordered_set<std::string>& before) {
  auto holdings = repo::list_holdings(repo);
  if (!holdings) return {};
  auto securities = repo::list_securities(repo);
  std::unordered_map<std::string, std::string> names;
  if (securities) {
    for (const core::Security& s : *securities) {
      if (auto n = display_name(s)) names.emplace(s.id.str(), std::move(*n));
    }
  }
  std::vector<std::string> out;
  for (const core::Holding& h : *holdings) {
    if (before.contains(h.id.str())) continue;
    if (auto it = names.find(h.security_id.str()); it != names.end()) out.push_back(it->second);
  }
  // The same security newly held in two accounts is two holdings but one name; sorting first is
  // what lets unique remove the repeat.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Gives the audit text when the two costs differ by more than 1 in total or by more than 0.01 per
// unit. A gap of 0.50 passes the total test, but over 10 units it is 0.05 each and is reported;
// over 100 units it is 0.005 and is not.
std::optional<std::string> mismatch_text(const core::Holding& h, const core::Decimal& ledger,
                                         const core::Decimal& reported, const core::Decimal& ledger_qty) {
  // A difference beyond the decimal range gives no text.
  const auto gap = ledger.checked_sub(reported);
  if (!gap) return std::nullopt;
  const core::Decimal diff = gap->abs();
  bool mismatch = diff > core::Decimal(1);
  // A zero quantity is judged by the total alone, which also avoids dividing by zero.
  if (!mismatch && !h.quantity.is_zero()) {
    const auto per_unit = diff.checked_div(h.quantity.abs());
    mismatch = per_unit && *per_unit > core::dec("0.01");
  }
  if (!mismatch) return std::nullopt;
  return "cost_basis_mismatch account=" + h.account_id.str() + " security=" + h.security_id.str() +
         " ledger=" + ledger.to_string() + " reported=" + reported.to_string() +
         " ledger_qty=" + ledger_qty.to_string() + " snapshot_qty=" + h.quantity.to_string();
}

void warn_holding(std::string_view what, const std::string& error, const core::Holding& h) {
  log::warn(kLogTarget, std::string(what) + error, {{"holding", h.id.str()}});
}

// Takes the holding by value because it changes the basis before storing it. Returns true only
// once the change is committed; failures are logged here.
bool recompute_one(const SqliteRepository& repo, core::Holding h,
                   std::span<const core::Transaction> transactions) {
  const auto ledger = core::cost_basis::lots_for_position(h.account_id, h.security_id, transactions,
                                                          core::FxRates{}, h.cost_basis.currency);
  std::optional<std::string> mismatch;
  // The broker's figure wins over the ledger, and the ledger is then used only to detect a
  // mismatch. Without a reported figure the ledger's cost is taken, and with neither the stored
  // amount stays.
  if (h.basis_reported) {
    if (ledger) mismatch = mismatch_text(h, ledger->cost_basis, h.basis_reported->amount, ledger->quantity);
    h.cost_basis.amount = h.basis_reported->amount;
  } else if (ledger) {
    h.cost_basis.amount = ledger->cost_basis;
  }

  // Declared before the transaction, so it is destroyed after it and the connection outlasts the
  // work done on it.
  auto conn = repo.connection();
  if (!conn) {
    warn_holding("basis recompute: begin tx: ", conn.error().fmt(), h);
    return false;
  }
  auto begun = (*conn)->begin();
  if (!begun) {
    warn_holding("basis recompute: begin tx: ", stored::Error(begun.error()).fmt(), h);
    return false;
  }
  sql::Transaction& tx = *begun;
  if (auto put = repo::upsert_holding_on(*tx, h); !put) {
    warn_holding("basis recompute: upsert_holding: ", put.error().fmt(), h);
    return false;
  }
  // The audit row shares the holding's transaction, so the one commit below stores both.
  if (mismatch) {
    const stored::AuditEntry entry{0, stored::AuditAction::Kind::Sync, *mismatch, core::now_utc(),
                                   stored::AuditActor::Sync};
    if (auto audit = stored::insert_audit_entry_on(*tx, entry); !audit) {
      log::warn(kLogTarget, "basis recompute: audit log write failed: " + audit.error().fmt());
      return false;
    }
  }
  if (auto done = tx.commit(); !done) {
    warn_holding("basis recompute: commit: ", stored::Error(done.error()).fmt(), h);
    return false;
  }
  return true;
}

}  // namespace sync_detail
}  // namespace

// Prefers the type text over the name, unlike display_label, and leaves out the account number.
// This is the label used in progress events and in the list of failed accounts.
std::string account_label(const Account& account) {
  if (auto type = account_type_text(account)) return *type;
  if (account.name) return *account.name;
  if (account.institution_name) return *account.institution_name;
  return "Account";
}

// Returns how many holdings were rewritten. Those from other sources are skipped, so hand-kept or
// imported cost figures stay.
uint64_t recompute_cost_basis(const SqliteRepository& repo) {
  using namespace sync_detail;  // NOLINT: function scope
  auto holdings = repo::list_holdings(repo);
  if (!holdings) {
    log::warn(kLogTarget, "basis recompute: failed to list holdings: " + holdings.error().fmt());
    return 0;
  }
  // Only holdings are written here, so each account's ledger is read once, not once per
  // holding.
  std::unordered_map<std::string, std::optional<std::vector<core::Transaction>>> ledgers;
  uint64_t rewritten = 0;
  for (core::Holding& h : *holdings) {
    if (h.source != "snaptrade") continue;
    // A new entry starts empty and stays so when the read fails. The account's further holdings
    // then find it, skip without another query, and the warning appears once per account.
    auto [it, fresh] = ledgers.try_emplace(h.account_id.str());
    if (fresh) {
      auto transactions = repo::list_transactions_for_account(repo, h.account_id);
      if (transactions)
        it->second = std::move(*transactions);
      else
        warn_holding("basis recompute: list_transactions: ", transactions.error().fmt(), h);
    }
    if (!it->second) continue;
    if (recompute_one(repo, std::move(h), *it->second)) ++rewritten;
  }
  return rewritten;
}

vek::Result<SyncReport, DataError> sync_connections(const SnapTradeClient& client,
                                                    const SqliteRepository& repo, const SyncInputs& in,
                                                    const ProgressSink& on_progress) {
  using namespace sync_detail;  // NOLINT: function scope
  const Emitter emit{on_progress};
  SyncReport report;
  emit(SyncProgress::Started{});
  const Connections connections = store_connections(client, repo, in, emit, report);

  auto accounts = list_accounts(client, in.user_id, in.user_secret);
  // Nothing can be synced without the accounts, so this failure is returned. Connection rows
  // stored above remain, and no Finished event follows.
  if (!accounts) {
    const std::string error = accounts.error().fmt();
    log::warn(kLogTarget, "snaptrade: list_accounts failed", {{"error", error}});
    return vek::Err(DataError::other("could not list brokerage accounts: " + error));
  }
  emit(SyncProgress::FoundAccounts{accounts->size()});
  std::vector<std::string> account_ids;
  account_ids.reserve(accounts->size());
  for (const Account& a : *accounts) account_ids.push_back(a.id);
  // The span borrows account_ids, which must not change until the account loop is done. Left unset
  // when this run does not follow a new link, so accounts of earlier links are not adopted.
  std::optional<std::span<const std::string>> reported;
  if (in.follows_link) reported = std::span<const std::string>(account_ids);

  report.disabled_brokerages = disabled_brokerages(connections, *accounts);

  // Has to be read before the first snapshot, or the holdings it adds would not show up as new.
  std::unordered_set<std::string> holdings_before;
  if (auto before = repo::list_holdings(repo)) {
    for (const core::Holding& h : *before) holdings_before.insert(h.id.str());
  }

  const ClientFeed feed(client, in.user_id, in.user_secret);
  for (const Account& account : *accounts) {
    const std::string label = account_label(account);
    auto positions = snapshot_account(feed, repo, account, reported, core::now_utc());
    // The activities are skipped too, since the account row they belong to may not have been
    // stored.
    if (!positions) {
      log::warn(kLogTarget, "snaptrade: account snapshot failed",
                {{"account", account.id}, {"error", positions.error().fmt()}});
      report.partial = true;
      continue;
    }
    ++report.accounts_synced;
    report.positions += *positions;
    emit(SyncProgress::AccountSynced{label, *positions});

    auto counts = sync_activities(client, repo, in, account);
    // The snapshot is already committed at this point, so the account still counts as synced and
    // its positions stay in the totals.
    if (!counts) {
      log::warn(kLogTarget, "snaptrade: account activities failed",
                {{"account", account.id}, {"error", counts.error().fmt()}});
      report.partial = true;
      report.failed_accounts.push_back(label);
      continue;
    }
    report.transactions_written += counts->written;
    report.new_transactions += counts->fresh;
    report.adopted_file_rows += counts->replaced;
    if (counts->fresh > 0) emit(SyncProgress::AccountTransactions{label, counts->fresh});
  }

  report.new_holdings = new_holding_names(repo, holdings_before);
  emit(SyncProgress::NewHoldings{report.new_holdings});
  // Needs the activities of all accounts in place. Its count is not used, and its failures are
  // only logged.
  recompute_cost_basis(repo);

  // A run that stored no account leaves the previous time standing. One successful snapshot is
  // enough, even when the run is partial.
  if (report.accounts_synced > 0) {
    const std::string now = core::format_rfc3339_offset(core::now_utc());
    if (auto put = repo::set_setting(repo, "sync.last_snaptrade_at", now); !put)
      log::warn(kLogTarget, "failed to persist sync.last_snaptrade_at: " + put.error().fmt());
  }
  if (report.adopted_file_rows > 0)
    log::info(kLogTarget, "snaptrade: replaced imported transactions with the provider's own activities",
              {{"adopted_file_rows", std::to_string(report.adopted_file_rows)}});
  // The accounts are committed by now, so an error here is reported to the caller without undoing
  // them, and Finished is not emitted.
  if (auto audit = repo::record_audit(repo, stored::AuditAction::Kind::Sync, "snaptrade sync",
                                      stored::AuditActor::Sync);
      !audit)
    return vek::Err(DataError(audit.error()));

  emit(SyncProgress::Finished{report.partial, report.accounts_synced, report.positions,
                              report.transactions_written, report.new_transactions});
  return report;
}

}  // namespace vek::data::snaptrade::sync
