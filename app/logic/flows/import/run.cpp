/*
 * Carries a planned import into the database and turns the outcome into activity lines and mailbox
 * values. run_import opens an activity line, takes the write gate and commits, then hands the
 * line's sequence number to whichever ending follows. Success goes through commit_report to the
 * window, a stale plan goes through recheck back to the review, and other errors become a failure
 * line. The staged plan holds the parsed statement, so no path here parses the file again.
 */
#include "app/logic/flows/import/run.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/flows/import/plural.h"
#include "app/logic/flows/import/progress.h"
#include "app/logic/kit/activity/activity.h"
#include "app/logic/support/config/config.h"
#include "data/stored/error.h"
#include "log/log.h"

namespace vek::app::import_flow {

namespace {
constexpr std::string_view kWaiting = "Waiting for the SnapTrade sync to finish before importing";

// "600.5s": seconds with their fraction, trailing zeros dropped.
std::string seconds_text(std::chrono::nanoseconds d) {
  char buf[48];
  // Nine decimals print the duration to the nanosecond, so 600.5 s starts as "600.500000000" and
  // loses its eight trailing zeros. The loop stops at the decimal point at the latest, so a whole
  // 600 s keeps its own zeros, and the bare point is dropped afterwards.
  std::snprintf(buf, sizeof buf, "%.9f", std::chrono::duration<double>(d).count());
  std::string text(buf);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text + "s";
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(separator) : "") + parts[i];
  return out;
}

// The statement planned again after the commit found the database changed: back to the
// review with a notice, the user's decisions dropped with the old plan.
void recheck(const ImportContext& ctx, const state::StagedImport& staged, uint64_t sequence,
             const std::string& reason) {
  const core::ParsedStatement& st = *staged.plan->statement;
  log::warn(kLogTarget, "import plan went stale: " + reason);
  std::string message = st.source_name + " was re-checked against the database: " + reason;
  activity::log_activity(activity::ActivityKind::Import, true, message);
  post_update(ctx, sequence, std::move(message), activity::kFailed, activity::kFinishedWithWarning);

  // The statement already parsed is planned again, so the user need not choose the file a second
  // time; whether market data is online is asked afresh.
  auto replanned = plan_statement(ctx, staged.plan->statement, ctx.market_data_online());
  ctx.mailbox.write([&](window::UiMailbox& m) {
    if (!replanned) {
      m.review_message.put(
          "The database changed while this import was open and it could not be re-checked: " +
          replanned.error().fmt());
      return;
    }
    // The time staged, raw text, file size and return view carry over, because this is still the
    // same import; the kept text is what a later column re-mapping reads.
    m.staged_import.put(
        state::StagedImport{std::make_shared<const core::import::ImportPlan>(std::move(replanned).value()),
                            staged.staged_at, staged.raw_text, staged.file_size, staged.return_view});
    m.review_message.put("The database changed while this import was open, so it was re-checked: " + reason);
  });
}

// Reports in a fixed order: the activity log and line, then the rebuilt snapshot, then the
// mailbox. message serves the activity calls first and is moved into the ImportSummary later, so
// any new use must come before that move.
void report_success(const ImportContext& ctx, const state::StagedImport& staged,
                    const core::import::ImportDecisions& decisions, uint64_t sequence,
                    const data::import_commit::CommitSummary& summary) {
  CommitReport report = commit_report(summary, *staged.plan->statement);
  std::string message = report.message();
  const bool warned = report.warnings.has_value();
  activity::log_activity(activity::ActivityKind::Import, warned, message);
  post_update(ctx, sequence, message, warned ? activity::kFailed : activity::kSucceeded,
              warned ? activity::kFinishedWithWarning : activity::kFinished);

  // The snapshot first, so the window never shows the result ahead of the data.
  std::optional<state::PortfolioSnapshot> snapshot;
  if (ctx.rebuild_snapshot) {
    const core::config::LayeredConfig layers = ctx.config();
    snapshot = ctx.rebuild_snapshot(config::benchmark_symbol(layers), config::base_currency(layers));
  }
  if (summary.accounts_created != 0 && ctx.reload_accounts) ctx.reload_accounts();

  // The review shows the switch off while offline: the import shown again says what was in effect.
  core::import::ImportDecisions used = decisions;
  // An online lookup counts as used when the user chose it and market data is online at this
  // moment, after the commit.
  used.lookup_online = decisions.lookup_online && ctx.market_data_online();
  state::ImportSummary committed{
      std::move(message), used, staged.plan, local_now(ctx.clock_ref()), summary, staged.file_size, sequence};
  ctx.mailbox.write([&](window::UiMailbox& m) {
    if (snapshot) m.snapshot.put(std::move(*snapshot));
    m.import_summary.put(std::move(committed));
    m.import_outcome.put(state::ImportCompleted{std::move(report.summary), std::move(report.warnings)});
    // An import that found just duplicates creates no security and writes neither holding nor
    // transaction, so it leaves the refresh flag as it was.
    if (summary.securities_created != 0 || summary.holdings != 0 || summary.inserted != 0)
      m.refresh_after_import = true;
  });
}
}  // namespace

