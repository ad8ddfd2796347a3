#pragma once
// A box that sees pointer presses before its children's default handling, for the context
// menus of card surfaces, and the pointer's place in the window those menus open at.

#include <QMouseEvent>
#include <QWidget>
#include <functional>

#include "app/logic/kit/geometry.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::toolkit {

// A box whose pointer presses go to `press` first; true keeps the press there.
class PressBox final : public View {
 public:
  PressBox(Axis axis, std::function<bool(QWidget&, QMouseEvent*)> press);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<bool(QWidget&, QMouseEvent*)> press_;
};

// The pointer of the event in the window's coordinates.
app::Point window_point(const QWidget& w, const QMouseEvent& e);

}  // namespace vek::app::ui::toolkit
