/*
 * Writes the statements as CSV from the same snapshot and table builder the card uses, so metrics
 * and labels match it. The path runs from the app state through a snapshot to a named file, or to
 * nothing when there are no periods to write.
 */
#include "app/logic/pages/security/research/financials_export.h"

#include "app/logic/window/state/app_state.h"

namespace vek::app::security::financials {

std::string fundamentals_csv(const StatementTable& table) {
  std::string out = csv_export::escape_field("Metric");
  for (const std::string& label : table.labels) {
    out += ',';
    out += csv_export::escape_field(label);
  }
  out += '\n';
  for (const StatementRow& row : table.rows) {
    out += csv_export::escape_field(row.label);
    for (const std::optional<core::Decimal>& v : row.values) {
      // The comma is written even for a missing value, leaving an empty field so that later
      // figures stay under their own period.
      out += ',';
      // The decimal's own digits: a negative figure stays a number a spreadsheet can sum.
      if (v) out += csv_export::escape_number_field(v->to_string());
    }
    out += '\n';
  }
  return out;
}

std::string_view frequency_word(core::Cadence c) { return core::key(c); }

std::optional<csv_export::ExportFile> export_file(const FinancialsSnapshot& snap) {
  if (snap.symbol.empty() || !snap.fundamentals || snap.fundamentals->empty()) return std::nullopt;
  const core::PeriodFreq freq =
      snap.frequency == core::Cadence::Annual ? core::PeriodFreq::Annual : core::PeriodFreq::Quarterly;
  // Unlike table_periods, this does not reverse the list, so the columns run in the opposite
  // direction to the card's.
  const std::vector<core::FundamentalPeriod> periods =
      core::fundamentals::periods_with_freq(*snap.fundamentals, freq, snap.window);
  const StatementTable table = statement_table(periods, snap.frequency != core::Cadence::Annual);
  if (table.labels.empty()) return std::nullopt;
  return csv_export::ExportFile{"fundamentals-" + csv_export::file_name_part(snap.symbol) + "-" +
                                    std::string(frequency_word(snap.frequency)) + ".csv",
                                fundamentals_csv(table)};
}

std::optional<csv_export::ExportFile> export_csv(const state::AppState& s) {
  // snapshot reads its signals tracked; untrack keeps an export from subscribing its caller to
  // them.
  return export_file(reactive::untrack([&] { return snapshot(s); }));
}

}  // namespace vek::app::security::financials
