/*
 * Builds a captioned row of chips that all read and write one shared signal. Each chip compares
 * the signal with its own value to choose its look, and a click stores that value, so the other
 * chips restyle themselves through their bindings and no chip knows of another.
 */
#include "app/ui/kit/components/layout_switch_view.h"

#include <QString>
#include <utility>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/layout_switch.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

// Both callables must be set: they are called without a check, and an empty std::function throws.
toolkit::View* choice_chip(const std::string& label, std::function<bool()> selected,
                           std::function<void()> choose) {
  auto* chip = new toolkit::View(toolkit::Axis::Row);
  chip->setObjectName(QStringLiteral("transactions-choice-chip"));
  toolkit::bind(chip,
                [selected = std::move(selected)] { return app::components::choice_chip_style(selected()); });
  auto* text = new toolkit::TextLabel(toolkit::text_of(label));
  // The label passes mouse events on, so a click on the words reaches the chip's handler.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  chip->add(text);
  chip->set_on_click([choose = std::move(choose)] {
    choose();
    return app::components::EventFlow::Stop;
  });
  return chip;
}

toolkit::View* view_mode_switch(reactive::Signal<bool> flat) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::components::view_mode_switch_style);
  row->setObjectName(QStringLiteral("transactions-layout-switch"));
  row->add(caption_label("Layout"));
  auto* chips = toolkit::box(toolkit::Axis::Row, app::components::layout_chips_style);
  for (const app::components::LayoutChip& c : app::components::kLayoutChips) {
    // `value` is copied because the lambdas outlive the loop. With the signal at true, the chip
    // holding true compares equal and is selected; clicking one that holds false deselects it.
    chips->add(choice_chip(
        std::string(c.label), [flat, value = c.flat] { return flat.get() == value; },
        [flat, value = c.flat] { flat.set(value); }));
  }
  row->add(chips);
  return row;
}

}  // namespace vek::app::ui::components
