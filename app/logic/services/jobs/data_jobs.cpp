/*
 * Carries out database upkeep and the full data reset: compaction, the orphan sweep, clearing a
 * quote's unavailable mark, the wipe and the search index rebuild. Compaction and sweep return a
 * MaintenanceResult that finish_maintenance posts and, on success, follows with fresh storage
 * figures. The reset collects the brokerage user's secret reference before it empties the tables,
 * and clears the stored secrets last. Once the wipe has committed, later failures are logged or
 * listed in its report and do not turn the reset into an error.
 */
#include "app/logic/services/jobs/data_jobs.h"

#include <algorithm>
#include <chrono>

#include "data/held_folder.h"
#include "data/repo/accounts.h"
#include "data/repo/active_set.h"
#include "data/repo/audit.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/repo/storage_stats.h"
#include "data/search/seed.h"
#include "data/text.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

// Free pages count too, so this is the database file's size and not that of its live data: 1000
// pages of 4096 bytes give 4,096,000 whether or not some are unused.
uint64_t file_bytes(const data::repo::StorageStats& s) { return s.page_size * s.page_count; }

Result<uint64_t, state::MaintenanceFailed> database_bytes(const data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return Err(state::MaintenanceFailed{conn.error().fmt()});
  auto stats = data::repo::storage_stats(conn->conn());
  if (!stats) return Err(state::MaintenanceFailed{stats.error().fmt()});
  return file_bytes(*stats);
}

void finish_maintenance(const MaintenanceEnv& env, state::MaintenanceResult result) {
  // The result goes out before the rescan, so the window need not wait for it. It is copied,
  // because the lines below still read it.
  env.job.mailbox.write([&](window::UiMailbox& m) { m.maintenance_result.put(result); });
  // A failed run, or an environment without usage data, ends here and leaves the posted storage
  // figures as they were.
  if (std::holds_alternative<state::MaintenanceFailed>(result) || !env.usage) return;
  services::record_maintenance_and_rescan(result, env.usage, env.job.mailbox.waker, *env.job.repo,
                                          env.job.env);
  state::StorageStats stats;
  {
    // The lock ends with this block, before current_usage is given the same usage object. Figures
    // the snapshot lacks stay at their defaults in stats.
    std::lock_guard lock(env.usage->mu);
    if (env.usage->value) {
      const services::UsageSnapshot& u = *env.usage->value;
      if (u.data_dir) stats.data_dir_bytes = u.data_dir->total_bytes;
      if (u.storage) {
        stats.page_size = u.storage->page_size;
        stats.page_count = u.storage->page_count;
        stats.freelist_count = u.storage->freelist_count;
      }
      stats.measured_at = u.measured_at;
    }
  }
  env.job.mailbox.write([&](window::UiMailbox& m) {
    m.storage_stats.put(stats);
    m.usage_report.put(services::current_usage(env.usage));
  });
}

// All tables are emptied in one transaction; every error return comes before the commit, so a
// failure at a late table does not leave the earlier ones committed as empty.
state::Outcome<uint64_t> wipe(const data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return Err(state::FlowError{conn.error().fmt()});
  auto tx = conn->conn().begin();
  if (!tx) return Err(state::FlowError{tx.error().message});
  uint64_t deleted = 0;
  for (std::string_view table : kResetTables) {
    data::sql::SqlResult<int64_t> n = int64_t{0};
    if (table == "settings") {
      std::string sql = "DELETE FROM settings WHERE key NOT IN (";
      data::sql::Params keep;
      for (std::string_view key : kResetKeptSettings) {
        // Tested before the key is added, so the first placeholder gets no comma; three kept keys
        // make "NOT IN (?, ?, ?)", with the keys themselves bound as parameters.
        sql += keep.empty() ? "?" : ", ?";
        keep.emplace_back(key);
      }
      n = (*tx)->execute(sql + ")", keep);
    } else {
      // A table name cannot be bound as a parameter, so it is joined into the text; the names come
      // from kResetTables alone.
      n = (*tx)->execute("DELETE FROM " + std::string(table));
    }
    if (!n) return Err(state::FlowError{n.error().message});
    // A negative count is taken as 0; cast directly, -1 would wrap to a huge unsigned total.
    deleted += static_cast<uint64_t>(std::max<int64_t>(*n, 0));
  }
  if (auto c = tx->commit(); !c) return Err(state::FlowError{c.error().message});
  return deleted;
}

}  // namespace

