/*
 * Draws the application icon and gives the state kept in app/logic a real window. The configured
 * size is first fitted to the primary screen. After that, menu models arrive through a callback
 * and become menu bar actions, a chosen action goes to main::dispatch_menu_action with this window
 * as its commands, and each resize is reported back to the state.
 */
#include "app/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <optional>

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
namespace main_window_detail {

std::optional<main::ScreenSize> available_screen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen there is no size to give, and fit_to_screen gets an empty value.
  if (!screen) return std::nullopt;
  // The available geometry leaves out what the desktop keeps for itself, such as a dock or task
  // bar.
  QSize free = screen->availableGeometry().size();
  return main::ScreenSize{free.width(), free.height()};
}

}  // namespace main_window_detail
}  // namespace

// config_ is declared before state_, so the fitted size is ready when state_ is built from it.
MainWindow::MainWindow(const main::WindowConfig& config, QWidget* parent)
    : QMainWindow(parent),
      config_(main::fit_to_screen(config, main_window_detail::available_screen())),
      state_(config_, [this](const main::MenuModel& model) { show_menu_bar(model); }) {
  setWindowTitle(QString::fromStdString(config_.title));
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("window-content"));
  setCentralWidget(content);
  resize(config_.width, config_.height);
}

void MainWindow::quit() { QCoreApplication::quit(); }

void MainWindow::minimize() { showMinimized(); }

void MainWindow::toggle_full_screen() { isFullScreen() ? showNormal() : showFullScreen(); }

void MainWindow::show_menu_bar(const main::MenuModel& model) {
  QMenuBar* bar = menuBar();
  bar->clear();
  for (const auto& menu : model) {
    QMenu* m = bar->addMenu(QString::fromStdString(menu.title));
    for (const auto& item : menu.items) {
      QAction* a = m->addAction(QString::fromStdString(item.title));
      a->setEnabled(item.enabled);
      if (!item.shortcut.empty()) a->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
      a->setShortcutContext(Qt::ApplicationShortcut);
      // The action is copied into the handler, as the model is only borrowed for this call.
      connect(a, &QAction::triggered, this,
              [this, action = item.action] { main::dispatch_menu_action(action, *this); });
    }
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  state_.resized(event->size().width(), event->size().height());
}

}  // namespace vek::app::ui