std::string CommitReport::message() const { return warnings ? summary + ". " + *warnings : summary; }

CommitCounts planned_counts(const core::import::ImportPlan& plan) {
  // The subtraction is unsigned, so the unchanged count is capped at the new one. With 5 new
  // positions, 2 unchanged and 1 moved, 3 are rewritten and the holdings figure is 4; were 6
  // unchanged, the difference would be 0, not a huge number.
  const uint64_t rewritten = plan.new_positions - std::min(plan.unchanged_positions, plan.new_positions);
  return {plan.new_transactions, rewritten + plan.moved_positions,
          plan.duplicate_transactions + plan.existing_positions};
}

CommitCounts committed_counts(const data::import_commit::CommitSummary& summary) {
  return {summary.inserted, summary.holdings, summary.merged + summary.holdings_kept};
}

CommitReport commit_report(const data::import_commit::CommitSummary& c, const core::ParsedStatement& st) {
  const CommitCounts counts = committed_counts(c);
  // Transactions and holdings are stated even at zero; the other parts appear when nonzero. For 3
  // inserted, 2 merged and 1 holding the line begins "Imported 3 new transactions, 2 already
  // present, 1 holding from".
  std::vector<std::string> parts{std::to_string(counts.transactions) + " new transaction" +
                                 plural(counts.transactions)};
  if (counts.already_present != 0)
    parts.push_back(std::to_string(counts.already_present) + " already present");
  if (c.excluded != 0) parts.push_back(std::to_string(c.excluded) + " excluded");
  if (c.skipped != 0) parts.push_back(std::to_string(c.skipped) + " skipped");
  parts.push_back(std::to_string(counts.holdings) + " holding" + plural(counts.holdings));
  if (c.accounts_created != 0)
    parts.push_back(std::to_string(c.accounts_created) + " new account" + plural(c.accounts_created));

  std::vector<std::string> warnings = unreadable_figure_warnings(st);
  // Rows a rule left out read well: they are said apart from those that did not read.
  const uint64_t left_out = std::min(st.left_out, st.skipped);
  // Capping left_out at skipped keeps this subtraction from wrapping below zero. With 5 skipped
  // and 2 left out, the report says that 3 rows could not be read and 2 rows were left out.
  if (const uint64_t unread = st.skipped - left_out; unread != 0)
    warnings.push_back(std::to_string(unread) + " row" + plural(unread) + " could not be read");
  if (left_out != 0)
    warnings.push_back(std::to_string(left_out) + " row" + plural(left_out) +
                       (left_out == 1 ? " was" : " were") + " left out");
  if (c.skipped != 0)
    warnings.push_back(std::to_string(c.skipped) + " transaction" + plural(c.skipped) +
                       " had no matching account or security");

  CommitReport report{"Imported " + join(parts, ", ") + " from " + st.source_name, std::nullopt};
  // A ledger position the file did not touch changed only because what was stored did not
  // match its transactions: said, so the moved figures are not taken for the import's doing.
  if (c.holdings_corrected != 0) {
    const bool one = c.holdings_corrected == 1;
    report.summary += "; " + std::to_string(c.holdings_corrected) + " of these did not match " +
                      (one ? "its" : "their") + " transactions and " + (one ? "was" : "were") +
                      " recalculated from them";
  }
  // report.warnings stays empty without a warning, and report_success takes its presence as the
  // sign to finish the line with a warning.
  if (!warnings.empty()) report.warnings = join(warnings, " and ") + "; see the Activity Log";
  return report;
}

