#pragma once
// The main window's reactive state, apart from the widgets that show it: the width signal
// that width-dependent views read, and the menu model whose changes rebuild the menu bar.

#include <functional>

#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/window.h"
#include "reactive/reactive.h"

namespace vek::app::window {

class WindowState {
 public:
  // `show_menu_bar` replaces the view's menu bar by one built from the model: called once
  // here and again whenever the model changes (an equal model changes nothing).
  WindowState(const WindowConfig& config, std::function<void(const AppMenu&)> show_menu_bar);
  ~WindowState();
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;

  reactive::Signal<int> width() const { return width_; }
  reactive::Signal<AppMenu> menu_model() const { return menu_model_; }
  int menu_bar_builds() const { return menu_bar_builds_; }

  // The view's new size: the width signal and the process-wide size cell follow.
  void resized(int width, int height);

 private:
  reactive::Scope scope_;
  reactive::Signal<int> width_;
  reactive::Signal<AppMenu> menu_model_;
  int menu_bar_builds_ = 0;
};

}  // namespace vek::app::window
