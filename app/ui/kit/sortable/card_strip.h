#pragma once
// A strip of cards the pointer can reorder: the drag engine's host on real widgets. The
// strip places its cards itself, at their slots plus the engine's offsets (a translate is a
// move here), so the laid-out slot the engine asks for is never the drawn position.

#include <QPointF>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/kit/sortable/state.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::sortable {

namespace logic = app::sortable;

// A widget inside a card carrying this property (a remove badge) never starts a drag.
inline constexpr const char* kNoDragProperty = "sortable-no-drag";

struct CardStripSpec {
  // The committed order; a drop stores the new one here.
  reactive::Signal<std::vector<std::string>> order;
  // Builds the card of an id, once while the id stays in the order.
  std::function<toolkit::View*(const std::string& id)> card;
  logic::CardGridLayout layout = logic::CardGridLayout::Row;
  // Told after a drop changed the order.
  std::function<void(const std::vector<std::string>&)> on_reorder;
};

class CardStrip final : public toolkit::View {
  Q_OBJECT

 public:
  explicit CardStrip(CardStripSpec spec, QWidget* parent = nullptr);

  const std::shared_ptr<logic::SortableState>& state() const { return state_; }
  // The card built for the id; null when the id is not in the order.
  toolkit::View* card(const std::string& id) const;

  // The cards' widths in the order shown.
  std::vector<double> card_widths() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Card {
    QPointer<toolkit::View> view;
    std::shared_ptr<QRect> slot;  // laid out, in strip coordinates, before the engine's offset
    logic::ViewRef ref;           // the slot as the engine sees it
  };

  void sync_cards(const std::vector<std::string>& ids);
  // Pointer events of the card and everything in it pass through the strip first.
  void watch(QWidget* widget);
  // The id of the card holding the widget; null for the strip's own parts.
  const std::string* owner_of(QObject* watched) const;
  // Lays every card at its slot and draws it moved by its offset; the placeholder too.
  void place();
  logic::Point to_strip(const QPointF& global) const;
  // One pointer event, from a card (its id given) or from the strip; true when it stops here.
  bool pointer(QMouseEvent* event, const std::string* id);

  CardStripSpec spec_;
  std::map<std::string, Card, std::less<>> cards_;
  std::shared_ptr<logic::ItemViews> views_;
  std::shared_ptr<logic::CardGridHost> host_;
  std::shared_ptr<logic::SortableState> state_;
  toolkit::View* placeholder_ = nullptr;
  QSize extent_;
  bool forwarding_ = false;
  bool on_screen_ = false;  // painted since it last showed: its cards were seen where they are
};

}  // namespace vek::app::ui::sortable
