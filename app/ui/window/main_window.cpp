#include "app/ui/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/support/perf/perf.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_focus.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/window/frame/menu_bar.h"

namespace vek::app::ui {

QIcon app_icon() {
  QPixmap pm(512, 512);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(16, 16, 480, 480), 104, 104);
  p.fillPath(tile, QColor(0x1f, 0x2a, 0x44));
  QPen pen(QColor(0x5e, 0xd3, 0x9c), 56, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.drawPolyline(QPolygonF({QPointF(136, 150), QPointF(256, 372), QPointF(376, 150)}));
  return QIcon(pm);
}

namespace {
std::optional<window::ScreenSize> available_screen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  QSize free = screen->availableGeometry().size();
  return window::ScreenSize{free.width(), free.height()};
}

// The free area of every screen, the primary first.
std::vector<window::ScreenRect> screen_areas() {
  std::vector<window::ScreenRect> out;
  QList<QScreen*> screens = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    screens.removeAll(primary);
    screens.prepend(primary);
  }
  for (const QScreen* s : screens) {
    const QRect r = s->availableGeometry();
    out.push_back({r.x(), r.y(), r.width(), r.height()});
  }
  return out;
}
}  // namespace

MainWindow::MainWindow(const window::WindowConfig& config, std::optional<window::WindowPlace> place,
                       QWidget* parent)
    : QMainWindow(parent),
      config_(window::fit_to_screen(config, available_screen())),
      opener_(std::make_shared<platform::DesktopOpener>()),
      state_(config_, [this](const window::AppMenu& model) { show_menu_bar(model); }) {
  setWindowTitle(QString::fromStdString(config_.title));
  setMinimumSize(config_.min_width, config_.min_height);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("window-content"));
  setCentralWidget(content);
  if (place) {
    const std::vector<window::ScreenRect> screens = screen_areas();
    const window::WindowPlace placed = window::place_on_screens(*place, screens);
    setGeometry(placed.rect.x, placed.rect.y, placed.rect.width, placed.rect.height);
    start_maximized_ = placed.maximized;
  } else {
    resize(config_.width, config_.height);
  }
  normal_ = normal_before_ = geometry();
}

void MainWindow::keep_room_beside_page(int width) {
  setMinimumWidth(window::least_width(config_, width, available_screen()));
}

void MainWindow::show_placed() {
  // Shown at its normal place first and maximized once framed, so the window manager knows
  // where the window goes back to; without one there is nothing to wait for.
  show();
  if (start_maximized_ && QGuiApplication::platformName() == QStringLiteral("offscreen")) {
    start_maximized_ = false;
    showMaximized();
  }
  // A window manager that never frames it: maximized all the same.
  QTimer::singleShot(1000, this, [this] {
    if (!start_maximized_) return;
    start_maximized_ = false;
    showMaximized();
  });
  // The frame's size may be known only after the events of the framing have passed (a window
  // as large as the screen is neither moved nor resized by the manager again): asked again a
  // few times, so the title bar still comes onto the screen.
  auto* frame_wait = new QTimer(this);
  frame_wait->setInterval(100);
  auto tries = std::make_shared<int>(0);
  connect(frame_wait, &QTimer::timeout, this, [this, frame_wait, tries] {
    fit_frame_once();
    maximize_once_framed();
    if (frame_fitted_ || ++*tries >= 30) frame_wait->deleteLater();
  });
  frame_wait->start();
}

window::WindowPlace MainWindow::place() const {
  const bool maximized = isMaximized();
  const QRect r = maximized || isFullScreen() || isMinimized() ? normal_ : geometry();
  return {{r.x(), r.y(), r.width(), r.height()}, maximized};
}

void MainWindow::note_normal_geometry() {
  if (!isVisible() || isMaximized() || isFullScreen() || isMinimized()) return;
  const QRect now = geometry();
  if (now == normal_) return;
  normal_before_ = normal_;
  normal_ = now;
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    // With no control focused the toolkit's activation would focus the window's first one (the
    // sidebar's toggle), unseen, and an overlay closing later would hand the focus back there
    // with its ring; the window keeps it itself, so keys go to the page as before.
    if (QWidget* focused = focusWidget(); !focused || !focused->isVisible())
      setFocus(Qt::ActiveWindowFocusReason);
    return;
  }
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool was_normal = !(change->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  // The maximized area may have reached us before the maximized state.
  if (was_normal && (isMaximized() || isFullScreen()) && normal_ == geometry()) normal_ = normal_before_;
  // Back from maximized, the window goes where it was before, whatever the window manager
  // remembers (it never saw a window that started maximized at its normal place).
  const bool was_maximized = change->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  if (was_maximized && !isMaximized() && !isFullScreen() && !isMinimized())
    QTimer::singleShot(0, this, [this, back = normal_] {
      if (!isMaximized() && !isFullScreen() && geometry() != back) setGeometry(back);
    });
}

