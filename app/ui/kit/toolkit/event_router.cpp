#include "app/ui/kit/toolkit/event_router.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/ui/kit/toolkit/overlay_focus.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/tab_focus.h"

namespace vek::app::ui::toolkit {

namespace {

using keymap::ToolkitKey;

std::optional<ToolkitKey> named_key(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return ToolkitKey::Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return ToolkitKey::Tab;
    case Qt::Key_Space: return ToolkitKey::Space;
    case Qt::Key_End: return ToolkitKey::End;
    case Qt::Key_Home: return ToolkitKey::Home;
    case Qt::Key_PageUp: return ToolkitKey::PageUp;
    case Qt::Key_PageDown: return ToolkitKey::PageDown;
    case Qt::Key_Backspace: return ToolkitKey::Backspace;
    case Qt::Key_Delete: return ToolkitKey::Delete;
    case Qt::Key_Escape: return ToolkitKey::Escape;
    case Qt::Key_Up: return ToolkitKey::ArrowUp;
    case Qt::Key_Down: return ToolkitKey::ArrowDown;
    case Qt::Key_Left: return ToolkitKey::ArrowLeft;
    case Qt::Key_Right: return ToolkitKey::ArrowRight;
    case Qt::Key_Menu: return ToolkitKey::Menu;
    case Qt::Key_Insert: return ToolkitKey::Other;
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    return static_cast<ToolkitKey>(static_cast<int>(ToolkitKey::F1) + (key - Qt::Key_F1));
  }
  if (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) return ToolkitKey::Other;  // modifiers alone
  return std::nullopt;
}

// A widget's own chords, held by a child object so they go with the widget.
class OwnChords final : public QObject {
 public:
  OwnChords(QWidget* widget, std::vector<core::keymap::KeyChord> chords)
      : QObject(widget), chords(std::move(chords)) {
    setObjectName(QStringLiteral("vek-own-chords"));
  }
  std::vector<core::keymap::KeyChord> chords;
};

// The shown overlays of every host between the widget and its window, topmost first: a
// window's overlays may be hosted by the window itself or by its content widget. Equal z
// puts the outer host's first, as its views are drawn over the content.
std::vector<const OverlayHost::Entry*> overlays_over(QWidget* target) {
  std::vector<const OverlayHost::Entry*> out;
  std::vector<QWidget*> chain;
  for (QWidget* w = target; w; w = w->parentWidget()) {
    chain.push_back(w);
    if (w->isWindow()) break;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (const OverlayHost* host = OverlayHost::find(*it)) {
      const auto shown = host->stacked();
      out.insert(out.end(), shown.begin(), shown.end());
    }
  // With nothing focused the window itself receives the key (a focused control went away
  // under a page change): the overlays shown anywhere in it are over what it receives.
  if (target && target->isWindow()) {
    for (const OverlayHost::Entry* e : OverlayHost::stacked_in(target))
      if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  }
  std::stable_sort(out.begin(), out.end(), [](const OverlayHost::Entry* a, const OverlayHost::Entry* b) {
    return a->spec.z > b->spec.z;
  });
  return out;
}

OwnChords* own_chords_of(const QWidget* widget) {
  return widget->findChild<OwnChords*>(QStringLiteral("vek-own-chords"), Qt::FindDirectChildrenOnly);
}

// A field's Escape step, held by a child object so it goes with the field.
class EscapeStep final : public QObject {
 public:
  EscapeStep(QWidget* field, std::function<void()> step) : QObject(field), step(std::move(step)) {
    setObjectName(name());
  }
  static QString name() { return QStringLiteral("vek-escape-step"); }
  std::function<void()> step;
};

bool is_plain_escape(const QKeyEvent& event) {
  return event.key() == Qt::Key_Escape && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Whether the widget lies inside a shown overlay (a dialog's or popover's field): Escape there
// is the overlay's.
bool inside_overlay(QWidget* widget) {
  for (const OverlayHost::Entry* e : overlays_over(widget))
    if (e->view && (e->view == widget || e->view->isAncestorOf(widget))) return true;
  return false;
}

// Escape left by a page's field: its own step first (a search empties its query), then the
// focus goes back to the page in the same press, as Escape leaves every other field (the
// window's keys then reach the page; Tab starts again from the window).
void leave_field_on_escape(QWidget* field) {
  const auto* own = field->findChild<EscapeStep*>(EscapeStep::name(), Qt::FindDirectChildrenOnly);
  if (own && own->step) own->step();
  field->clearFocus();
}

}  // namespace

void set_escape_step(QWidget* field, std::function<void()> step) {
  if (auto* own = field->findChild<EscapeStep*>(EscapeStep::name(), Qt::FindDirectChildrenOnly)) {
    own->step = std::move(step);
    return;
  }
  new EscapeStep(field, std::move(step));
}

void declare_own_chords(QWidget* widget, std::vector<core::keymap::KeyChord> chords) {
  if (OwnChords* own = own_chords_of(widget)) {
    own->chords = std::move(chords);
    return;
  }
  new OwnChords(widget, std::move(chords));
}

bool owns_chord(const QWidget* widget, const core::keymap::KeyChord& chord) {
  const OwnChords* own = own_chords_of(widget);
  return own && std::find(own->chords.begin(), own->chords.end(), chord) != own->chords.end();
}

bool is_text_input(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
      qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
    return true;
  return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

namespace {
bool& last_press_key() {
  static bool key = false;
  return key;
}
}  // namespace

bool last_press_was_key() { return last_press_key(); }

keymap::KeyPress to_key_press(const QKeyEvent& event) {
  keymap::KeyPress press;
  press.kind = event.type() == QEvent::KeyRelease ? keymap::KeyEventKind::Up : keymap::KeyEventKind::Down;
  const Qt::KeyboardModifiers mods = event.modifiers();
  press.control = mods.testFlag(Qt::ControlModifier);
  press.alt = mods.testFlag(Qt::AltModifier);
  press.shift = mods.testFlag(Qt::ShiftModifier);
  press.super = mods.testFlag(Qt::MetaModifier);
  if (event.nativeScanCode() != 0) press.native_key_code = event.nativeScanCode();
  // Zero: made by code rather than stamped by the window system.
  if (event.timestamp() != 0) press.pressed_at = std::chrono::milliseconds(event.timestamp());
  if (const auto named = named_key(event.key())) {
    press.key = *named;
    return press;
  }
  QString text = event.text();
  // Control turns letters into control codes; the key itself still names the letter.
  if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f) {
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
        (key >= 0x20 && key < 0x7f)) {
      text = QString(QChar(key)).toLower();
    } else {
      text.clear();
    }
  }
  press.key = text.toStdString();
  return press;
}

namespace {
struct InputSession {
  bool active = false;
  bool quit = false;
  std::function<bool()> asked_outside;
};
// The window's thread alone reads and writes it.
InputSession& input_session() {
  static InputSession session;
  return session;
}

bool is_input(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
  }
}
}  // namespace

