/*
 * Stacks a compact transactions table over a footer that is either a clickable link or a
 * zero-height row. The table sits in a reactive child that follows the amounts-hidden switch and
 * picks between two tables prepared up front, so a later flip needs nothing more from the caller.
 */
#include "app/ui/window/security/recent_transactions_view.h"

#include <optional>
#include <string>

#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/window/security/recent_transactions.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::security {

using ui::toolkit::Axis;
using ui::toolkit::View;

View* recent_transactions_list(std::span<const state::TransactionRow* const> rows, bool show_symbol,
                               std::function<void()> open_transactions) {
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(6); });
  column->setObjectName(QStringLiteral("recent-transactions"));
  // Both tables are made now: the rows may not outlive this call, the switch may flip later.
  auto* table = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(0); });
  ui::toolkit::dyn_child(
      table,
      [shown = app::security::recent_transactions_table(rows, show_symbol),
       masked = app::security::recent_transactions_table(rows, show_symbol, true)]() -> QWidget* {
        // Read outside the untrack below, so a flip of the switch rebuilds the child, while reads
        // made during the building of the table add no further dependencies.
        const bool hidden = visibility::amounts_hidden();
        return reactive::untrack([&] { return ui::components::mini_table(hidden ? masked : shown); });
      });
  column->add(table);
  // The footer text depends on how many rows were passed in; no value means no link.
  if (const std::optional<std::string> footer = app::security::recent_transactions_footer(rows.size())) {
    ui::toolkit::TextLabel* link =
        ui::toolkit::label(*footer, app::security::research::transactions_link_style);
    link->setObjectName(QStringLiteral("transactions-link"));
    link->set_on_click([open = std::move(open_transactions)] {
      // An empty callback makes the click do nothing instead of throwing, and the event is stopped
      // either way.
      if (open) open();
      return app::components::EventFlow::Stop;
    });
    column->add(link);
  } else {
    // Stands where the link would be, so the column has two children in both cases.
    column->add(ui::toolkit::box(Axis::Row, [] {
      app::theme::StyleRecord s;
      s.height = app::theme::Length::px(0);
      return s;
    }));
  }
  return column;
}

}  // namespace vek::app::ui::security
