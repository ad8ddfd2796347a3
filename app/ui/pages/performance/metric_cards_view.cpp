/*
 * Builds a single metric in two forms, a card for the strip and a smaller item for the compact
 * layout. Both are press boxes with a caption over a value, and both send presses to the metric's
 * context menu through one shared handler. Text and value styles are bound to the metric entry, so
 * they follow its figures without rebuilding the widget. Cards can also be reached by keyboard,
 * where the menu key imitates a right press.
 */
#include "app/ui/pages/performance/metric_cards_view.h"

#include <QMouseEvent>
#include <string>

#include "app/logic/kit/sortable/state.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/press_box.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::performance {

namespace {
using app::theme::StyleRecord;
using toolkit::label;
using toolkit::PressBox;

// The right press of an item: its metric's menu where the pointer is.
std::function<bool(QWidget&, QMouseEvent*)> menu_press(const logic::MetricsContext& ctx, std::string id) {
  // Copies the grid and takes over the id, because the handler outlives the context reference.
  return [grid = ctx.grid, id = std::move(id)](QWidget& self, QMouseEvent* e) {
    const QPoint origin = self.mapTo(self.window(), QPoint(0, 0));
    const QPointF at = e->position();
    // Any button but the right one, the middle one included, is passed on as primary. The position
    // stays relative to the item, and the item's place in the window goes along separately.
    const app::components::CardPointerEvent event{app::components::PointerPhase::Down,
                                                  e->button() == Qt::RightButton
                                                      ? app::components::PointerButton::Secondary
                                                      : app::components::PointerButton::Primary,
                                                  at.x(), at.y()};
    return reactive::untrack([&] {
      // True means the menu logic took the press; false leaves it to the press box.
      return logic::metric_context_menu(grid, id, event, {double(origin.x()), double(origin.y())}) ==
             app::components::EventFlow::Stop;
    });
  };
}

// The menu key on a card: the menu its right press opens, at the card.
void key_menu(toolkit::View* card, const logic::MetricsContext& ctx, std::string id) {
  toolkit::set_key_menu(card, [grid = ctx.grid, id = std::move(id)](QPoint at) {
    // Made up as a right press at (0, 0) with the given point as origin, so the menu logic needs
    // no separate path for the keyboard.
    const app::components::CardPointerEvent event{app::components::PointerPhase::Down,
                                                  app::components::PointerButton::Secondary, 0, 0};
    reactive::untrack([&] { logic::metric_context_menu(grid, id, event, {double(at.x()), double(at.y())}); });
  });
}
}  // namespace

toolkit::View* metric_card(const logic::MetricsContext& ctx, const CardStripState& strip,
                           const logic::MetricEntry& entry) {
  const std::string id(entry.id);
  auto* card = new PressBox(toolkit::Axis::Column, menu_press(ctx, id));
  card->setObjectName(QString::fromStdString("performance-metric-" + id));
  // The strip is one stop for Tab, its cards walked by the arrows; the menu key opens a card's
  // menu (where it moves, hides or resets), as a right press does.
  toolkit::take_tab_focus(card);
  toolkit::walk_group_by_arrows(card, strip.state.get());
  key_menu(card, ctx, id);
  toolkit::bind(card, [strip, id] {
    // The ready flag is the signal here and the strip state is not, so it is read first: the
    // effect runs again once the flag turns true. Until then, or while the state holds nothing,
    // the card has the plain tile look and the state's contents are not touched.
    if (!strip.ready.get() || !*strip.state) return logic::tile_card_style();
    return logic::metric_card_style(**strip.state, id);
  });
  auto* caption = label(logic::metric_label(entry), logic::tile_caption_style);
  // Only entries with a caption of their own get an effect; the others keep the label set at
  // build.
  if (entry.caption) toolkit::bind_text(caption, [entry] { return logic::metric_label(entry); });
  card->add(caption);
  auto* value = label("", [] { return StyleRecord{}; });
  value->setObjectName(QStringLiteral("performance-card-value"));
  toolkit::bind_text(value, [entry] { return logic::metric_text(entry); });
  // The size is asked for once, at build, while the text and the gain are read again on each run.
  toolkit::bind(value, [entry, size = logic::card_value_size()] {
    return logic::tile_value_style(logic::metric_text(entry), logic::metric_gain(entry), size);
  });
  card->add(value);
  return card;
}

// Unlike the card, it takes no Tab focus, has no menu key and does not depend on the strip's
// state.
toolkit::View* compact_metric_item(const logic::MetricsContext& ctx, const logic::MetricEntry& entry) {
  const std::string id(entry.id);
  auto* item = new PressBox(toolkit::Axis::Column, menu_press(ctx, id));
  item->setObjectName(QString::fromStdString("performance-compact-item-" + id));
  toolkit::bind(item, logic::compact_item_style);
  auto* caption = label(logic::metric_label(entry), app::theme::caption_secondary_style);
  if (entry.caption) toolkit::bind_text(caption, [entry] { return logic::metric_label(entry); });
  item->add(caption);
  auto* value = label("", [] { return StyleRecord{}; });
  value->setObjectName(QStringLiteral("performance-compact-value"));
  toolkit::bind_text(value, [entry] { return logic::compact_metric_text(entry); });
  toolkit::bind(value, [entry] {
    // Judges the style by the full metric text although the label shows the compact one, so
    // shortening the figure does not alter its look.
    return logic::compact_value_style(logic::metric_text(entry), logic::metric_gain(entry));
  });
  item->add(value);
  return item;
}

}  // namespace vek::app::ui::performance
