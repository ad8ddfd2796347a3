/*
 * Stacks the onboarding over the main window and builds the frame and footer its pages share. The
 * open flag, the page, the anchor's rectangle and the overlay's size are signals; each layer's
 * style reads them, so a change in one moves or hides the layers without rebuilding them. The card
 * goes the other way as well: its page is built, CardMeasure writes the measured size to a signal,
 * and the card layer's style places itself by that size. Key presses and button clicks change the
 * page or end the tour through the context, which starts the same path again.
 */
#include "app/ui/pages/onboarding/overlay_view.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/window/frame/layer.h"

namespace vek::app::ui::onboarding {

namespace {
using app::theme::Length;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;
using app::components::EventFlow;

// The corners of the widget in the window's coordinates: one of 100 x 40 at (10, 20) gives 10, 20,
// 110, 60. mapTo needs `window` to be an ancestor of `w`.
app::Rect rect_in(const QWidget& w, const QWidget& window) {
  const QPoint o = w.mapTo(&window, QPoint(0, 0));
  return {double(o.x()), double(o.y()), double(o.x() + w.width()), double(o.y() + w.height())};
}

// Absolutely placed at a rectangle of the window; hidden when there is none.
StyleRecord placed(const std::optional<app::Rect>& r, int z) {
  StyleRecord s;
  s.position = app::theme::Position::Absolute;
  s.z_index = z;
  // Without a rectangle only the display matters, so the insets and the size stay unset.
  if (!r) {
    s.display = app::theme::Display::None;
    return s;
  }
  s.inset.left = r->x0;
  s.inset.top = r->y0;
  // A rectangle whose edges have crossed would have a negative extent; it becomes an empty one
  // instead.
  s.width = Length::px(std::max(r->width(), 0.0));
  s.height = Length::px(std::max(r->height(), 0.0));
  return s;
}

// Keeps the card's measured size: its frame's width and the height that width needs.
class CardMeasure final : public QObject {
 public:
  // The layer is the parent, so the measurer lives exactly as long as the layer it filters.
  CardMeasure(QWidget* layer, reactive::Signal<logic::Size> size)
      : QObject(layer), layer_(layer), size_(size) {
    layer->installEventFilter(this);
  }
  // The page's card, not the layer: the layer is held at the size measured last.
  void measure() {
    // A deferred call or a late event may come when the signal is already disposed; reading it
    // then must be avoided.
    if (!layer_ || !size_.is_alive()) return;
    QWidget* card = nullptr;
    for (QWidget* w :
         layer_->findChildren<QWidget*>(QStringLiteral("onboarding-card"), Qt::FindDirectChildrenOnly))
      if (!w->isHidden()) card = w;
    // An empty view stands in while the overlay is closed and carries no card name, so the last
    // measured size is kept.
    if (!card) return;
    // The card's texts settle their fonts once placed: its own layout requests say so.
    if (card != watched_card_) {
      // Each page brings a new card, so the filter moves on with it. Events of an earlier card no
      // longer match watched_card_ and are ignored.
      watched_card_ = card;
      card->installEventFilter(this);
    }
    // The frame's own width: its hint also counts what its wrapped texts would take on one line.
    const int w = std::min(card->sizeHint().width(), card->maximumWidth());
    // Wrapped text grows taller as it narrows, so the height is asked for the width just chosen: a
    // hint of 900 under a maximum of 560 is measured at 560.
    const int h = card->hasHeightForWidth() ? card->heightForWidth(w) : card->sizeHint().height();
    const logic::Size next{double(w), double(h)};
    // Setting the size restyles the layer, which can request layout and land here again. Writing
    // only a changed size ends that loop, and the untracked read keeps a caller from subscribing
    // to its own result.
    if (logic::size_changed(size_.get_untracked(), next)) size_.set(next);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((watched == layer_ || watched == watched_card_) &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
      measure();
    // The filter only listens: the event still goes on to the layer or the card.
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> layer_;
  QPointer<QWidget> watched_card_;
  reactive::Signal<logic::Size> size_;
};

toolkit::OverlaySpec at_z(int z) {
  toolkit::OverlaySpec spec;
  spec.z = z;
  return spec;
}

// A full-strength layer under the card, which sits at 2601. It swallows clicks, so the controls it
// covers can't be pressed.
toolkit::View* panel_layer(QWidget* window, std::function<StyleRecord()> style, const char* name) {
  toolkit::View* layer = frame::add_layer(window, toolkit::Axis::Column, std::move(style), at_z(2600));
  layer->setObjectName(QString::fromUtf8(name));
  layer->set_on_click([] { return EventFlow::Stop; });
  return layer;
}

// Only the nearest scroll area above the widget is moved; outer ones stay as they are. A null
// widget, as from a cleared guard, does nothing.
void scroll_into_view(QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(p)) {
      area->ensureWidgetVisible(w, 0, 0);
      return;
    }
  }
}
}  // namespace

void register_anchor(uint8_t key, QWidget* widget, QWidget* window) {
  QPointer<QWidget> guard(widget);
  QPointer<QWidget> host(window);
  // Both callbacks outlive this call and hold guarded pointers. A widget that is hidden, for
  // instance on a page not shown, gives no rectangle just as a destroyed one does.
  logic::register_tour_anchor(key, {[guard, host]() -> std::optional<app::Rect> {
                                      if (!guard || !host || !guard->isVisible()) return std::nullopt;
                                      return rect_in(*guard, *host);
                                    },
                                    [guard] { scroll_into_view(guard); }});
}

void install_slots(QWidget* window, const state::AppState& s, const logic::OnboardingContext& c) {
  if (!s.shared) return;
  QPointer<QWidget> host(window);
  // Views that register through the state measure themselves in their top-level window.
  s.shared->callbacks.pages.register_tour_anchor =
      std::make_shared<const std::function<void(uint32_t, std::function<Rect()>)>>(
          [host](uint32_t key, std::function<Rect()> window_rect) {
            logic::register_tour_anchor(static_cast<uint8_t>(key),
                                        {[host, window_rect]() -> std::optional<app::Rect> {
                                           if (!host || !window_rect) return std::nullopt;
                                           app::Rect r = window_rect();
                                           // The views measure in the top-level window, the layers
                                           // in the host. With the host 30 below the top, a
                                           // rectangle from 130 to 170 becomes 100 to 140. The
                                           // offset is taken at each call because the host may
                                           // have moved.
                                           const QPoint o = host->mapTo(host->window(), QPoint(0, 0));
                                           r.x0 -= o.x();
                                           r.x1 -= o.x();
                                           r.y0 -= o.y();
                                           r.y1 -= o.y();
                                           return r;
                                         },
                                         {}});
          });
  s.shared->callbacks.pages.replay_onboarding = std::make_shared<const std::function<void()>>(
      [page = c.page, open = c.open] { logic::replay(page, open); });
}

OverlayLayers install_overlay_layers(QWidget* window, logic::OnboardingContext c,
                                     std::function<logic::OpenSurfaces()> surfaces,
                                     std::shared_ptr<app::animation::Scheduler> scheduler) {
  OverlayLayers out;
  out.context = c;
  out.spotlight = logic::make_spotlight();
  // A provisional size, used to place the card until its first measurement arrives.
  out.card_size = reactive::create_signal(logic::Size{400, 200});
  const auto spot = out.spotlight;
  const auto card_size = out.card_size;
  const auto overlay_size = c.overlay_size;
  {
    // Seeded before the layers exist, so their first styles already have the window's size and
    // needn't wait for a resize.
    const logic::Size now{double(window->width()), double(window->height())};
    if (logic::size_changed(overlay_size.get_untracked(), now)) overlay_size.set(now);
  }
  toolkit::watch_size(window, [overlay_size](double w, double h) {
    if (overlay_size.is_alive() && logic::size_changed(overlay_size.get_untracked(), {w, h}))
      overlay_size.set({w, h});
  });

  // Gates the dim panels, the ring and the card. The shield reads the open flag directly instead,
  // so it doesn't wait for the spotlight to be ready.
  auto shown = [c, spot] { return c.open.get() && spot.ready.get(); };
  // Runs inside the style functions, so they follow the page, the anchor and the overlay's size.
  // Only a tour step has padding round its anchor; other pages use 0.
  auto geometry = [c, spot, overlay_size] {
    const logic::OnboardingPage page = c.page.get();
    const double pad = logic::is_tour_step(page) ? logic::step_padding(page) : 0;
    return logic::spotlight_geometry(spot.anchor_rect.get(), pad, overlay_size.get());
  };

  // (1) The input shield: only while there is no anchor, so the ring's hole lets clicks through.
  panel_layer(
      window, [c, spot] { return logic::shield_style(c.open.get() && !spot.anchor_rect.get()); },
      "onboarding-shield");
  // (2)-(5) The dim panels.
  using Pick = std::optional<app::Rect> logic::SpotlightGeometry::*;
  // Member pointers let one loop build four layers that differ only in the side of the geometry
  // they read.
  const std::pair<Pick, const char*> panels[] = {{&logic::SpotlightGeometry::top, "onboarding-dim-top"},
                                                 {&logic::SpotlightGeometry::bottom, "onboarding-dim-bottom"},
                                                 {&logic::SpotlightGeometry::left, "onboarding-dim-left"},
                                                 {&logic::SpotlightGeometry::right, "onboarding-dim-right"}};
  for (const auto& [pick, name] : panels) {
    panel_layer(
        window,
        [shown, geometry, pick = pick] {
          // The geometry is computed only while shown. A side it leaves empty hides its panel, the
          // same as a closed overlay does.
          StyleRecord s = placed(shown() ? geometry().*pick : std::nullopt, 2600);
          s.background = app::theme::color(T::BgBackdrop);
          return s;
        },
        name);
  }
  // (6) The ring: drawn only, clicks pass to the anchored control.
  toolkit::View* ring = frame::add_layer(
      window, toolkit::Axis::Column,
      [shown, geometry] {
        StyleRecord s = placed(shown() ? geometry().ring : std::nullopt, 2600);
        s.set_border(2, app::theme::color(T::TextAccent));
        s.radius = 8;
        return s;
      },
      at_z(2600));
  ring->setObjectName(QStringLiteral("onboarding-ring"));
  ring->setAttribute(Qt::WA_TransparentForMouseEvents);
  // (7) The card layer; it takes the tour's keys while no palette or dialog is over it.
  toolkit::OverlaySpec card_spec = at_z(2601);
  // The key handler must be in the spec before the layer is created, so it shares this pointer,
  // which is filled in once the layer exists.
  auto card_ref = std::make_shared<QPointer<QWidget>>();
  card_spec.on_key = [c, surfaces, card_ref](const QKeyEvent& e) {
    if (surfaces) {
      const logic::OpenSurfaces open = surfaces();
      if (open.modal || open.light) return EventFlow::Continue;
    }
    // Keypad Enter carries the keypad modifier and must still count as a plain key. Any other
    // modifier leaves the key alone, so Shift+Right doesn't turn the page.
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) return EventFlow::Continue;
    // A control of the card with the focus (Back, Skip tour, a setup choice) takes Return
    // itself; one under the card never sees the card's keys.
    const bool enter = e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
    // This holds for Return and Enter only: with Back focused, Return presses Back, while the
    // right arrow still moves on to the next page.
    if (QWidget* focused = QApplication::focusWidget();
        enter && focused && *card_ref && (*card_ref)->isAncestorOf(focused))
      return EventFlow::Continue;
    std::optional<logic::CardKey> key;
    switch (e.key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Right: key = logic::CardKey::Next; break;
      case Qt::Key_Left: key = logic::CardKey::Back; break;
      case Qt::Key_Escape: key = logic::CardKey::End; break;
      default: break;
    }
    // A key is consumed only when it maps to a card action and that action reports it was taken;
    // Tab, for one, always passes on.
    return key && logic::card_key(c, *key) ? EventFlow::Stop : EventFlow::Continue;
  };
  toolkit::View* card = frame::add_layer(
      window, toolkit::Axis::Column,
      [shown, spot, overlay_size, card_size] {
        StyleRecord s;
        s.position = app::theme::Position::Absolute;
        s.z_index = 2601;
        if (!shown()) {
          s.display = app::theme::Display::None;
          return s;
        }
        // Reading the measured size here closes the circle: a new measurement places and sizes the
        // layer again.
        const logic::Size size = card_size.get();
        const app::Point at = logic::place_card(spot.anchor_rect.get(), overlay_size.get(), size);
        s.inset.left = at.x;
        s.inset.top = at.y;
        s.width = Length::px(size.width);
        s.height = Length::px(size.height);
        return s;
      },
      std::move(card_spec));
  card->setObjectName(QStringLiteral("onboarding-card-layer"));
  *card_ref = card;
  card->set_on_click([] { return EventFlow::Stop; });
  auto* measure = new CardMeasure(card, card_size);
  card->scope().run([&] {
    toolkit::dyn_child(card, [c, measure]() -> QWidget* {
      // Page and open are read outside the untracked part, so they alone rebuild the card. Signals
      // read while a page is being built don't, which would otherwise throw away its widgets and
      // focus.
      const logic::OnboardingPage page = c.page.get();
      const bool open = c.open.get();
      QWidget* body = reactive::untrack(
          [&] { return open ? page_body(c, page) : static_cast<QWidget*>(new toolkit::View); });
      // The new card joins the layer only after this function returns, so measuring waits for the
      // next turn of the event loop. With the measurer as context, the call is dropped if the
      // layer is gone by then.
      QTimer::singleShot(0, measure, [measure] { measure->measure(); });
      return body;
    });
  });
  out.card_layer = card;

