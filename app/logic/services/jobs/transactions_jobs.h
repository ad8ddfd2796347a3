#pragma once
// The transactions page's reads: one page of the matches with their number and totals
// over all of them (the newest request wins), and the CSV export of every match in the
// page's order, read 5,000 at a time and written over the chosen file only once complete.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/window/state/transactions_page.h"
#include "data/repo/transaction_listing.h"
#include "data/stored/error.h"

namespace vek::app::jobs {

inline constexpr std::string_view kTransactionsCsvHeader =
    "Date,Account,Type,Symbol,Name,Quantity,Price,Amount,Currency,Source\n";
inline constexpr uint64_t kExportPage = 5000;

// Totals of the filter's matches; empty without reading when the security list is present
// and empty.
data::stored::Result<state::TransactionTotals> transaction_totals(const data::SqliteRepository& repo,
                                                                  const core::TransactionFilter& filter);

// Publishes the page unless `latest` has moved past `sequence` by the time it is built.
void transactions_page_job(const JobEnv& env, const data::repo::TransactionQuery& query, uint64_t sequence,
                           core::Currency base, const std::shared_ptr<std::atomic<uint64_t>>& latest);

// The whole CSV text of the matches.
data::stored::Result<std::string> transactions_csv(const data::SqliteRepository& repo,
                                                   const core::TransactionFilter& filter,
                                                   data::repo::TransactionSort sort, bool descending,
                                                   uint64_t* written = nullptr);

// "Export complete" (when `notify`) or "Export failed", with the log line of a failure.
void transactions_export_job(const JobEnv& env, const core::TransactionFilter& filter,
                             data::repo::TransactionSort sort, bool descending,
                             const std::filesystem::path& path, bool notify);

}  // namespace vek::app::jobs
