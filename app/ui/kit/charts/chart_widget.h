#pragma once
// What the chart views share: a widget that builds its paint operations from its data, its
// size and the pointer, and paints them; it repaints when the theme, the interface font or
// the hide-amounts switch changes, without rebuilding anything.

#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <optional>

#include "app/logic/kit/charts/scene.h"

namespace vek::app::ui::charts {

class ChartWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ChartWidget(QWidget* parent = nullptr);

  // A pointer position held for still pictures (the gallery); none returns to the live one.
  void pin_pointer(std::optional<QPointF> position);
  // The operations the next paint draws, with the active look and Qt's text metrics.
  app::charts::Scene current_scene();
  // Keeps the last paint as a picture and draws it again until the content changes, so a
  // layer repainted over the chart (a crosshair) does not rebuild the chart under it.
  void cache_paint(bool on);
  // The content changed: the next paint builds the scene again (a plain `update` may reuse
  // the kept picture).
  void refresh();

 protected:
  virtual app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                         const app::charts::MeasureText& measure) = 0;
  // Each returns whether the view needs a repaint. By default the pointer is kept as `hover_`.
  virtual bool on_pointer_move(app::charts::Point p);
  virtual bool on_pointer_leave();
  virtual void on_resize(double /*width*/, double /*height*/) {}
  // A motion still moves: the picture just painted is not kept for the next paint.
  void keep_stale();

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  std::optional<app::charts::Point> hover_;

 private:
  std::optional<QPointF> pinned_;
  bool cache_ = false;
  bool stale_ = true;
  QPixmap picture_;
};

}  // namespace vek::app::ui::charts
