#pragma once
// The rows of a positions table: a real symbol with a non-zero quantity becomes a holding,
// a cash or money-market line the account's cash; pending activity, totals and summary
// lines are dropped without a word, and a symbol without a quantity is a warning.

#include <optional>
#include <string>

#include "data/import_csv/layout.h"
#include "data/import_csv/reader.h"

namespace vek::data::import_csv {

// Appends the table's holdings (their as_of left for the caller) and warnings.
void read_holdings(const ReaderOptions& options, const TableText& table, const ColumnAssignment& columns,
                   const std::optional<std::string>& block_account, StatementDraft& draft);

}  // namespace vek::data::import_csv
