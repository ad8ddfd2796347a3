#include "app/ui/kit/toolkit/scroll_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/ui/kit/toolkit/qss.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::toolkit {

namespace {
class FittingScrollArea final : public QScrollArea {
 public:
  // Never taller than its content: a box with room to spare gives it no more.
  FittingScrollArea() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum); }
  QSize sizeHint() const override {
    const QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    const QSize hint = content->sizeHint();
    const int bar = verticalScrollBar()->isVisible() ? verticalScrollBar()->sizeHint().width() : 0;
    return {hint.width() + bar, hint.height()};
  }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  // The content asked for another size: so does the area.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

// An area that sizes its content itself, again whenever its viewport is resized or the
// content asks for another size.
class FittedScrollArea : public QScrollArea {
 public:
  virtual void fit() = 0;

 protected:
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::Resize) fit();
    return QScrollArea::viewportEvent(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) fit();
    return QScrollArea::eventFilter(watched, event);
  }
};

// A resizable area gives a content whose layout wraps text its one-line width, wider than the
// viewport, where it is cut; this one sizes it as a resizable area sizes any other content:
// the viewport's size, or the content's least size where that is more, with the height the
// wrapped texts take at that width.
class PanelScrollArea final : public FittedScrollArea {
 public:
  void fit() override {
    QWidget* content = widget();
    if (!content) return;
    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize());
    const int w = std::max(viewport()->width(), least.width());
    int h = std::max(viewport()->height(), least.height());
    if (content->hasHeightForWidth()) h = std::max(h, content->heightForWidth(w));
    if (content->size() != QSize(w, h)) content->resize(w, h);
  }
};

class PageScrollArea final : public FittedScrollArea {
 public:
  QSize minimumSizeHint() const override { return {0, 0}; }
  // A hidden page (built ahead, or left) is fitted when it shows again.
  void fit() override {
    QWidget* content = widget();
    if (!content || !isVisible()) return;
    const int least = content->minimumSizeHint().expandedTo(content->minimumSize()).height();
    const QSize size(viewport()->width(), std::max(viewport()->height(), least));
    if (content->size() != size) content->resize(size);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QScrollArea::showEvent(event);
    fit();
  }
};

class SidewaysScrollArea final : public QScrollArea {
 public:
  SidewaysScrollArea() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
  QSize sizeHint() const override {
    const QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    const QSize hint = content->sizeHint();
    return {hint.width(), hint.height() + bar_height()};
  }
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
  // Narrowed or widened past the content's least width: the bar comes or goes, and the
  // height with it.
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    if (bar_height() != reserved_) {
      reserved_ = bar_height();
      updateGeometry();
    }
  }

 private:
  int bar_height() const {
    const QWidget* content = widget();
    if (!content) return 0;
    const int least = std::max(content->minimumSizeHint().width(), content->minimumWidth());
    return least > viewport()->width() ? horizontalScrollBar()->sizeHint().height() : 0;
  }
  int reserved_ = -1;
};

// A wheel turned with Shift held scrolls sideways where the area can: a mouse without a
// sideways wheel still reaches the columns past the edge. Elsewhere Shift keeps its meaning.
class SidewaysWheel final : public QObject {
 public:
  explicit SidewaysWheel(QAbstractScrollArea* area) : QObject(area), area_(area) {
    area->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    QScrollBar* bar = area_->horizontalScrollBar();
    if (!(wheel->modifiers() & Qt::ShiftModifier) || wheel->angleDelta().x() != 0 ||
        bar->maximum() <= bar->minimum())
      return QObject::eventFilter(watched, event);
    QWheelEvent sideways(wheel->position(), wheel->globalPosition(), QPoint(wheel->pixelDelta().y(), 0),
                         QPoint(wheel->angleDelta().y(), 0), wheel->buttons(),
                         wheel->modifiers() & ~Qt::ShiftModifier, wheel->phase(), wheel->inverted(),
                         wheel->source());
    QCoreApplication::sendEvent(bar, &sideways);
    return true;
  }

 private:
  QAbstractScrollArea* area_;
};

QScrollArea* transparent(QScrollArea* area, QWidget* content) {
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No style sheet: one on the area would stop the fonts and colours of the boxes inside
  // reaching their labels.
  area->viewport()->setAutoFillBackground(false);
  area->setWidget(content);
  content->setAutoFillBackground(false);
  theme_scroll_bars(area);
  return area;
}
}  // namespace

QScrollArea* transparent_scroll_area(QWidget* content) { return transparent(new QScrollArea, content); }

QScrollArea* controls_scroll_area(QWidget* content) {
  QScrollArea* area = transparent(new QScrollArea, content);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return area;
}

QScrollArea* fitting_scroll_area(QWidget* content) { return transparent(new FittingScrollArea, content); }

QScrollArea* panel_scroll_area(QWidget* content) {
  auto* area = new PanelScrollArea;
  transparent(area, content);
  area->setWidgetResizable(false);
  area->fit();
  return area;
}

QScrollArea* page_scroll_area(QWidget* content) {
  auto* area = new PageScrollArea;
  transparent(area, content);
  area->setWidgetResizable(false);
  return area;
}

QScrollArea* sideways_scroll_area(QWidget* content) {
  QScrollArea* area = transparent(new SidewaysScrollArea, content);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return area;
}

void theme_scroll_bars(QAbstractScrollArea* area) {
  new SidewaysWheel(area);
  QPointer<QAbstractScrollArea> guard(area);
  scope_of(area).run([&] {
    reactive::create_effect([guard] {
      const app::theme::StyleRecord root = app::theme::root_style();
      if (!guard || !root.scroll_view_class || !root.scroll_view_class->scroll_bars) return;
      const QString qss = scroll_bar_qss(*root.scroll_view_class->scroll_bars);
      guard->verticalScrollBar()->setStyleSheet(qss);
      guard->horizontalScrollBar()->setStyleSheet(qss);
    });
  });
}

void scroll_into_view(QWidget* widget, int margin_x, int margin_y) {
  for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(widget, margin_x, margin_y);
}

}  // namespace vek::app::ui::toolkit
