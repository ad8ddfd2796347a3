#pragma once
// What the review's rows say only under the pointer: the memo of a row opens as its symbol
// cell's tooltip, in the real window.

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/tests/vek_harness.h"
#include "app/tests/window_overlays.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {

// Rests the pointer on `symbol` in the shown review row that also reads `beside` (its date
// or amount) and waits for `memo` to open there; false when no such row is shown or the memo
// never opens.
inline bool memo_opens_over_symbol(Running& app, const QString& beside, const QString& symbol,
                                   const QString& memo) {
  ui::toolkit::TextLabel* cell = nullptr;
  QPointer<QWidget> cell_row;
  for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("table-row"))) {
    if (!row->isVisible()) continue;
    bool reads = false;
    ui::toolkit::TextLabel* ticker = nullptr;
    for (auto* l : row->findChildren<ui::toolkit::TextLabel*>()) {
      if (l->text() == beside) reads = true;
      if (l->text() == symbol && l->isVisible()) ticker = l;
    }
    if (reads && ticker) {
      cell = ticker;
      cell_row = row;
    }
  }
  if (!cell) return false;
  // The toasts of the start and the last import stand over the table's right-hand columns.
  close_toasts(app);
  ui::test_support::pointer_move(cell->window(), ui::test_support::centre_in_window(cell));
  return app.wait_until([&] {
    for (QWidget* w : QApplication::allWidgets())
      // Outside the row, in the tooltip: the row's second line may read the memo as well.
      if (auto* l = qobject_cast<ui::toolkit::TextLabel*>(w);
          l && l->isVisible() && l->text() == memo && !(cell_row && cell_row->isAncestorOf(l)))
        return true;
    return false;
  });
}

}  // namespace vek::app::testing
