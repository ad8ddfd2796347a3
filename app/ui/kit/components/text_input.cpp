/*
 * Implements a text field as a styled box around a stock line editor, kept in step with a string
 * signal in both directions. User edits go from the editor to the signal, and an effect carries
 * outside changes of the signal back to the editor. Optional extras are switched on after
 * construction: emptying on Escape, and shortening long text while idle, where the paint code
 * records whether it shortened and the tooltip reads that. form_field builds on the same field
 * with a second style layer and a key handler.
 */
#include "app/ui/kit/components/text_input.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <memory>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/ui/kit/animation/qt_scheduler.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/qss.h"
#include "app/ui/kit/toolkit/tooltip.h"

namespace vek::app::ui::components {

namespace logic = app::components;

namespace {
// The stock editor, which can also paint its text shortened while nobody edits it.
class IdleElidingEditor final : public QLineEdit {
 public:
  bool elide_idle = false;
  // The outcome of the latest paint, read by the tooltip to decide whether there is hidden text to
  // show.
  bool elided = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    elided = false;
    // A focused editor needs the stock painting for its cursor, selection and scrolling, and an
    // empty one needs it for the placeholder.
    if (!elide_idle || hasFocus() || text().isEmpty()) return QLineEdit::paintEvent(event);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The stock editor's text box: its contents less the text margins, 2 px across and
    // 1 px up and down inside them.
    const QRect r =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const QFontMetrics fm = fontMetrics();
    // Takes off the 2 px at both sides: a 104 px box leaves 100 px, so a text 100 px wide is
    // painted whole and one of 101 px is shortened.
    const int width = r.width() - 4;
    if (fm.horizontalAdvance(text()) <= width) return QLineEdit::paintEvent(event);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    // Where the stock editor puts its line, so that taking the focus moves no letter.
    const int line_height = std::max(fm.boundingRect(text()).height(), fm.height());
    // The added 1 rounds an odd remainder up: with y 3, height 20 and a 15 px line, (20 - 15 + 1)
    // / 2 is 3 and the line starts at 6.
    int top = r.y() + (r.height() - line_height + 1) / 2;
    if (alignment() & Qt::AlignTop) top = r.y() + 1;
    if (alignment() & Qt::AlignBottom) top = r.bottom() + 1 - line_height - 1;
    p.setClipRect(r);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    // drawText takes the baseline, not the top edge, hence the added ascent.
    p.drawText(QPoint(r.x() + 2, top + fm.ascent()), fm.elidedText(text(), Qt::ElideRight, width));
    elided = true;
  }
};
}  // namespace

TextInput::TextInput(reactive::Signal<std::string> buffer)
    : View(toolkit::Axis::Row), editor_(new IdleElidingEditor), buffer_(buffer) {
  editor_->setFrame(false);
  editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
  track_focus_of(editor_);
  add(editor_);
  QPointer<QLineEdit> editor(editor_);
  toolkit::bind(this, [] { return logic::text_input_style(); });
  scope().run([&] {
    // The record's text and placeholder colours go to the stock editor.
    reactive::create_effect([this, editor] {
      const app::theme::StyleRecord s = logic::text_input_style();
      if (!editor) return;
      style_field_editor(editor, s);
      // Without a positive size in the record the editor keeps its font. Otherwise the box's font
      // is the base and the size is rounded to whole pixels, 13.6 becoming 14.
      if (s.font_size && *s.font_size > 0) {
        QFont f = font();
        f.setPixelSize(qRound(*s.font_size));
        editor->setFont(f);
      }
    });
    reactive::create_effect([buffer, editor] {
      const std::string text = buffer.get();
      // While the user types, the signal already equals the text and the editor is left alone.
      // Without the comparison each keystroke would call setText, which moves the cursor to the
      // end and drops the undo history.
      if (editor && editor->text().toStdString() != text) editor->setText(QString::fromStdString(text));
    });
  });
  // textEdited fires for user edits and not for setText, so a change that came from the signal is
  // not written back to it.
  connect(editor_, &QLineEdit::textEdited, this, [buffer](const QString& text) {
    if (buffer.is_alive()) buffer.set(text.toStdString());
  });
  setCursor(Qt::IBeamCursor);
}

void TextInput::set_placeholder(const QString& text) { editor_->setPlaceholderText(text); }

void TextInput::clear_on_escape() {
  QPointer<QLineEdit> editor(editor_);
  toolkit::set_escape_step(editor_, [editor, buffer = buffer_] {
    if (!editor || editor->text().isEmpty()) return;
    // Through the signal, as typing is: the page's filter follows.
    if (buffer.is_alive()) buffer.set(std::string());
    // clear() emits no textEdited, which is why the buffer is set separately. This call still
    // empties the field when the signal is gone.
    editor->clear();
  });
}

void TextInput::elide_while_idle() {
  // The cast holds because the constructor always creates an IdleElidingEditor.
  auto* editor = static_cast<IdleElidingEditor*>(editor_);
  // A second call returns here, so the editor never gets two tooltip controllers.
  if (editor->elide_idle) return;
  editor->elide_idle = true;
  editor->update();
  new toolkit::TooltipController(
      editor,
      [editor]() -> QWidget* {
        if (!editor->elided || editor->hasFocus()) return nullptr;
        return toolkit::label(editor->text().toStdString(), [] { return logic::hint_tooltip_style(); });
      },
      logic::kHintTooltipDelay, false, std::make_shared<ui::animation::QtScheduler>());
}

TextInput* text_input(reactive::Signal<std::string> buffer) { return new TextInput(buffer); }

void style_field_editor(QLineEdit* editor, const app::theme::StyleRecord& record) {
  editor->setStyleSheet(toolkit::line_edit_qss(record));
  QPalette pal = editor->palette();
  pal.setColor(QPalette::PlaceholderText, toolkit::to_qcolor(logic::input_placeholder_color()));
  editor->setPalette(pal);
}

TextInput* form_field(reactive::Signal<std::string> buffer, const QString& placeholder, FormContext form) {
  return form_field(buffer, placeholder, [form](const app::keymap::KeyPress& press) {
    return logic::form_entry_key(press, form.submit, form.state);
  });
}

TextInput* form_field(reactive::Signal<std::string> buffer, const QString& placeholder,
                      std::function<app::components::EventFlow(const app::keymap::KeyPress&)> on_key) {
  TextInput* field = text_input(buffer);
  field->set_placeholder(placeholder);
  toolkit::bind(
      field, [] { return logic::form_field_style(); }, 1);
  // The Qt event is converted first, so the handler deals in the keymap's own key type, and its
  // answer decides whether the editor sees the key.
  field->set_on_key(
      [on_key = std::move(on_key)](const QKeyEvent& event) { return on_key(toolkit::to_key_press(event)); });
  return field;
}

}  // namespace vek::app::ui::components
