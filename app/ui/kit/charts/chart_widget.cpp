#include "app/ui/kit/charts/chart_widget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/charts/painter.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::charts {

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  QPointer<ChartWidget> guard(this);
  toolkit::scope_of(this).run([&] {
    reactive::create_effect([guard] {
      app::charts::track_theme();
      (void)visibility::amounts_hidden();
      if (guard) guard->refresh();
    });
  });
}

void ChartWidget::pin_pointer(std::optional<QPointF> position) {
  pinned_ = position;
  const bool changed = position ? on_pointer_move({position->x(), position->y()}) : on_pointer_leave();
  if (changed) {
    refresh();
  } else {
    update();
  }
}

void ChartWidget::cache_paint(bool on) {
  cache_ = on;
  picture_ = QPixmap();
  refresh();
}

void ChartWidget::keep_stale() { stale_ = true; }

void ChartWidget::refresh() {
  stale_ = true;
  update();
}

app::charts::Scene ChartWidget::current_scene() {
  on_resize(width(), height());
  if (pinned_) on_pointer_move({pinned_->x(), pinned_->y()});
  return reactive::untrack([&] { return build_scene(app::charts::current_look(), qt_measure()); });
}

bool ChartWidget::on_pointer_move(app::charts::Point p) {
  hover_ = p;
  return true;
}

bool ChartWidget::on_pointer_leave() {
  hover_.reset();
  return true;
}

void ChartWidget::take_keys() {
  using core::keymap::KeyChord;
  using core::keymap::NamedKey;
  setFocusPolicy(Qt::TabFocus);
  const auto chord = [](NamedKey key) { return KeyChord{core::keymap::Key::named(key)}; };
  // Control with Return presses as Control with the button does (a bucket's Holdings filter).
  KeyChord held = chord(NamedKey::Enter);
  held.ctrl = true;
  KeyChord command = chord(NamedKey::Enter);
  command.meta = true;
  toolkit::declare_own_chords(
      this, {chord(NamedKey::Up), chord(NamedKey::Down), chord(NamedKey::Left), chord(NamedKey::Right),
             chord(NamedKey::Enter), chord(NamedKey::Space), chord(NamedKey::Escape), held, command});
  QPointer<ChartWidget> guard(this);
  toolkit::set_key_menu(this, [guard](QPoint) {
    if (!guard) return;
    std::optional<app::charts::Point> at;
    if (const std::vector<app::charts::Point> points = guard->key_points();
        guard->key_at_ && *guard->key_at_ < points.size())
      at = points[*guard->key_at_];
    else
      at = guard->step_keys(true);
    if (at) guard->press_at(*at, Qt::RightButton, Qt::NoModifier);
  });
}

std::optional<app::charts::Point> ChartWidget::step_keys(bool forward) {
  const std::vector<app::charts::Point> points = key_points();
  key_at_ = app::charts::step_key_cursor(key_at_, points.size(), forward);
  if (!key_at_) return std::nullopt;
  const app::charts::Point at = points[*key_at_];
  on_pointer_move(at);
  refresh();
  return at;
}

void ChartWidget::drop_key_cursor() {
  if (!key_at_) return;
  key_at_.reset();
  if (on_pointer_leave()) refresh();
}

void ChartWidget::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool press_key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool plain =
      mods == Qt::NoModifier || (press_key && (mods & ~(Qt::ControlModifier | Qt::MetaModifier)) == 0);
  if (focusPolicy() == Qt::NoFocus || !plain) {
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down: step_keys(true); break;
    case Qt::Key_Left:
    case Qt::Key_Up: step_keys(false); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      const std::vector<app::charts::Point> points = key_points();
      // A copy: the press may rebuild what holds the chart.
      if (key_at_ && *key_at_ < points.size()) {
        press_at(points[*key_at_], Qt::LeftButton, mods);
        if (!isVisible()) hand_keys_on();
      }
      break;
    }
    case Qt::Key_Escape:
      drop_key_cursor();
      clearFocus();
      break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void ChartWidget::hand_keys_on() {
  // The nearest holder still shown is the one that rebuilt its child; the new child shows
  // once the event loop turns, so the hand-over waits for it. A press that left the page
  // (a bucket's Holdings filter) finds no chart of this name there and hands nothing.
  QWidget* holder = parentWidget();
  while (holder && !holder->isVisible()) holder = holder->parentWidget();
  if (!holder) return;
  QPointer<QWidget> where(holder);
  QPointer<QWidget> left_at(QApplication::focusWidget());
  const QString name = objectName();
  QTimer::singleShot(0, holder, [where, left_at, name] {
    if (!where || !where->isVisible()) return;
    // Hiding the chart handed the focus on; a key or a click since took it elsewhere.
    if (QApplication::focusWidget() != left_at.data()) return;
    for (ChartWidget* chart : where->findChildren<ChartWidget*>(name)) {
      if (!chart->isVisible() || chart->focusPolicy() == Qt::NoFocus) continue;
      chart->setFocus(Qt::TabFocusReason);
      chart->step_keys(true);
      return;
    }
  });
}

void ChartWidget::focusInEvent(QFocusEvent* event) {
  // The window's own activation hands the focus back: the ring returns only if it showed.
  switch (event->reason()) {
    case Qt::MouseFocusReason: ringed_ = false; break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: break;
    default: ringed_ = true;
  }
  // Back from the item's menu (or from elsewhere), the keys' cursor hovers its item again.
  if (ringed_ && key_at_) {
    const std::vector<app::charts::Point> points = key_points();
    if (*key_at_ < points.size()) {
      on_pointer_move(points[*key_at_]);
      refresh();
    } else {
      key_at_.reset();
    }
  }
  update();
  QWidget::focusInEvent(event);
}

void ChartWidget::focusOutEvent(QFocusEvent* event) {
  // The window going inactive keeps the hover where it was; the focus going elsewhere (the
  // item's menu) takes the hover away but keeps the cursor for the focus's return.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    ringed_ = false;
    if (key_at_ && on_pointer_leave()) refresh();
  }
  update();
  QWidget::focusOutEvent(event);
}

void ChartWidget::paintEvent(QPaintEvent*) {
  const auto ring = [this](QPainter& painter) {
    if (!ringed_ || !hasFocus()) return;
    const app::charts::ChartLook look = reactive::untrack([] { return app::charts::current_look(); });
    paint_scene(painter, {app::charts::key_focus_ring(look, width(), height())});
  };
  if (!cache_) {
    QPainter painter(this);
    paint_scene(painter, current_scene());
    ring(painter);
    return;
  }
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  if (stale_ || picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
    picture_ = QPixmap(pixels);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    stale_ = false;  // before the build, which may find that a motion still moves
    QPainter painter(&picture_);
    paint_scene(painter, current_scene());
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
  ring(painter);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  key_at_.reset();  // the pointer's hover takes over from the keys'
  if (!pinned_ && on_pointer_move({event->position().x(), event->position().y()})) refresh();
  event->ignore();
}

void ChartWidget::leaveEvent(QEvent* event) {
  if (!pinned_ && on_pointer_leave()) refresh();
  QWidget::leaveEvent(event);
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
  on_resize(event->size().width(), event->size().height());
  refresh();
  QWidget::resizeEvent(event);
}

}  // namespace vek::app::ui::charts
