/*
 * Builds the toast cards in two forms: a column of cards that slide and collapse, and a single
 * card laid over a slot in the window's bar. The entry list drives both: toast_stack makes a card
 * per entry it selects, and toast_slot_layer shows the front toast. The styles of a card read one
 * presence memo, so they fade together, while clicks, hover and focus go back to the toast
 * functions. For the slot, SlotPlacer computes the layer's geometry and notes whether it reaches
 * below the bar, and PassThrough uses that note to send pointer events to the page underneath.
 */
#include "app/ui/kit/toast/toast_stack.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/logic/kit/animation/presence.h"
#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/toast/card_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/click_through.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::notices {

namespace {

using app::components::EventFlow;
using app::theme::StyleRecord;

// The length is passed because a string_view need not end in a null character. QByteArray takes
// its own copy.
QByteArray svg(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Holds the card at its natural height, shifted right by the slide, with the gap below it;
// a fixed height while leaving clips the card as it collapses.
class SlideBox final : public QWidget {
 public:
  explicit SlideBox(QWidget* content) : content_(content) {
    // Reparenting hands ownership of the card to the box and hides it, hence the show() at the
    // end.
    content->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A layout asks heightForWidth only of a widget whose policy says so. Without this flag
    // wrapped text would get the height of its size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    content->show();
  }

  void set_look(const toast::WrapperLook& look) {
    // An unchanged look stops here, so it causes no new layout.
    if (look == look_) return;
    look_ = look;
    setVisible(look.mounted);
    // The parent layout is told that the height may differ. place() is still needed after it: when
    // the shift alone changes, the box keeps its size and no resize event comes to move the card.
    updateGeometry();
    place();
  }

  QSize sizeHint() const override {
    const int w = content_ ? content_->sizeHint().width() : 0;
    return {w, heightForWidth(w)};
  }
  // Lets a layout make the box smaller than the card instead of holding it at the card's own
  // minimum.
  QSize minimumSizeHint() const override { return {0, 0}; }
  bool hasHeightForWidth() const override { return true; }
  // For example, with a margin of 8 and no fixed height, a card 60 high gives 68. With a fixed
  // height of 30.4 the result is 30 + 8 = 38, whatever the card needs.
  int heightForWidth(int width) const override {
    const int gap = static_cast<int>(std::lround(look_.margin_bottom));
    // Zero means no fixed height, not an empty box: the card's natural height is used. A gone card
    // is hidden through `mounted`, not through a height of zero.
    if (look_.height > 0) return static_cast<int>(std::lround(look_.height)) + gap;
    return content_height(width) + gap;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    place();
    QWidget::resizeEvent(event);
  }
  // The box has no layout object, so Qt reports a child's changed size hint to it as a
  // LayoutRequest event, and nothing else would act on it.
  bool event(QEvent* event) override {
    // The card's size hint changed (a font, a wrapped line): take its new height.
    if (event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      place();
    }
    return QWidget::event(event);
  }

 private:
  int content_height(int width) const {
    if (!content_) return 0;
    // heightForWidth gives a negative number when a widget has no answer; the size hint then
    // decides.
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(width) : -1;
    return h >= 0 ? h : content_->sizeHint().height();
  }
  void place() {
    if (!content_) return;
    const int shift = static_cast<int>(std::lround(look_.shift_right));
    // The card gets its full natural height even when the box is lower. Qt clips children to their
    // parent, so the lower part is cut off and the text does not reflow during the collapse.
    content_->setGeometry(shift, 0, width(), content_height(width()));
  }

  QPointer<QWidget> content_;
  toast::WrapperLook look_;
};

// Pointer enter and leave, and the keyboard focus coming and going, hold and release the
// toast; a resize records the card's height while it is shown.
class CardWatcher final : public QObject {
 public:
  // The card is the parent, so the watcher is deleted with it. `measured` is shared: in toast_card
  // the presence effect reads the height that is recorded here.
  CardWatcher(QWidget* card, toast::ToastEntry entry, std::shared_ptr<double> measured)
      : QObject(card), entry_(std::move(entry)), measured_(std::move(measured)) {
    card->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::FocusIn: toast::on_pointer_enter(entry_); break;
      case QEvent::Leave:
      case QEvent::FocusOut: toast::restart_dismiss_timer(entry_.deadline, entry_.hovered); break;
      // The height is written through the shared pointer, together with the entry's visible
      // signal, so that record_card_height can tell a shown card from a leaving one.
      case QEvent::Resize: {
        const int h = static_cast<QResizeEvent*>(event)->size().height();
        toast::record_card_height(*measured_, entry_.visible, 0, h);
        break;
      }
      default: break;
    }
    // Nothing is consumed: the base filter returns false and the card still handles the event
    // itself.
    return QObject::eventFilter(watched, event);
  }

 private:
  toast::ToastEntry entry_;
  std::shared_ptr<double> measured_;
};

// Both fields count: `present` may change while the value stays the same, and readers of the memo
// must hear of that too.
bool same_sample(const app::animation::PresenceSample& a, const app::animation::PresenceSample& b) {
  return a.value == b.value && a.present == b.present;
}

// One presence per card; every style of the card reads it, so its parts fade as one.
reactive::Memo<app::animation::PresenceSample> card_presence(const reactive::Scope& scope,
                                                             reactive::Signal<bool> visible) {
  // Shared by the effect and the memo, both of which may run long after this function has
  // returned.
  auto state = std::make_shared<app::animation::PresenceState>();
  return scope.run([&] {
    app::animation::presence_effect(visible, app::animation::MotionKind::Quad180,
                                    app::animation::Follow::Enabled, state);
    return reactive::create_memo<app::animation::PresenceSample>(
        [visible, state]() -> app::animation::PresenceSample {
          // The signal comes from the entry and can be gone while the card still exists, so it is
          // tested before it is read.
          if (!visible.is_alive()) return {};
          return app::animation::presence_value(visible, app::animation::Follow::Enabled, *state);
        },
        same_sample);
  });
}

using Fade = std::function<double()>;

// The kind's icon on its tinted badge, in `badge_style`.
toolkit::View* kind_badge(toast::ToastKind kind, const Fade& value,
                          StyleRecord (*badge_style)(toast::ToastKind, double)) {
  // The two card forms differ here just in `badge_style`: toast_card passes icon_badge_style and
  // slot_card passes slot_badge_style.
  auto* badge = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(badge, [value, kind, badge_style] { return badge_style(kind, value()); });
  auto* icon = new toolkit::SvgIcon(svg(toast::kind_icon_svg(kind)));
  toolkit::bind(icon, [value, kind] { return toast::kind_icon_style(kind, value()); });
  badge->add(icon);
  return badge;
}

// The card's ×, which only closes it; a click elsewhere on the card runs its action first.
void add_close_and_clicks(toolkit::View* card, toast::EntryList entries, const toast::ToastEntry& entry,
                          std::shared_ptr<const toast::ActionHandler> handler, const Fade& value,
                          std::shared_ptr<double> measured) {
  auto* close = new toolkit::View(toolkit::Axis::Row);
  // on_own_button looks for this name to leave presses on the × to the card. Rename both together.
  close->setObjectName(QStringLiteral("toast-close"));
  toolkit::bind(close, [value] { return toast::close_button_style(value()); });
  auto* cross = new toolkit::SvgIcon(svg(toast::close_icon_svg()));
  StyleRecord cross_size;
  cross_size.width = app::theme::Length::px(11);
  cross_size.height = app::theme::Length::px(11);
  cross->set_layer(0, cross_size);
  close->add(cross);
  card->add(close);
  close->set_on_click([entries, id = entry.toast.id] {
    toast::on_close_click(entries, id);
    // Stops the click at the ×. If it went on to the card, the card's handler would run the
    // toast's action as well.
    return EventFlow::Stop;
  });
  // The lambda holds the shared handler, which keeps it alive as long as the card can be clicked.
  // It may be null, and on_card_click then gets a null pointer.
  card->set_on_click([entries, entry, handler] {
    toast::on_card_click(entries, entry, handler.get());
    return EventFlow::Stop;
  });
  // The pointer is not kept: the card owns the watcher as its child.
  new CardWatcher(card, entry, std::move(measured));
}

}  // namespace

