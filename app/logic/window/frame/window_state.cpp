/*
 * Keeps the width, the menu model and the menu bar effect in one child scope, so that disposing it
 * in the destructor ends them together.
 */
#include "app/logic/window/frame/window_state.h"

#include "core/keymap/builtin.h"

namespace vek::app::window {

WindowState::WindowState(const WindowConfig& config, std::function<void(const AppMenu&)> show_menu_bar) {
  scope_ = reactive::Scope::root().child();
  scope_.run([&] {
    width_ = reactive::create_signal(config.width);
    menu_model_ =
        reactive::create_signal(app_menu(state::View::Overview, core::keymap::initial_bindings().bindings));
    // Setting the signal always notifies; the memo passes on only a model that differs.
    auto model = reactive::create_memo<AppMenu>([m = menu_model_] { return m.get(); });
    reactive::create_effect([this, model, show = std::move(show_menu_bar)] {
      ++menu_bar_builds_;
      show(model.get());
    });
  });
}

WindowState::~WindowState() { scope_.dispose(); }

void WindowState::resized(int width, int height) {
  window_size().width.store(width);
  window_size().height.store(height);
  // A resize that comes once the scope is gone still updates the two size cells and skips the
  // signal.
  if (width_.is_alive()) width_.set(width);
}

}  // namespace vek::app::window
