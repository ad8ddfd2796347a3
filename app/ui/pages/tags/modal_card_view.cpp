/*
 * Makes a column whose style closure keeps the width given at build; without content the card
 * stays empty but still takes its style and stops clicks.
 */
#include "app/ui/pages/tags/modal_card_view.h"

#include "app/logic/kit/components/modal_card.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::tags {

ui::toolkit::View* modal_card(QWidget* content, double width) {
  auto* card = new ui::toolkit::View(ui::toolkit::Axis::Column);
  card->setObjectName(QStringLiteral("modal-card"));
  ui::toolkit::bind(card, [width] { return app::components::modal_card_style(width); });
  card->set_on_click([] { return app::components::EventFlow::Stop; });
  if (content) card->add(content);
  return card;
}

}  // namespace vek::app::ui::tags
