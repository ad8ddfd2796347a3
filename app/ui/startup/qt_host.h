#pragma once
// The Qt side of the entry: the application object, native alerts, the main window and its
// event loop, which a quit signal ends.

#include <functional>
#include <memory>
#include <string>

#include "app/logic/startup/startup.h"

class QApplication;
class QMessageBox;
class QWidget;

namespace vek::app::ui {

class MainWindow;

class QtHost final : public app::startup::WindowHost, public app::startup::Alerts {
 public:
  QtHost(int& argc, char** argv);
  ~QtHost() override;

  void create_application() override;
  void run(app::startup::StartupContext& ctx, const std::function<void()>& will_terminate) override;
  // Shows the "Unlocking…" window at once and keeps it until the main window or an alert
  // replaces it; the event loop turns while `work` runs on its own thread.
  void while_unlocking(const std::function<void()>& work) override;

  void error(const std::string& title, const std::string& body) override;
  void notice(const std::string& title, const std::string& body) override;
  std::string ask(const std::string& title, const std::string& text, const std::string& confirm,
                  const std::string& cancel, app::startup::AskDefault preset) override;

  // True when alerts can be shown on a screen (not the offscreen or minimal platform).
  static bool has_display();

  // Called once the window is shown (tests look at it and quit).
  std::function<void(MainWindow&)> on_shown;

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QWidget> unlocking_;

  // A message box of that icon (a QMessageBox::Icon), or the text on stderr without a display.
  void alert(int icon, const std::string& title, const std::string& body);
};

// An alert's box: the window title names the program alone (a window manager cuts a long one
// to the box's width), and the title and the body stand inside it, wrapped. `icon` is a
// QMessageBox::Icon.
std::unique_ptr<QMessageBox> alert_box(int icon, const std::string& title, const std::string& body);
// The two-button question ask() shows, Return pressing `preset`'s button.
std::unique_ptr<QMessageBox> question_box(const std::string& title, const std::string& text,
                                          const std::string& confirm, const std::string& cancel,
                                          app::startup::AskDefault preset);

// The platform the `vek` binary runs with: the process's, with the toolkit's one-shot
// timers, dropping the focus on a page switch, the desktop's reduce-motion flag and the
// file dialogs.
app::startup::Platform desktop_platform(QtHost& host);

}  // namespace vek::app::ui
