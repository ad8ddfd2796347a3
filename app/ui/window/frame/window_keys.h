#pragma once
// The main window's keymap dispatcher: what the application's key filter hands the window
// goes to the key handler over the window state; the developer chords log the window's
// widget tree and lay it out again.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "data/clock.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::frame {

class WindowKeys final : public toolkit::KeyDispatcher {
 public:
  // In the window's reactive scope: the pending key sequence lives there.
  WindowKeys(QWidget* window, state::AppState s, std::shared_ptr<app::animation::Scheduler> scheduler,
             std::shared_ptr<const data::Clock> clock, std::optional<std::filesystem::path> config_folder);

  // Only the main window's keys: an alert or file chooser over it keeps its own.
  bool serves(const QWidget* window) const override { return window && window == window_; }
  app::components::EventFlow dispatch(const keymap::KeyPress& press) override;
  bool escape_closes_layer() const override;

  const window::KeyHandler& handler() const { return handler_; }

 private:
  QPointer<QWidget> window_;
  window::KeyHandler handler_;
};

// Every widget under `root`, depth first: class, object name and geometry, one per line,
// indented two spaces a level.
std::string widget_tree_text(const QWidget* root);

// Polishes the widgets again and asks every layout under `root` for a fresh pass.
void relayout(QWidget* root);

}  // namespace vek::app::ui::frame
