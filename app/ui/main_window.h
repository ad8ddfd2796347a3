#pragma once
// The single main window: fixed size and title, an icon, the menu bar rebuilt from its
// model, and the width signal that width-dependent views read.

#include <QMainWindow>
#include <functional>
#include <string>

#include "app/logic/main/window.h"
#include "reactive/reactive.h"

namespace vek::app::ui {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(const main::WindowConfig& config, QWidget* parent = nullptr);
  ~MainWindow() override;

  reactive::Signal<int> width_signal() const { return width_; }
  reactive::Signal<main::MenuModel> menu_model() const { return menu_model_; }
  // Runs the command of a chosen menu item.
  void set_dispatch(std::function<void(const std::string& action)> dispatch) { dispatch_ = std::move(dispatch); }
  int menu_rebuilds() const { return menu_rebuilds_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild_menu_bar(const main::MenuModel& model);

  reactive::Scope scope_;
  reactive::Signal<int> width_;
  reactive::Signal<main::MenuModel> menu_model_;
  std::function<void(const std::string&)> dispatch_;
  int menu_rebuilds_ = 0;
};

// The application's icon, drawn at 512 by 512.
QIcon app_icon();

}  // namespace vek::app::ui
