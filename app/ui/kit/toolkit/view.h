#pragma once
// The styled view every component is built from: a box that lays out its children in a row,
// a column or a wrapping flow, and paints itself from a StyleRecord. The record is the sum
// of its layers (each binding owns one) with the interaction states that hold laid over it:
// hover (not while disabled), focus, pressed, disabled. Colour changes run over the frame
// clock when the record carries a transition and motion allows it.

#include <QColor>
#include <QSizePolicy>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/logic/kit/animation/tween.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

class QBoxLayout;

namespace vek::app::ui::toolkit {

class ShadowCache;

using app::components::EventFlow;

enum class Axis : uint8_t { Row, Column, Flow };

// Interaction states a gallery can pin so a sheet shows them without a pointer.
struct ViewStates {
  bool hovered = false;
  bool pressed = false;
  bool focused = false;
  bool disabled = false;
  friend bool operator==(const ViewStates&, const ViewStates&) = default;
};

QColor to_qcolor(core::theme::Color c);

class View : public QWidget {
  Q_OBJECT

 public:
  explicit View(Axis axis = Axis::Row, QWidget* parent = nullptr);
  ~View() override;

  Axis axis() const { return axis_; }
  // Puts the child in the layout (or, when its record places it absolutely, over this box).
  void add(QWidget* child);
  // Replaces one style layer; lower layers are laid first.
  void set_layer(int layer, app::theme::StyleRecord record);
  // The layers laid together, before interaction states.
  const app::theme::StyleRecord& base_style() const { return base_; }
  // What is drawn now: the base with the states that hold.
  const app::theme::StyleRecord& effective_style() const { return effective_; }

  // Keeps this size policy through every restyle (a hover, a theme change), where the style
  // would otherwise set its own: a box that must keep its height in a column sharing the rest.
  void hold_size_policy(QSizePolicy policy);

  // A click: primary press and release on the view. Stop keeps it here; Continue hands it to the
  // nearest enclosing view with a click handler. A view without a handler lets it through.
  void set_on_click(std::function<EventFlow()> handler);
  // A key press while the view or a child has focus, before the child sees it.
  void set_on_key(std::function<EventFlow(const QKeyEvent&)> handler);

  void set_disabled_state(bool disabled);
  // States shown whatever the pointer does (for still pictures); none returns to live states.
  void pin_states(std::optional<ViewStates> states);
  ViewStates states() const;

  // Lets the interaction states follow focus of a child (a text field inside the box).
  void track_focus_of(QWidget* child);

  // Runs the click handler and walks up while it says Continue.
  void dispatch_click();
  // The view whose click handler runs now (a press's click or a key's); null outside one.
  // What the click opens gives the focus back there as it closes.
  static View* clicking();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // This view's reactive scope: bindings made for the view live in it and end with it.
  reactive::Scope scope() const { return scope_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab walk the window's controls in reading order (toolkit::move_tab_focus).
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Extra size a subclass draws inside the padding (text, icons).
  virtual QSize content_size_hint() const { return {0, 0}; }
  // The colour text and icons inside the box draw with.
  QColor text_colour() const;

 private:
  void restyle();
  void apply_geometry(const app::theme::StyleRecord& s);
  void apply_paint(const app::theme::StyleRecord& s);
  void step_transition();

  Axis axis_;
  QLayout* layout_ = nullptr;
  std::map<int, app::theme::StyleRecord> layers_;
  app::theme::StyleRecord base_;
  app::theme::StyleRecord effective_;
  ViewStates live_;
  std::optional<ViewStates> pinned_;
  std::function<EventFlow()> on_click_;
  std::function<EventFlow(const QKeyEvent&)> on_key_;
  bool press_inside_ = false;
  bool hidden_by_style_ = false;
  bool absolute_ = false;  // placed over its parent, out of the layout
  std::optional<QSizePolicy> held_policy_;

  struct ColourRun {
    QColor from{0, 0, 0, 0}, to{0, 0, 0, 0}, now{0, 0, 0, 0};
  };
  ColourRun bg_, fg_, border_;
  bool painted_once_ = false;
  bool animating_ = false;
  app::animation::Instant run_start_{};
  double run_ms_ = 0;
  reactive::Trigger kick_;
  mutable std::unique_ptr<ShadowCache> shadows_;

  // Declared last: its bindings end before anything above goes.
  reactive::Scope scope_;
};

// The scope of any widget's bindings: a View's own, or one kept with a stock widget.
reactive::Scope scope_of(QWidget* widget);

}  // namespace vek::app::ui::toolkit