state::MaintenanceResult compact_database(const JobEnv& env) {
  const data::Clock& clock = env.clock_ref();
  const auto start = clock.now();
  const auto& repo = *env.repo;
  auto before = database_bytes(repo);
  if (!before) return before.error();
  {
    auto conn = repo.connection();
    if (!conn) return state::MaintenanceFailed{conn.error().fmt()};
    // Moves the write-ahead log's content into the database file and cuts the log to zero length
    // before VACUUM rewrites the file. VACUUM cannot run inside a transaction, so both go straight
    // to the connection.
    if (auto r = conn->conn().query("PRAGMA wal_checkpoint(TRUNCATE)"); !r)
      return state::MaintenanceFailed{r.error().message};
    // Another program's hold is said as such, so the person knows to try again once it goes.
    if (auto r = conn->conn().execute_batch("VACUUM"); !r)
      return state::MaintenanceFailed{write_failure(data::stored::Error(r.error()))};
  }
  auto after = database_bytes(repo);
  if (!after) return after.error();
  // Never negative, even if the injected clock steps back.
  const auto took =
      std::chrono::duration<double>(std::max(clock.now() - start, data::Clock::TimePoint::duration{}));
  const std::string detail =
      "compacted database: " + data::text::human_bytes(*before) + " -> " + data::text::human_bytes(*after);
  // Written last because its text carries the size after compaction.
  if (auto r = data::repo::record_audit(repo, data::stored::AuditAction::custom("db.compact"), detail,
                                        data::stored::AuditActor::User);
      !r)
    return state::MaintenanceFailed{write_failure(r.error())};
  return state::Compacted{*before, *after, took.count()};
}

state::MaintenanceResult retention_sweep(const JobEnv& env, const std::string& benchmark_symbol) {
  // The benchmark's bars are kept although nothing refers to its reserved id.
  const std::string keep = data::repo::benchmark_series_id(benchmark_symbol).str();
  auto pruned = data::repo::prune_orphans(*env.repo, keep, 0);
  if (!pruned) return state::MaintenanceFailed{write_failure(pruned.error())};
  return state::Pruned{pruned->prices_deleted, pruned->quotes_deleted, pruned->intraday_bars_deleted,
                       pruned->audit_rows_deleted};
}

void compact_database_job(const MaintenanceEnv& env) { finish_maintenance(env, compact_database(env.job)); }

void retention_sweep_job(const MaintenanceEnv& env, const std::string& benchmark_symbol) {
  finish_maintenance(env, retention_sweep(env.job, benchmark_symbol));
}

void clear_unavailable_job(const JobEnv& env, const std::string& security_id) {
  // A failure is only logged; the window gets no word of it from this job.
  if (auto r = data::repo::clear_quote_unavailable(*env.repo, core::SecurityId(security_id)); !r)
    log::warn("vek::fetch", "clear_unavailable failed for " + security_id + ": " + r.error().fmt());
}

state::Outcome<state::DataResetReport> reset_all_data(const ResetEnv& env) {
  const auto& repo = *env.job.repo;
  state::DataResetReport report;
  std::vector<std::string> refs;
  auto user = data::repo::get_snaptrade_user(repo);
  if (user && *user) {
    // Held in memory across the wipe, because the secrets are cleared only at the end.
    refs.push_back((*user)->user_secret_ref);
    // A missing delete_user counts as Failed, and the local reset goes on whichever way the
    // request ended.
    const bool deleted = env.delete_user && env.delete_user((*user)->user_id);
    report.brokerage = deleted ? state::BrokerageDelete::Deleted : state::BrokerageDelete::Failed;
  } else {
    report.brokerage = state::BrokerageDelete::NoUser;
  }

  const data::Clock& clock = env.job.clock_ref();
  // Started after the brokerage request, so the reported time covers the wipe, VACUUM, index
  // rebuild and secret clearing but not that request.
  const auto start = clock.now();
  auto deleted = wipe(repo);
  // Leaves before the secrets are cleared, so a failed wipe keeps them.
  if (!deleted) return Err(std::move(deleted).error());
  report.rows_deleted = *deleted;
  {
    auto conn = repo.connection();
    // Collects either failure, no connection or a refused VACUUM, for one warning. The rows are
    // gone by now, so it does not fail the reset; the file merely keeps its free pages.
    std::optional<std::string> failure;
    if (!conn)
      failure = conn.error().fmt();
    else if (auto vacuum = conn->conn().execute_batch("VACUUM"); !vacuum)
      failure = vacuum.error().message;
    if (failure) log::warn("vek::reset", "VACUUM after wipe failed: " + *failure);
  }
  env.job.repo->bump_price_generation();
  // The index still holds the deleted accounts and securities: rebuild it from the
  // emptied database so searches stop offering them.
  if (env.index)
    if (auto rebuilt = rebuild_search_index(repo, *env.index); !rebuilt)
      log::warn("vek::reset", "search index rebuild after wipe failed: " + rebuilt.error().fmt());

  auto cleared = env.clear_secrets ? env.clear_secrets(refs) : data::reset::clear_snaptrade_secrets(refs);
  if (cleared)
    report.keychain_removed = *cleared;
  else
    report.failed_keychain_entries = cleared.error().lines();
  const auto elapsed = clock.now() - start;
  // If the clock stepped back, the field keeps its default instead of showing a negative time.
  if (elapsed >= data::Clock::TimePoint::duration{})
    report.elapsed_seconds = std::chrono::duration<double>(elapsed).count();
  return report;
}