// Returns the SlideBox, not the card inside it, because the box is what takes part in the parent's
// layout and collapses.
QWidget* toast_card(toast::EntryList entries, const toast::ToastEntry& entry,
                    std::shared_ptr<const toast::ActionHandler> handler) {
  const toast::Toast& t = entry.toast;
  const toast::ToastKind kind = t.kind;
  // A null pointer and an empty function both count as having no handler.
  const bool action_shown = toast::shows_action(t, handler && *handler);
  const bool has_body = t.body.has_value();

  auto* card = new toolkit::View(toolkit::Axis::Row);
  card->setObjectName(QStringLiteral("toast-card"));
  auto* box = new SlideBox(card);
  // The presence and the effect below are created in the box's scope, so they are tied to this
  // widget and not to the scope of the caller.
  const reactive::Scope scope = toolkit::scope_of(box);
  // Zero until CardWatcher records a resize. It is a plain number, not a signal: a new height does
  // not rerun the effect, which picks it up the next time the presence or `visible` changes.
  auto measured = std::make_shared<double>(0);
  const reactive::Signal<bool> visible = entry.visible;
  const auto presence = card_presence(scope, visible);
  // Style bindings may still ask for the fade after the memo is gone; they get 0 then.
  const Fade value = [presence] { return presence.is_alive() ? presence.get().value : 0.0; };

  // The effect holds a guarded pointer, so a run after the box is deleted does nothing to it.
  QPointer<SlideBox> guard(box);
  scope.run([&] {
    reactive::create_effect([guard, presence, visible, measured] {
      if (!presence.is_alive()) return;
      const app::animation::PresenceSample sample = presence.get();
      const bool shown = visible.is_alive() && visible.get();
      if (guard)
        guard->set_look(toast::presence_wrapper_look(sample.value, sample.present, shown, *measured));
    });
  });

  toolkit::bind(card, [value, action_shown] { return toast::card_style(value(), action_shown); });
  card->add(kind_badge(kind, value, toast::icon_badge_style));

  auto* text = new toolkit::View(toolkit::Axis::Column);
  StyleRecord column;
  column.flex_grow = 1;
  column.min_width = app::theme::Length::px(1);  // positive, so the column may narrow
  text->set_layer(0, column);
  auto* title = new toolkit::TextLabel(toolkit::text_of(t.title));
  toolkit::bind(title, [value] { return toast::title_style(value()); });
  text->add(title);
  // The body and action labels are made even when the toast has neither. The flags `has_body` and
  // `action_shown` go to their styles, which settle how a missing one looks.
  auto* body = new toolkit::TextLabel(has_body ? toolkit::text_of(*t.body) : QString());
  toolkit::bind(body, [value, has_body] { return toast::body_style(has_body, value()); });
  text->add(body);
  auto* action = new toolkit::TextLabel(toolkit::text_of(toast::action_label(t.action)));
  toolkit::bind(action, [value, action_shown] { return toast::action_style(action_shown, value()); });
  text->add(action);
  card->add(text);
  // `handler` is moved away here, so `action_shown`, which tests it, has to be computed earlier.
  add_close_and_clicks(card, entries, entry, std::move(handler), value, measured);
  return box;
}