  logic::install_spotlight_effect(c, spot, scheduler);
  // The key handler holds its own copy of `surfaces`, so this last use may move it away.
  if (surfaces) logic::install_suspend_effect(c, std::move(surfaces), scheduler);
  return out;
}

QWidget* page_body(const logic::OnboardingContext& c, logic::OnboardingPage page) {
  using P = logic::OnboardingPage;
  // The four pages with their own builders come first; what remains is either a tour step or no
  // page at all. The caller takes over the returned widget, which has no parent yet.
  switch (page) {
    case P::Welcome: return welcome_page(c);
    case P::Connect: return sources_step(c);
    case P::Personalize: return personalize_step(c);
    case P::Done: return final_page(c);
    default: break;
  }
  if (logic::is_tour_step(page)) return tour_page(c, page);
  return new toolkit::View;
}

toolkit::View* card_frame(reactive::Signal<logic::Size> overlay_size, QWidget* content, double width) {
  auto* frame = toolkit::box(toolkit::Axis::Column, [overlay_size, width] {
    return app::theme::tour_card_style(width, overlay_size.get().width);
  });
  // CardMeasure finds the card by this name among the layer's direct children; under another name
  // the card would never be measured.
  frame->setObjectName(QStringLiteral("onboarding-card"));
  frame->set_on_click([] { return toolkit::EventFlow::Stop; });
  frame->add(content);
  return frame;
}

