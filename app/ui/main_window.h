#pragma once
// The single main window: title, size and menu bar, drawn from the window state that
// app/logic keeps.

#include <QMainWindow>
#include <optional>

#include "app/logic/main/window/menu.h"
#include "app/logic/main/window/window.h"
#include "app/logic/main/window/window_state.h"
#include "app/logic/state/app_state.h"

namespace vek::app::ui {

class MainWindow : public QMainWindow, public main::WindowCommands {
  Q_OBJECT

 public:
  // Opens at the configured size, or smaller when the screen leaves less room.
  explicit MainWindow(const main::WindowConfig& config, QWidget* parent = nullptr);

  main::WindowState& state() { return state_; }
  // The widget the root view and its layers fill, below the menu bar.
  QWidget* content() const { return centralWidget(); }
  // The application state the root view was built from; none before it is composed.
  const std::optional<state::AppState>& app_state() const { return app_state_; }
  void set_app_state(state::AppState s) { app_state_ = std::move(s); }

  void quit() override;
  void minimize() override;
  void toggle_full_screen() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show_menu_bar(const main::MenuModel& model);

  main::WindowConfig config_;
  main::WindowState state_;
  std::optional<state::AppState> app_state_;
};

// The application's icon, drawn at 512 by 512.
QIcon app_icon();

}  // namespace vek::app::ui