namespace {

// Passing and Staying split the entries by `until_dismissed`: an entry is in exactly one of them,
// and in All as well. The last return serves a value outside the enum.
bool in_set(const toast::ToastEntry& e, CardSet set) {
  switch (set) {
    case CardSet::All: return true;
    case CardSet::Passing: return !e.toast.until_dismissed;
    case CardSet::Staying: return e.toast.until_dismissed;
  }
  return true;
}

// Copies the matching entries in list order. A list that is already gone counts as empty.
std::vector<toast::ToastEntry> entries_in(const toast::EntryList& entries, CardSet set) {
  if (!entries.is_alive()) return {};
  return entries.with([set](const std::vector<toast::ToastEntry>& list) {
    std::vector<toast::ToastEntry> out;
    for (const toast::ToastEntry& e : list)
      if (in_set(e, set)) out.push_back(e);
    return out;
  });
}

// Like entries_in, but stops at the first match and copies no entries. A list that is gone gives
// false.
bool any_in(const toast::EntryList& entries, CardSet set) {
  return entries.is_alive() && entries.with([set](const std::vector<toast::ToastEntry>& list) {
    return std::any_of(list.begin(), list.end(),
                       [set](const toast::ToastEntry& e) { return in_set(e, set); });
  });
}

}  // namespace

