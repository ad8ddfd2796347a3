#pragma once
// The single main window: title, size and menu bar, drawn from the window state that
// app/logic keeps.

#include <QMainWindow>
#include <QRect>
#include <memory>
#include <optional>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/window.h"
#include "app/logic/window/frame/window_state.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::ui {

class MainWindow : public QMainWindow, public window::WindowCommands {
  Q_OBJECT

 public:
  // Opens at the configured size, or smaller when the screen leaves less room; with a saved
  // place, there, kept inside the screens there are now.
  explicit MainWindow(const window::WindowConfig& config,
                      std::optional<window::WindowPlace> place = std::nullopt, QWidget* parent = nullptr);

  // Shows the window, maximized when its saved place was.
  void show_placed();
  // Where the window is now: its size and place before it was maximized, when it is.
  window::WindowPlace place() const;

  // The page keeps its least width with `width` pixels beside it (the sidebar while it
  // shows): a window narrower than that widens, within the screen.
  void keep_room_beside_page(int width);

  window::WindowState& state() { return state_; }
  // The widget the root view and its layers fill, below the menu bar.
  QWidget* content() const { return centralWidget(); }
  // The application state the root view was built from; none before it is composed.
  const std::optional<state::AppState>& app_state() const { return app_state_; }
  // Also hands the state the window's own actions and its opener, for the palette's items of
  // the menu.
  void set_app_state(state::AppState s);
  // Where palette commands from the menu write the configuration; none: the run's folder.
  void set_config_folder(std::optional<std::filesystem::path> folder) { config_folder_ = std::move(folder); }
  // Times the menu bar was replaced.
  int menu_bar_replacements() const { return menu_bar_replacements_; }

  void minimize() override;
  void zoom() override;
  void quit() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Tab with nothing focused starts the walk of the controls in reading order.
  bool focusNextPrevChild(bool next) override;

 private:
  void show_menu_bar(const window::AppMenu& model);
  void run_menu_command(const window::MenuCommand& command);
  // Once the window manager has framed the first window, the frame too fits the screen.
  void fit_frame_once();
  // The client area while the window is neither maximized, full screen nor minimized.
  void note_normal_geometry();
  // A window saved maximized is maximized once the window manager has framed it at its normal
  // place, which the manager then goes back to.
  void maximize_once_framed();

  window::WindowConfig config_;
  std::shared_ptr<app::platform::Opener> opener_;
  std::optional<std::filesystem::path> config_folder_;
  int menu_bar_replacements_ = 0;
  bool frame_fitted_ = false;
  bool start_maximized_ = false;
  // The last two normal client areas: a window manager may report the maximized size just
  // before it reports the maximized state.
  QRect normal_;
  QRect normal_before_;
  window::WindowState state_;
  std::optional<state::AppState> app_state_;
};

// The application's icon, drawn at 512 by 512.
QIcon app_icon();

}  // namespace vek::app::ui