void begin_input_session(std::function<bool()> asked_outside) {
  input_session() = InputSession{true, false, std::move(asked_outside)};
}

void end_input_session() { input_session() = InputSession{}; }

void request_quit() {
  input_session().quit = true;
  QCoreApplication::quit();
}

namespace {
// How high the overlay that holds the focus stacks; none without one.
std::optional<int32_t> holding_overlay_z() {
  const QWidget* focused = QApplication::focusWidget();
  return focus_holding_overlay_z(focused ? focused->window() : nullptr);
}

// Work kept for its owner's life: an owner gone since drops its entry.
template <class Signature>
using OwnedWork = std::vector<std::pair<QPointer<QObject>, std::function<Signature>>>;

template <class Signature>
void add_owned(OwnedWork<Signature>& all, QObject* owner, std::function<Signature> work) {
  std::erase_if(all, [](const auto& w) { return w.first.isNull(); });
  all.emplace_back(owner, std::move(work));
}

OwnedWork<void()>& quit_work() {
  static OwnedWork<void()> work;
  return work;
}

OwnedWork<bool()>& quit_checks() {
  static OwnedWork<bool()> checks;
  return checks;
}

// A quit leaves the field being typed in, as a click elsewhere or a closing window does: a
// field that keeps its text when the focus leaves it keeps it now, before what reads the fields.
void leave_typed_field() {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
}
}  // namespace

