#include "app/ui/window/frame/window_keys.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <functional>
#include <utility>

#include "app/ui/kit/toolkit/overlay_focus.h"
#include "app/ui/kit/toolkit/tab_focus.h"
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
// The area's vertical bar when the area shows and has more than it shows; null otherwise.
QScrollBar* vertical_bar(QAbstractScrollArea* area) {
  if (!area->isVisible() || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) return nullptr;
  QScrollBar* bar = area->verticalScrollBar();
  return bar && bar->maximum() > bar->minimum() ? bar : nullptr;
}

bool can_go(const QScrollBar* bar, window::PageScroll motion) {
  const bool down = motion == window::PageScroll::PageDown || motion == window::PageScroll::Bottom;
  return down ? bar->value() < bar->maximum() : bar->value() > bar->minimum();
}

// The container of the page shown: the one the page area displays.
QWidget* shown_page(QWidget* top) {
  auto* area = top ? top->findChild<QWidget*>(QStringLiteral("page-area")) : nullptr;
  if (!area || !area->isVisible()) return nullptr;
  for (QObject* child : area->children())
    if (child->isWidgetType() && static_cast<QWidget*>(child)->isVisible())
      return static_cast<QWidget*>(child);
  return nullptr;
}

// The open drawer, topmost first (an account's positions, a security's, a position's): the
// one shown.
QWidget* shown_drawer(QWidget* top) {
  for (const QString& name : {QStringLiteral("positions-drawer"), QStringLiteral("security-drawer"),
                              QStringLiteral("holdings-drawer")})
    for (QWidget* w : top->findChildren<QWidget*>(name))
      if (w->isVisible()) return w;
  return nullptr;
}

// The largest area under `holder` that scrolls and is at least half as wide (a side rail is
// not what it holds).
QScrollBar* own_bar(QWidget* holder) {
  QScrollBar* best = nullptr;
  qint64 best_room = 0;
  for (QAbstractScrollArea* area : holder->findChildren<QAbstractScrollArea*>()) {
    QScrollBar* bar = vertical_bar(area);
    const QSize room = area->viewport()->size();
    if (!bar || room.width() * 2 < holder->width()) continue;
    const qint64 size = static_cast<qint64>(room.width()) * room.height();
    if (size > best_room) {
      best = bar;
      best_room = size;
    }
  }
  return best;
}

// The bar a page key moves: of the areas around the focus on the page, the innermost that can
// still go that way (a card's list at its end hands on to the page); else the page's own area.
// With a drawer open, the drawer's. Where the pointer rests plays no part.
QScrollBar* page_bar(QWidget* top, window::PageScroll motion, window::ScrollPlace place) {
  if (!top) return nullptr;
  if (place == window::ScrollPlace::Drawer) {
    QWidget* drawer = shown_drawer(top);
    return drawer ? own_bar(drawer) : nullptr;
  }
  QWidget* page = shown_page(top);
  if (!page) return nullptr;
  if (QWidget* focused = QApplication::focusWidget(); focused && page->isAncestorOf(focused))
    for (QWidget* w = focused->parentWidget(); w && w != page; w = w->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        if (QScrollBar* bar = vertical_bar(area); bar && can_go(bar, motion)) return bar;
  return own_bar(page);
}

bool scroll_page(QWidget* top, window::PageScroll motion, window::ScrollPlace place) {
  QScrollBar* bar = page_bar(top, motion, place);
  if (!bar) return false;
  // Seven eighths of the area: the strip the last screen ended on stays in view, beneath a
  // header pinned over the page's top too, so reading page by page skips no line.
  const int page = std::max(1, bar->pageStep() - bar->pageStep() / 8);
  switch (motion) {
    case window::PageScroll::PageDown: bar->setValue(bar->value() + page); break;
    case window::PageScroll::PageUp: bar->setValue(bar->value() - page); break;
    case window::PageScroll::Top: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case window::PageScroll::Bottom: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
  }
  return true;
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
  handler_.scroll_page = [w = window_](window::PageScroll motion, window::ScrollPlace place) {
    return scroll_page(w, motion, place);
  };
  handler_.focused_menu = [w = window_] { return toolkit::open_focused_key_menu(w); };
}

app::components::EventFlow WindowKeys::dispatch(const keymap::KeyPress& press) {
  return window::key_down(handler_, press) == window::KeyResult::Consumed
             ? app::components::EventFlow::Stop
             : app::components::EventFlow::Continue;
}

bool WindowKeys::escape_closes_layer() const { return window::escape_closes_layer(handler_.state); }

}  // namespace vek::app::ui::frame
