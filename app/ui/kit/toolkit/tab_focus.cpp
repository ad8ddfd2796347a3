#include "app/ui/kit/toolkit/tab_focus.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/logic/kit/components/arrow_walk.h"
#include "app/logic/kit/theme/focus_ring.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_focus.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::toolkit {

namespace {

// Above every layer a binding lays.
constexpr int kRingLayer = 1000;

// Whether a focus gain came from the keyboard. The window's own activation hands the focus
// back where it was: the ring returns only if it showed when the window went inactive.
bool ring_for(Qt::FocusReason reason, bool ringed_when_left) {
  switch (reason) {
    case Qt::MouseFocusReason: return false;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: return ringed_when_left;
    default: return true;
  }
}

// The property a control reached by Tab carries, so the window's key routing can tell it;
// its value is the ClickKeys.
constexpr const char* kClicksOnKeys = "vek_clicks_on_keys";

bool is_click_key(const QKeyEvent& key, ClickKeys keys) {
  const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!plain) return false;
  if (key.key() == Qt::Key_Space) return true;
  return keys == ClickKeys::SpaceAndEnter && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

ClickKeys click_keys_of(const QWidget* control) {
  const QVariant keys = control->property(kClicksOnKeys);
  return keys.isValid() ? static_cast<ClickKeys>(keys.toInt()) : ClickKeys::SpaceAndEnter;
}

constexpr const char* kTabGroup = "vek-tab-group";
constexpr const char* kFocusedAt = "vek-tab-focused-at";

// When a member of a tab group last took the focus, so that Tab comes back to it.
void note_focused(QWidget* w) {
  static qulonglong focuses = 0;
  if (w->property(kTabGroup).isValid()) w->setProperty(kFocusedAt, ++focuses);
}

class TabFocus final : public QObject {
 public:
  TabFocus(View* view, ClickKeys keys) : QObject(view), view_(view), keys_(keys) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A view going away loses its focus after its own part is gone: nothing to restyle.
    if (watched != view_ || !qobject_cast<View*>(watched)) return false;
    switch (event->type()) {
      case QEvent::FocusIn: {
        const auto reason = static_cast<const QFocusEvent*>(event)->reason();
        note_focused(view_);
        ringed_ = ring_for(reason, ringed_);
        view_->set_layer(kRingLayer, {});
        if (ringed_) view_->set_layer(kRingLayer, app::theme::focus_ring(view_->base_style()));
        return false;
      }
      case QEvent::FocusOut: {
        const auto reason = static_cast<const QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ringed_ = false;
        view_->set_layer(kRingLayer, {});
        return false;
      }
      case QEvent::KeyPress: {
        if (!is_click_key(*static_cast<const QKeyEvent*>(event), keys_)) return false;
        if (view_->states().disabled) return true;
        view_->dispatch_click();
        return true;
      }
      default: return false;
    }
  }

 private:
  View* view_;
  ClickKeys keys_;
  bool ringed_ = false;
};

// Where Tab may go: shown, enabled, taking Tab, and not handing its focus on to another.
// A scroll area is passed by (it wears no ring, and the focus scrolls it to its controls),
// unless it is a text area one types into.
bool is_tab_stop(const QWidget* w) {
  if (!w->isVisible() || !w->isEnabled() || w->focusProxy()) return false;
  if (qobject_cast<const QAbstractScrollArea*>(w) && !w->testAttribute(Qt::WA_InputMethodEnabled))
    return false;
  if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) return false;
  const auto* view = qobject_cast<const View*>(w);
  return !view || !view->states().disabled;
}

// A view that turns the pointer into a hand is a control, though its page built it by
// hand: Tab reaches it as it reaches the kit's controls (the ring and Space are given to
// it when it is first reached). One inside another control is that control's part.
bool is_pointer_control(const QWidget* w) {
  const auto* view = qobject_cast<const View*>(w);
  if (!view || !view->isVisible() || !view->isEnabled() || view->states().disabled) return false;
  return view->effective_style().cursor == app::theme::Cursor::Pointer;
}

bool inside_pointer_control(const QWidget* w, const QWidget* root) {
  for (const QWidget* up = w->parentWidget(); up && up != root; up = up->parentWidget()) {
    if (is_pointer_control(up) || is_tab_stop(up)) return true;
  }
  return false;
}