toolkit::View* toast_stack(toast::EntryList entries, std::shared_ptr<const toast::ActionHandler> handler,
                           CardSet set) {
  auto* stack = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  stack->set_layer(0, s);
  // The toast's id is the key that tells cards apart, so ids must be unique within the list. The
  // filter is part of the source function and is applied again whenever that runs.
  toolkit::keyed_list<toast::ToastEntry, uint64_t>(
      stack, [entries, set] { return entries_in(entries, set); },
      [](const toast::ToastEntry& e) { return e.toast.id; },
      [entries, handler](const toast::ToastEntry& e) { return toast_card(entries, e, handler); });
  return stack;
}

toolkit::View* notice_strip(toast::EntryList entries, std::shared_ptr<const toast::ActionHandler> handler) {
  auto* strip = new toolkit::View(toolkit::Axis::Column);
  strip->setObjectName(QStringLiteral("notice-strip"));
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  // Keeps the strip at its full height when the column around it is short of space.
  s.flex_shrink = 0;
  // The cards' own gap below them closes the strip.
  s.padding = {toast::kStackInset, toast::kStackInset, 0, toast::kStackInset};
  strip->set_layer(0, s);
  strip->add(toast_stack(entries, std::move(handler), CardSet::Staying));
  // Without this the strip's padding would leave an empty band when no staying toast is in the
  // list.
  toolkit::show_when(strip, [entries] { return any_in(entries, CardSet::Staying); });
  return strip;
}

namespace {

// The text of the key that runs the shown toast's action, as the keymap binds it.
std::string action_key_text() {
  // An empty text results both when there is no keymap and when the action has no shortcut.
  const auto map = app::components::current_keymap();
  if (!map) return {};
  return keymap::shortcut_for_action(
             core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::RunToastAction),
             map->bindings)
      .value_or(std::string());
}

// mapTo requires `window` to be an ancestor of `w`. The result is in window coordinates, the same
// for all the rooms, so they can be compared.
toast::SlotRoom room_of(const QWidget* w, QWidget* window) {
  const QPoint at = w->mapTo(window, QPoint(0, 0));
  return {static_cast<double>(at.x()), static_cast<double>(at.y()), static_cast<double>(w->width()),
          static_cast<double>(w->height())};
}

// Position and size are rounded separately: x 10.5 and width 20.4 become 11 and 20.
QRect rounded(const toast::SlotPlace& p) {
  return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
          static_cast<int>(std::lround(p.width)), static_cast<int>(std::lround(p.height))};
}

// Keeps the layer over the card's place whenever the rooms, the window or a panel over the
// bar change.
class SlotPlacer final : public QObject {
 public:
  SlotPlacer(QWidget* window, SlotRooms rooms, QWidget* layer)
      : QObject(layer), window_(window), rooms_(std::move(rooms)), layer_(layer) {
    // Null rooms are skipped by watch(), so `left` and any cover may be missing.
    watch(window);
    watch(rooms_.slot);
    watch(rooms_.left);
    watch(layer);
    for (const QPointer<QWidget>& cover : rooms_.covers) watch(cover);
  }

