/*
 * Shows a context menu as an overlay whenever the menu position signal holds a point. The
 * installed effect removes the open overlay and builds a new one for the new point; clearing the
 * signal closes the menu, which is what a click outside the card does. Escape and the rows are
 * handed the same signal through the shell functions. Inside the overlay the card sizes itself to
 * its rows, and a placer turns each new size into a position through a second signal that the
 * card's style reads.
 */
#include "app/ui/window/frame/context_menu_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/window/frame/context_menu.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/layer.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

namespace {
using app::components::EventFlow;
using Row = std::pair<size_t, state::ContextMenuItem>;

// Sizes the card to its rows and places it whenever its size changes.
class CardPlacer final : public QObject {
 public:
  // The card is the parent, so the placer is deleted with it and the plain card_ pointer does not
  // outlive its widget. The window is held by a QPointer because it is not owned here and may go
  // first.
  CardPlacer(QWidget* window, QWidget* card, state::WindowPoint requested,
             reactive::Signal<state::WindowPoint> placed)
      : QObject(card),
        window_(window),
        card_(card),
        requested_(requested),
        placed_(placed),
        placement_(shell::initial_placement(requested)) {
    card->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != card_) return QObject::eventFilter(watched, event);
    // Qt sends LayoutRequest when the content's layout needs redoing. Adjusting the size then
    // leads to a Resize event if the size really changes, and that event does the placing below.
    if (event->type() == QEvent::LayoutRequest) card_->adjustSize();
    if (event->type() == QEvent::Resize && window_) {
      const shell::MenuSize laid_out{static_cast<double>(card_->width()),
                                     static_cast<double>(card_->height())};
      const shell::MenuSize window{static_cast<double>(window_->width()),
                                   static_cast<double>(window_->height())};
      // An empty result means there is nothing to move, and the card keeps its position.
      if (const auto at = shell::place_context_menu(placement_, laid_out, requested_, window)) {
        if (placed_.is_alive()) placed_.set(*at);
      }
    }
    // The events are observed and not consumed, so the card still handles its own resize and
    // layout.
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> window_;
  QWidget* card_;
  state::WindowPoint requested_;
  reactive::Signal<state::WindowPoint> placed_;
  shell::MenuPlacement placement_;
};

QWidget* menu_row(const state::ContextMenuItem& item,
                  state::Signal<std::optional<state::WindowPoint>> position) {
  // A separator leaves here without a click handler, and its other fields are not looked at.
  if (item.separator) {
    auto* divider = new toolkit::View;
    toolkit::bind(divider, shell::menu_divider_style);
    return divider;
  }
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->setObjectName(QStringLiteral("context-menu-row"));
  toolkit::bind(row, shell::menu_row_style);
  // A colour wins over an icon when an item has both. An item with neither still gets an empty
  // icon label, so each clickable row has something ahead of its text.
  if (item.icon_color) {
    auto* swatch = new toolkit::View;
    swatch->setObjectName(QStringLiteral("context-menu-swatch"));
    toolkit::bind(swatch, [own = *item.icon_color] { return shell::menu_swatch_style(own); });
    row->add(swatch);
  } else {
    auto* icon = new toolkit::TextLabel(QString::fromStdString(item.icon.value_or(std::string())));
    toolkit::bind(icon, [] { return shell::menu_icon_style(); });
    row->add(icon);
  }
  auto* label = new toolkit::TextLabel(QString::fromStdString(item.label));
  toolkit::bind(label, shell::menu_label_style);
  row->add(label);
  auto* spacer = new toolkit::View;
  spacer->set_layer(0, [] {
    app::theme::StyleRecord s;
    s.flex_grow = 1;
    return s;
  }());
  row->add(spacer);
  if (item.detail) {
    auto* detail = new toolkit::TextLabel(QString::fromStdString(*item.detail));
    toolkit::bind(detail, shell::menu_detail_style);
    row->add(detail);
  }
  // The item is copied into the handler, so the click runs the action the row was built for even
  // if the list has changed since.
  row->set_on_click([item, position] { return shell::run_item_then_close(item, position); });
  return row;
}

// The card of rows over the items signal, styled by `style`.
toolkit::View* menu_card(state::Signal<std::vector<state::ContextMenuItem>> items,
                         state::Signal<std::optional<state::WindowPoint>> position, double window_height,
                         std::function<app::theme::StyleRecord()> style) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  card->setObjectName(QStringLiteral("context-menu-card"));
  toolkit::bind(card, std::move(style));
  // Stops a click on the card's own surface, such as its padding, from travelling on to the layer.
  card->set_on_click([] { return EventFlow::Stop; });
  auto* rows = new toolkit::View(toolkit::Axis::Column);
  // The height is a number taken when the card is built, so the limit on the rows does not follow
  // a later window resize.
  toolkit::bind(rows, [window_height] { return shell::menu_rows_style(window_height); });
  auto* column = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(column, shell::menu_column_style);
  toolkit::keyed_list<Row, shell::MenuRowKey>(
      column,
      [items] {
        std::vector<Row> out;
        items.with([&](const std::vector<state::ContextMenuItem>& list) {
          // The index travels with the item because the key is made from both; it can tell apart
          // rows whose items are alike, such as two separators.
          for (size_t i = 0; i < list.size(); ++i) out.emplace_back(i, list[i]);
        });
        return out;
      },
      [](const Row& r) { return shell::menu_row_key(r.first, r.second); },
      [position](const Row& r) { return menu_row(r.second, position); });
  rows->add(column);
  card->add(rows);
  return card;
}
}  // namespace

