#pragma once
// The import run: writes a planned statement import under the write gate and tells the
// window how it went. A plan the database outgrew since it was made is planned again and
// handed back to the review instead of failing; any other failure writes nothing.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/flows/import/handover.h"
#include "app/logic/services/workers/write_gate.h"
#include "app/logic/window/state/import_status.h"
#include "core/import.h"
#include "data/import_commit/commit.h"

namespace vek::app::import_flow {

// From this many rows and holdings, or this many securities when symbols may be looked
// up, the user is asked to keep the application open.
inline constexpr uint64_t kLargeImportRows = 250;
inline constexpr uint64_t kLargeImportSecurities = 5;
// The import's own wait for the gate: a brokerage sync takes minutes, not seconds.
inline constexpr std::chrono::milliseconds kImportGatePoll{500};
inline constexpr std::chrono::seconds kImportGateLimit{600};

// Blocks the calling thread (the request's own) until the run has reported.
void run_import(const ImportContext& ctx, const state::StagedImport& staged,
                const core::import::ImportDecisions& decisions);

// "Importing {n} rows from {source}. Keep Vek open until the import finishes." for a large
// import; none otherwise. {n} counts what goes in: the `excluded` rows the review leaves out
// are not imported.
std::optional<std::string> large_import_notice(const core::ParsedStatement& statement, bool has_market_data,
                                               uint64_t excluded);

// Takes the gate, or waits for it: one waiting line, a try every 500 ms on the context's
// clock, and after more than 600 s a warning and a guard that holds nothing, leaving the
// gate to its holder.
services::WriteGateGuard claim_write_gate(const ImportContext& ctx);

// The figures the review's bar foretells and a commit's line reports, one name each: the
// transactions written, the holdings changed, and what is already present, which the commit
// leaves as it stands: the statement's transactions stored already and its positions a
// brokerage sync holds.
struct CommitCounts {
  uint64_t transactions = 0;
  uint64_t holdings = 0;
  uint64_t already_present = 0;
  friend bool operator==(const CommitCounts&, const CommitCounts&) = default;
};
// What the plan will write: the statement's positions that differ from what is stored, and
// those its trades move.
CommitCounts planned_counts(const core::import::ImportPlan& plan);
CommitCounts committed_counts(const data::import_commit::CommitSummary& summary);

// What a successful commit reports: "Imported … from {source}" and, when a figure of the
// statement did not read or the reader or the commit left rows out, the wrapped warnings
// "…; see the Activity Log".
struct CommitReport {
  std::string summary;
  std::optional<std::string> warnings;
  // The summary, or "{summary}. {warnings}".
  std::string message() const;
};
CommitReport commit_report(const data::import_commit::CommitSummary& summary,
                           const core::ParsedStatement& statement);

// The statement's figures that did not read (its cash, a position's price or value), each
// as the account card says it, its account first when the file has several: what the
// commit leaves unchanged.
std::vector<std::string> unreadable_figure_warnings(const core::ParsedStatement& statement);

}  // namespace vek::app::import_flow