  // Works in two passes because height depends on width. The first, with height 0, is used for its
  // width alone; the layer is then asked how high it must be, and the second pass gives the real
  // place. With a first width of 320.4, the height is asked for 320.
  void place() {
    if (!window_ || !rooms_.slot || !layer_) return;
    const toast::SlotRoom slot = room_of(rooms_.slot, window_);
    std::optional<toast::SlotRoom> left;
    if (rooms_.left) left = room_of(rooms_.left, window_);
    const std::optional<double> covered = covered_from(slot);
    // The card's height for the width it gets: a long text wraps onto more lines.
    const std::optional<double> under = bar_bottom();
    const toast::SlotPlace first = toast::toast_card_place(slot, left, covered, 0, under);
    const int across = static_cast<int>(std::lround(first.width));
    // With no width there is nothing to wrap, so the height stays 0.
    const int tall = across > 0 && layer_->hasHeightForWidth() ? layer_->heightForWidth(across) : 0;
    const toast::SlotPlace p = toast::toast_card_place(slot, left, covered, tall, under);
    // With the bar's bottom at 48, a card at y 8 and 56 high ends at 64 and reaches over the page;
    // one 36 high ends at 44 and does not. Without a bar or a width the answer is false.
    over_page_ = under && p.width > 0 && p.y + p.height > *under;
    const QRect at = rounded(p);
    // An unchanged rectangle is not set again, so a layout request that alters nothing ends here.
    if (layer_->geometry() != at) layer_->setGeometry(at);
  }
  // Whether the card reaches over the page's own controls: dropped under the bar, or grown
  // down from it for a long text.
  bool over_page() const { return over_page_; }

 protected:
  // Qt sends Resize and Move once the new geometry is in force, so place() reads current numbers
  // even though a filter runs before the widget's own handler. The events are observed, not
  // consumed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    const bool cover = std::any_of(rooms_.covers.begin(), rooms_.covers.end(),
                                   [&](const QPointer<QWidget>& c) { return c == watched; });
    // A new card asks for a layout: its text may take more lines than the last one's. A
    // drawer sliding in or out moves.
    if ((watched == window_ && type == QEvent::Resize) ||
        ((watched == rooms_.slot || watched == rooms_.left) &&
         (type == QEvent::Resize || type == QEvent::Move)) ||
        (watched == layer_ &&
         (type == QEvent::Show || type == QEvent::Hide || type == QEvent::LayoutRequest)) ||
        (cover &&
         (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)))
      place();
    return QObject::eventFilter(watched, event);
  }

 private:
  void watch(QWidget* w) {
    if (w) w->installEventFilter(this);
  }
  // The bottom edge of the bar holding the slot (its parent when none is named so).
  std::optional<double> bar_bottom() const {
    // Starts from the slot's parent and climbs to the nearest ancestor named "command-bar",
    // stopping below the window. place() has already checked that the slot exists.
    QWidget* bar = rooms_.slot->parentWidget();
    for (QWidget* w = bar; w && w != window_; w = w->parentWidget())
      if (w->objectName() == QStringLiteral("command-bar")) {
        bar = w;
        break;
      }
    if (!bar) return std::nullopt;
    return static_cast<double>(bar->mapTo(window_, QPoint(0, bar->height())).y());
  }
  // The left edge of the leftmost shown panel over the bar's band, if any.
  std::optional<double> covered_from(const toast::SlotRoom& slot) const {
    // The band spans the window's width at the slot's height. Panels with left edges at 900 and
    // 700 that both touch it give 700; a panel wholly above or below the band is ignored.
    std::optional<double> edge;
    // The height is at least 1 because an empty rectangle intersects nothing, which would make a
    // slot without height look uncovered.
    const QRect band(0, static_cast<int>(slot.y), window_->width(),
                     std::max(1, static_cast<int>(slot.height)));
    for (const QPointer<QWidget>& cover : rooms_.covers) {
      // isVisibleTo asks whether the panel would show if the window did, so the answer does not
      // depend on the window being on screen yet.
      if (!cover || !cover->isVisibleTo(window_)) continue;
      const QRect r(cover->mapTo(window_, QPoint(0, 0)), cover->size());
      if (!r.intersects(band) || r.left() >= window_->width()) continue;
      edge = edge ? std::min(*edge, static_cast<double>(r.left())) : r.left();
    }
    return edge;
  }

  QPointer<QWidget> window_;
  SlotRooms rooms_;
  QPointer<QWidget> layer_;
  bool over_page_ = false;
};