toolkit::View* footer(const logic::OnboardingContext& c, logic::OnboardingPage page,
                      const std::string& primary, QWidget* extra) {
  // The targets are fixed for the page when the card is built, and the click handlers copy them
  // along with the context, so nothing refers to this call's locals later.
  const logic::FooterTargets targets = logic::footer_targets(page);
  auto* row = toolkit::box(toolkit::Axis::Row, logic::footer_row_style);
  row->setObjectName(QStringLiteral("onboarding-footer"));
  auto* skip = toolkit::label("Skip tour", logic::skip_link_style);
  skip->setObjectName(QStringLiteral("onboarding-skip"));
  skip->set_on_click([c] {
    logic::finish(c);
    return toolkit::EventFlow::Stop;
  });
  row->add(skip);
  row->add(toolkit::grow_spacer());
  // `extra` may be null; an empty view then takes its slot.
  row->add(extra ? extra : new toolkit::View);
  if (targets.back) {
    components::ButtonSpec back;
    back.label = std::string("Back");
    back.variant = components::ButtonVariant::Ghost;
    back.on_click =
        std::make_shared<const std::function<void()>>([c, to = *targets.back] { logic::go_to_page(c, to); });
    auto* b = components::button(std::move(back));
    b->setObjectName(QStringLiteral("onboarding-back"));
    row->add(b);
  }
  components::ButtonSpec next;
  next.label = primary;
  next.variant = components::ButtonVariant::Primary;
  next.on_click =
      std::make_shared<const std::function<void()>>([c, to = targets.primary] { logic::go_to_page(c, to); });
  auto* p = components::button(std::move(next));
  p->setObjectName(QStringLiteral("onboarding-primary"));
  row->add(p);
  return row;
}

// `card` should be the width given to card_frame for the same page, or the texts wrap for another
// card than the one they are in.
std::function<app::theme::StyleRecord()> within(const logic::OnboardingContext& c, double card,
                                                std::function<app::theme::StyleRecord()> style) {
  return [overlay = c.overlay_size, card, style = std::move(style)] {
    app::theme::StyleRecord s = style();
    // Read on each evaluation, so the limit shrinks with the overlay. Where card_width leaves 400,
    // the texts get 350.
    const double inner = logic::card_width(card, overlay.get().width) - 50;
    // Only a pixel limit can be compared with the inner width: 300 px stays 300 in 350, while a
    // percentage or no limit becomes 350.
    const bool px = s.max_width && s.max_width->unit == app::theme::Length::Unit::Px;
    s.max_width = app::theme::Length::px(px ? std::min(s.max_width->value, inner) : inner);
    return s;
  };
}

QWidget* eyebrow(std::string_view text) { return toolkit::label(text, logic::eyebrow_style); }
QWidget* title(std::string_view text) { return toolkit::label(text, logic::title_style); }

}  // namespace vek::app::ui::onboarding
