#pragma once
// The one-line text field bound to a text signal (every edit is written back at once), and
// the form's entry: the field in the form's look with the form's key handler.

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <string>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

// The box paints the field (background, border, focus colour); the stock editor inside it
// does the editing.
class TextInput final : public toolkit::View {
  Q_OBJECT

 public:
  explicit TextInput(reactive::Signal<std::string> buffer);
  QLineEdit* editor() const { return editor_; }
  void set_placeholder(const QString& text);
  // A search or filter field: on a page, Escape empties its query as it leaves the field
  // (toolkit::set_escape_step).
  void clear_on_escape();
  // While the field is not being edited, a text wider than it ends in "…" (never a letter cut
  // at the edge) and resting the pointer on it shows the whole text.
  void elide_while_idle();

 private:
  QLineEdit* editor_;
  reactive::Signal<std::string> buffer_;
};

TextInput* text_input(reactive::Signal<std::string> buffer);

// Gives a field's stock editor the record's look (colour, size). A style sheet also resets the
// placeholder to the text colour half faded, which reads under 4.5:1: the placeholder's own
// colour goes back after it.
void style_field_editor(QLineEdit* editor, const app::theme::StyleRecord& record);

struct FormContext {
  std::function<void()> submit;
  reactive::Signal<int64_t> state;  // −1: not editing
};

TextInput* form_field(reactive::Signal<std::string> buffer, const QString& placeholder, FormContext form);
// A form's entry whose key-downs and releases reach `on_key` before the editor.
TextInput* form_field(reactive::Signal<std::string> buffer, const QString& placeholder,
                      std::function<app::components::EventFlow(const app::keymap::KeyPress&)> on_key);

}  // namespace vek::app::ui::components
