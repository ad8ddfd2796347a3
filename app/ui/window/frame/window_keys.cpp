#include "app/ui/window/frame/window_keys.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QStyle>
#include <functional>
#include <utility>

#include "app/ui/kit/toolkit/overlay_focus.h"
#include "log/log.h"

namespace vek::app::ui::frame {

namespace {
constexpr std::string_view kLogTarget = "vek::dev";

void append_tree(std::string& out, const QWidget* w, int depth) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += w->metaObject()->className();
  if (!w->objectName().isEmpty()) out += " \"" + w->objectName().toStdString() + "\"";
  const QRect g = w->geometry();
  out += " " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
         std::to_string(g.height());
  if (!w->isVisible()) out += " hidden";
  out += '\n';
  for (const QObject* child : w->children())
    if (child->isWidgetType()) append_tree(out, static_cast<const QWidget*>(child), depth + 1);
}
}  // namespace

std::string widget_tree_text(const QWidget* root) {
  std::string out;
  if (root) append_tree(out, root, 0);
  return out;
}

void relayout(QWidget* root) {
  if (!root) return;
  std::function<void(QWidget*)> walk = [&](QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    if (QLayout* layout = w->layout()) layout->invalidate();
    w->updateGeometry();
    for (QObject* child : w->children())
      if (child->isWidgetType()) walk(static_cast<QWidget*>(child));
  };
  walk(root);
  QApplication::postEvent(root, new QEvent(QEvent::LayoutRequest));
  root->update();
}

WindowKeys::WindowKeys(QWidget* window, state::AppState s,
                       std::shared_ptr<app::animation::Scheduler> scheduler,
                       std::shared_ptr<const data::Clock> clock,
                       std::optional<std::filesystem::path> config_folder)
    : window_(window) {
  handler_.state = std::move(s);
  handler_.sequence = window::make_key_sequence();
  handler_.scheduler = std::move(scheduler);
  handler_.clock = std::move(clock);
  handler_.config_folder = std::move(config_folder);
  handler_.developer.log_widget_tree = [w = window_] {
    vek::log::info(kLogTarget, "widget tree", {{"tree", widget_tree_text(w)}});
  };
  handler_.developer.relayout = [w = window_] { relayout(w); };
  // A button reached by Tab clicks on Return: once the list took a key it lets the focus go,
  // and the list has the keys that follow. A text field keeps it: typing goes on there.
  handler_.list_took_key = [w = window_] {
    QWidget* focused = QApplication::focusWidget();
    if (!w || !focused || focused->window() != w || toolkit::is_text_input(focused)) return;
    if (toolkit::focus_holding_overlay(w)) return;
    focused->clearFocus();
  };
}

app::components::EventFlow WindowKeys::dispatch(const keymap::KeyPress& press) {
  return window::key_down(handler_, press) == window::KeyResult::Consumed
             ? app::components::EventFlow::Stop
             : app::components::EventFlow::Continue;
}

bool WindowKeys::escape_closes_layer() const { return window::escape_closes_layer(handler_.state); }

}  // namespace vek::app::ui::frame