void before_quit(QObject* owner, std::function<void()> work) {
  add_owned(quit_work(), owner, std::move(work));
}

void run_before_quit() {
  leave_typed_field();
  const auto all = std::exchange(quit_work(), {});
  for (const auto& [owner, work] : all)
    if (owner) work();
}

void hold_quit(QObject* owner, std::function<bool()> holds) {
  add_owned(quit_checks(), owner, std::move(holds));
}

bool quit_held() {
  leave_typed_field();
  const auto checks = quit_checks();
  bool held = false;
  for (const auto& [owner, holds] : checks)
    if (owner && holds()) held = true;
  return held;
}

void keep_typed_at_quit(QObject* owner, ::vek::app::state::TypedAtQuit work) {
  namespace st = ::vek::app::state;
  auto shared = std::make_shared<const st::TypedAtQuit>(std::move(work));
  hold_quit(owner, [shared] { return st::typed_holds_quit(*shared); });
  before_quit(owner, [shared] { (void)st::keep_typed_at_quit(*shared); });
}

bool quit_requested() {
  const InputSession& s = input_session();
  return s.active && (s.quit || (s.asked_outside && s.asked_outside()));
}

EventRouter::EventRouter(std::shared_ptr<KeyDispatcher> dispatcher, QObject* parent)
    : QObject(parent), dispatcher_(std::move(dispatcher)) {
  qApp->installEventFilter(this);
}

EventRouter::~EventRouter() {
  if (qApp) qApp->removeEventFilter(this);
}

bool EventRouter::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (is_input(type) && quit_requested()) return true;
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
  if (!watched->isWidgetType()) return false;
  if (event->spontaneous()) last_press_key() = type == QEvent::KeyPress;
  auto* target = static_cast<QWidget*>(watched);
  const int key = type == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
  // Qt offers an event it could not deliver to each parent in turn, one step at a time;
  // those offers are routed once at most. Events often share an address, so a new one is
  // told apart by where it goes and what it carries.
  const bool climbing = event == last_event_ && last_target_ && target == last_target_->parentWidget() &&
                        type == last_type_ && key == last_key_;
  last_event_ = event;
  last_target_ = target;
  last_type_ = type;
  last_key_ = key;
  if (climbing) {
    if (type != QEvent::KeyPress || !awaiting_ignored_) return false;
    auto& key_event = *static_cast<QKeyEvent*>(event);
    if (awaiting_overlay_) {
      // Still inside the overlay: a box around the control may take it yet.
      if (awaiting_overlay_->isAncestorOf(target)) return false;
      awaiting_ignored_ = false;
      return left_by_overlay(key_event);
    }
    // A key the text field ignored.
    awaiting_ignored_ = false;
    const QPointer<QWidget> field = std::exchange(awaiting_field_, nullptr);
    if (qobject_cast<QLineEdit*>(field) && is_plain_escape(key_event) && field->hasFocus() &&
        !inside_overlay(field) && !(dispatcher_ && dispatcher_->escape_closes_layer())) {
      leave_field_on_escape(field);
      key_event.accept();
      return true;
    }
    return dispatch(key_event, false, true);
  }
  awaiting_ignored_ = false;
  awaiting_overlay_ = nullptr;
  awaiting_field_ = nullptr;
  if (type == QEvent::KeyPress) return route_key(target, *static_cast<QKeyEvent*>(event));
  return route_press(target, *event);
}

