#pragma once
// The tab bar: one tab per item, the active one marked; a click selects, a double click
// renames in place, "×" closes, a secondary press asks for a context menu, a drag reports
// the pair of indices to move, and "+" adds. The bar is rebuilt by its caller whenever the
// items, the active id or the rename id change; its shared state lives in the caller's
// signals.

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/tabs.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

// Each build empties it and every tab adds (id, its view), so the caller finds a tab's view
// by id (to scroll it into view).
using TabRegistry = std::shared_ptr<std::vector<std::pair<std::string, QPointer<QWidget>>>>;
// The first tab view under the id; null when none.
QWidget* registered_tab(const TabRegistry& registry, const std::string& id);

struct TabCallbacks {
  std::function<void(const std::string&)> on_select;  // always given
  std::function<void(const std::string&)> on_close;
  // False: the name was refused, and the field stays with it.
  std::function<bool(const std::string&, const std::string&)> on_rename;
  std::function<void(const std::string&, double x, double y)> on_context_menu;  // window coordinates
  std::function<void()> on_add;
  std::function<void(size_t from, size_t to)> on_reorder;
};

struct TabBarOptions {
  TabCallbacks callbacks;
  app::components::TabSignals signals;
  std::optional<reactive::Signal<double>> width;  // receives the row's laid-out width
  TabRegistry registry;
  app::components::TabFlags flags;
  bool show_add = false;
};

// Everything one tab is built from.
struct TabProps {
  app::components::TabItem item;
  size_t index = 0;
  app::components::TabState state;
  app::components::TabFlags flags;
  std::shared_ptr<const TabCallbacks> callbacks;
  app::components::TabSignals signals;
  TabRegistry registry;
};

toolkit::View* tab_bar(TabBarOptions options, app::components::TabList list);
toolkit::View* tab_item(TabProps props);

// Scrolls the active tab into view now and whenever the active id changes (after the row
// the change rebuilds is laid out); nothing while no tab has the id.
void keep_active_tab_visible(QScrollArea* area, TabRegistry registry,
                             reactive::Signal<std::optional<std::string>> active_id);

}  // namespace vek::app::ui::components
