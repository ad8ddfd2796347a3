#pragma once
// What the chart views share: a widget that builds its paint operations from its data, its
// size and the pointer, and paints them; it repaints when the theme, the interface font or
// the hide-amounts switch changes, without rebuilding anything.
//
// A view whose items the pointer hovers and presses can take the keys too: Tab reaches the
// chart as one stop (it wears the focus ring), the arrows walk a cursor over its items that
// stands where the pointer would (the same hover shows), Return or Space press there as the
// primary button does, the menu key as the secondary one, and Escape drops the cursor and
// leaves the chart.

#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <optional>
#include <vector>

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
  // Where the keys stand on the items, in order; none: the keys have nothing to walk.
  virtual std::vector<app::charts::Point> key_points() { return {}; }
  // A press at `p` from the pointer or the keys; true when the view acted on it.
  virtual bool press_at(app::charts::Point /*p*/, Qt::MouseButton /*button*/,
                        Qt::KeyboardModifiers /*mods*/) {
    return false;
  }
  // From now on the keys reach the view's items (see above).
  void take_keys();
  // A motion still moves: the picture just painted is not kept for the next paint.
  void keep_stale();

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

  std::optional<app::charts::Point> hover_;

 private:
  // The point the keys' cursor stands on, moved to the next or previous item; none without
  // items.
  std::optional<app::charts::Point> step_keys(bool forward);
  void drop_key_cursor();
  // After a key's press rebuilt what held this chart (Return drilling into a slice), the
  // chart of the same name built in its place takes the keys, on its first item. Nothing
  // when the keys went elsewhere meanwhile.
  void hand_keys_on();

  std::optional<QPointF> pinned_;
  bool cache_ = false;
  std::optional<size_t> key_at_;
  bool ringed_ = false;
  bool stale_ = true;
  QPixmap picture_;
};

}  // namespace vek::app::ui::charts
