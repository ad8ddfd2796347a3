/*
 * Builds the history part of a holding's drawer. In snapshot mode holding_history_section sets up
 * a titled host that watches the drawer's target and the portfolio snapshot, filters the stored
 * rows for that target and hands them to holding_snapshot_table. The table reads no signals of its
 * own choosing: it draws the rows it is given, and a change upstream replaces it whole. Outside
 * snapshot mode the caller's lots builder supplies the content.
 */
#include "app/ui/pages/accounts/holding_history_view.h"

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/accounts/dated_positions_styles.h"
#include "app/logic/pages/accounts/snapshot_history.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/security/table_cells_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "reactive/reactive.h"

namespace vek::app::ui::accounts {

namespace {
namespace toolkit = ui::toolkit;
using T = core::theme::ThemeToken;

// Header and body cells use the same weights in the same order, 1.6, 1.2, 1.6 and 1.6, which keeps
// the columns in line. A column added to one needs the same weight in the other.
constexpr float kDateWeight = 1.6F;
constexpr float kQuantityWeight = 1.2F;
constexpr float kAmountWeight = 1.6F;
}  // namespace

QWidget* holding_history_section(const state::AppState& s, bool snapshot_mode, bool show_lots,
                                 const LotsViews& lots) {
  if (!snapshot_mode) {
    if (show_lots && lots) return lots();
    // An empty view instead of null, so the caller gets a widget in this case too.
    return new toolkit::View;
  }
  auto* section = toolkit::box(toolkit::Axis::Column, app::accounts::holding_history_section_style);
  section->setObjectName(QStringLiteral("holding-snapshot-history"));
  section->add(toolkit::label("Snapshot history", app::components::label13_style));
  auto* host = toolkit::box(toolkit::Axis::Column, app::accounts::full_width_style);
  // Target and snapshot are copied out of `s`, so the builder keeps no reference to the AppState
  // after this function returns.
  toolkit::dyn_child(host, [target = s.overlays.holdings_drawer_target, p = s.portfolio.portfolio_snapshot] {
    const auto t = target.get();
    std::vector<data::repo::HoldingSnapshot> rows = p.with([&](const state::PortfolioSnapshot& snap) {
      return app::accounts::holding_snapshots(t, snap.holding_snapshots);
    });
    return reactive::untrack([&] { return holding_snapshot_table(rows); });
  });
  section->add(host);
  return section;
}

ui::toolkit::View* holding_snapshot_table(const std::vector<data::repo::HoldingSnapshot>& rows) {
  auto* table = toolkit::box(toolkit::Axis::Column, app::accounts::full_width_style);
  table->setObjectName(QStringLiteral("holding-snapshot-table"));
  if (rows.empty()) {
    // The message is the single cell of its row and so needs no column weight; the header is left
    // out along with the rows.
    table->add(
        security::lot_table_row({security::lot_text_cell(std::string(app::accounts::kNoSnapshotsRecorded),
                                                         false, app::theme::color(T::TextSecondary), 1.0F)}));
    return table;
  }
  table->add(security::lot_table_row({security::lot_header_cell("As of", false, kDateWeight),
                                      security::lot_header_cell("Qty", true, kQuantityWeight),
                                      security::lot_header_cell("Cost Basis", true, kAmountWeight),
                                      security::lot_header_cell("Value", true, kAmountWeight)}));
  auto* body = toolkit::box(toolkit::Axis::Column, app::accounts::full_width_style);
  // Rows appear in the order given; sorting is left to whoever supplies them.
  for (const auto& row : rows) {
    const app::accounts::HoldingSnapshotCells c = app::accounts::holding_snapshot_cells(row);
    body->add(security::lot_table_row({
        security::lot_text_cell(c.as_of, false, app::theme::color(T::TextSecondary), kDateWeight),
        security::lot_amount_cell(c.quantity, app::theme::color(T::TextPrimary), kQuantityWeight),
        security::lot_amount_cell(c.cost_basis, app::theme::color(T::TextPrimary), kAmountWeight),
        security::lot_amount_cell(c.value, app::theme::color(T::TextSecondary), kAmountWeight),
    }));
  }
  table->add(body);
  return table;
}

}  // namespace vek::app::ui::accounts
