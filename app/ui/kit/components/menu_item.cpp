/*
 * Builds a column of clickable rows around one shared signal: each row's style compares its own
 * value with it, and each click passes it on with both callbacks to the common click handler. No
 * options give an empty column.
 */
#include "app/ui/kit/components/menu_item.h"

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

toolkit::View* menu_item(std::vector<MenuOption> options, reactive::Signal<std::string> value,
                         std::function<void(std::string)> on_change, std::function<void()> on_close) {
  auto* column = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  column->set_layer(0, full);
  for (auto& option : options) {
    auto* row = new toolkit::TextLabel(QString::fromStdString(option.label));
    // The style reads the signal, so moving the selection repaints both rows it touches.
    toolkit::bind(row,
                  [own = option.value, value] { return app::components::menu_item_style(own, value.get()); });
    // Moves the value out, so this stays after the style binding, which copies it.
    row->set_on_click([own = std::move(option.value), value, on_change, on_close] {
      return app::components::menu_item_click(own, on_change, on_close, value);
    });
    column->add(row);
  }
  return column;
}

}  // namespace vek::app::ui::components
