/*
 * Builds a frameless vertical scroll area with unfilled backgrounds, and styles its scroll bars
 * from the theme's root style through a reactive effect.
 */
#include "app/ui/toolkit/scroll_area.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "app/logic/theme/surface_styles.h"
#include "app/ui/toolkit/qss.h"
#include "app/ui/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::toolkit {

QScrollArea* transparent_scroll_area(QWidget* content) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No style sheet: one on the area would stop the fonts and colours of the boxes inside
  // reaching their labels.
  area->viewport()->setAutoFillBackground(false);
  area->setWidget(content);
  // Must follow setWidget, which turns the content's background filling on.
  content->setAutoFillBackground(false);
  theme_scroll_bars(area);
  return area;
}

void theme_scroll_bars(QAbstractScrollArea* area) {
  // The effect holds a guarded pointer, so a run after the area is destroyed returns early.
  QPointer<QAbstractScrollArea> guard(area);
  scope_of(area).run([&] {
    reactive::create_effect([guard] {
      const app::theme::StyleRecord root = app::theme::root_style();
      // With no scroll bar style in the root record, the bars keep the sheet they last had.
      if (!guard || !root.scroll_view_class || !root.scroll_view_class->scroll_bars) return;
      const QString qss = scroll_bar_qss(*root.scroll_view_class->scroll_bars);
      guard->verticalScrollBar()->setStyleSheet(qss);
      guard->horizontalScrollBar()->setStyleSheet(qss);
    });
  });
}

}  // namespace vek::app::ui::toolkit
