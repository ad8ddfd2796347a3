#pragma once
// The one-line text field bound to a text signal (every edit is written back at once), and
// the account form's entry, whose Enter submits and whose Escape leaves the editing state.

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <string>

#include "app/ui/toolkit/view.h"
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

 private:
  QLineEdit* editor_;
};

TextInput* text_input(reactive::Signal<std::string> buffer);

struct FormContext {
  std::function<void()> submit;
  reactive::Signal<int64_t> state;  // −1: not editing
};

TextInput* form_field(reactive::Signal<std::string> buffer, const QString& placeholder, FormContext form);

}  // namespace vek::app::ui::components