// The controls live under: the topmost overlay that holds the focus, else the whole window.
QWidget* tab_root(QWidget* window) {
  QWidget* overlay = focus_holding_overlay(window);
  return overlay ? overlay : window;
}

// The widgets from `root` down to `w`, both included.
std::vector<const QWidget*> path_to(const QWidget* root, const QWidget* w) {
  std::vector<const QWidget*> path;
  for (const QWidget* at = w; at; at = at->parentWidget()) {
    path.push_back(at);
    if (at == root) break;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Two children of one parent in reading order: along the box's axis for a row or a
// column, else top to bottom and then left to right; as built when they share a place.
bool reads_before(const QWidget* parent, const QWidget* a, const QWidget* b) {
  const QPoint pa = a->pos();
  const QPoint pb = b->pos();
  const auto* box = qobject_cast<const View*>(parent);
  if (box && box->axis() == Axis::Row && pa.x() != pb.x()) return pa.x() < pb.x();
  if (box && box->axis() == Axis::Column && pa.y() != pb.y()) return pa.y() < pb.y();
  if (pa.y() != pb.y()) return pa.y() < pb.y();
  if (pa.x() != pb.x()) return pa.x() < pb.x();
  const QObjectList& kids = parent->children();
  return kids.indexOf(a) < kids.indexOf(b);
}

bool path_before(const std::vector<const QWidget*>& a, const std::vector<const QWidget*>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 1; i < n; ++i) {
    if (a[i] != b[i]) return reads_before(a[i - 1], a[i], b[i]);
  }
  return a.size() < b.size();  // a box before what it holds
}

}  // namespace

void take_tab_focus(View* view, ClickKeys keys) {
  view->setFocusPolicy(Qt::TabFocus);
  view->installEventFilter(new TabFocus(view, keys));
  view->setProperty(kClicksOnKeys, static_cast<int>(keys));
}

bool clicks_on_key(const QWidget* control, const QKeyEvent& key) {
  return control->property(kClicksOnKeys).isValid() && is_click_key(key, click_keys_of(control));
}

namespace {
struct Stop {
  QWidget* widget;
  std::vector<const QWidget*> path;
};

// Held by a part of the window read right after `anchor` (see read_after).
class ReadsAfter final : public QObject {
 public:
  ReadsAfter(QWidget* part, QWidget* anchor) : QObject(part), anchor(anchor) { setObjectName(name()); }
  static QString name() { return QStringLiteral("vek-reads-after"); }
  QPointer<QWidget> anchor;
};

bool within(const QWidget* outer, const QWidget* w) { return w == outer || outer->isAncestorOf(w); }

// The stops of each part read after another go, in their own order, right after the last
// stop of that other.
void move_parts_read_after(std::vector<Stop>& stops, QWidget* root) {
  for (const QObject* found : root->findChildren<QObject*>(ReadsAfter::name())) {
    const auto* mark = dynamic_cast<const ReadsAfter*>(found);
    const auto* part = mark ? qobject_cast<const QWidget*>(mark->parent()) : nullptr;
    if (!part) continue;
    const QWidget* anchor = mark->anchor;
    if (!anchor || !within(root, anchor)) continue;
    // After the anchor's last stop; the part keeps its own place while the anchor shows none.
    const auto last =
        std::find_if(stops.rbegin(), stops.rend(), [&](const Stop& s) { return within(anchor, s.widget); });
    if (last == stops.rend()) continue;
    const QWidget* after = last->widget;
    if (within(part, after)) continue;
    std::vector<Stop> moved;
    std::vector<Stop> rest;
    for (Stop& s : stops) (within(part, s.widget) ? moved : rest).push_back(std::move(s));
    const auto at =
        std::next(std::find_if(rest.begin(), rest.end(), [&](const Stop& s) { return s.widget == after; }));
    rest.insert(at, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    stops = std::move(rest);
  }
}

quintptr group_of(const QWidget* w) {
  const QVariant g = w->property(kTabGroup);
  return g.isValid() ? g.value<quintptr>() : 0;
}

qulonglong focused_at(const QWidget* w) { return w->property(kFocusedAt).toULongLong(); }

// A group's members are one stop: the member that took the focus last, else the group's first.
void keep_one_stop_per_group(std::vector<Stop>& stops) {
  std::vector<std::pair<quintptr, const QWidget*>> kept;  // group, its stop
  for (const Stop& s : stops) {
    const quintptr g = group_of(s.widget);
    if (!g) continue;
    auto it = std::find_if(kept.begin(), kept.end(), [g](const auto& k) { return k.first == g; });
    if (it == kept.end())
      kept.emplace_back(g, s.widget);
    else if (focused_at(s.widget) > focused_at(it->second))
      it->second = s.widget;
  }
  std::erase_if(stops, [&](const Stop& s) {
    const quintptr g = group_of(s.widget);
    if (!g) return false;
    return std::find(kept.begin(), kept.end(), std::pair(g, static_cast<const QWidget*>(s.widget))) ==
           kept.end();
  });
}

std::vector<Stop> stops_under(QWidget* root) {
  std::vector<Stop> stops;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (is_tab_stop(w) || (is_pointer_control(w) && !inside_pointer_control(w, root)))
      stops.push_back({w, path_to(root, w)});
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return path_before(a.path, b.path); });
  move_parts_read_after(stops, root);
  keep_one_stop_per_group(stops);
  return stops;
}