void data_reset_job(const ResetEnv& env) {
  auto outcome = reset_all_data(env);
  // The outcome is moved into the mailbox, so the callback must run no more than once.
  env.job.mailbox.write([&](window::UiMailbox& m) { m.data_reset.put(std::move(outcome)); });
}

std::string duration_text(std::chrono::nanoseconds d) {
  // A negative duration is treated as zero and comes out as "0ns".
  const uint64_t ns = static_cast<uint64_t>(std::max<int64_t>(d.count(), 0));
  struct Unit {
    uint64_t size;
    const char* name;
  };
  constexpr Unit units[] = {{1'000'000'000, "s"}, {1'000'000, "ms"}, {1'000, "µs"}, {1, "ns"}};
  for (const Unit& u : units) {
    // Picks the largest unit that fits at least once; the nanosecond entry takes whatever is left,
    // zero included.
    if (ns < u.size && u.size != 1) continue;
    std::string text = std::to_string(ns / u.size);
    if (uint64_t rest = ns % u.size; rest != 0) {
      // Zeros in front keep the fraction's place value. For 1,050,000 ns the unit is ms and the
      // rest 50,000; one zero pads it to the six digits "050000", trimming the end leaves "05",
      // and the text is "1.05ms".
      std::string frac = std::to_string(rest);
      frac.insert(0, std::to_string(u.size).size() - 1 - frac.size(), '0');
      while (frac.back() == '0') frac.pop_back();
      text += "." + frac;
    }
    return text + u.name;
  }
  return "0ns";
}

Result<uint64_t, data::DataError> rebuild_search_index(const data::SqliteRepository& repo,
                                                       data::search::Index& index) {
  const auto start = std::chrono::steady_clock::now();
  if (auto r = data::search::refill_reading(index, data::search::reading(repo)); !r)
    return Err(std::move(r).error());
  uint64_t count = index.document_count();
  // The check for zero keeps the unsigned count from wrapping on an empty index.
  if (count > 0) --count;  // the marker
  // The audit row is best effort: if it cannot be written, the rebuild still succeeds. A reset
  // comes through here after its wipe, so this row is added to the emptied database.
  data::stored::AuditEntry entry;
  entry.action = data::stored::AuditAction::custom("index_rebuild");
  entry.actor = data::stored::AuditActor::User;
  entry.created_at = core::now_utc();
  entry.detail = "rebuilt " + std::to_string(count) + " docs in " +
                 duration_text(std::chrono::steady_clock::now() - start);
  (void)data::repo::append_audit_entry(repo, entry);
  return count;
}

std::string index_behind_body(const data::DataError& error) {
  std::string why = data::held_folder::text_as_shown(error.fmt());
  // The text added below begins with its own full stop, so one at the end of the reason is
  // dropped: "disk full." reads "disk full. Your changes…" and not "disk full..".
  if (!why.empty() && why.back() == '.') why.pop_back();
  return why +
         ". Your changes are saved, but search may not find the newest of them until the index is "
         "rebuilt. Vek tries again by itself; Settings → Search → Rebuild index tries at once.";
}

// False means no toast display is installed and nothing was shown or withdrawn. Showing and
// withdrawing use the same subject, which is how a later call with none takes down the earlier
// message.
bool tell_index_behind(const std::optional<data::DataError>& behind) {
  if (!toast::installed()) return false;
  if (behind)
    toast::push_until_dismissed_about(kIndexBehindSubject, toast::ToastKind::Error, kIndexBehindTitle,
                                      index_behind_body(*behind));
  else
    toast::withdraw(kIndexBehindSubject);
  return true;
}

// Answers by toast only and posts no result of its own. The index is dereferenced without a check,
// so the caller must pass one.
void search_index_rebuild_job(const JobEnv& env, const std::shared_ptr<data::search::Index>& index) {
  auto rebuilt = rebuild_search_index(*env.repo, *index);
  if (rebuilt)
    env.toast(toast::ToastKind::Success, "Search index rebuilt",
              std::to_string(*rebuilt) + " symbols indexed");
  else
    env.toast(toast::ToastKind::Error, "Index rebuild failed", rebuilt.error().fmt());
}

}  // namespace vek::app::jobs