// Whether the point lies on the card's × or its action. Asked of the point, not of the widget
// the event is at: a press on the action the action leaves goes on to the card.
bool on_own_button(const QObject* watched, QPoint global) {
  // `watched` can be the card or anything inside it, as PassThrough filters them all. The climb
  // finds the card by its object name.
  const QWidget* card = qobject_cast<const QWidget*>(watched);
  while (card && card->objectName() != QStringLiteral("toast-card")) card = card->parentWidget();
  if (!card) return false;
  // childAt returns the deepest visible child, such as the icon inside the ×, so the search goes
  // outwards through its parents up to the card.
  for (const QWidget* w = card->childAt(card->mapFromGlobal(global)); w && w != card; w = w->parentWidget()) {
    const QString name = w->objectName();
    if (name == QStringLiteral("toast-close") || name == QStringLiteral("toast-action") ||
        name == QStringLiteral("toast-action-key"))
      return true;
  }
  return false;
}

// A mouse event carries positions local to its receiver, so they are computed anew for the target
// from the global point. Button, modifiers and device stay as they were.
QMouseEvent moved_to(const QMouseEvent& e, QWidget* target) {
  const QPointF global = e.globalPosition();
  return QMouseEvent(e.type(), target->mapFromGlobal(global), target->window()->mapFromGlobal(global), global,
                     e.button(), e.buttons(), e.modifiers(), e.pointingDevice());
}

// While the card reaches over the page, the pointer's presses, releases and wheel on it, but on
// its × and its action, go to what lies under it, as if it were not there: a toast must not
// keep the person from the page's controls. The press gives the focus as a real one does.
class PassThrough final : public QObject {
 public:
  PassThrough(QWidget* layer, const SlotPlacer* placer) : QObject(layer), layer_(layer), placer_(placer) {}

