#pragma once
// The one application-wide filter for keys and presses. A key press goes first to the
// window's shown overlays, topmost first, until one takes it, then to the keymap
// dispatcher, and only then to the focus widget, so a text field cannot swallow the
// window's chords. A press outside the topmost shown overlay goes to that overlay's
// outside-press handler first.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/logic/components/handlers.h"
#include "app/logic/keymap/shortcuts.h"

class QKeyEvent;

namespace vek::app::ui::toolkit {

// What the window does with a key press before the focused widget sees it.
class KeyDispatcher {
 public:
  virtual ~KeyDispatcher() = default;
  virtual app::components::EventFlow dispatch(const keymap::KeyPress& press) = 0;
};

// The plain record of a Qt key event: named keys by name, other keys by the text they type
// (the letter or digit itself while Control or Meta turns the text into a control code).
keymap::KeyPress to_key_press(const QKeyEvent& event);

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
  bool route_press(QWidget* target, QEvent& event);

  std::shared_ptr<KeyDispatcher> dispatcher_;
  // The event last routed and the widget it was routed at: Qt offers one event to the
  // filter again for every parent it climbs, and those offers are not routed again.
  const QEvent* last_event_ = nullptr;
  QPointer<QWidget> last_target_;
};

}  // namespace vek::app::ui::toolkit