// A view reached by Tab wears the ring and takes Space and Enter from then on.
void give_focus(QWidget* target, Qt::FocusReason reason) {
  if (auto* view = qobject_cast<View*>(target); view && !(view->focusPolicy() & Qt::TabFocus))
    take_tab_focus(view);
  target->setFocus(reason);
}

// A control's menu for the keys, held by a child object so it goes with the control.
class KeyMenu final : public QObject {
 public:
  KeyMenu(QWidget* control, std::function<void(QPoint)> open) : QObject(control), open(std::move(open)) {
    setObjectName(name());
  }
  static QString name() { return QStringLiteral("vek-key-menu"); }
  std::function<void(QPoint)> open;
};

KeyMenu* key_menu_of(const QWidget* w) {
  return w->findChild<KeyMenu*>(KeyMenu::name(), Qt::FindDirectChildrenOnly);
}
}  // namespace

void set_key_menu(QWidget* control, std::function<void(QPoint)> open) {
  if (KeyMenu* own = key_menu_of(control)) {
    own->open = std::move(open);
    return;
  }
  new KeyMenu(control, std::move(open));
}

QPoint key_menu_corner(const QWidget& item) {
  // A row half scrolled away: the corner of the part that shows.
  const QRect shown = item.visibleRegion().boundingRect();
  const QRect r = shown.isEmpty() ? item.rect() : shown;
  return item.mapTo(item.window(), QPoint(r.left(), r.bottom()));
}

bool open_key_menu(const QWidget& item) {
  for (const QWidget* w = &item; w; w = w->parentWidget()) {
    if (const KeyMenu* menu = key_menu_of(w); menu && menu->open) {
      // A copy: opening may rebuild what holds the menu.
      const std::function<void(QPoint)> open = menu->open;
      open(key_menu_corner(item));
      return true;
    }
    if (w->isWindow()) break;
  }
  return false;
}

bool open_focused_key_menu(const QWidget* window) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !window || focused->window() != window || !focused->isVisible()) return false;
  return open_key_menu(*focused);
}

bool reached_by_tab(const QWidget* w) { return w && (is_tab_stop(w) || is_pointer_control(w)); }

std::vector<QWidget*> controls_in_reading_order(QWidget* root) {
  std::vector<QWidget*> out;
  for (const Stop& s : stops_under(root)) out.push_back(s.widget);
  return out;
}

void focus_control(QWidget* control, Qt::FocusReason reason) { give_focus(control, reason); }

void join_tab_group(QWidget* member, const void* group) {
  member->setProperty(kTabGroup, QVariant::fromValue(reinterpret_cast<quintptr>(group)));
}

namespace {
// The arrows of a group's member.
class GroupArrows final : public QObject {
 public:
  explicit GroupArrows(QWidget* member) : QObject(member), member_(member) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != member_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    using app::components::ArrowStep;
    switch (key->key()) {
      case Qt::Key_Left: step(ArrowStep::Left); return true;
      case Qt::Key_Up: step(ArrowStep::Up); return true;
      case Qt::Key_Right: step(ArrowStep::Right); return true;
      case Qt::Key_Down: step(ArrowStep::Down); return true;
      case Qt::Key_Escape: member_->clearFocus(); return true;
      default: return false;
    }
  }