  // Covers the widgets that exist at this moment, so it must be called after the card is fully
  // built. A child added later would keep its presses.
  void watch(QWidget* card) {
    card->installEventFilter(this);
    for (QWidget* w : card->findChildren<QWidget*>()) w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        // Each press decides afresh where its gesture goes; a target left from an earlier one must
        // not receive this release.
        target_ = nullptr;
        auto* e = static_cast<QMouseEvent*>(event);
        if (!placer_->over_page() || on_own_button(watched, e->globalPosition().toPoint())) return false;
        QWidget* under = under_point(e->globalPosition().toPoint());
        if (!under) return false;
        // Remembered so that the moves and the release reach the widget that got the press, even
        // if the pointer leaves it or the card stops reaching over the page meanwhile.
        target_ = under;
        give_focus(under);
        QMouseEvent copy = moved_to(*e, under);
        QCoreApplication::sendEvent(under, &copy);
        // Consumes the press, so the card never sees it and does not run its action.
        return true;
      }
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease: {
        if (!target_) return false;
        QPointer<QWidget> to = target_;
        // Cleared before the release is sent, since the receiver may run other code, such as a
        // dialog's event loop, in which this gesture must already be over. `to` keeps the receiver
        // for the send.
        if (event->type() == QEvent::MouseButtonRelease) target_ = nullptr;
        QMouseEvent copy = moved_to(*static_cast<QMouseEvent*>(event), to);
        QCoreApplication::sendEvent(to, &copy);
        return true;
      }
      case QEvent::Wheel: {
        if (!placer_->over_page()) return false;
        auto* e = static_cast<QWheelEvent*>(event);
        // A wheel event has no press to follow, so the widget beneath is looked up each time.
        QWidget* under = under_point(e->globalPosition().toPoint());
        if (!under) return false;
        const QPointF global = e->globalPosition();
        // The phase and both deltas are carried over, so touchpad scrolling stays one continuous
        // gesture for the receiver.
        QWheelEvent copy(under->mapFromGlobal(global), global, e->pixelDelta(), e->angleDelta(), e->buttons(),
                         e->modifiers(), e->phase(), e->inverted(), e->source(), e->pointingDevice());
        QCoreApplication::sendEvent(under, &copy);
        return true;
      }
      default: return false;
    }
  }

 private:
  QWidget* under_point(QPoint global) const {
    if (!layer_) return nullptr;
    return toolkit::widget_under(layer_, layer_->window()->mapFromGlobal(global));
  }
  // What a real press would focus: the first that takes the focus on a click, from the
  // widget pressed outwards.
  static void give_focus(QWidget* pressed) {
    for (QWidget* w = pressed; w; w = w->parentWidget()) {
      // Tests the click bit: StrongFocus contains it and passes, while TabFocus alone does not. A
      // disabled widget is passed over in favour of its parents.
      if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
        w->setFocus(Qt::MouseFocusReason);
        return;
      }
      // Checked after the focus test, so the window itself may take the focus but no widget beyond
      // it. If none accepts, the focus stays where it was.
      if (w->isWindow()) return;
    }
  }

  QPointer<QWidget> layer_;
  // A plain pointer is enough: the placer and this object are both children of the layer and go
  // with it.
  const SlotPlacer* placer_;
  // Null unless a press is being passed on; moves and releases then take their normal way.
  QPointer<QWidget> target_;
};

}  // namespace

// Returns the card itself, with no SlideBox around it: the size and place come from the layer, and
// leaving is shown by the fade in the styles.
QWidget* slot_card(toast::EntryList entries, const toast::ToastEntry& entry,
                   std::shared_ptr<const toast::ActionHandler> handler) {
  const toast::Toast& t = entry.toast;
  const toast::ToastKind kind = t.kind;
  const bool action_shown = toast::shows_action(t, handler && *handler);
  const bool has_body = t.body.has_value();

  auto* card = new toolkit::View(toolkit::Axis::Row);
  // on_own_button climbs to this name, and also looks for "toast-action" and "toast-action-key"
  // below. With other names, presses on the action would go to the page beneath.
  card->setObjectName(QStringLiteral("toast-card"));
  const auto presence = card_presence(card->scope(), entry.visible);
  const Fade value = [presence] { return presence.is_alive() ? presence.get().value : 0.0; };
  toolkit::bind(card, [value, action_shown] { return toast::slot_card_style(value(), action_shown); });
  card->add(kind_badge(kind, value, toast::slot_badge_style));

  auto* text = new toolkit::View(toolkit::Axis::Column);
  StyleRecord column;
  column.flex_grow = 1;
  column.min_width = app::theme::Length::px(1);
  column.justify_content = app::theme::JustifyContent::Center;
  text->set_layer(0, column);
  auto* head = new toolkit::View(toolkit::Axis::Row);
  StyleRecord head_row;
  head_row.width = app::theme::Length::percent(100);
  head_row.column_gap = 8;
  head_row.flex_shrink = 0;
  head_row.align_items = app::theme::AlignItems::Center;
  head->set_layer(0, head_row);
  auto* title = new toolkit::TextLabel(toolkit::text_of(t.title));
  title->setObjectName(QStringLiteral("toast-title"));
  toolkit::bind(title, [value] { return toast::slot_title_style(value()); });
  head->add(title);
  auto* action = new toolkit::TextLabel(toolkit::text_of(toast::action_label(t.action)));
  action->setObjectName(QStringLiteral("toast-action"));
  toolkit::bind(action, [value, action_shown] { return toast::slot_action_style(action_shown, value()); });
  head->add(action);
  // The key that runs the action from wherever the focus is.
  auto* key = new toolkit::TextLabel;
  key->setObjectName(QStringLiteral("toast-action-key"));
  // Bound rather than set once, as the shortcut comes from the current keymap and not from the
  // toast.
  toolkit::bind_text(key, [] { return action_key_text(); });
  toolkit::bind(key, [value, action_shown] { return toast::slot_key_style(action_shown, value()); });
  head->add(key);
  text->add(head);
  auto* body = new toolkit::TextLabel(has_body ? toolkit::text_of(*t.body) : QString());
  body->setObjectName(QStringLiteral("toast-body"));
  toolkit::bind(body, [value, has_body] { return toast::slot_body_style(has_body, value()); });
  text->add(body);
  card->add(text);

  // CardWatcher needs somewhere to record the height, but no collapse reads it here, so the number
  // is not shared further.
  add_close_and_clicks(card, entries, entry, std::move(handler), value, std::make_shared<double>(0));
  return card;
}

