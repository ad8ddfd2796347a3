/*
 * Builds clickable text chips and a slot whose chip is replaced whenever its flag changes. A click
 * only flips the flag; the new look comes from the rebuild that follows.
 */
#include "app/ui/kit/charts/toggle_chip_view.h"

#include <utility>

#include "app/logic/kit/charts/toggle_chips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::charts {

toolkit::View* toggle_chip(std::string_view text, std::function<app::theme::StyleRecord()> style,
                           std::function<void()> click) {
  auto* label = toolkit::label(text, std::move(style));
  label->set_on_click([click = std::move(click)] {
    click();
    return toolkit::EventFlow::Stop;
  });
  return label;
}

toolkit::View* toggle_chip_slot() {
  auto* slot = new toolkit::View(toolkit::Axis::Row);
  app::theme::StyleRecord s;
  // Without this the row could be squeezed when space runs short.
  s.flex_shrink = 0;
  slot->set_layer(0, s);
  return slot;
}

toolkit::View* events_toggle_chip(reactive::Signal<bool> shown, const QString& name) {
  auto* slot = toggle_chip_slot();
  toolkit::dyn_child(slot, [shown, name]() -> QWidget* {
    // Read outside `untrack`, so this flag alone triggers a rebuild; signals read while building
    // the chip do not. Each chip's style keeps the `on` it was built with.
    const bool on = shown.get();
    return reactive::untrack([&] {
      auto* c = toggle_chip(
          "Events", [on] { return app::charts::events_chip_style(on); },
          [shown] { app::charts::toggle_events(shown); });
      c->setObjectName(name);
      return c;
    });
  });
  return slot;
}

}  // namespace vek::app::ui::charts
