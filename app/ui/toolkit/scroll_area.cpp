#include "app/ui/toolkit/scroll_area.h"

#include <QScrollArea>

namespace vek::app::ui::toolkit {

QScrollArea* transparent_scroll_area(QWidget* content) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->viewport()->setAutoFillBackground(false);
  area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  area->setWidget(content);
  content->setAutoFillBackground(false);
  return area;
}

}  // namespace vek::app::ui::toolkit