bool MainWindow::focusNextPrevChild(bool next) { return toolkit::move_tab_focus(this, next); }

void MainWindow::quit() {
  if (toolkit::quit_held()) return;
  toolkit::request_quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing the only window quits: what holds a quit holds the close.
  if (!toolkit::quit_requested() && toolkit::quit_held()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::minimize() { showMinimized(); }

void MainWindow::zoom() { isMaximized() ? showNormal() : showMaximized(); }

void MainWindow::set_app_state(state::AppState s) {
  app_state_ = std::move(s);
  state::PageSlots& pages = app_state_->shared->callbacks.pages;
  QPointer<MainWindow> self(this);
  pages.window_action =
      std::make_shared<const std::function<void(state::WindowAction)>>([self](state::WindowAction action) {
        if (!self) return;
        switch (action) {
          case state::WindowAction::Minimize: self->minimize(); break;
          case state::WindowAction::Zoom: self->zoom(); break;
          case state::WindowAction::Quit: self->quit(); break;
        }
      });
  pages.open_address = std::make_shared<const std::function<void(const std::string&)>>(
      [opener = opener_](const std::string& address) { app::platform::open_external(opener, address); });
}

void MainWindow::run_menu_command(const window::MenuCommand& command) {
  if (!app_state_) return;
  window::MenuRunContext context{*app_state_, this, opener_, config_folder_};
  // A dialog in the window keeps the keys while its menu bar is used: the items do what the
  // keys would.
  context.overlay_z = toolkit::focus_holding_overlay_z(this);
  window::run_menu_command(context, command);
}

void MainWindow::show_menu_bar(const window::AppMenu& model) {
  const auto started = std::chrono::steady_clock::now();
  const menu_bar::MenuContext context =
      std::make_shared<const std::function<void(const window::MenuCommand&)>>(
          [this](const window::MenuCommand& command) { run_menu_command(command); });
  QMenuBar* bar = menuBar();
  // An item's own action may have asked for this rebuild: the old menus go once it returns.
  for (QAction* a : bar->actions())
    if (QMenu* old = a->menu()) old->deleteLater();
  bar->clear();
  for (const window::Menu& menu : model) {
    QMenu* built = menu_bar::build_menu(context, menu.title, menu.entries, [this] {
      return window::dialog_holds_keys(toolkit::focus_holding_overlay_z(this));
    });
    built->setParent(bar, built->windowFlags());
    menu_bar::close_on_escape(built);
    bar->addMenu(built);
  }
  ++menu_bar_replacements_;
  perf::record(perf::timer("menubar rebuild"), perf::elapsed_ms(started, std::chrono::steady_clock::now()));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  state_.resized(event->size().width(), event->size().height());
  fit_frame_once();
  note_normal_geometry();
  maximize_once_framed();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  fit_frame_once();
  note_normal_geometry();
  maximize_once_framed();
}

void MainWindow::maximize_once_framed() {
  if (!start_maximized_ || !frame_fitted_) return;
  start_maximized_ = false;
  QTimer::singleShot(0, this, [this] { showMaximized(); });
}

void MainWindow::fit_frame_once() {
  // The frame's size is known only after the window manager has reparented the window,
  // which reaches us as a move or resize of the shown window.
  if (frame_fitted_ || !isVisible() || isMaximized() || isFullScreen() || !windowHandle()) return;
  // Without a display there is no window manager: the offscreen frame is made up, and the
  // sizes a test asks for may exceed its small screen on purpose.
  if (QGuiApplication::platformName() == QStringLiteral("offscreen")) return;
  const QMargins m = windowHandle()->frameMargins();
  if (m.isNull()) return;
  frame_fitted_ = true;
  const QScreen* screen = windowHandle()->screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const QRect now = geometry();
  const std::optional<window::ScreenRect> fitted = window::fit_frame_inside(
      {now.x(), now.y(), now.width(), now.height()}, {m.left(), m.top(), m.right(), m.bottom()},
      {free.x(), free.y(), free.width(), free.height()});
  if (fitted) setGeometry(fitted->x, fitted->y, fitted->width, fitted->height);
}

}  // namespace vek::app::ui
