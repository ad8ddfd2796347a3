#pragma once
// The financials card's CSV export: the statements table of the selected security at the
// card's frequency and window, oldest period first, and the file name it is offered under.

#include <optional>
#include <span>
#include <string>

#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/pages/security/research/financials.h"

namespace vek::app::security::financials {

// "Metric" and the period labels, then one line per row: the label and each value as the
// decimal's own text, an empty field when missing. Every line ends with a line feed.
std::string fundamentals_csv(const StatementTable& table);

// "annual", "quarterly" or "ttm".
std::string_view frequency_word(core::Cadence c);

// The export of the snapshot's statements table as "fundamentals-{symbol}-{word}.csv";
// none without a symbol, without fundamentals or without a period in the window.
std::optional<csv_export::ExportFile> export_file(const FinancialsSnapshot& snap);
// The same over the window's signals as they are now (the table menu's provider).
std::optional<csv_export::ExportFile> export_csv(const state::AppState& s);

}  // namespace vek::app::security::financials