toolkit::View* context_menu_overlay(QWidget* window, const state::OverlayState& overlays,
                                    state::WindowPoint requested, toolkit::OverlayId* id) {
  const auto position = overlays.context_menu_position;
  toolkit::OverlaySpec spec;
  spec.z = window::kContextMenuZ;
  spec.on_key = [position](const QKeyEvent& e) {
    return shell::context_menu_key(e.key() == Qt::Key_Escape, position);
  };
  toolkit::View* layer =
      add_layer(window, toolkit::Axis::Column, shell::menu_layer_style, std::move(spec), id);
  layer->setObjectName(QStringLiteral("context-menu"));

  // Signals and bindings made here belong to the layer's scope and end when the overlay is
  // removed.
  layer->scope().run([&] {
    auto* catcher = new toolkit::View;
    catcher->setObjectName(QStringLiteral("context-menu-catcher"));
    toolkit::bind(catcher, shell::menu_catcher_style);
    catcher->set_on_click([position] {
      position.set(std::nullopt);
      return EventFlow::Stop;
    });
    // The catcher goes in before the card, so the card is stacked above it and clicks on the rows
    // reach them.
    layer->add(catcher);

    const auto placed = reactive::create_signal(requested);
    auto* card = menu_card(overlays.context_menu_items, position, window->height(),
                           [placed] { return shell::context_menu_style(placed.get()); });
    // The filter has to be installed before adjustSize below, or the first resize could pass
    // without placing the card. The card owns the object, so the pointer is not kept.
    new CardPlacer(window, card, requested, placed);
    layer->add(card);
    card->adjustSize();
  });
  return layer;
}

// Uses the same card and rows without a window, a catcher or a placer. Clearing the position and
// inset lets the card sit in its parent's normal layout instead of at a point.
toolkit::View* still_context_menu(const state::OverlayState& overlays) {
  return menu_card(overlays.context_menu_items, overlays.context_menu_position, 99999, [] {
    app::theme::StyleRecord s = shell::context_menu_style({0, 0});
    s.position.reset();
    s.inset = {};
    return s;
  });
}

void install_context_menu(QWidget* window, const state::OverlayState& overlays) {
  // The id must survive from one run of the effect to the next, so it lives in shared storage that
  // the effect holds.
  auto open = std::make_shared<std::optional<toolkit::OverlayId>>();
  QPointer<QWidget> guard(window);
  reactive::create_effect([guard, overlays, open] {
    const std::optional<state::WindowPoint> at = overlays.context_menu_position.get();
    if (!guard) return;
    toolkit::OverlayHost* host = toolkit::OverlayHost::of(guard);
    // The old overlay goes first, so at most one menu opened here is up. If the point moves from
    // (100, 40) to (300, 200) while a menu is open, that menu is removed and a new one is built at
    // the second point.
    if (*open) host->remove(**open);
    open->reset();
    if (!at) return;
    // Building reads other signals, and tracking them here would rebuild the menu on their
    // changes. The position stays the effect's own trigger; changes to the items reach the open
    // card through its keyed list.
    reactive::untrack([&] {
      toolkit::OverlayId id = 0;
      context_menu_overlay(guard, overlays, *at, &id);
      *open = id;
    });
  });
}

}  // namespace vek::app::ui::frame
