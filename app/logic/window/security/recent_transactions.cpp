/*
 * Turns transaction rows into what a page shows of the latest ones: activity_rows picks and sorts
 * one security's rows, recent_transactions_table makes cells of the first of them, and the footer
 * tells when some were left out. Rows travel as pointers into the caller's storage, so that
 * storage must stay put until the table is built. The table takes rows in the order given, so a
 * list put together elsewhere needs sort_newest_first before it.
 */
#include "app/logic/window/security/recent_transactions.h"

#include <algorithm>

#include "app/logic/kit/state/view.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/view_switch.h"
#include "core/ascii.h"
#include "core/records.h"

namespace vek::app::security {

namespace {
using components::CellTone;
using components::MiniTableCell;

// The mini table's own least width of a column.
constexpr float kNumberMinWidth = 52;

MiniTableCell cell(std::string text, CellTone tone) {
  MiniTableCell c;
  c.text = std::move(text);
  c.tone = tone;
  return c;
}

CellTone amount_tone(int8_t direction) {
  if (direction > 0) return CellTone::Positive;
  if (direction < 0) return CellTone::Negative;
  return CellTone::Primary;
}
}  // namespace

void sort_newest_first(TransactionRefs& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const state::TransactionRow* a, const state::TransactionRow* b) {
                     if (a->trade_date != b->trade_date) return a->trade_date > b->trade_date;
                     // Within one day the id decides, so rows with different ids come out in the
                     // same order whatever order the caller's list had.
                     return a->id > b->id;
                   });
}

TransactionRefs activity_rows(std::span<const state::TransactionRow> rows, std::string_view symbol) {
  TransactionRefs out;
  for (const state::TransactionRow& r : rows) {
    if (!core::ascii::equal_ignoring_case(r.security_id, symbol)) continue;
    if (core::sweep::is_sweep_transaction(r.kind, r.subtype)) continue;
    out.push_back(&r);
  }
  sort_newest_first(out);
  return out;
}

components::CellTone kind_tone(core::TransactionKind kind) {
  using components::CellTone;
  using K = core::TransactionKind;
  switch (kind) {
    case K::Buy: return CellTone::Accent;
    case K::Sell:
    case K::Fee: return CellTone::Negative;
    case K::Dividend:
    case K::Interest: return CellTone::Positive;
    default: return CellTone::Secondary;
  }
}

components::MiniTable recent_transactions_table(std::span<const state::TransactionRow* const> rows,
                                                bool show_symbol, bool masked) {
  using components::CellTone;
  components::MiniTable table;
  table.label_header = "Date";
  table.label_width = 92;
  table.column_width = 68;
  table.fit = true;
  std::vector<float> widths, weights, mins;
  std::vector<bool> left;
  // Adds a column to the names and to the four lists beside them in one go, since they are matched
  // by position: a value pushed to one list alone would shift the settings of the columns after
  // it.
  auto column = [&](const char* name, float width, float weight, bool start, float min) {
    table.columns.emplace_back(name);
    widths.push_back(width);
    weights.push_back(weight);
    left.push_back(start);
    mins.push_back(min);
  };
  if (show_symbol) column("Symbol", 60, 0, true, 60);
  column("Account", 150, 1, true, 104);
  column("Type", 46, 0, true, 46);
  // The numbers keep the table's own least width: at none they would shrink out
  // of sight.
  column("Qty", 72, 0, false, kNumberMinWidth);
  column("Price", 82, 0, false, kNumberMinWidth);
  column("Amount", 98, 0, false, kNumberMinWidth);
  table.widths = std::move(widths);
  table.weights = std::move(weights);
  table.left_align = std::move(left);
  table.min_widths = std::move(mins);
  const size_t shown = std::min(rows.size(), kRecentTransactionsShown);
  for (size_t i = 0; i < shown; ++i) {
    const state::TransactionRow& r = *rows[i];
    components::MiniTableRow row;
    row.label = r.date_text;
    // Cells follow the order in which the columns were added, Symbol under the same condition; one
    // left out would put each later value under the wrong heading.
    if (show_symbol) row.cells.push_back(cell(r.symbol, CellTone::Primary));
    row.cells.push_back(cell(accounts::short_account_name(r.account_label), CellTone::Secondary));
    row.cells.push_back(cell(r.kind_label, kind_tone(r.kind)));
    const std::string mask(visibility::kMask);
    row.cells.push_back(cell(masked ? mask : r.quantity_text, CellTone::Primary));
    row.cells.push_back(cell(r.price_text, CellTone::Primary));
    // A masked amount loses the tone of its direction too, for a Positive or Negative cell would
    // still tell which way the money went. The price above stays readable, as it gives away
    // neither quantity nor amount.
    row.cells.push_back(
        cell(masked ? mask : r.amount_text, masked ? CellTone::Secondary : amount_tone(r.direction)));
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::optional<std::string> recent_transactions_footer(size_t total) {
  // total counts the full list, not the rows shown: 30 gives no footer, 31 gives "Showing 30 of
  // 31".
  if (total <= kRecentTransactionsShown) return std::nullopt;
  return "Showing " + std::to_string(kRecentTransactionsShown) + " of " + std::to_string(total) +
         " \u2014 view all in Transactions";
}

components::EventFlow open_transactions_page(const state::NavigationState& nav) {
  window::switch_view(nav, state::View::Transactions);
  return components::EventFlow::Stop;
}

}  // namespace vek::app::security
