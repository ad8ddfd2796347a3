#include "app/ui/kit/components/anchored_popover.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/tab_focus.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;
using logic::EventFlow;
using toolkit::OverlayId;

// The card: elevated, 1 px BorderDefault, radius 6, padding 8, a soft drop shadow.
app::theme::StyleRecord popover_box_style(double min_width) {
  using core::theme::ThemeToken;
  app::theme::StyleRecord s;
  s.min_width = app::theme::Length::px(min_width);
  s.background = app::theme::color(ThemeToken::BgElevated);
  s.set_border(1, app::theme::color(ThemeToken::BorderDefault));
  s.radius = 6;
  s.padding = app::theme::Edges{8, 8, 8, 8};
  app::theme::BoxShadow shadow;
  shadow.blur = 8;
  shadow.offset_y = 2;
  shadow.color = app::theme::color(ThemeToken::ShadowStrong);
  s.shadow = shadow;
  return s;
}

// Re-places the card whenever its laid-out size changes by more than half a pixel, and once
// more when it first shows and after its first pass of the event loop, so a card whose size
// settled before it was watched still ends up inside the window. The card is never taller
// than the window's room: a content that scrolls gets that height and scrolls.
class CardPlacement final : public QObject {
 public:
  CardPlacement(toolkit::View* card, logic::PopoverAnchor anchor, logic::PopoverOptions options)
      : QObject(card), card_(card), anchor_(anchor), options_(options) {
    card->installEventFilter(this);
    cap_height();
    QTimer::singleShot(0, this, [this] { place(true); });
  }

  void place(bool always) {
    // First, as it may resize the card (placed by the nested call), then measured.
    cap_height();
    const logic::PopoverSize measured{static_cast<double>(card_->width()),
                                      static_cast<double>(card_->height())};
    if (!always && !logic::popover_size_changed(size_, measured)) return;
    size_ = measured;
    if (const auto fit = logic::fit_popover(anchor_, options_, size_, window_size())) {
      const logic::PopoverPoint at = fit->at;
      const QWidget* window = card_->window();
      const QPoint now = card_->mapTo(window, QPoint(0, 0)) - card_->pos();  // the layer's offset
      const logic::PopoverPoint here{static_cast<double>(card_->x() + now.x()),
                                     static_cast<double>(card_->y() + now.y())};
      if (logic::popover_moved(here, at))
        card_->move(static_cast<int>(at.x) - now.x(), static_cast<int>(at.y) - now.y());
    }
  }

  logic::PopoverSize window_size() const {
    const QWidget* window = card_->window();
    return {static_cast<double>(window->width()), static_cast<double>(window->height())};
  }

  // The card's maximum height, as a style layer over its looks so a restyle keeps it.
  void cap_height() {
    const double room = logic::popover_room(window_size());
    if (room == room_) return;
    room_ = room;
    app::theme::StyleRecord cap;
    cap.max_height = app::theme::Length::px(room);
    card_->set_layer(1, cap);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == card_) {
      if (event->type() == QEvent::Resize) place(false);
      if (event->type() == QEvent::Show) place(true);
      // Content that grows after opening (a list built by an effect) resizes the card.
      if (event->type() == QEvent::LayoutRequest) card_->adjustSize();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  toolkit::View* card_;
  logic::PopoverAnchor anchor_;
  logic::PopoverOptions options_;
  logic::PopoverSize size_;
  double room_ = -1;
};

}  // namespace