bool EventRouter::dispatch(QKeyEvent& event, bool over_overlay, bool from_field) {
  if (!dispatcher_) return false;
  keymap::KeyPress press = to_key_press(event);
  press.over_overlay = over_overlay;
  press.from_field = from_field;
  if (over_overlay) press.overlay_z = holding_overlay_z();
  return dispatcher_->dispatch(press) == app::components::EventFlow::Stop;
}

bool EventRouter::left_by_overlay(QKeyEvent& event) {
  const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event.key() == Qt::Key_Up || event.key() == Qt::Key_Down)) {
    if (QWidget* focused = QApplication::focusWidget()) move_tab_focus(focused, event.key() == Qt::Key_Down);
    event.accept();
    return true;
  }
  if (!dispatch(event, true)) return false;
  event.accept();
  return true;
}

bool EventRouter::route_key(QWidget* target, QKeyEvent& event) {
  if (!resending_) {
    // Copies: a handler that closes its own overlay erases the entry holding it.
    std::vector<std::function<app::components::EventFlow(const QKeyEvent&)>> handlers;
    for (const auto* entry : overlays_over(target)) {
      if (entry->spec.on_key) handlers.push_back(entry->spec.on_key);
    }
    for (const auto& on_key : handlers) {
      if (on_key(event) == app::components::EventFlow::Stop) return true;
    }
  }
  QWidget* overlay = focus_holding_overlay(target->window());
  if (overlay && !overlay->isAncestorOf(target)) {
    // Aimed under the overlay (typed before its opening moved the focus, or a page took the
    // focus meanwhile): the key goes where the opening puts the focus, and the page has none.
    QWidget* into = focus_into(overlay);
    if (into && into != target && !resending_) {
      QKeyEvent again(event.type(), event.key(), event.modifiers(), event.nativeScanCode(),
                      event.nativeVirtualKey(), event.nativeModifiers(), event.text(), event.isAutoRepeat(),
                      event.count());
      resending_ = true;
      QCoreApplication::sendEvent(into, &again);
      resending_ = false;
      // The copy is gone; no later event is taken for it on its way up.
      last_event_ = nullptr;
    }
    return true;
  }
  if (!dispatcher_ || !dispatcher_->serves(target->window())) return false;
  if (is_text_input(target)) {
    const auto chord = keymap::chord_from_key_event(to_key_press(event));
    // A field with a key table of its own keeps those chords, even the ones it lets go, and
    // leaves the window every other Control chord; any field leaves it the palette's chord
    // unless it owns it.
    if (chord && owns_chord(target, *chord)) return false;
    if (chord && (keymap::is_palette_chord(*chord) || (chord->meta && own_chords_of(target))))
      return dispatch(event, overlay != nullptr);
    awaiting_ignored_ = true;
    awaiting_overlay_ = overlay;
    awaiting_field_ = target;
    return false;
  }
  if (overlay) {
    awaiting_ignored_ = true;
    awaiting_overlay_ = overlay;
    return false;
  }
  // Space and Enter click the focused control (a toast's Undo, a header's sort), though the
  // page's list binds them to its rows; a control's own chords are its own (a small table's
  // row walks its table with the arrows).
  if (clicks_on_key(target, event)) return false;
  if (const auto chord = keymap::chord_from_key_event(to_key_press(event));
      chord && owns_chord(target, *chord))
    return false;
  return dispatch(event, false);
}

bool EventRouter::route_press(QWidget* target, QEvent& event) {
  const auto shown = overlays_over(target);
  const auto* top = shown.empty() ? nullptr : shown.front();
  if (!top || !top->spec.on_outside_press || !top->view) return false;
  const QPointF global = static_cast<QMouseEvent&>(event).globalPosition();
  const QRect area(top->view->mapToGlobal(QPoint(0, 0)), top->view->size());
  if (area.contains(global.toPoint())) return false;
  const auto on_outside_press = top->spec.on_outside_press;
  return on_outside_press() == app::components::EventFlow::Stop;
}

}  // namespace vek::app::ui::toolkit
