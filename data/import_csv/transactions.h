#pragma once
// The rows of an activity table: each classified by its action (or description) text,
// dated, given a symbol (from its column or a ticker in parentheses; "CASH" for cash-only
// kinds), a share count and an amount, signed by one convention, and numbered across the
// statement so warnings can name it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/import_csv/layout.h"
#include "data/import_csv/reader.h"

namespace vek::data::import_csv {

// The date format to try first for the table's dates: the map's own when it is not the
// default; else day first when the first slash date that settles the order has a first
// part of 13 or more and a second of 12 or less; else "%Y-%m-%d".
std::string preferred_date_format(const core::CsvColumnMap& map, std::span<const std::string> date_cells);

// Appends the table's rows and warnings.
void read_transactions(const ReaderOptions& options, const TableText& table, const ColumnAssignment& columns,
                       const std::optional<std::string>& block_account, StatementDraft& draft);

}  // namespace vek::data::import_csv