void toggle_anchored_popover(QWidget* anchor, reactive::Signal<std::optional<OverlayId>> open,
                             AnchoredPopoverSpec spec) {
  QWidget* window = anchor->window();
  toolkit::OverlayHost* host = toolkit::OverlayHost::of(window);
  auto on_close = std::make_shared<std::function<void()>>(std::move(spec.on_close));
  // The layer's own id: the opener (and its signal) can go while the card stays shown and
  // takes keys, and an Escape then still closes it.
  auto shown = std::make_shared<std::optional<OverlayId>>();
  // Closing when closed only runs the close callback.
  auto close = [host = QPointer<toolkit::OverlayHost>(host), open, on_close, shown] {
    if (!open.is_alive()) {
      // The opener is gone, and its close callback with it: only the layer goes.
      if (host && *shown) host->remove(**shown);
      shown->reset();
      return;
    }
    if (const auto id = open.get_untracked()) {
      if (host) host->remove(*id);
      open.set(std::nullopt);
    }
    shown->reset();
    if (*on_close) (*on_close)();
  };
  if (open.get_untracked()) {
    close();
    return;
  }

  const QPoint at = anchor->mapTo(window, QPoint(0, 0));
  const logic::PopoverAnchor rect{static_cast<double>(at.x()), static_cast<double>(at.y()),
                                  static_cast<double>(anchor->width()),
                                  static_cast<double>(anchor->height())};
  // The popover lives in the window's overlays, not in the opener's tree, so what its build
  // makes belongs to the layer's own scope and ends with the layer: opened from inside an
  // effect, it would belong to that run and be disposed by the effect's next run while the
  // card stays shown and takes keys.
  auto* layer = reactive::Scope::root().run([] { return new toolkit::View(toolkit::Axis::Row); });
  // The click catcher: a press anywhere outside the card closes and stops there.
  layer->set_on_click([close] {
    close();
    return EventFlow::Stop;
  });
  const double width = spec.width;
  auto* card = layer->scope().run([&] {
    return reactive::untrack([&] {
      auto* c = new toolkit::View(toolkit::Axis::Column);
      toolkit::bind(c, [width] { return popover_box_style(width); });
      c->set_on_click([] { return EventFlow::Stop; });
      c->setParent(layer);
      if (QWidget* content = spec.content(close)) c->add(content);
      return c;
    });
  });
  const logic::PopoverPoint start = logic::initial_popover_position(rect, spec.options, width);
  card->move(static_cast<int>(start.x), static_cast<int>(start.y));
  card->show();

  toolkit::OverlaySpec overlay;
  overlay.z = 2000;
  overlay.fill_window = true;
  overlay.on_key = [close](const QKeyEvent& e) {
    if (e.key() != Qt::Key_Escape) return EventFlow::Continue;
    close();
    return EventFlow::Stop;
  };
  layer->set_on_key(overlay.on_key);
  layer->setFocusPolicy(Qt::StrongFocus);
  *shown = host->add(layer, std::move(overlay));
  open.set(*shown);
  new CardPlacement(card, rect, spec.options);
  card->adjustSize();
  // A card with a field takes what is typed at once (Amount's Min); else the layer keeps the
  // keys. The window's overlay focus leaves a focus put inside the card where it is.
  QWidget* field = nullptr;
  for (QWidget* c : toolkit::controls_in_reading_order(card))
    if (toolkit::is_text_input(c)) {
      field = c;
      break;
    }
  if (field) {
    toolkit::focus_control(field,
                           toolkit::last_press_was_key() ? Qt::OtherFocusReason : Qt::MouseFocusReason);
  } else {
    layer->setFocus();
  }
}

AnchorWatch::AnchorWatch(QWidget* anchor, app::components::AnchorTrack track)
    : QObject(anchor), anchor_(anchor), track_(std::move(track)) {
  for (QWidget* w = anchor; w && !w->isWindow(); w = w->parentWidget()) w->installEventFilter(this);
}

AnchorWatch::~AnchorWatch() {
  if (host_ && last_) host_->remove(*last_);
}

void AnchorWatch::opened() {
  if (!anchor_) return;
  host_ = toolkit::OverlayHost::find(anchor_->window());
  last_ = track_.open.is_alive() ? track_.open.get_untracked() : std::nullopt;
  for (QWidget* w = anchor_->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    w->installEventFilter(this);
}

void AnchorWatch::follow() {
  if (!anchor_ || !track_.origin.is_alive()) return;
  const QPoint at = anchor_->mapTo(anchor_->window(), QPoint(0, 0));
  QPointer<toolkit::OverlayHost> host = host_;
  logic::follow_origin(track_, {double(at.x()), double(at.y())}, track_.open,
                       [host](uint64_t id) {
                         if (host) host->remove(id);
                       },
                       {});
}

bool AnchorWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move) follow();
  return QObject::eventFilter(watched, event);
}

}  // namespace vek::app::ui::components
