/*
 * Turns the window's menu description into Qt menus. build_menu walks the entries, calls itself
 * for submenus, and stamps each menu and item with a number that menu_id reads back. A triggered
 * item passes its command to the handler in the context. The returned top menu has no parent, so
 * the caller owns it.
 */
#include "app/ui/window/frame/menu_bar.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QVariant>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace vek::app::ui::menu_bar {

namespace {
constexpr const char* kIdProperty = "menu_id";

// Starts at 1 because menu_id returns 0 for an object without a stamp. Numbers are not reused, so
// a rebuilt menu gets new ones.
std::atomic<uint64_t>& counter() {
  static std::atomic<uint64_t> next{1};
  return next;
}

void stamp(QObject* object) {
  object->setProperty(kIdProperty, QVariant::fromValue<qulonglong>(counter().fetch_add(1)));
}

QString text(const std::string& s) { return QString::fromStdString(s); }

class EscapeCloses final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
      return false;
    static_cast<QMenu*>(watched)->close();
    return true;
  }
};
}  // namespace

// The filter is the menu's child and goes with it. build_menu does not install it, so a caller
// that wants it must ask.
void close_on_escape(QMenu* menu) { menu->installEventFilter(new EscapeCloses(menu)); }

uint64_t menu_id(const QObject* object) {
  const QVariant v = object->property(kIdProperty);
  return v.isValid() ? v.toULongLong() : 0;
}

// Key "n" with shift gives "Ctrl+Shift+N". The text is parsed in Qt's portable form, where "Ctrl"
// stands for Command on macOS.
QKeySequence key_sequence(const window::KeyEquivalent& key) {
  QString out = QStringLiteral("Ctrl+");
  if (key.alt) out += QStringLiteral("Alt+");
  if (key.shift) out += QStringLiteral("Shift+");
  out += QString::fromUcs4(&key.key, 1).toUpper();
  return QKeySequence::fromString(out, QKeySequence::PortableText);
}

QMenu* build_menu(const MenuContext& context, const std::string& title,
                  std::span<const window::MenuEntry> entries, std::function<bool()> dialog_open) {
  auto* menu = new QMenu(text(title));
  stamp(menu);
  // The items that wait while a dialog holds the keys, with their own enabled state.
  auto waiting = std::make_shared<std::vector<std::pair<QAction*, bool>>>();
  if (dialog_open)
    QObject::connect(menu, &QMenu::aboutToShow, menu, [waiting, dialog_open] {
      const bool held = dialog_open();
      // Combines with the item's own state, so one that was disabled from the start stays disabled
      // after the dialog closes. This is worked out afresh each time the menu is about to show.
      for (const auto& [action, enabled] : *waiting) action->setEnabled(enabled && !held);
    });
  for (const window::MenuEntry& entry : entries) {
    if (const auto* item = std::get_if<window::MenuItem>(&entry.v)) {
      // Text after a tab is the menu's shortcut column: a sequence the bar cannot bind is told there.
      QAction* a = menu->addAction(item->key || item->key_hint.empty()
                                       ? text(item->label)
                                       : text(item->label) + QLatin1Char('\t') + text(item->key_hint));
      stamp(a);
      a->setEnabled(item->enabled);
      if (!window::runs_over_dialog(item->command)) waiting->emplace_back(a, item->enabled);
      if (item->key) {
        a->setShortcut(key_sequence(*item->key));
        const bool window_wide =
            std::holds_alternative<::vek::app::window::menu_command::MinimizeWindow>(item->command) ||
            std::holds_alternative<::vek::app::window::menu_command::Quit>(item->command);
        // A window shortcut answers anywhere in the active window, a widget shortcut just while
        // the action's own widget has focus.
        a->setShortcutContext(window_wide ? Qt::WindowShortcut : Qt::WidgetShortcut);
      }
      QObject::connect(a, &QAction::triggered, a, [context, command = item->command] {
        // With no context or an empty handler, choosing the item does nothing.
        if (context && *context) (*context)(command);
      });
    } else if (std::holds_alternative<window::MenuSeparator>(entry.v)) {
      menu->addSeparator();
    } else if (const auto* sub = std::get_if<window::Submenu>(&entry.v)) {
      QMenu* nested = build_menu(context, sub->title, sub->entries, dialog_open);
      // The flags are passed along because setParent without them would clear the popup flag and
      // turn the submenu into a plain child widget.
      nested->setParent(menu, nested->windowFlags());
      menu->addMenu(nested);
    }
  }
  return menu;
}

}  // namespace vek::app::ui::menu_bar
