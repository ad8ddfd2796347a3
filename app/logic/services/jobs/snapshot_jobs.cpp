/*
 * Saves and removes dated positions of snapshot-tracked accounts, each under the write gate from
 * start to stored result. A save first stores securities the database lacks, classifying them
 * within a time limit, then checks the rows, and only then writes them. Rows, rebuilt holdings and
 * audit entries share one transaction, so they are stored together or not at all. Both jobs end
 * alike: the gate is released, accounts are refreshed on success, and the outcome goes out as a
 * toast and as a notice carrying the caller's ticket.
 */
#include "app/logic/services/jobs/snapshot_jobs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "core/unicode.h"
#include "data/repo/accounts.h"
#include "data/repo/audit.h"
#include "data/repo/securities.h"
#include "data/yahoo/client.h"
#include "data/yahoo/search.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

using data::repo::is_value_only_security;

// The answer when it comes within the limit; a later one is dropped.
core::SecurityType classify_within(const AccountJobEnv& env, const Classifier& classify,
                                   const std::string& ticker) {
  // Shared by the waiting job and the detached thread, and owned by both through the shared
  // pointer: after a timeout the thread can still write its late answer here when the job has long
  // gone on.
  struct Answer {
    std::mutex mu;
    std::optional<core::SecurityType> type;
    data::CancelToken done;
  };
  auto answer = std::make_shared<Answer>();
  // The thread captures copies and nothing of `env`, because it may outlive the job that started
  // it.
  std::thread([answer, classify, ticker] {
    auto type = classify(ticker);
    {
      std::lock_guard lock(answer->mu);
      answer->type = type;
    }
    // Signalled after the type is set, so a waiter woken early finds the answer in place.
    answer->done.cancel();
  }).detach();
  const data::Clock& clock = env.job.clock_ref();
  // Ends at the limit or at the thread's signal, whichever comes first; a quick answer does not
  // cost the full limit.
  clock.sleep_until(clock.now() + kClassifyLimit, &answer->done);
  std::lock_guard lock(answer->mu);
  // Without an answer the security counts as a stock, so a slow lookup delays a save but does not
  // fail it.
  return answer->type.value_or(core::SecurityType::Stock);
}

// Tickers the database does not know yet, stored as manual securities; failures are
// warnings and the walk goes on. Gives those not stored (another program's hold refused
// them), for the rows' own write to store with the rows once the hold ends: without them
// the rows would fail on their securities.
std::vector<core::Security> store_new_securities(const AccountJobEnv& env,
                                                 const std::vector<SnapshotRow>& rows) {
  const auto& repo = *env.job.repo;
  std::vector<std::pair<core::SecurityId, core::Currency>> fresh;
  for (const SnapshotRow& row : rows) {
    if (is_value_only_security(row.security_id.str())) continue;
    // One entry per security, with the currency of its first row: two rows of one id, the first in
    // CAD and the second in USD, give one security in CAD.
    if (std::any_of(fresh.begin(), fresh.end(), [&](const auto& f) { return f.first == row.security_id; }))
      continue;
    auto known = data::repo::get_security(repo, row.security_id);
    if (!known || !*known) fresh.emplace_back(row.security_id, row.currency);
  }
  std::vector<core::Security> unstored;
  if (fresh.empty()) return unstored;
  std::optional<Classifier> classify;
  // Asked for only when something is new, so saving known securities sets up no classifier. With
  // no factory, or one that gives nothing, new securities become stocks.
  if (env.classifiers) classify = env.classifiers();
  for (const auto& [id, currency] : fresh) {
    // Securities are classified one after another while the save holds the write gate, so three
    // new tickers can take up to three times the limit.
    core::Security s = manual_security(
        id, classify ? classify_within(env, *classify, id.str()) : core::SecurityType::Stock, currency);
    if (auto r = data::repo::upsert_security(repo, s); !r) {
      log::warn(kLogTarget, "manual security upsert failed for " + id.str() + ": " + r.error().fmt());
      unstored.push_back(std::move(s));
    }
  }
  return unstored;
}