 private:
  void step(app::components::ArrowStep arrow) {
    const quintptr group = group_of(member_);
    QWidget* root = member_->window();
    std::vector<QWidget*> members;
    std::vector<app::Rect> places;
    std::optional<size_t> self;
    for (QWidget* w : root->findChildren<QWidget*>()) {
      if (group_of(w) != group || !reached_by_tab(w)) continue;
      if (w == member_) self = members.size();
      const QPoint at = w->mapTo(root, QPoint(0, 0));
      members.push_back(w);
      places.push_back(
          {double(at.x()), double(at.y()), double(at.x() + w->width()), double(at.y() + w->height())});
    }
    if (!self) return;
    const std::optional<size_t> target = app::components::arrow_target(places, *self, arrow);
    if (!target) return;
    QWidget* next = members[*target];
    const bool back = arrow == app::components::ArrowStep::Left || arrow == app::components::ArrowStep::Up;
    give_focus(next, back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    scroll_into_view(next, 8, 8);
  }

  QWidget* member_;
};
}  // namespace

void walk_group_by_arrows(QWidget* member, const void* group) {
  using core::keymap::KeyChord;
  using core::keymap::NamedKey;
  join_tab_group(member, group);
  const auto chord = [](NamedKey key) { return KeyChord{core::keymap::Key::named(key)}; };
  declare_own_chords(member, {chord(NamedKey::Up), chord(NamedKey::Down), chord(NamedKey::Left),
                              chord(NamedKey::Right), chord(NamedKey::Escape)});
  member->installEventFilter(new GroupArrows(member));
}

void focus_when_opened(QWidget* entry, reactive::Signal<bool> open) {
  QPointer<QWidget> guard(entry);
  auto was_open = std::make_shared<bool>(false);
  reactive::create_effect([open, guard, was_open] {
    const bool now = open.try_get().value_or(false);
    const bool opened = now && !*was_open;
    *was_open = now;
    if (!opened || !guard) return;
    // The styles show it in this turn; the focus goes to what is shown.
    QTimer::singleShot(0, guard, [guard] {
      if (guard && guard->isVisible()) guard->setFocus(Qt::OtherFocusReason);
    });
  });
}

void read_after(QWidget* part, QWidget* anchor) {
  for (QObject* old : part->findChildren<QObject*>(ReadsAfter::name(), Qt::FindDirectChildrenOnly))
    if (dynamic_cast<ReadsAfter*>(old)) delete old;
  new ReadsAfter(part, anchor);
}

bool move_tab_focus(QWidget* from, bool forward) {
  // Qt asks for the next control too when it hides the focused one: an overlay closing, or
  // a window going away with its children half deleted, whose tree cannot be walked. The
  // focus is let go; the next Tab starts from the window.
  if (QWidget* focused = QApplication::focusWidget(); focused && !focused->isVisible()) {
    focused->clearFocus();
    return true;
  }
  QWidget* window = from->window();
  QWidget* root = tab_root(window);
  const std::vector<Stop> stops = stops_under(root);
  if (stops.empty()) return false;

  // From the focused widget's place in that order (or where it would stand among them).
  QWidget* focused = QApplication::focusWidget();
  QWidget* target = nullptr;
  if (!focused || focused->window() != window || !root->isAncestorOf(focused)) {
    target = forward ? stops.front().widget : stops.back().widget;
  } else if (const auto self =
                 std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.widget == focused; });
             self != stops.end()) {
    // A stop itself: its neighbours in the list, which a part read after another reorders.
    if (forward)
      target = std::next(self) == stops.end() ? stops.front().widget : std::next(self)->widget;
    else
      target = self == stops.begin() ? stops.back().widget : std::prev(self)->widget;
  } else {
    const std::vector<const QWidget*> here = path_to(root, focused);
    // Not a stop itself: the first stop after it (stops inside it come after it too).
    const auto after = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) {
      return s.widget != focused && !path_before(s.path, here);
    });
    if (forward)
      target = after == stops.end() ? stops.front().widget : after->widget;
    else
      target = after == stops.begin() ? stops.back().widget : std::prev(after)->widget;
  }
  give_focus(target, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  scroll_into_view(target, 8, 8);
  return true;
}

}  // namespace vek::app::ui::toolkit
