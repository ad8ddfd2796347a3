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

MainWindow::MainWindow(const main::WindowConfig& config, QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromStdString(config.title));
  resize(config.width, config.height);
  setWindowIcon(app_icon());
  scope_ = reactive::Scope::root().child();
  scope_.run([&] {
    width_ = reactive::create_signal(config.width);
    menu_model_ = reactive::create_signal(main::base_menu_model());
    // Rebuilds only when the model differs from the one last built.
    auto model = reactive::create_memo<main::MenuModel>([m = menu_model_] { return m.get(); });
    reactive::create_effect([this, model] { rebuild_menu_bar(model.get()); });
  });
}

MainWindow::~MainWindow() { scope_.dispose(); }

void MainWindow::rebuild_menu_bar(const main::MenuModel& model) {
  ++menu_rebuilds_;
  QMenuBar* bar = menuBar();
  bar->clear();
  for (const auto& menu : model) {
    QMenu* m = bar->addMenu(QString::fromStdString(menu.title));
    for (const auto& item : menu.items) {
      QAction* a = m->addAction(QString::fromStdString(item.title));
      a->setEnabled(item.enabled);
      if (!item.shortcut.empty()) a->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
      a->setShortcutContext(Qt::ApplicationShortcut);
      connect(a, &QAction::triggered, this, [this, action = item.action] {
        if (dispatch_) dispatch_(action);
      });
    }
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  main::window_size().width.store(event->size().width());
  main::window_size().height.store(event->size().height());
  if (width_.is_alive()) width_.set(event->size().width());
}

}  // namespace vek::app::ui
