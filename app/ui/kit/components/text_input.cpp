#include "app/ui/kit/components/text_input.h"

#include <QPalette>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/components/styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/qss.h"

namespace vek::app::ui::components {

namespace logic = app::components;

TextInput::TextInput(reactive::Signal<std::string> buffer)
    : View(toolkit::Axis::Row), editor_(new QLineEdit), buffer_(buffer) {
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
      const QColor placeholder = toolkit::to_qcolor(logic::input_placeholder_color());
      if (!editor) return;
      editor->setStyleSheet(toolkit::line_edit_qss(s));
      QPalette pal = editor->palette();
      pal.setColor(QPalette::PlaceholderText, placeholder);
      editor->setPalette(pal);
      if (s.font_size && *s.font_size > 0) {
        QFont f = font();
        f.setPixelSize(qRound(*s.font_size));
        editor->setFont(f);
      }
    });
    reactive::create_effect([buffer, editor] {
      const std::string text = buffer.get();
      if (editor && editor->text().toStdString() != text) editor->setText(QString::fromStdString(text));
    });
  });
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
    editor->clear();
  });
}

TextInput* text_input(reactive::Signal<std::string> buffer) { return new TextInput(buffer); }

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
  field->set_on_key(
      [on_key = std::move(on_key)](const QKeyEvent& event) { return on_key(toolkit::to_key_press(event)); });
  return field;
}

}  // namespace vek::app::ui::components