state::Outcome<vek::Unit> write_rows(const AccountJobEnv& env, const std::vector<SnapshotRow>& rows,
                                     const std::vector<core::Security>& unstored, uint64_t ticket) {
  const auto& repo = *env.job.repo;
  auto tracking = [&](const core::AccountId& id) { return data::repo::account_tracking_text(repo, id); };
  // Checked ahead of the transaction, so a bad row is refused with its own message before any hold
  // is waited for or any row is kept.
  if (auto broken = check_snapshot_rows(rows, tracking)) return Err(state::FlowError{*broken});
  if (rows.empty()) return vek::Unit{};
  // The form shows "Saving…" and a quit waits for this write: another program's hold is
  // waited out, so positions saved (or kept at a quit) during a script's short hold are stored.
  // From the first hold the rows are kept in the data folder too, for a quit or a kill that
  // comes before the hold ends.
  std::optional<uint64_t> kept;
  const auto keep = [&] {
    post_write_notice(env.job, ticket, state::WriteNotice::Stage::Held);
    if (!env.job.kept || rows.empty()) return;
    KeptWrite w;
    w.kind = KeptKind::Positions;
    w.account_id = rows.front().account_id;
    w.rows = rows;
    w.securities = unstored;
    // What the database holds for this account is recorded with the kept rows. If it cannot be
    // read, nothing is kept, but the write itself goes on waiting.
    auto before = kept_over(repo, KeptKind::Positions, w.account_id);
    if (!before) return;
    w.before = std::move(*before);
    kept = env.job.kept->keep(std::move(w));
  };
  auto written = write_saying_holds(
      env.job, "positions-save:held", "Positions not saved yet",
      [&] { return store_snapshot_rows(repo, rows, unstored); }, nullptr, keep, true);
  // `kept` is set only if a hold occurred and the rows were put aside. Once they are stored the
  // copy is forgotten; a final failure marks it refused instead.
  if (kept) written ? env.job.kept->forget(*kept) : env.job.kept->refused(*kept);
  if (!written) return Err(state::FlowError{write_failure(written.error())});
  env.job.repo->bump_price_generation();
  return vek::Unit{};
}

// The refresh first, so the form that asked never hears "stored" ahead of the rows it shows.
void finish(const AccountJobEnv& env, services::WriteGateGuard guard, uint64_t ticket,
            std::string_view refused_title, const state::Outcome<std::string>& outcome) {
  // The gate is given up before the refresh and the messages, so neither runs under it.
  guard.release();
  if (outcome) refresh_accounts_and_snapshot(env);
  if (outcome) {
    env.job.toast(toast::ToastKind::Success, "Accounts", *outcome);
    post_write_notice(env.job, ticket, state::WriteNotice::Stage::Stored, *outcome);
  } else {
    // A refusal skips the refresh, as nothing was stored, and sends the same message to the toast
    // and to the form.
    env.job.toast(toast::ToastKind::Error, refused_title, outcome.error().message);
    post_write_notice(env.job, ticket, state::WriteNotice::Stage::Refused, outcome.error().message);
  }
}

}  // namespace

core::Security manual_security(const core::SecurityId& id, core::SecurityType type, core::Currency currency) {
  core::Security s;
  s.id = id;
  s.name = id.str();
  // The id serves as name and ticker as well, which is what lets a lookup by ticker find a
  // security entered by hand.
  s.ticker = id.str();
  s.source = "manual";
  s.kind = core::SecurityKind::Held;
  s.security_type = type;
  s.currency = currency;
  return s;
}

data::repo::RepoResult<vek::Unit> store_snapshot_rows(const data::SqliteRepository& repo,
                                                      const std::vector<SnapshotRow>& rows,
                                                      const std::vector<core::Security>& unstored) {
  // Holds pointers into `rows`, which must therefore stay unchanged until the transaction returns.
  std::map<std::string, std::vector<const SnapshotRow*>> by_account;  // sorted ids
  for (const SnapshotRow& row : rows) by_account[row.account_id.str()].push_back(&row);
  return repo.with_transaction([&](data::sql::Connection& tx) -> data::repo::RepoResult<vek::Unit> {
    // Securities go in ahead of the rows that refer to them. They are written in the same
    // transaction, so a failure further down takes them back too.
    for (const core::Security& security : unstored)
      VEK_TRY(data::repo::upsert_security_on(repo, tx, security));
    VEK_TRY(data::repo::upsert_holding_snapshots(repo, tx, rows));
    for (const auto& [account, own] : by_account) {
      // Holdings are rebuilt after all rows are in, once per account, however many of its rows
      // were saved.
      VEK_TRY(data::repo::materialize_snapshot_holdings(repo, tx, core::AccountId(account)));
      // An account is in the map only because a row was added to it, so the range is never empty
      // and both results can be dereferenced. Rows dated the 5th, 20th and 12th of a month give an
      // entry for 3 rows from the 5th to the 20th; a single row gives its date twice.
      const auto [first, last] =
          std::minmax_element(own.begin(), own.end(),
                              [](const SnapshotRow* a, const SnapshotRow* b) { return a->as_of < b->as_of; });
      const std::string detail = std::to_string(own.size()) + " snapshot rows for account " + account +
                                 " as of " + core::format_date((*first)->as_of) + ".." +
                                 core::format_date((*last)->as_of);
      VEK_TRY(data::stored::insert_audit_on(tx, data::stored::AuditAction::Kind::SnapshotWritten, detail,
                                            data::stored::AuditActor::User));
    }
    return vek::Unit{};
  });
}

