/*
 * Stacks a view in the window's overlay host and splits its style in two. The effect in add_layer
 * hands the look to the view and the full record to a LayerPlacer, which computes the rectangle
 * and applies it again when the window or the layer's content changes size.
 */
#include "app/ui/window/frame/layer.h"

#include <QEvent>
#include <QPointer>
#include <cmath>
#include <memory>

#include "app/logic/window/frame/overlay_layers.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

namespace {
// Keeps the layer where its style places it in the window.
class LayerPlacer final : public QObject {
 public:
  // Owned by the layer and deleted with it. It filters events of both widgets and holds them
  // through guarded pointers.
  LayerPlacer(QWidget* window, toolkit::View* layer) : QObject(layer), window_(window), layer_(layer) {
    window->installEventFilter(this);
    layer->installEventFilter(this);
  }

  void set_style(app::theme::StyleRecord style) {
    style_ = std::move(style);
    place();
  }

  void place() {
    // A hidden layer is not placed; the stored style is used when its Show event arrives.
    if (!window_ || !layer_ || style_.display == app::theme::Display::None) return;
    const QSize natural = layer_->sizeHint();
    const auto r =
        window::layer_rect(style_, window_->width(), window_->height(), natural.width(), natural.height());
    // Rounds to the nearest pixel, so a width of 479.6 becomes 480.
    const QRect rect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                     static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
    if (layer_->geometry() != rect) layer_->setGeometry(rect);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((watched == window_ && event->type() == QEvent::Resize) ||
        (watched == layer_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))) {
      place();
    }
    // The events are just observed and still reach their widget.
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> layer_;
  app::theme::StyleRecord style_;
};
}  // namespace

app::theme::StyleRecord without_placement(app::theme::StyleRecord style) {
  style.position.reset();
  style.inset = {};
  style.z_index.reset();
  style.translate_x.reset();
  style.translate_y.reset();
  return style;
}

toolkit::View* add_layer(QWidget* window, toolkit::Axis axis, std::function<app::theme::StyleRecord()> style,
                         toolkit::OverlaySpec spec, toolkit::OverlayId* id) {
  auto* layer = new toolkit::View(axis);
  // Added before its style runs: adding shows the view, and a style that hides it must win.
  const toolkit::OverlayId added = toolkit::OverlayHost::of(window)->add(layer, std::move(spec));
  if (id) *id = added;
  auto* placer = new LayerPlacer(window, layer);
  QPointer<toolkit::View> guard(layer);
  layer->scope().run([&] {
    reactive::create_effect([guard, placer, style = std::move(style)] {
      app::theme::StyleRecord s = style();
      if (!guard) return;
      // The look goes on before the placer runs, because placing asks the view for its size hint.
      // The guard above covers the placer too, as it is the layer's child.
      guard->set_layer(0, without_placement(s));
      placer->set_style(std::move(s));
    });
  });
  return layer;
}

}  // namespace vek::app::ui::frame