toolkit::View* toast_slot_layer(QWidget* window, SlotRooms rooms, toast::EntryList entries,
                                std::shared_ptr<const toast::ActionHandler> handler, int z) {
  auto* layer = new toolkit::View(toolkit::Axis::Row);
  layer->setObjectName(QStringLiteral("toast-slot-layer"));
  StyleRecord fill;
  fill.width = app::theme::Length::percent(100);
  fill.height = app::theme::Length::percent(100);
  layer->set_layer(0, fill);
  // Neither keys nor presses beside the card are the layer's: it holds no focus.
  toolkit::OverlaySpec spec;
  spec.z = z;
  // The layer joins the window's overlay before the placer is made, as its geometry is given in
  // the window's coordinates.
  toolkit::OverlayHost::of(window)->add(layer, std::move(spec));
  // Order matters: the placer needs the finished layer, and PassThrough needs the placer to ask
  // whether the card is over the page.
  auto* placer = new SlotPlacer(window, std::move(rooms), layer);
  auto* pass = new PassThrough(layer, placer);
  // Holds just the id of the front toast, so the card builder below depends on which toast is in
  // front and not on the whole list.
  const auto front = layer->scope().run([&] {
    return reactive::create_memo<std::optional<uint64_t>>([entries]() -> std::optional<uint64_t> {
      if (!entries.is_alive()) return std::nullopt;
      return entries.with([](const std::vector<toast::ToastEntry>& list) {
        // A dismissal changes the entry's flag, not the list: the front follows both.
        for (const toast::ToastEntry& e : list) e.visible.try_get();
        return toast::front_toast(list);
      });
    });
  });
  toolkit::dyn_child(layer, [entries, handler, front, pass = QPointer<PassThrough>(pass)]() -> QWidget* {
    const std::optional<uint64_t> id = front.get();
    if (!id) return nullptr;
    // Building a card may read signals. Untracked, they do not become reasons to rebuild it, which
    // would restart its fade; `front`, read above, stays the trigger.
    return reactive::untrack([&]() -> QWidget* {
      const std::optional<toast::ToastEntry> entry = entries.with_untracked(
          [&](const std::vector<toast::ToastEntry>& list) -> std::optional<toast::ToastEntry> {
            for (const toast::ToastEntry& e : list)
              if (e.toast.id == *id) return e;
            return std::nullopt;
          });
      // The id may no longer be in the list by the time it is looked up; the layer then has no
      // card.
      if (!entry) return nullptr;
      QWidget* card = slot_card(entries, *entry, handler);
      // Called on the finished card, so that its labels and icons are filtered along with it.
      if (pass) pass->watch(card);
      return card;
    });
  });
  toolkit::show_when(layer, [front] { return front.get().has_value(); });
  // The rooms may already have their final size and send no further event, so the first placement
  // is made by hand.
  placer->place();
  return layer;
}

}  // namespace vek::app::ui::notices