// Gives the message for the first problem met, walking the rows in order, or nothing when all
// pass. `tracking` supplies an account's tracking text, with an empty optional for an unknown
// account.
std::optional<std::string> check_snapshot_rows(
    const std::vector<SnapshotRow>& rows,
    const std::function<data::stored::Result<std::optional<std::string>>(const core::AccountId&)>& tracking) {
  std::set<std::string> checked;
  for (const SnapshotRow& row : rows) {
    const std::string& sid = row.security_id.str();
    const bool value_only = data::repo::is_value_only_security(sid);
    if (row.quantity.is_negative()) return "snapshot quantity for " + sid + " is negative";
    if (row.cost_basis.is_negative()) return "snapshot cost basis for " + sid + " is negative";
    if (core::unicode::trim(row.source).empty()) return std::string("snapshot source is required");
    // Together with the check for a missing value below, this ties an explicit value to value-only
    // securities in both directions: such a security must have one, and others must not.
    if (row.value && !value_only) return "snapshot value is only valid on a value-only security, not " + sid;
    if (row.value && row.value->is_negative()) return "snapshot value for " + sid + " is negative";
    if (!row.value && value_only) return "value-only security " + sid + " needs an explicit value";
    const std::string& account = row.account_id.str();
    // Each account is looked up at its first row only: ten rows over two accounts make two
    // lookups.
    if (!checked.insert(account).second) continue;
    auto text = tracking(row.account_id);
    // Three cases are told apart: the lookup failed, the account does not exist, or it exists with
    // another kind of tracking.
    if (!text) return text.error().fmt();
    if (!*text) return "no account with id " + account;
    if (**text != "snapshot")
      return "account " + account + " is Ledger-tracked; snapshots need Snapshot tracking";
  }
  return std::nullopt;
}

std::function<std::optional<Classifier>()> yahoo_classifiers(data::net::NetEnvironment net) {
  // Returns a factory and creates no client yet; that happens when a save meets an unknown
  // security, and each call makes a client of its own.
  return [net = std::move(net)]() -> std::optional<Classifier> {
    data::yahoo::YahooClientConfig config;
    config.quote_ttl = std::chrono::seconds(30);
    config.bars_ttl = std::chrono::seconds(3600);
    config.requests_per_second = 2;
    auto client = data::yahoo::YahooClient::create(config, net);
    if (!client) return std::nullopt;
    // The client is captured by value, since the classifier is copied into a detached thread that
    // can outlast this scope.
    return Classifier([client = *client](std::string_view ticker) {
      return data::yahoo::classify_security(*client, ticker);
    });
  };
}

void snapshot_save_job(const AccountJobEnv& env, std::vector<SnapshotRow> rows, uint64_t ticket) {
  services::acquire_write_gate(
      env.runtime, env.write_gate, [env, rows = std::move(rows), ticket](services::WriteGateGuard guard) {
        // Runs before the row checks and outside the rows' transaction; what it could not store is
        // handed on to be written with the rows.
        const std::vector<core::Security> unstored = store_new_securities(env, rows);
        auto written = write_rows(env, rows, unstored, ticket);
        // Only a starting value: both branches below replace it.
        state::Outcome<std::string> outcome = Err(state::FlowError{});
        if (written)
          outcome = "Saved " + std::to_string(rows.size()) + " position" + (rows.size() == 1 ? "" : "s");
        else
          outcome = Err(written.error());
        finish(env, std::move(guard), ticket, "Positions not saved", outcome);
      });
}

void snapshot_delete_job(const AccountJobEnv& env, const core::AccountId& account_id,
                         const core::SecurityId& security_id, core::Date as_of, uint64_t ticket) {
  // Capturing by value copies the ids behind the reference parameters, so the callback does not
  // depend on the caller's objects.
  services::acquire_write_gate(env.runtime, env.write_gate, [=](services::WriteGateGuard guard) {
    const auto& repo = *env.job.repo;
    const auto remove = [&]() -> data::repo::RepoResult<vek::Unit> {
      return repo.with_transaction([&](data::sql::Connection& tx) -> data::repo::RepoResult<vek::Unit> {
        VEK_TRY(data::repo::delete_holding_snapshot_on(tx, account_id, security_id, as_of));
        // Rebuilt after the delete and inside the same transaction, so the holdings come from the
        // rows that remain.
        VEK_TRY(data::repo::materialize_snapshot_holdings(repo, tx, account_id));
        const std::string detail = "deleted snapshot " + security_id.str() + " for account " +
                                   account_id.str() + " as of " + core::format_date(as_of);
        VEK_TRY(data::stored::insert_audit_on(tx, data::stored::AuditAction::Kind::SnapshotDeleted, detail,
                                              data::stored::AuditActor::User));
        return vek::Unit{};
      });
    };
    // Waited out like a save: the history row stays listed until the removal is stored.
    auto deleted =
        write_saying_holds(env.job, "positions-remove:held", "Position not removed yet", remove, nullptr,
                           [&] { post_write_notice(env.job, ticket, state::WriteNotice::Stage::Held); });
    state::Outcome<std::string> outcome = Err(state::FlowError{});
    if (deleted) {
      env.job.repo->bump_price_generation();
      outcome = "Removed the position dated " + core::calendar_date_text(as_of);
    } else {
      outcome = Err(state::FlowError{write_failure(deleted.error())});
    }
    finish(env, std::move(guard), ticket, "Position not removed", outcome);
  });
}

}  // namespace vek::app::jobs