std::vector<std::string> unreadable_figure_warnings(const core::ParsedStatement& st) {
  std::vector<std::string> out;
  for (const core::StatementAccount& account : st.account_details)
    for (const std::string& figure : account.unreadable_figures)
      out.push_back(st.accounts.size() > 1 ? account.key + ": " + figure : figure);
  return out;
}

std::optional<std::string> large_import_notice(const core::ParsedStatement& st, bool has_market_data,
                                               uint64_t excluded) {
  const uint64_t all = st.rows.size() + st.holdings.size();
  // An excluded count above the total gives 0 instead of wrapping. With 260 rows, 10 holdings and
  // 30 excluded, n is 240, below 250, so a notice then needs market data and at least 5
  // securities; the securities test ignores exclusions.
  const uint64_t n = all - std::min(excluded, all);
  if (n < kLargeImportRows && !(has_market_data && st.securities.size() >= kLargeImportSecurities))
    return std::nullopt;
  return "Importing " + std::to_string(n) + " rows from " + st.source_name +
         ". Keep Vek open until the import finishes.";
}

services::WriteGateGuard claim_write_gate(const ImportContext& ctx) {
  const data::Clock& clock = ctx.clock_ref();
  const auto start = clock.now();
  if (!ctx.write_gate) return services::WriteGateGuard();
  if (ctx.write_gate->try_take()) return services::WriteGateGuard(ctx.write_gate, true);
  post_finished(ctx, activity::kSucceeded, std::string(kWaiting));
  for (;;) {
    const auto now = clock.now();
    // A clock that stepped backwards counts as no time elapsed.
    const auto elapsed = now > start ? now - start : data::Clock::TimePoint::duration::zero();
    // The limit must be exceeded, not just reached: with exact 500 ms steps the test at 600 s
    // still sleeps and tries once more, and the one at 600.5 s gives up.
    if (elapsed > kImportGateLimit) {
      log::warn(kLogTarget, "import proceeding without the write gate after " + seconds_text(elapsed));
      return services::WriteGateGuard();
    }
    clock.sleep_until(now + kImportGatePoll);
    if (ctx.write_gate->try_take()) return services::WriteGateGuard(ctx.write_gate, true);
  }
}

void run_import(const ImportContext& ctx, const state::StagedImport& staged,
                const core::import::ImportDecisions& decisions) {
  const core::ParsedStatement& st = *staged.plan->statement;
  const uint64_t sequence = post_running(ctx, "Committing " + st.source_name + "…");
  // The commit bar's count of excluded rows comes from the plan with these decisions.
  const uint64_t excluded = core::import::ImportPlan::build(*staged.plan, decisions).excluded_rows;
  if (auto notice = large_import_notice(st, ctx.market_data != nullptr, excluded))
    ctx.mailbox.write([&](window::UiMailbox& m) { m.import_started.put(std::move(*notice)); });

  // Claimed before the commit and held by this local until the function returns, so the recheck
  // and the snapshot rebuild also run under it, unless the wait timed out.
  const services::WriteGateGuard gate = claim_write_gate(ctx);
  auto committed = data::import_commit::commit_import(
      *ctx.repo, *staged.plan, decisions, [&](const data::import_commit::ImportProgress& event) {
        report_progress(ctx.mailbox, named_as_in_window(event, *staged.plan), ctx.clock_ref());
      });
  if (committed) return report_success(ctx, staged, decisions, sequence, *committed);

  // Tested before the general failure, because a stale plan is answered with a fresh review rather
  // than a failed import.
  if (const auto* stale = committed.error().error.as<core::CoreError::StalePlan>())
    return recheck(ctx, staged, sequence, stale->reason);
  const std::string why = committed.error().fmt();
  log::error(kLogTarget, "failed to commit import", {{"error", why}});
  if (committed.error().held_elsewhere())
    return report_import_failure(
        ctx, sequence,
        "Failed to import " + st.source_name + ": " + data::stored::held_elsewhere_text(committed.error()));
  report_import_failure(ctx, sequence, "Failed to import " + st.source_name + ": " + why);
}

}  // namespace vek::app::import_flow
