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
  QPointer<QWidget> cell_row;
  const auto find_cell = [&]() -> ui::toolkit::TextLabel* {
    ui::toolkit::TextLabel* cell = nullptr;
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
    return cell;
  };
  const auto memo_shown = [&] {
    for (QWidget* w : QApplication::allWidgets())
      // Outside the row, in the tooltip: the row's second line may read the memo as well.
      if (auto* l = qobject_cast<ui::toolkit::TextLabel*>(w);
          l && l->isVisible() && l->text() == memo && !(cell_row && cell_row->isAncestorOf(l)))
        return true;
    return false;
  };
  // The toasts go first: the page moves as their lane opens or closes, which takes the row
  // from under a pointer resting on it; one arriving meanwhile asks for another rest.
  for (int attempt = 0; attempt < 3; ++attempt) {
    close_toasts(app);
    QApplication::processEvents();
    ui::toolkit::TextLabel* cell = find_cell();
    if (!cell) return false;
    ui::test_support::pointer_move(cell->window(), ui::test_support::centre_in_window(cell));
    if (app.wait_until(memo_shown, kWaitDeadline / 3)) return true;
  }
  return false;
}

}  // namespace vek::app::testing
