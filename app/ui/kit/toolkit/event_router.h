#pragma once
// The one application-wide filter for keys and presses. A key press goes first to the
// window's shown overlays, topmost first, until one takes it. Then, when the focus widget
// is a text field, the field has it and only what the field ignores (Qt hands an ignored
// key on to the parents) reaches the keymap dispatcher, marked as left by a field. The palette's chord goes
// to the dispatcher first unless the field declares it its own; a field that declares a key table takes those
// chords and leaves the dispatcher every other Control chord first. Otherwise the dispatcher comes before the
// focus widget. While an overlay holds the focus (overlay_focus.h) a key aimed under it goes into it instead,
// the overlay's controls have every key first, Up and Down that they leave walk them as Tab does, and only
// the rest reaches the dispatcher, marked as over an overlay. A press outside the topmost shown overlay goes
// to that overlay's outside-press handler first.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/state/typed_at_quit.h"

class QKeyEvent;

namespace vek::app::ui::toolkit {

// What the window does with a key press before the focused widget sees it.
class KeyDispatcher {
 public:
  virtual ~KeyDispatcher() = default;
  // Whether keys aimed at the widgets of that top-level window are the dispatcher's; the
  // keys of other windows (an alert, a file chooser) go to them alone.
  virtual bool serves(const QWidget* window) const {
    (void)window;
    return true;
  }
  virtual app::components::EventFlow dispatch(const keymap::KeyPress& press) = 0;
  // Whether Escape would close a layer of the window over the page (a picker, a drawer): it
  // then goes to the dispatcher before a page's text field lets the focus go.
  virtual bool escape_closes_layer() const { return false; }
};

// Chords a widget takes for itself ahead of the window while it has the focus (a text
// editor's own Control-K, a small table's row its arrows); replaces what it declared before.
// A text field that declares a table, even an empty one, leaves every other Control chord to
// the window first.
void declare_own_chords(QWidget* widget, std::vector<core::keymap::KeyChord> chords);
bool owns_chord(const QWidget* widget, const core::keymap::KeyChord& chord);

// A widget that takes typed text: line and text edits, spin boxes, and any widget that
// takes input-method text.
bool is_text_input(const QWidget* widget);

// Escape in a page's one-line text field (one in no overlay; a text editor keeps its own
// way) that the field's own handlers leave, and that closes no layer of the window, goes no
// further: the field's Escape step runs when it has one (a search field empties its query),
// and in the same press the field gives the keyboard focus back to the page, so the window's
// keys (the "g" sequences, the list's) reach the page again instead of typing into the field.
void set_escape_step(QWidget* field, std::function<void()> step);

// Whether the last key or button press in the application came from the keyboard.
bool last_press_was_key();

// The plain record of a Qt key event: named keys by name, other keys by the text they type
// (the letter or digit itself while Control or Meta turns the text into a control code).
keymap::KeyPress to_key_press(const QKeyEvent& event);

// The window's quit: once it is asked for (a menu item, a key, a signal), every key, press
// and wheel still queued is dropped unhandled, so the quit never waits for the work a burst
// of input would start. `asked_outside` tells a request recorded off the window's thread (a
// signal, before its notice reaches the event loop). Outside a session (begun as the
// window's event loop starts, ended as it returns) no input is dropped.
void begin_input_session(std::function<bool()> asked_outside);
void end_input_session();
// Ends the event loop after the event in hand.
void request_quit();
bool quit_requested();
// Work a view does as the quit begins, before the shutdown steps (an editor stores the keys
// typed since its last save); it runs once, and only while `owner` lives. Running it takes
// the focus out of the focused field first, so what keeps its text on losing the focus
// keeps it at every quit.
void before_quit(QObject* owner, std::function<void()> work);
void run_before_quit();
// A check asked before a quit the person asks for in the window (a menu item, its key, the
// window's close button), while `owner` lives: true holds the quit, the view having told
// why where the person looks. A signal's quit is never held.
void hold_quit(QObject* owner, std::function<bool()> holds);
// Asks every check, each once; true when one held the quit.
bool quit_held();
// A dialog's typed text, while `owner` lives: a quit the person asks for saves it or waits
// (state::typed_holds_quit), every quit saves what is still typed (state::keep_typed_at_quit).
void keep_typed_at_quit(QObject* owner, ::vek::app::state::TypedAtQuit work);

class EventRouter final : public QObject {
  Q_OBJECT

 public:
  // Installs itself on the application; one per application.
  explicit EventRouter(std::shared_ptr<KeyDispatcher> dispatcher, QObject* parent = nullptr);
  ~EventRouter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool route_key(QWidget* target, QKeyEvent& event);
  bool dispatch(QKeyEvent& event, bool over_overlay, bool from_field = false);
  bool route_press(QWidget* target, QEvent& event);
  // What the controls of `overlay` all left: Up and Down walk them, the rest is the window's.
  bool left_by_overlay(QKeyEvent& event);

  std::shared_ptr<KeyDispatcher> dispatcher_;
  // The event last offered and where: Qt offers one event to the filter again for every
  // parent it climbs, and those offers are not routed again.
  const QEvent* last_event_ = nullptr;
  QPointer<QWidget> last_target_;
  int last_type_ = 0;
  int last_key_ = 0;
  // Set while a text field has the key first: the dispatcher has it when Qt hands it on.
  bool awaiting_ignored_ = false;
  // That field, for an Escape it leaves.
  QPointer<QWidget> awaiting_field_;
  // The overlay whose controls have the key first: the dispatcher has it once Qt hands it on
  // out of the overlay.
  QPointer<QWidget> awaiting_overlay_;
  // A key handed into an overlay: its handlers had it already.
  bool resending_ = false;
};

}  // namespace vek::app::ui::toolkit
