/*
 * Puts a question in the place of a dialog's buttons and routes the ways of closing through it.
 * One flag drives both: the question row is laid out while it is set, the buttons while it is not,
 * and a helper object keeps the two equally high. may_close reads the edited state and the flag to
 * choose between closing, asking and going back to the text; cancel is built on may_close, so the
 * two cannot disagree.
 */
#include "app/ui/pages/notes/discard_question_view.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/discard_question.h"
#include "app/logic/pages/notes/editor/editor_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_focus.h"
#include "app/ui/kit/toolkit/tab_focus.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

namespace {
// Keeps the question and the buttons it stands in for at one height, the taller's, so the
// swap moves nothing: a card centred on its backdrop would shift by half the difference.
class SharedRoom final : public QObject {
 public:
  // The question is the parent, so the filter is deleted with it; the buttons are held only by a
  // guarded pointer.
  SharedRoom(QWidget* question, QWidget* buttons) : QObject(question), a_(question), b_(buttons) {
    for (QWidget* w : {question, buttons}) w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ParentChange:
        // Layout requests reach the widget that holds the layout, so the parent is watched as
        // well. It is picked up from the parent change alone: a widget that was added before this
        // object was made does not get its parent watched.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget())
          w->parentWidget()->installEventFilter(this);
        fit();
        break;
      case QEvent::LayoutRequest:
      case QEvent::Show:
      case QEvent::Hide: fit(); break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Its laid-out height, whatever least height was given it.
  static int natural(const QWidget* w) {
    // Read from the layout and not from the minimum height that fit() sets, or the room could grow
    // but never shrink. With 32 and 40 both get 40; when the taller drops to 36, both follow to
    // 36.
    const QMargins m = w->contentsMargins();
    return (w->layout() ? w->layout()->sizeHint().height() : 0) + m.top() + m.bottom();
  }
  void fit() {
    if (!a_ || !b_) return;
    const int room = std::max(natural(a_), natural(b_));
    // An equal height is left alone, so the layout request that a change brings finds nothing more
    // to do.
    for (QWidget* w : {a_.data(), b_.data()})
      if (w->minimumHeight() != room) w->setMinimumHeight(room);
  }

  QPointer<QWidget> a_, b_;
};
}  // namespace

DiscardQuestion discard_question(std::string_view name, std::string_view question,
                                 reactive::Signal<bool> asking, std::function<bool()> edited,
                                 std::function<void()> discard) {
  const QString prefix = toolkit::text_of(name);
  auto* row = toolkit::box(toolkit::Axis::Row, logic::footer_style);
  row->setObjectName(prefix + QStringLiteral("-discard-question"));
  auto* texts = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.flex_shrink = 1;
    s.min_width = app::theme::Length::px(0);
    return s;
  });
  texts->add(toolkit::label(question, app::theme::body_strong_text_style));
  texts->add(toolkit::label(logic::kDiscardDetail, app::theme::caption_secondary_style));
  row->add(texts);
  row->add(toolkit::grow_spacer());
  auto* discard_button = toolkit::label(logic::kDiscardLabel, logic::cancel_button_style);
  discard_button->setObjectName(prefix + QStringLiteral("-discard"));
  row->add(discard_button);
  auto* keep = toolkit::label(logic::kKeepEditingLabel, logic::save_button_style);
  keep->setObjectName(prefix + QStringLiteral("-keep-editing"));
  toolkit::mark_default_control(keep);
  row->add(keep);
  // Laid out while asking; a style (not a shown flag) hides it, so a row without a parent
  // yet never opens as a window.
  toolkit::bind(
      row,
      [asking] {
        app::theme::StyleRecord s;
        if (!asking.try_get().value_or(false)) s.display = app::theme::Display::None;
        return s;
      },
      5);

  // Where the keyboard was as the question opened: "Keep editing" takes it back there.
  auto back = std::make_shared<QPointer<QWidget>>();
  QPointer<toolkit::TextLabel> keep_guard(keep);
  // The focus goes back only to a widget that still exists and is visible; otherwise it is left
  // where it is.
  auto keep_editing = [asking, back] {
    asking.try_set(false);
    QPointer<QWidget> to = *back;
    if (to && to->isVisible()) toolkit::focus_control(to, Qt::OtherFocusReason);
  };
  // The focus is noted before the flag is set, because showing the question hides the buttons, and
  // a hidden button loses the focus.
  auto ask = [asking, back, keep_guard] {
    *back = QApplication::focusWidget();
    asking.try_set(true);
    // Once the binding has shown it.
    QTimer::singleShot(0, keep_guard, [keep_guard] {
      // Checked again, since the question may have been answered before this turn came.
      if (keep_guard && keep_guard->isVisible()) toolkit::focus_control(keep_guard, Qt::TabFocusReason);
    });
  };
  keep->set_on_click([keep_editing] {
    keep_editing();
    return EventFlow::Stop;
  });
  // The flag is cleared before the callback runs, as that closes the dialog and may take this
  // button with it.
  discard_button->set_on_click([asking, discard] {
    asking.try_set(false);
    if (discard) discard();
    return EventFlow::Stop;
  });

  DiscardQuestion out;
  out.view = row;
  QPointer<toolkit::View> row_guard(row);
  out.hide_while_asking = [asking, row_guard](toolkit::View* buttons) {
    if (row_guard) new SharedRoom(row_guard, buttons);
    toolkit::bind(
        buttons,
        [asking] {
          app::theme::StyleRecord s;
          if (asking.try_get().value_or(false)) s.display = app::theme::Display::None;
          return s;
        },
        5);
  };
  // The edited state is asked for at each attempt, and a missing callback counts as not edited.
  // With typed work, the first attempt finds the flag false and asks; a second finds it true and
  // goes back to the text. Both answer false, so only "Discard" gets past it.
  out.may_close = [asking, edited = std::move(edited), ask, keep_editing] {
    switch (logic::close_step(edited && edited(), asking.try_get().value_or(false))) {
      case logic::CloseStep::Close: return true;
      case logic::CloseStep::Ask: ask(); return false;
      case logic::CloseStep::KeepEditing: keep_editing(); return false;
    }
    return false;
  };
  // Discards here only when nothing needed asking; otherwise the question's own button does it
  // later, so the callback runs once.
  out.cancel = [may_close = out.may_close, discard] {
    if (may_close() && discard) discard();
  };
  return out;
}

}  // namespace vek::app::ui::notes
